// The virtual table model of the "Found Files" grid: it holds no cell texts, it asks the found
// list for the rows the view paints, and only for those.
#pragma once

#include "ui/FoundList.h"

#include <QAbstractTableModel>
#include <QColor>

#include <memory>

namespace skr {

class FoundListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kFile, kFolder, kSize, kModified, kAttrib, kColumns };

    explicit FoundListModel(QObject* parent = nullptr);
    // Shows another list (null: none). The model owns the list.
    void SetList(std::unique_ptr<FoundList> list);
    FoundList* List() const { return list_.get(); }
    // The list's row count changed: the view asks for everything again.
    void Reset();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    QColor SelectionColour = QColor(0x00, 0x78, 0xD7);
    // Redraws every row (texts, colours, selection changed in the list).
    void RowsChanged();

private:
    std::unique_ptr<FoundList> list_;
};

// 0x00BBGGRR as a Qt colour.
QColor FromBgr(uint32_t bgr);
uint32_t ToBgr(const QColor& c);

} // namespace skr
