// The "Found Files" page: the result grid of the last search, its statistics labels, the font
// buttons, the status bar, and the page's own commands (context menu, export, print, list
// options).
#pragma once

#include "ui/adapters/QueuedViews.h"
#include "ui/widgets/ResultGridView.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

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
    ~FoundFilesPage() override;

    ResultGridView* Grid() const { return grid_; }
    ResultList* List() const { return handler_.get(); }
    // Shows a result list (`records` not owned; null shows none) made by a search of `kind`:
    // a result list handler is made for it.
    void SetList(RecordList* records, std::optional<ListKind> kind);
    bool HasList() const { return List() && List()->RecordCount() > 0; }
    // The page is shown: the handler arranges it for its list kind and resets the selection
    // and sort directions.
    void PrepareView(bool closeProgress);
    // The labels and group-selection items for a list kind.
    void ArrangeForKind(ListKind kind);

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
    // Writes the list as the filter (index into SaveFilters) and the name ask, on the run
    // thread; the core shows "File saved." or "File not saved.", then `saved` runs here with
    // the outcome. False when no list is shown or another run holds the thread.
    bool SaveList(const QString& fileName, int filterIndex, std::function<void(bool)> saved = {});
    // Prints the list on `printer` on the run thread (Qt paints on a printer off the window's
    // thread), then `printed` runs here with whether the printer started. False when no list
    // is shown or another run holds the thread.
    bool PrintTo(std::shared_ptr<QPrinter> printer, std::function<void(bool)> printed = {});
    QMenu* ContextMenu() const { return menu_; }
    QAction* Action(const QString& name) const;

    // Help button and the menu's page help.
    std::function<void()> OnHelp;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildMenu();
    void UpdateMenu();
    void SaveListDialog();
    void PrintDialog();
    void ShowListOptions();
    void UpdateFontButtons();
    void ShowSortIndicator();
    // Runs `fn` with the handler and the current grid row, if there is a handler.
    void WithList(const std::function<void(ResultList&, int64_t row)>& fn);
    // The same on the run thread (bulk selections, sorting): the window answers meanwhile;
    // `done` runs on the user-interface thread after it.
    void RunOnList(std::function<void(ResultList&, int64_t row)> fn,
                   std::function<void()> done = {});

    ResultGridView* grid_;
    std::unique_ptr<QueuedResultGrid> queuedGrid_; // the grid as the handler sees it
    std::unique_ptr<ResultList> handler_;
    QGridLayout* stats_;
    std::map<QString, std::pair<QLabel*, QLabel*>> labels_;
    std::vector<QString> labelOrder_;
    QToolButton *btnFontPlus_, *btnFontMinus_;
    QLabel* status0_;
    QProgressBar* status1_;
    QMenu* menu_;
    std::map<QString, QAction*> actions_;
    ListKind arrangedKind_ = ListKind::Files;
    int statColumns_ = 3; // caption and value pairs to a line
    // The header section the list is sorted by and its direction (section -1: not sorted).
    std::pair<int, Qt::SortOrder> sortShown_{-1, Qt::AscendingOrder};
};

} // namespace skr
