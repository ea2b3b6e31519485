/*
 * Writes the result list to disk as HTML, CSV or padded plain text, reading every cell through
 * FoundList::CellText so the output matches that list's size form. GridExportKindOf turns a file
 * name into a kind, and ExportGrid writes that kind without looking at the name's extension again.
 * HTML and CSV are produced row by row, while plain text first gathers all rows to measure them.
 */
#include "ui/GridExport.h"

#include "ui/QtCoreUi.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace skr {

namespace {
const char* kHeaders[] = {"File", "Folder", "Size", "Modified", "Attrib."};

QString CsvField(const QString& s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) &&
        !s.contains(QLatin1Char('\n')))
        return s;
    QString q = s;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer ones would be
    // doubled as well. The field a"b,c becomes "a""b,c".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QStringList RowCells(const FoundList& list, int64_t i) {
    QStringList cells;
    for (int c = 0; c < 5; ++c) cells << Q(list.CellText(i, c));
    return cells;
}
} // namespace

GridExportKind GridExportKindOf(const QString& fileName) {
    // suffix() takes what follows the last dot, so "list.old.CSV" counts as csv.
    QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("html")) return GridExportKind::Html;
    if (ext == QLatin1String("csv")) return GridExportKind::Csv;
    if (ext == QLatin1String("txt")) return GridExportKind::Text;
    return GridExportKind::None;
}

bool ExportGrid(const FoundList& list, GridExportKind kind, const QString& fileName) {
    if (kind == GridExportKind::None) return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&f);
    int64_t n = list.Count();
    if (kind == GridExportKind::Html) {
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Seekraft</title>"
               "</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>";
        for (const char* h : kHeaders) out << "<th>" << h << "</th>";
        out << "</tr>\n";
        for (int64_t i = 0; i < n; ++i) {
            QStringList cells = RowCells(list, i);
            TFoundRec rec;
            // A text line has its whole text in cells[0] and nothing in the other four, so it is
            // written as one cell across the table.
            bool line = list.Record(i, rec) && rec.Kind == kRecTextLine;
            out << "<tr>";
            if (line)
                out << "<td colspan=\"5\">" << cells[0].toHtmlEscaped() << "</td>";
            else
                for (int c = 0; c < 5; ++c)
                    out << (c == 2 ? "<td align=\"right\">" : "<td>") << cells[c].toHtmlEscaped()
                        << "</td>";
            out << "</tr>\n";
        }
        out << "</table>\n</body></html>\n";
    } else if (kind == GridExportKind::Csv) {
        out << "File,Folder,Size,Modified,Attrib.\n";
        for (int64_t i = 0; i < n; ++i) {
            QStringList cells = RowCells(list, i);
            for (int c = 0; c < 5; ++c) out << (c ? "," : "") << CsvField(cells[c]);
            out << "\n";
        }
    } else {
        // Plain text: the columns padded to their widest cell.
        std::vector<QStringList> rows;
        // One more than the records, for the heading row, which takes part in the width
        // measurement too. All cell texts are in memory at once here, because the widths are known
        // only after the last row.
        rows.reserve(static_cast<size_t>(n) + 1);
        QStringList head;
        for (const char* h : kHeaders) head << QString::fromLatin1(h);
        rows.push_back(head);
        for (int64_t i = 0; i < n; ++i) rows.push_back(RowCells(list, i));
        int width[5] = {};
        for (const auto& r : rows)
            for (int c = 0; c < 5; ++c) width[c] = std::max<int>(width[c], r[c].size());
        for (const auto& r : rows) {
            QString line;
            for (int c = 0; c < 5; ++c) {
                // Padding Size on the left lines up its right edge: with a width of 6, "12 K" gets
                // two leading spaces.
                QString cell =
                    c == 2 ? r[c].rightJustified(width[c]) : r[c].leftJustified(width[c]);
                line += (c ? QStringLiteral("  ") : QString()) + cell;
            }
            out << line.trimmed() << "\n";
        }
    }
    // Pushes text still buffered in the stream into the file before commit. If the stream reports
    // an error, commit is skipped and the temporary file is discarded.
    out.flush();
    return out.status() == QTextStream::Ok && f.commit();
}

} // namespace skr
