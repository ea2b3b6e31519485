// seekraft-filter-doc: the text of Word 97-2003 documents. The text lies in the "WordDocument"
// stream in pieces; the piece table (the Clx in the table stream named by the file information
// block) says where each run of character positions is stored, as 16-bit or as 8-bit (Windows-1252)
// characters. Field instructions are dropped and their results kept; the special characters
// for paragraphs, cells, breaks and objects become line ends, tabs or nothing.
#include "filters/CompoundFile.h"
#include "filters/FilterCommon.h"

#include <algorithm>

namespace skr::filters {
namespace {

class DocText {
public:
    explicit DocText(std::string& out) : out_(out) {}

    void Char(char32_t c) {
        bool cellEnd = c == 0x07;
        switch (c) {
        case 0x13: // field begin: its instructions follow
            if (fields_.size() < 64) fields_.push_back(false);
            break;
        case 0x14: // field separator: the result follows
            if (!fields_.empty()) fields_.back() = true;
            break;
        case 0x15:
            if (!fields_.empty()) fields_.pop_back();
            break;
        default:
            if (InInstructions()) break;
            if (c == 0x0D || c == 0x0B || c == 0x0C || c == 0x0E) {
                out_ += '\n';
            } else if (c == 0x07) {
                // A cell ends with 0x07, its row with one more.
                out_ += lastWasCellEnd_ ? '\n' : '\t';
                if (lastWasCellEnd_) cellEnd = false;
            } else if (c == 0x09) {
                out_ += '\t';
            } else if (c == 0x1E) {
                out_ += '-';
            } else if (c >= 0x20) {
                AppendUtf8(out_, c);
            }
            // 0x01 pictures, 0x08 drawings, 0x02 and 0x05 reference marks, 0x1F optional
            // hyphens and other control characters have no text.
            break;
        }
        lastWasCellEnd_ = cellEnd;
    }

private:
    bool InInstructions() const {
        for (bool result : fields_)
            if (!result) return true;
        return false;
    }
    std::string& out_;
    std::vector<bool> fields_;
    bool lastWasCellEnd_ = false;
};

bool Convert(const std::vector<uint8_t>& doc, std::string& text) {
    CompoundFile cf;
    if (!cf.Open(doc.data(), doc.size())) return false;
    std::vector<uint8_t> wd;
    if (!cf.ReadStream(u"WordDocument", wd) || wd.size() < 0x1AA) return false;
    if (Le16(wd.data()) != 0xA5EC) return false;
    uint16_t nFib = Le16(wd.data() + 2);
    if (nFib < 0x00C1) return false; // Word 95 and older have no piece table of this form
    uint16_t flags = Le16(wd.data() + 0x0A);
    if (flags & 0x0100) return false; // encrypted or obfuscated
    std::vector<uint8_t> table;
    if (!cf.ReadStream((flags & 0x0200) ? u"1Table" : u"0Table", table)) return false;
    uint32_t fcClx = Le32(wd.data() + 0x1A2);
    uint32_t lcbClx = Le32(wd.data() + 0x1A6);
    if (lcbClx == 0 || fcClx > table.size() || lcbClx > table.size() - fcClx) return false;

    // The Clx: property runs (0x01) to step over, then the piece table (0x02).
    const uint8_t* clx = table.data() + fcClx;
    size_t pos = 0, end = lcbClx;
    while (pos < end && clx[pos] == 0x01) {
        if (end - pos < 3) return false;
        pos += 3 + Le16(clx + pos + 1);
    }
    if (pos + 5 > end || clx[pos] != 0x02) return false;
    uint32_t lcb = Le32(clx + pos + 1);
    pos += 5;
    if (lcb < 4 || lcb > end - pos) return false;
    const uint8_t* plc = clx + pos;
    size_t pieces = (lcb - 4) / 12;
    const uint8_t* pcds = plc + 4 * (pieces + 1);

    DocText out(text);
    for (size_t i = 0; i < pieces; ++i) {
        if (TextTooLong(text.size(), doc.size())) return false;
        uint32_t cpStart = Le32(plc + 4 * i);
        uint32_t cpEnd = Le32(plc + 4 * (i + 1));
        if (cpEnd <= cpStart) continue;
        uint64_t count = cpEnd - cpStart;
        uint32_t fc = Le32(pcds + 8 * i + 2);
        bool compressed = fc & 0x40000000;
        uint64_t off = fc & 0x3FFFFFFF;
        if (compressed) {
            off /= 2;
            if (off >= wd.size()) continue;
            count = std::min<uint64_t>(count, wd.size() - off);
            for (uint64_t k = 0; k < count; ++k) out.Char(Cp1252Char(wd[off + k]));
        } else {
            if (off >= wd.size()) continue;
            count = std::min<uint64_t>(count, (wd.size() - off) / 2);
            const uint8_t* p = wd.data() + off;
            for (uint64_t k = 0; k < count; ++k) {
                char32_t c = Le16(p + 2 * k);
                if (c >= 0xD800 && c < 0xDC00 && k + 1 < count) {
                    char32_t d = Le16(p + 2 * (k + 1));
                    if (d >= 0xDC00 && d < 0xE000) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                        ++k;
                    }
                }
                out.Char(c);
            }
        }
    }
    return true;
}

} // namespace
} // namespace skr::filters

SKR_FILTER_ENTRY_POINTS(u"DOC\0", skr::filters::Convert)
