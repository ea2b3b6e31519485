// seekraft-filter-xls: the text of Excel 97-2003 workbooks (BIFF8). The "Workbook" stream is a
// sequence of records: the global part holds the shared string table (SST, continued in CONTINUE
// records) and the sheet names, each sheet's part its cells. A sheet becomes its name on one
// line followed by its rows, one line per row with the cell values separated by tabs: shared
// and inline strings, numbers, formula results and truth values.
#include "filters/CompoundFile.h"
#include "filters/FilterCommon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace skr::filters {
namespace {

enum : uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kBof = 0x0809,
};

// The kind of a FORMULA record's result that is not a number.
enum : uint8_t { kStringResult = 0, kBoolResult = 1, kErrorResult = 2 };

struct Record {
    uint16_t type;
    const uint8_t* data;
    size_t len;
    size_t offset; // of the record header in the stream
};

// Reads data that runs on from a record into its CONTINUE records.
class Segments {
public:
    void Add(const uint8_t* p, size_t n) { segs_.push_back({p, n}); }
    bool AtEnd() {
        Normalize();
        return si_ >= segs_.size();
    }
    bool Byte(uint8_t& b) {
        Normalize();
        if (si_ >= segs_.size()) return false;
        b = segs_[si_].first[off_++];
        return true;
    }
    bool U16(uint16_t& v) {
        uint8_t a, b;
        if (!Byte(a) || !Byte(b)) return false;
        v = static_cast<uint16_t>(a | (b << 8));
        return true;
    }
    bool U32(uint32_t& v) {
        uint16_t a, b;
        if (!U16(a) || !U16(b)) return false;
        v = a | (uint32_t(b) << 16);
        return true;
    }
    void Skip(uint64_t n) {
        while (n > 0) {
            Normalize();
            if (si_ >= segs_.size()) return;
            size_t here = std::min<uint64_t>(n, segs_[si_].second - off_);
            off_ += here;
            n -= here;
        }
    }
    // Bytes left in the current record; 0 at its end.
    size_t LeftHere() const { return si_ < segs_.size() ? segs_[si_].second - off_ : 0; }
    const uint8_t* Here() const { return segs_[si_].first + off_; }
    void Take(size_t n) { off_ += n; }
    // Moves to the next record; false when there is none.
    bool NextSegment() {
        if (si_ >= segs_.size()) return false;
        ++si_;
        off_ = 0;
        return si_ < segs_.size();
    }

private:
    void Normalize() {
        while (si_ < segs_.size() && off_ >= segs_[si_].second) {
            ++si_;
            off_ = 0;
        }
    }
    std::vector<std::pair<const uint8_t*, size_t>> segs_;
    size_t si_ = 0, off_ = 0;
};

// A Unicode string of the shared string table: its characters may be split over records,
// each continuation starting with a new flags byte.
bool ReadSstString(Segments& r, std::string& out) {
    uint16_t cch;
    uint8_t flags;
    if (!r.U16(cch) || !r.Byte(flags)) return false;
    uint16_t runs = 0;
    uint32_t ext = 0;
    if ((flags & 0x08) && !r.U16(runs)) return false;
    if ((flags & 0x04) && !r.U32(ext)) return false;
    bool wide = flags & 0x01;
    size_t left = cch;
    while (left > 0) {
        if (r.LeftHere() == 0) {
            if (!r.NextSegment()) return false;
            uint8_t f;
            if (!r.Byte(f)) return false;
            wide = f & 0x01;
            continue;
        }
        size_t width = wide ? 2 : 1;
        size_t n = std::min(left, r.LeftHere() / width);
        if (n == 0) { // half a character: damaged
            r.Take(r.LeftHere());
            continue;
        }
        if (wide) {
            AppendUtf16Le(out, r.Here(), n);
        } else {
            for (size_t i = 0; i < n; ++i) AppendUtf8(out, r.Here()[i]);
        }
        r.Take(n * width);
        left -= n;
    }
    r.Skip(uint64_t(runs) * 4 + ext);
    return true;
}

// A string inside one record (LABEL, STRING): 16-bit length, flags, characters.
bool ReadInlineString(const uint8_t* p, size_t n, std::string& out) {
    if (n < 3) return false;
    size_t cch = Le16(p);
    bool wide = p[2] & 0x01;
    size_t avail = (n - 3) / (wide ? 2 : 1);
    cch = std::min(cch, avail);
    if (wide)
        AppendUtf16Le(out, p + 3, cch);
    else
        for (size_t i = 0; i < cch; ++i) AppendUtf8(out, p[3 + i]);
    return true;
}

void AppendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) return;
    char buf[64];
    std::to_chars_result r;
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    else
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append(buf, r.ptr);
}

