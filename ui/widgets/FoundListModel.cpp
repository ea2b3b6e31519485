#include "ui/widgets/FoundListModel.h"

#include "ui/adapters/QtCoreUi.h"

#include <climits>
#include <cmath>

namespace skr {

QColor FromBgr(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
uint32_t ToBgr(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

QColor TextColourOn(const QColor& background) {
    // The one of black and white with the higher contrast ratio (relative luminance of the
    // sRGB colour, as WCAG measures it).
    auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    double l = 0.2126 * linear(background.redF()) + 0.7152 * linear(background.greenF()) +
               0.0722 * linear(background.blueF());
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

FoundListModel::FoundListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FoundListModel::SetList(ResultList* list) {
    beginResetModel();
    list_ = list;
    endResetModel();
}

void FoundListModel::Reset() {
    beginResetModel();
    endResetModel();
}

int FoundListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !list_) return 0;
    // Qt's views count rows in int; a longer list shows its first INT_MAX rows.
    return static_cast<int>(std::min<int64_t>(list_->RecordCount(), INT_MAX));
}

int FoundListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant FoundListModel::data(const QModelIndex& index, int role) const {
    if (!list_ || !index.isValid()) return {};
    int64_t r = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        std::string line;
        uint32_t colour;
        if (list_->TextRow(r, line, colour)) return index.column() == kFile ? Q(line) : QString();
        return Q(list_->CellText(r, ColumnAtPosition(index.column())));
    }
    case Qt::TextAlignmentRole:
        if (index.column() == kSize) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == kModified || index.column() == kAttrib) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        if (list_->IsSelected(r)) return SelectionColour;
        constexpr uint32_t kDefault = 0xFF000000u; // not a colour value: the view's own
        uint32_t c = list_->RowColor(r, kDefault);
        if (c != kDefault) return FromBgr(c);
        return {};
    }
    case Qt::ForegroundRole: {
        std::string line;
        uint32_t colour;
        if (!list_->IsSelected(r) && list_->TextRow(r, line, colour)) return FromBgr(colour);
        // A row of a colour of its own (selected, a duplicate group, deleted) is written in
        // black or white, whichever reads on it; other rows take the palette's text colour,
        // light or dark.
        QVariant background = data(index, Qt::BackgroundRole);
        if (background.isValid()) return TextColourOn(background.value<QColor>());
        return {};
    }
    case Qt::ToolTipRole:
        if (index.column() <= kFolder)
            return Q(list_->CellText(r, ColumnAtPosition(index.column())));
        return {};
    }
    return {};
}

QVariant FoundListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        return section >= 0 && section < kColumns
                   ? UiText(ResultList::HeaderText(ColumnAtPosition(section)))
                   : QString();
    }
    if (role == Qt::TextAlignmentRole) {
        if (section == kSize) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section >= kModified) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

} // namespace skr
