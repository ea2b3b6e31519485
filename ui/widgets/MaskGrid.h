// A grid of file masks: one editable column "Filename" of 100 rows. The Delete key and
// RemoveSelectedRows delete the selected rows, keeping 100. An optional rule refuses edits.
#pragma once

#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

namespace skr {

class MaskGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit MaskGrid(const QString& name, QWidget* parent = nullptr);

    void Load(const std::vector<std::string>& masks);
    // The cells in row order, trimmed; empty cells left out.
    std::vector<std::string> Masks() const;
    void RemoveSelectedRows();
    // Puts a text into a cell as an edit would (the refusal rule applies). False if refused.
    bool EditCell(int row, const QString& text);

    // An edited (trimmed) mask for which this answers true is refused: the cell goes back and
    // RefusedText (with the mask for "%1") says why.
    std::function<bool(const std::string& mask)> Refuse;
    QString RefusedText;
    // The rule of excluded masks: one that would leave out every file is refused.
    void RefuseMasksExcludingEverything();
    // Called after every accepted change.
    std::function<void()> Changed;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void CellEdited(QTableWidgetItem* it);
    void Fill(int from);
    bool loading_ = false;
};

} // namespace skr
