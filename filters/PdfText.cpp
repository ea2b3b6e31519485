// seekraft-filter-pdf: the text of PDF documents, page by page, through poppler's C++ interface.
#include "filters/FilterCommon.h"

#include <climits>
#include <memory>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

namespace skr::filters {
namespace {

void Quiet(const std::string&, void*) {}

bool Convert(const std::vector<uint8_t>& doc, std::string& text) {
    if (doc.size() < 8 || doc.size() > size_t(INT_MAX)) return false;
    // poppler reports damaged files on standard error; the text search has no use for that.
    poppler::set_debug_error_function(Quiet, nullptr);
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(doc.data()), static_cast<int>(doc.size())));
    if (!pdf || pdf->is_locked()) return false;
    int pages = pdf->pages();
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> page(pdf->create_page(i));
        if (!page) continue;
        poppler::byte_array utf8 =
            page->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
        for (char c : utf8) {
            // Pages are separated by form feeds in poppler's text; lines end with "\n".
            if (c == '\r') continue;
            text += c == '\f' ? '\n' : c;
        }
        if (!text.empty() && text.back() != '\n') text += '\n';
    }
    return true;
}

} // namespace
} // namespace skr::filters

SKR_FILTER_ENTRY_POINTS(u"PDF\0", skr::filters::Convert)
