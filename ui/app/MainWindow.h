// The main window: the mode buttons on the left, the pager of six pages on the right (tabs shown
// per mode), the start screen with the system information panel while no page is open, the
// tray icon, the help menu, the command line and the shut-down sequence. It is the core's main
// view.
#pragma once

#include "duplicates/DuplicateStats.h"
#include "frontend/CoreUi.h"
#include "settings/PageStates.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QMenu;
class QPushButton;
class QStackedWidget;
class QSystemTrayIcon;
class QTabWidget;

namespace skr {

class DisksPage;
class DuplicateSetSearchPage;
class SimpleSearchPage;
class ExtendedSearchPage;
class FoundFilesPage;
class OptionsPage;
class ProgressView;
class QueuedMainView;
class SysInfoPanel;
class SearchOperation;
class ParameterSets;

class MainWindow : public QMainWindow, public IMainView, public IDupStatsView {
    Q_OBJECT
public:
    // The pages in pager order.
    enum Page { pgSimple, pgExtended, pgList, pgOptions, pgDupSet, pgDisks, kPages };
    // `args` are the program's arguments (without the program name).
    MainWindow(const QStringList& args, ProgressView* progress);
    ~MainWindow() override;

    // IMainView.
    void ShowMainWindow() override;
    void HideMainWindow() override;
    void HideFoundTab() override;
    void ShowFoundPage() override;
    void SetFoundLabel(const std::string& text) override;
    void SetSizeLabel(const std::string& text) override;
    void SetDeletedLabel(const std::string& text) override;
    void SetDeletedSizeLabel(const std::string& text) override;
    void SetSelectedLabel(const std::string& text) override;
    void SetFoundTextLabel(const std::string& text) override;
    void SetStatus(int panel, const std::string& text) override;
    // IDupStatsView.
    void SetDupFilesLabel(const std::string& text) override;
    void SetDupGroupsLabel(const std::string& text) override;
    void SetDupSizeLabel(const std::string& text) override;

    // The window as the core's main view, also for runs on the run thread.
    IMainView* CoreView() const;

    // At start-up: the note on duplicate files and deletions, when its option is on.
    void ShowStartupNote();
    // The command line (also run by the first show).
    void EvaluateCommandLine();
    // A test aid (SKR_START_SEARCH, read by main()): the page the command line filled searches
    // at once, as by its "&Search"; for "/text", `text` is what "O&K" of the "Text Search"
    // dialog takes in place of the dialog. Before the first show.
    void SearchAfterCommandLine(const QString& text) { searchAfterCommandLine_ = text; }

    // The kind of the mode chosen; none before the first.
    std::optional<ListKind> Kind() const { return kind_; }
    // The mode buttons: one per kind from files to disks (duplicates by set shares the
    // duplicates button), and "O&ptions".
    void ModeButton(ListKind kind);
    void OptionsButton();
    void OpenKind();
    void LeavePage();
    void ClosePages();
    // "&Search" of "Search Parameters" (true) or "Ext.Parameters" (false): the checks, then
    // the search of the current kind.
    void StartSearch(bool fromSimple);
    // "&Search" of "Dup.Files by Set".
    void StartSetSearch();
    // "Find" of "Disks Overview": the largest files below a folder.
    void StartLargeSearch(const std::string& folder, int count);
    // "Change..." of a text group: the "Text Search" dialog on that page's block.
    void ChangeText(bool fromSimple);
    // The parameter-set buttons and "Restore default entries" of "Ext.Parameters".
    void SaveParamSet();
    void LoadParamSet();
    void DeleteParamSet();
    void RestoreExtendedDefaults();

