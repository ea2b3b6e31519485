#include "results/ListExport.h"

#include "base/FileSystem.h"
#include "base/PendingFile.h"
#include "base/ReadHook.h"
#include "base/TextCase.h"
#include "frontend/CoreUi.h"
#include "results/ListWriter.h"
#include "results/ResultList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ext/stdio_filebuf.h>

namespace skr {

namespace {

// Drops leading spaces only; a text of nothing but spaces becomes empty.
std::string Trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

std::string HtmlEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Width of a text in characters (UTF-8 code points).
size_t Width(const std::string& s) {
    // Continuation bytes have the bits 10xxxxxx and are skipped, so "é" (C3 A9) counts once.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Calls `row` with the cells of every record: one for each grid column, by position, or one for
// a text-line row.
template <class F> void ForEachRow(ResultList& list, F&& row) {
    std::string cells[kResultColumnCount];
    for (int64_t i = 0; i < list.RecordCount(); ++i) {
        std::string line;
        uint32_t colour = 0;
        if (list.TextRow(i, line, colour)) {
            row(&line, 1);
            continue;
        }
        for (int c = 0; c < kResultColumnCount; ++c)
            cells[c] = list.CellText(i, ColumnAtPosition(c));
        row(cells, kResultColumnCount);
    }
}

} // namespace

bool WriteFileAtomically(const std::string& fileName,
                         const std::function<bool(std::ostream&)>& write) {
    if (fileName.empty()) return false;
    BeforeWrite();
    PendingFile file;
    if (!file.Open(FolderOf(fileName), 0600)) return false;
    const int fd = file.Fd();
    // The new file gets the mode of the one it replaces, else the usual one of new files.
    struct stat st;
    mode_t mode;
    if (stat(fileName.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    // The stream buffer closes what it is given: it gets a copy of the descriptor, the pending
    // file keeps its own until it names the file.
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    bool ok;
    {
        __gnu_cxx::stdio_filebuf<char> buf(copy, std::ios::out | std::ios::binary, 1 << 16);
        std::ostream out(&buf);
        ok = write(out);
        out.flush();
        ok = ok && out.good();
        ok = fsync(fd) == 0 && ok;
    }
    return ok && file.Commit(fileName, true);
}

void ExportHtml(std::ostream& out, ResultList& list) {
    out << "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
           "<title>Seekraft</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n<tr>";
    for (int c = kColumnFile; c <= kColumnAttributes; ++c)
        out << "<th>" << HtmlEscaped(Trimmed(ResultList::HeaderText(c))) << "</th>";
    out << "</tr>\r\n";
    ForEachRow(list, [&](const std::string* cells, int n) {
        out << "<tr>";
        if (n == 1) {
            out << "<td colspan=\"5\">" << HtmlEscaped(cells[0]) << "</td>";
        } else {
            for (int c = 0; c < n; ++c) {
                const int column = ColumnAtPosition(c);
                const char* align = column == kColumnSize       ? " align=\"right\""
                                    : column >= kColumnModified ? " align=\"center\""
                                                                : "";
                out << "<td" << align << ">" << HtmlEscaped(cells[c]) << "</td>";
            }
        }
        out << "</tr>\r\n";
    });
    out << "</table>\r\n</body>\r\n</html>\r\n";
}

void ExportCsv(std::ostream& out, ResultList& list) {
    for (int c = kColumnFile; c <= kColumnAttributes; ++c)
        out << (c > kColumnFile ? "," : "") << CsvField(Trimmed(ResultList::HeaderText(c)));
    out << "\r\n";
    ForEachRow(list, [&](const std::string* cells, int n) {
        for (int c = 0; c < n; ++c) out << (c ? "," : "") << CsvField(cells[c]);
        out << "\r\n";
    });
}

void ExportText(std::ostream& out, ResultList& list) {
    // Two passes: the widths of the columns first, then the aligned rows. The cells go by
    // position; sizes are right-aligned, the last column is not padded.
    constexpr int kLast = kResultColumnCount - 1;
    size_t width[kResultColumnCount];
    for (int c = 0; c <= kLast; ++c)
        width[c] = Width(Trimmed(ResultList::HeaderText(ColumnAtPosition(c))));
    ForEachRow(list, [&](const std::string* cells, int n) {
        if (n == kResultColumnCount)
            for (int c = 0; c <= kLast; ++c) width[c] = std::max(width[c], Width(cells[c]));
    });
    auto line = [&](const std::string* cells) {
        std::string s;
        for (int c = 0; c <= kLast; ++c) {
            std::string pad(width[c] - Width(cells[c]), ' ');
            s += ColumnAtPosition(c) == kColumnSize ? pad + cells[c]
                                                    : cells[c] + (c < kLast ? pad : std::string());
            if (c < kLast) s += "  ";
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        out << s << "\r\n";
    };
    std::string headers[kResultColumnCount];
    for (int c = 0; c <= kLast; ++c)
        headers[c] = Trimmed(ResultList::HeaderText(ColumnAtPosition(c)));
    line(headers);
    ForEachRow(list, [&](const std::string* cells, int n) {
        if (n == 1)
            out << cells[0] << "\r\n";
        else
            line(cells);
    });
}

bool SaveList(const std::string& fileName, int filter, ResultList& list) {
    bool saved = false;
    if (filter == kExportCsv || filter == kExportTab) {
        // A list of no kind is written as a file list: no line rows, no group breaks.
        saved = list.Records() &&
                WriteListFile(fileName, *list.Records(), list.Kind().value_or(ListKind::Files),
                              filter == kExportCsv ? ',' : '\t', list.Display.ShortSizes);
    } else {
        size_t dot = fileName.find_last_of("./");
        std::string ext =
            dot != std::string::npos && fileName[dot] == '.' ? UpperUtf8(fileName.substr(dot)) : "";
        void (*exporter)(std::ostream&, ResultList&) = ext == ".HTML"  ? ExportHtml
                                                       : ext == ".CSV" ? ExportCsv
                                                       : ext == ".TXT" ? ExportText
                                                                       : nullptr;
        // Any other extension writes nothing, and an existing file of that name stays.
        if (exporter)
            saved = WriteFileAtomically(fileName, [&](std::ostream& out) {
                exporter(out, list);
                return true;
            });
    }
    if (saved)
        Ui().Messages->PlainMsg(Msg::FileSaved);
    else
        Ui().Messages->ErrorMsg(Msg::FileNotSaved);
    return saved;
}

} // namespace skr
