// seekraft-filter-ppt: the text of PowerPoint 97-2003 presentations. The "PowerPoint Document"
// stream is a tree of records (containers hold records, atoms hold data); the text of slides, notes
// and shapes lies in text atoms (16-bit characters, or 8-bit characters whose high byte is zero).
// The placeholder texts of the master slides are left out.
#include "filters/CompoundFile.h"
#include "filters/FilterCommon.h"

#include <algorithm>

namespace skr::filters {
namespace {

constexpr uint16_t kMainMaster = 0x03F8;
constexpr uint16_t kTextCharsAtom = 0x0FA0;
constexpr uint16_t kTextBytesAtom = 0x0FA8;
constexpr int kMaxDepth = 32;

void AppendText(std::string& out, std::string_view chars) {
    // Paragraphs end with CR and soft breaks are VT: both become line ends.
    for (char c : chars) {
        if (c == '\r' || c == '\v')
            out += '\n';
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || (c & 0x80))
            out += c;
    }
    if (!out.empty() && out.back() != '\n') out += '\n';
}

void Walk(const uint8_t* p, size_t n, int depth, std::string& out) {
    size_t pos = 0;
    while (n - pos >= 8) {
        uint16_t verInst = Le16(p + pos);
        uint16_t type = Le16(p + pos + 2);
        uint32_t len = Le32(p + pos + 4);
        pos += 8;
        size_t body = std::min<size_t>(len, n - pos); // a record cut off by damage: what is there
        const uint8_t* b = p + pos;
        if ((verInst & 0x0F) == 0x0F) {
            if (type != kMainMaster && depth < kMaxDepth) Walk(b, body, depth + 1, out);
        } else if (type == kTextCharsAtom) {
            std::string s;
            AppendUtf16Le(s, b, body / 2);
            AppendText(out, s);
        } else if (type == kTextBytesAtom) {
            std::string s;
            for (size_t i = 0; i < body; ++i) AppendUtf8(s, b[i]);
            AppendText(out, s);
        }
        pos += body;
    }
}

bool Convert(const std::vector<uint8_t>& doc, std::string& text) {
    CompoundFile cf;
    if (!cf.Open(doc.data(), doc.size())) return false;
    std::vector<uint8_t> stream;
    if (!cf.ReadStream(u"PowerPoint Document", stream)) return false;
    Walk(stream.data(), stream.size(), 0, text);
    return true;
}

} // namespace
} // namespace skr::filters

SKR_FILTER_ENTRY_POINTS(u"PPT\0", skr::filters::Convert)
