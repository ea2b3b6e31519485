// "Ext.Parameters": folders and masks to search and to exclude, the size, date and attribute
// criteria, the kind group, the named parameter sets and "&Search". The page shows a page
// model of the settings core and copies its widgets back into it; the size and date
// "Change..." dialogs edit the model's criteria directly.
#pragma once

#include "settings/PageStates.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace skr {

class DupGroup;
class FolderGrid;
class MaskGrid;
class TextGroup;

class ExtendedSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit ExtendedSearchPage(QWidget* parent = nullptr);

    // Shows the model (kept for the criteria dialogs) for a search kind.
    void Load(ExtendedPageState& model, ListKind kind);
    // Grids, attributes and duplicate options back into the model.
    void Store(ExtendedPageState& model) const;
    // The size and date summaries and the bold captions from the model.
    void ShowCriteria();
    // A line of the size or date criterion's summary as the page shows it, in its language.
    static QString SummaryText(const std::string& line);
    void ShowText(const TextSearchBlock& t);
    // The name box of the parameter sets.
    void ShowNames(const std::vector<std::string>& names, const std::string& boxText);
    QString SetName() const;

    // "Change..." of the size and date groups: the dialogs on the model's criteria.
    void ChangeSize();
    void ChangeDate();

    FolderGrid *folders, *exclFolders;
    MaskGrid *masks, *exclMasks;
    QCheckBox *cbArchive, *cbReadOnly, *cbHidden, *cbSystem;
    QCheckBox* cbRegex; // "Regular expression": the search masks are such
    QGroupBox *grpSize, *grpDate, *grpAttr;
    QLabel *lSize1, *lSize2, *lDate1, *lDate2;
    QPushButton *btnSize, *btnDate;
    DupGroup* dup;
    TextGroup* text;
    QComboBox* edParName;
    QPushButton *btnSavePar, *btnLoadPar, *btnDelPar, *btnDefaults, *btnSearch;

Q_SIGNALS:
    void SearchClicked();
    void ChangeTextClicked();
    void SaveSetClicked();
    void LoadSetClicked();
    void DeleteSetClicked();
    void RestoreDefaultsClicked();

private:
    void AttrClicked();
    // With "Regular expression" on, a mask that cannot be used gets a red cell whose tip says
    // why.
    void MarkRegexMasks();
    ExtendedPageState* model_ = nullptr;
};

} // namespace skr
