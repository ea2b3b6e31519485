// The "Found Files" page: the result grid of the last search, its statistics labels, the font
// buttons, the status bar, and the page's own commands (context menu, export, print, list
// options).
#pragma once

#include "ui/ResultGridView.h"

#include <QWidget>

#include <map>

class QAction;
class QGridLayout;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QToolButton;

namespace skr {

class FoundFilesPage : public QWidget {
    Q_OBJECT
public:
    explicit FoundFilesPage(QWidget* parent = nullptr);

    ResultGridView* Grid() const { return grid_; }
    FoundList* List() const { return grid_->List(); }
    // Shows a result list (`records` not owned; null shows none) made by a search of `kind`.
    void SetList(TVLM* records, int kind);
    bool HasList() const { return List() && List()->Count() > 0; }
    // Arranges the page for the list's kind and resets the selection and sort directions.
    void PrepareView();

    // Statistics values by label name ("lFoundFiles", "lTotalSize", "lDupGroups", "lDupFiles",
    // "lDupSize", "lDelFiles", "lDelSize", "lFoundText", "lSelFiles").
    void SetLabel(const QString& name, const QString& text);
    QString LabelText(const QString& name) const;
    bool LabelShown(const QString& name) const;
    void SetStatus(int panel, const QString& text);
    QString StatusText() const;

    // The list options changed: font, colours, size form.
    void ApplyListOptions();
    void FontPlus();
    void FontMinus();
    // "Save List...": the four filters of the save dialog, in order.
    static QStringList SaveFilters();
    // Writes the list as the filter (index into SaveFilters) and the name ask; shows
    // "File saved." or "File not saved.".
    bool SaveList(const QString& fileName, int filterIndex);
    bool PrintTo(QPrinter& printer);
    QMenu* ContextMenu() const { return menu_; }
    QAction* Action(const QString& name) const;

    // Help button and the menu's page help.
    std::function<void()> OnHelp;

private:
    void BuildMenu();
    void UpdateMenu();
    void UpdateSelectedCount();
    void OpenRow(int64_t record);
    void ExploreRow(int64_t record);
    void SaveListDialog();
    void PrintDialog();
    void ListOptionsDialog();
    void InvertSelection();
    void UpdateFontButtons();

    ResultGridView* grid_;
    QGridLayout* stats_;
    std::map<QString, std::pair<QLabel*, QLabel*>> labels_;
    std::vector<QString> labelOrder_;
    QToolButton *btnFontPlus_, *btnFontMinus_;
    QLabel* status0_;
    QProgressBar* status1_;
    QMenu* menu_;
    std::map<QString, QAction*> actions_;
};

} // namespace skr
