/*
 * Paints a result list onto a printer page by page. The row height comes from the font as measured
 * on the printer, and from it follow the rows per page and the number of pages. Each page then
 * gets its title line, column heads, rows and page number. A record is either a row of cells or a
 * text line that takes the whole width.
 */
#include "ui/widgets/ListPrinter.h"

#include "ui/adapters/QtCoreUi.h"

#include <QDate>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace skr {

bool PrintList(QPrinter& printer, const ResultList& list, int fontSize) {
    // Set before painting begins, so that the viewport read below is already that of the landscape
    // page.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter p;
    if (!p.begin(&printer)) return false;
    QFont font(QStringLiteral("Arial"), fontSize > 0 ? fontSize : 8);
    QFont bold = font;
    bold.setBold(true);
    p.setFont(font);
    QRect page = p.viewport();
    QFontMetrics fm(font, &printer);
    int lineH = fm.height() + fm.height() / 4;
    int headH = lineH * 2, footH = lineH * 2;
    // Besides the head and foot areas, one line goes to the column heads. With a height of 2000
    // and lines of 50 that leaves (2000 - 100 - 100 - 50) / 50 = 35 rows; at least one row is kept
    // on a very low page, which also prevents a division by zero below.
    int rowsPerPage = std::max(1, (page.height() - headH - footH - lineH) / lineH);
    int64_t n = list.RecordCount();
    // Rounds up: 71 records at 35 a page make (71 + 34) / 35 = 3 pages. An empty list still prints
    // one page with its heads.
    int64_t pages = std::max<int64_t>(1, (n + rowsPerPage - 1) / rowsPerPage);
    // The grid columns by position, fitted to the page width by the grid's shares; x[c] is where
    // column position c begins.
    const int shares[kResultColumnCount] = {20, 40, 14, 18, 8};
    const char* heads[kResultColumnCount] = {" File", " Folder", "Size", "Modified", "Attrib."};
    auto align = [](int c) {
        int column = ColumnAtPosition(c);
        return column == kColumnSize       ? Qt::AlignRight
               : column >= kColumnModified ? Qt::AlignHCenter
                                           : Qt::AlignLeft;
    };
    int x[kResultColumnCount + 1];
    x[0] = page.left();
    // Each column starts where the one before ends. A width of 1000 from 0 gives the edges 0, 200,
    // 600, 740, 920 and 1000.
    for (int c = 0; c < kResultColumnCount; ++c) x[c + 1] = x[c] + page.width() * shares[c] / 100;
    QString date = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    int pad = fm.horizontalAdvance(QLatin1Char(' '));
    for (int64_t pg = 0; pg < pages; ++pg) {
        if (pg > 0) printer.newPage();
        p.setFont(bold);
        p.drawText(QRect(page.left(), page.top(), page.width(), lineH),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Seekraft"));
        p.setFont(font);
        p.drawText(QRect(page.left(), page.top(), page.width(), lineH),
                   Qt::AlignRight | Qt::AlignVCenter, date);
        int y = page.top() + headH;
        p.setFont(bold);
        for (int c = 0; c < kResultColumnCount; ++c)
            p.drawText(QRect(x[c] + pad, y, x[c + 1] - x[c] - 2 * pad, lineH),
                       (ColumnAtPosition(c) == kColumnSize ? Qt::AlignRight : Qt::AlignLeft) |
                           Qt::AlignVCenter,
                       QString::fromLatin1(heads[c]));
        p.drawLine(page.left(), y + lineH, page.right(), y + lineH);
        p.setFont(font);
        y += lineH;
        for (int64_t i = pg * rowsPerPage; i < std::min<int64_t>(n, (pg + 1) * rowsPerPage); ++i) {
            std::string lineText;
            uint32_t colour;
            bool line = list.TextRow(i, lineText, colour);
            // A text line is drawn once, from the first column's left edge to the last column's
            // right edge.
            for (int c = 0; c < (line ? 1 : kResultColumnCount); ++c) {
                int right = line ? x[kResultColumnCount] : x[c + 1];
                QString text =
                    fm.elidedText(Q(line ? lineText : list.CellText(i, ColumnAtPosition(c))),
                                  Qt::ElideRight, right - x[c] - 2 * pad);
                p.drawText(QRect(x[c] + pad, y, right - x[c] - 2 * pad, lineH),
                           align(c) | Qt::AlignVCenter, text);
            }
            y += lineH;
        }
        p.drawText(QRect(page.left(), page.bottom() - lineH, page.width(), lineH), Qt::AlignCenter,
                   QStringLiteral("%1/%2").arg(pg + 1).arg(pages));
    }
    p.end();
    return true;
}

} // namespace skr