double RkValue(uint32_t rk) {
    double v;
    if (rk & 0x02) {
        v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

const char* ErrorText(uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    default:
        return "#ERR";
    }
}

class SheetWriter {
public:
    explicit SheetWriter(std::string& out) : out_(out) {}
    void Begin(const std::string& name) {
        End();
        if (!name.empty()) out_ += name + "\n";
    }
    // Starts a cell; the caller appends its value to Out().
    std::string& Cell(uint16_t row) {
        if (row != row_) {
            if (row_ >= 0) out_ += '\n';
            row_ = row;
        } else {
            out_ += '\t';
        }
        return out_;
    }
    void End() {
        if (row_ >= 0) out_ += '\n';
        row_ = -1;
    }

private:
    std::string& out_;
    int32_t row_ = -1;
};

bool Convert(const std::vector<uint8_t>& doc, std::string& text) {
    CompoundFile cf;
    if (!cf.Open(doc.data(), doc.size())) return false;
    std::vector<uint8_t> wb;
    if (!cf.ReadStream(u"Workbook", wb)) return false; // "Book" is the older BIFF5

    std::vector<Record> recs;
    for (size_t pos = 0; wb.size() - pos >= 4;) {
        uint16_t type = Le16(wb.data() + pos);
        size_t len = std::min<size_t>(Le16(wb.data() + pos + 2), wb.size() - pos - 4);
        recs.push_back({type, wb.data() + pos + 4, len, pos});
        pos += 4 + len;
    }
    if (recs.empty() || recs[0].type != kBof || recs[0].len < 4 || Le16(recs[0].data) != 0x0600)
        return false;

    // The global part: shared strings and sheet names.
    std::vector<std::string> sst;
    std::map<uint32_t, std::string> sheetNames; // by the offset of the sheet's BOF
    size_t i = 1;
    for (; i < recs.size() && recs[i].type != kEof; ++i) {
        const Record& r = recs[i];
        if (r.type == kFilePass) return false; // encrypted
        if (r.type == kBoundSheet && r.len >= 8) {
            uint32_t at = Le32(r.data);
            size_t cch = r.data[6];
            bool wide = r.data[7] & 0x01;
            std::string name;
            size_t avail = (r.len - 8) / (wide ? 2 : 1);
            cch = std::min(cch, avail);
            if (wide)
                AppendUtf16Le(name, r.data + 8, cch);
            else
                for (size_t k = 0; k < cch; ++k) AppendUtf8(name, r.data[8 + k]);
            sheetNames[at] = name;
        } else if (r.type == kSst && r.len >= 8) {
            Segments seg;
            seg.Add(r.data + 8, r.len - 8);
            for (size_t k = i + 1; k < recs.size() && recs[k].type == kContinue; ++k)
                seg.Add(recs[k].data, recs[k].len);
            uint32_t unique = Le32(r.data + 4);
            for (uint32_t k = 0; k < unique && !seg.AtEnd(); ++k) {
                std::string s;
                if (!ReadSstString(seg, s)) break;
                sst.push_back(std::move(s));
            }
        }
    }

    // The sheets.
    SheetWriter out(text);
    std::vector<uint16_t> bofTypes;
    bool stringPending = false;
    uint16_t pendingRow = 0;
    for (++i; i < recs.size(); ++i) {
        const Record& r = recs[i];
        if (TextTooLong(text.size(), doc.size())) return false;
        if (r.type == kBof) {
            uint16_t kind = r.len >= 4 ? Le16(r.data + 2) : 0;
            bofTypes.push_back(kind);
            if (bofTypes.size() == 1) {
                auto name = sheetNames.find(static_cast<uint32_t>(r.offset));
                out.Begin(name != sheetNames.end() ? name->second : std::string());
            }
            continue;
        }
        if (r.type == kEof) {
            if (!bofTypes.empty()) bofTypes.pop_back();
            if (bofTypes.empty()) out.End();
            continue;
        }
        if (bofTypes.size() != 1 || bofTypes[0] != 0x0010) continue; // worksheets only
        const uint8_t* p = r.data;
        size_t n = r.len;
        if (r.type == kString) {
            if (stringPending) ReadInlineString(p, n, out.Cell(pendingRow));
            stringPending = false;
            continue;
        }
        // Shared and array formulas may stand between a formula and its string value.
        if (r.type != 0x04BC && r.type != 0x0221 && r.type != 0x0236) stringPending = false;
        if (n < 6) continue;
        uint16_t row = Le16(p);
        switch (r.type) {
        case kLabelSst:
            if (n >= 10) {
                uint32_t k = Le32(p + 6);
                out.Cell(row) += k < sst.size() ? sst[k] : std::string();
            }
            break;
        case kLabel:
        case kRString:
            ReadInlineString(p + 6, n - 6, out.Cell(row));
            break;
        case kNumber:
            if (n >= 14) {
                double v;
                std::memcpy(&v, p + 6, sizeof v);
                AppendNumber(out.Cell(row), v);
            }
            break;
        case kRk:
            if (n >= 10) AppendNumber(out.Cell(row), RkValue(Le32(p + 6)));
            break;
        case kMulRk:
            for (size_t k = 4; k + 6 <= n - 2; k += 6)
                AppendNumber(out.Cell(row), RkValue(Le32(p + k + 2)));
            break;
        case kBoolErr:
            if (n >= 8) out.Cell(row) += p[7] ? ErrorText(p[6]) : (p[6] ? "TRUE" : "FALSE");
            break;
        case kFormula:
            if (n >= 14) {
                const uint8_t* v = p + 6;
                if (v[6] == 0xFF && v[7] == 0xFF) {
                    // Not a number: the first byte says what the result is.
                    if (v[0] == kStringResult) {
                        stringPending = true; // the value follows in a STRING record
                        pendingRow = row;
                    } else if (v[0] == kBoolResult) {
                        out.Cell(row) += v[2] ? "TRUE" : "FALSE";
                    } else if (v[0] == kErrorResult) {
                        out.Cell(row) += ErrorText(v[2]);
                    }
                } else {
                    double d;
                    std::memcpy(&d, v, sizeof d);
                    AppendNumber(out.Cell(row), d);
                }
            }
            break;
        default:
            break;
        }
    }
    out.End();
    return true;
}

} // namespace
} // namespace skr::filters

SKR_FILTER_ENTRY_POINTS(u"XLS\0", skr::filters::Convert)
