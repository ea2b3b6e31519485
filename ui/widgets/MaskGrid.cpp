/*
 * Edits a fixed number of file masks in a one-column table. Each cell holds its visible text and,
 * under Qt::UserRole, the last accepted mask, to which a refused edit returns. User edits and
 * EditCell both arrive in CellEdited through itemChanged; loading_ is on while the code itself
 * writes cells, so that those writes are not taken for edits.
 */
#include "ui/widgets/MaskGrid.h"

#include "frontend/CoreUi.h"
#include "settings/OptionsPageRules.h"
#include "settings/PageStates.h"
#include "ui/adapters/QtCoreUi.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace skr {

MaskGrid::MaskGrid(const QString& name, QWidget* parent) : QTableWidget(kGridRows, 1, parent) {
    setObjectName(name);
    setHorizontalHeaderLabels({tr("Filename")});
    horizontalHeader()->setStretchLastSection(true);
    // Compact rows and header: two masks show in a window of the minimum size.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setFixedHeight(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    Fill(0);
    connect(this, &QTableWidget::itemChanged, this, &MaskGrid::CellEdited);
}

// Gives every cell without an item an empty one, as EditCell needs an item to write to. The
// earlier value of loading_ is put back, because Load and RemoveSelectedRows call this with it
// already on.
void MaskGrid::Fill(int from) {
    bool was = loading_;
    loading_ = true;
    for (int r = from; r < rowCount(); ++r)
        if (!item(r, 0)) setItem(r, 0, new QTableWidgetItem);
    loading_ = was;
}

// The masks are stored without asking Refuse and without calling Changed; those past kGridRows are
// left out.
void MaskGrid::Load(const std::vector<std::string>& masks) {
    loading_ = true;
    clearContents();
    setRowCount(kGridRows);
    Fill(0);
    int r = 0;
    for (const auto& m : masks) {
        if (r == kGridRows) break;
        item(r, 0)->setText(Q(m));
        item(r++, 0)->setData(Qt::UserRole, Q(m));
    }
    loading_ = false;
}

std::vector<std::string> MaskGrid::Masks() const {
    std::vector<std::string> out;
    for (int r = 0; r < rowCount(); ++r) {
        QTableWidgetItem* it = item(r, 0);
        QString t = it ? it->text().trimmed() : QString();
        if (!t.isEmpty()) out.push_back(S(t));
    }
    return out;
}

bool MaskGrid::EditCell(int row, const QString& text) {
    QTableWidgetItem* it = item(row, 0);
    if (!it) return false;
    it->setText(text); // CellEdited applies the rules
    return it->text() == text.trimmed();
}

void MaskGrid::CellEdited(QTableWidgetItem* it) {
    if (loading_) return;
    // Writing the trimmed or restored text below emits itemChanged again; the flag makes that
    // nested call return at once.
    loading_ = true;
    QString t = it->text().trimmed();
    if (Refuse && !t.isEmpty() && Refuse(S(t))) {
        // Refused: the cell keeps what it held before the edit, and the user is told why.
        it->setText(it->data(Qt::UserRole).toString());
        loading_ = false;
        if (!RefusedText.isEmpty()) Ui().Messages->ErrorText(S(RefusedText.arg(t)));
        return;
    } else {
        it->setText(t);
        it->setData(Qt::UserRole, t);
    }
    loading_ = false;
    if (Changed) Changed();
}

void MaskGrid::RefuseMasksExcludingEverything() {
    Refuse = [](const std::string& m) { return ExclusionMaskRefused(m); };
    RefusedText = tr("The mask %1 was not taken: as an excluded mask it matches \"*\" or \"*.*\" "
                     "and would leave out every file.");
}

void MaskGrid::RemoveSelectedRows() {
    QList<int> rows;
    for (const QModelIndex& ix : selectionModel()->selectedRows()) rows << ix.row();
    // Highest row first: removing row 2 before row 5 would shift row 5 to 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    loading_ = true;
    for (int r : rows) removeRow(r);
    // Removing rows shortened the table, so new ones are appended, and Fill gives them their
    // items.
    setRowCount(kGridRows);
    Fill(0);
    loading_ = false;
    if (Changed) Changed();
}

void MaskGrid::keyPressEvent(QKeyEvent* e) {
    // While a cell is being edited, Delete must not remove whole rows.
    if (e->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        RemoveSelectedRows();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

} // namespace skr
