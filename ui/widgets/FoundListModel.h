// The virtual table model of the "Found Files" grid: it holds no cell texts, it asks the result
// list handler for the rows the view paints, and only for those. The grid draws its rows itself
// (Qt's row header of a table view would keep an entry per row).
#pragma once

#include "results/ResultList.h"

#include <QAbstractTableModel>
#include <QColor>

namespace skr {

class FoundListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The model's columns are the handler's grid columns by position (ColumnPosition).
    enum Column {
        kFile = ColumnPosition(kColumnFile),
        kFolder = ColumnPosition(kColumnFolder),
        kSize = ColumnPosition(kColumnSize),
        kModified = ColumnPosition(kColumnModified),
        kAttrib = ColumnPosition(kColumnAttributes),
        kColumns = kResultColumnCount
    };

    explicit FoundListModel(QObject* parent = nullptr);
    // Shows another list (null: none); not owned.
    void SetList(ResultList* list);
    ResultList* List() const { return list_; }
    // The list's row count changed: the view asks for everything again.
    void Reset();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    QColor SelectionColour = QColor(0x00, 0x78, 0xD7);

private:
    ResultList* list_ = nullptr;
};

// 0x00BBGGRR as a Qt colour.
QColor FromBgr(uint32_t bgr);
uint32_t ToBgr(const QColor& c);
// Black or white, whichever reads better on `background`.
QColor TextColourOn(const QColor& background);

} // namespace skr