    QTabWidget* Pager() const { return pager_; }
    bool PagerShown() const;
    bool TabShown(Page p) const;
    Page ActivePage() const;
    FoundFilesPage* ListPage() const { return listPage_; }
    SimpleSearchPage* SimplePageWidget() const { return simplePage_; }
    ExtendedSearchPage* ExtendedPageWidget() const { return extPage_; }
    DuplicateSetSearchPage* DupSetPageWidget() const { return dupSetPage_; }
    OptionsPage* OptionsPageWidget() const { return optionsPage_; }
    DisksPage* DisksPageWidget() const { return disksPage_; }
    SysInfoPanel* SystemPanel() const { return sysPanel_; }
    ParameterSets& ParamSets() { return *params_; }
    QAbstractButton* ModeButtonOf(ListKind kind) const;
    QMenu* HelpMenu() const { return helpMenu_; }
    QSystemTrayIcon* Tray() const { return tray_; }
    PageStates& Pages() { return *pages_; }
    // Whether a non-empty result list exists.
    bool HasResult() const;
    // Shows or hides the tray icon by the option.
    void UpdateTray();
    // Help: the user guide, the data folder.
    void OpenHelp(const QString& section = QString());
    void OpenDataFolder();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Whether the mode chosen is a kind with the search pages.
    bool OnSearchPages() const { return kind_ && HasSearchPages(*kind_); }
    // The mode button of a kind; null for a kind without one.
    QPushButton* ButtonOf(ListKind kind) const;
    void BuildLeftPanel(QWidget* parent);
    QWidget* BuildStartScreen();
    void ShowTabs(std::initializer_list<Page> pages);
    void ActivatePage(Page p);
    void PageChanged(int index);
    // Sets the kind; the page models of the kind before are not saved under the new one.
    void ChangeKind(ListKind kind);
    // Alt+S: the shown page's "&Search", else "&Search Files".
    void UpdateSearchKey();
    void LoadSimple();
    void SaveSimple();
    void LoadExtended();
    void SaveExtended();
    // The shown pages' widgets into their page models, before the models are saved.
    void SyncWidgets();
    // Ends the previous search and its list before a new one starts.
    void FreePrevious();
    void RunSearch(std::unique_ptr<SearchOperation> op);
    void ShowParamNames();
    // A text search block the "Text Search" dialog accepted, onto both pages.
    void TakeText(const TextSearchBlock& block, bool regex);
    void TrayActivated(int reason);
    void TrayShow();
    void ShutDown();
    // The first size and position: where the window was left, else 945 x 595 centred, inside
    // the screen.
    void PlaceOnScreen();
    void FitToScreen(QRect client, const QRect& area, const QMargins& frame);
    // Where the window is now, into the record store (at shut-down).
    void SavePlacement();
    // Whether a new search may start: no run is going.
    bool CanStartRun() const;

    std::unique_ptr<QueuedMainView> coreView_;
    QStringList args_;
    bool commandLineDone_ = false;
    std::optional<QString> searchAfterCommandLine_;
    bool shutDown_ = false;
    bool placed_ = false; // the first show has checked the frame against the screen
    std::optional<ListKind> kind_;
    ProgressView* progress_;
    std::unique_ptr<PageStates> pages_;
    std::unique_ptr<ParameterSets> params_;
    int lastPage_ = -1;
    QStackedWidget* right_;
    QWidget* startScreen_;
    QTabWidget* pager_;
    QWidget* pageWidgets_[kPages];
    SimpleSearchPage* simplePage_;
    ExtendedSearchPage* extPage_;
    DuplicateSetSearchPage* dupSetPage_;
    OptionsPage* optionsPage_;
    DisksPage* disksPage_;
    SysInfoPanel* sysPanel_;
    FoundFilesPage* listPage_;
    QButtonGroup* modeGroup_;
    QPushButton* modeButtons_[6] = {}; // by kind; none for DuplicateSetSide and DuplicateSet
    QPushButton* optionsButton_ = nullptr;
    QMenu* helpMenu_;
    QMenu* sameMenu_;
    QSystemTrayIcon* tray_ = nullptr;
    QWidget* picture_ = nullptr;
};

// The main window of the run (null before it is made and after it has gone).
MainWindow* CurrentMainWindow();

} // namespace skr
