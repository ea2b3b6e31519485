// The small interfaces through which the core reports to whoever shows it: the Qt GUI, the
// command line, or a test fake. They are set once at start-up; until then silent defaults
// answer (questions with their default answer).
#pragma once

#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "records/ListKind.h"
#include "records/ListReport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace skr {

// Answers of the five-answer questions (copy, move, delete).
enum class Answer { Yes, YesToAll, No, NoToAll, Cancel };

class IMessages {
public:
    virtual ~IMessages() = default;
    // Until a front end is set, nothing is shown and every question gets its default answer.
    virtual void ErrorMsg(int n) { (void)n; }                       // error box for message n
    virtual void ErrorText(const std::string& text) { (void)text; } // error box for a text
    virtual void PlainMsg(int n) { (void)n; }                       // plain message for message n
    void ErrorMsg(Msg m) { ErrorMsg(static_cast<int>(m)); }
    void PlainMsg(Msg m) { PlainMsg(static_cast<int>(m)); }
    virtual void InfoText(const std::string& text) { (void)text; }            // information box
    virtual bool YesNo(const std::string& text) { return (void)text, false; } // true for Yes
    virtual Answer AskFive(const std::string& caption, const std::string& text) {
        (void)caption, (void)text;
        return Answer::Cancel;
    }
};

// The caption over the bar of the file being read: the text of "Comparing files of size:"
// (duplicates) or "Searching file of size:" (text search), in the language shown, a blank and
// the size text. Made here alone; the progress window shows it as it is.
inline std::string FileSizeCaption(const std::string& captionText, int64_t size) {
    return captionText + " " + SizeText(size);
}

// The progress window's display operations and the visibility the operations switch.
class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void Open(ListKind kind) { (void)kind; }
    virtual void Close() {}
    virtual bool IsOpen() const { return false; }
    // Whether found files are still taken (the window shows only its first rows): a cheap
    // check before the workers take the lock of the hand-over.
    virtual bool WantsFoundFiles() const { return IsOpen(); }
    virtual void ShowFound(uint64_t count) { (void)count; }
    virtual void ShowFoundText(uint64_t count) { (void)count; }
    virtual void ShowSearchedDirs(uint64_t count) { (void)count; }
    virtual void ShowProgress(int percent) { (void)percent; }
    virtual void ShowState(const std::string& text) { (void)text; }
    virtual void ShowInfo(const std::string& text) { (void)text; }
    virtual void ShowFileProgress(int position) { (void)position; }
    // The caption over the file bar: `caption` (ComparingFilesOfSize or SearchingFileOfSize)
    // and the file's size, made by FileSizeCaption.
    virtual void ShowCompareSize(Msg caption, int64_t size) { (void)caption, (void)size; }
    virtual void ShowSearchText(const std::string& text) { (void)text; }
    virtual void AddFoundFile(const std::string& name, const std::string& folder,
                              const std::string& archivePath, bool inArchive, int64_t size) {
        (void)name, (void)folder, (void)archivePath, (void)inArchive, (void)size;
    }
    virtual void SetStopVisible(bool on) { (void)on; }
    virtual void SetMainWindowButtonVisible(bool on) { (void)on; }
    virtual void SetInfoVisible(bool on) { (void)on; }
    virtual void SetCompareVisible(bool on) { (void)on; }
    virtual void SetFileProgressVisible(bool on) { (void)on; }
};

// The main window as the operations see it.
class IMainView {
public:
    virtual ~IMainView() = default;
    virtual void ShowMainWindow() {}
    virtual void HideMainWindow() {}
    virtual void HideFoundTab() {}
    virtual void ShowFoundPage() {}
    virtual void SetFoundLabel(const std::string& text) { (void)text; }
    virtual void SetSizeLabel(const std::string& text) { (void)text; }
    virtual void SetDeletedLabel(const std::string& text) { (void)text; }
    virtual void SetDeletedSizeLabel(const std::string& text) { (void)text; }
    virtual void SetSelectedLabel(const std::string& text) { (void)text; }
    virtual void SetFoundTextLabel(const std::string& text) { (void)text; }
    virtual void SetStatus(int panel, const std::string& text) { (void)panel, (void)text; }
};

// The event loop of the thread that runs the core's side of the user interface: the thread that
// calls Go (in the window program its run thread, which hands what the user sees on to the
// window's own thread).
class IEvents {
public:
    virtual ~IEvents() = default;
    // A long loop's point to take requests handed to it ("Stop").
    virtual void ProcessPendingEvents() {}
    // Runs `fn` on that thread and waits for it (a helper thread's hand-over); directly when
    // there is none.
    virtual void RunOnUiThread(const std::function<void()>& fn) { fn(); }
};

struct CoreUi {
    IMessages* Messages;
    IProgressView* Progress;
    IMainView* Main;
    IEvents* Events;
};

namespace detail {
inline IMessages gSilentMessages;
inline IProgressView gSilentProgress;
inline IMainView gSilentMain;
inline IEvents gSilentEvents;
inline CoreUi gUi{&gSilentMessages, &gSilentProgress, &gSilentMain, &gSilentEvents};

// The record lists' errors and progress, shown through the interfaces in use.
class UiListReport : public ListReport {
public:
    void Error(const std::string& text) override;
    void Progress(int percent) override;
};
inline UiListReport gUiListReport;
} // namespace detail

// The interfaces in use; never null.
inline CoreUi& Ui() {
    return detail::gUi;
}

// Installs interfaces; a null pointer puts back the silent default.
inline void SetUi(IMessages* m, IProgressView* p, IMainView* v, IEvents* e) {
    detail::gUi.Messages = m ? m : &detail::gSilentMessages;
    detail::gUi.Progress = p ? p : &detail::gSilentProgress;
    detail::gUi.Main = v ? v : &detail::gSilentMain;
    detail::gUi.Events = e ? e : &detail::gSilentEvents;
    SetListReporter(&detail::gUiListReport);
}

inline void detail::UiListReport::Error(const std::string& text) {
    Ui().Messages->ErrorText(text);
}
inline void detail::UiListReport::Progress(int percent) {
    Ui().Progress->ShowProgress(percent);
}

} // namespace skr
