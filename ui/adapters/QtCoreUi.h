// The core's messages and event loop on Qt: message boxes owned by the active window, and the
// hand-over of work between the run thread (RunThread), its helpers and the user-interface
// thread.
#pragma once

#include <atomic>

#include "frontend/CoreUi.h"

#include <QObject>

class QWidget;

namespace skr {

class QtMessages : public IMessages {
public:
    void ErrorMsg(int n) override;
    void ErrorText(const std::string& text) override;
    void PlainMsg(int n) override;
    void InfoText(const std::string& text) override;
    bool YesNo(const std::string& text) override;
    // The five-answer question of the copy, move and delete runs.
    Answer AskFive(const std::string& caption, const std::string& text) override;
    // From here on nothing is shown and every question gets its default answer (the window
    // has closed while a run goes on).
    static void Silence();
    // From now on no box is shown: texts go to standard error and questions take the safe
    // answer (No, Cancel). For a program ending on a signal, when nobody may be there to click.
    void WithoutBoxes() { withoutBoxes_ = true; }

private:
    // True (and the text written to standard error) when no box may be shown.
    bool ToStandardError(const std::string& text) const;
    std::atomic<bool> withoutBoxes_{false};
};

// The core's event loop is the run thread's: its pending events are the requests the window
// handed to it ("Stop"), and what its helpers hand over runs on it. The user-interface thread
// never runs events on the core's behalf: it runs its own loop.
class QtEvents : public IEvents {
public:
    // On the run thread: serves the requests handed to it; elsewhere nothing.
    void ProcessPendingEvents() override;
    // On the run thread or the user-interface thread: runs `fn` at once. From a helper thread:
    // runs it on the run thread while a job runs, else on the user-interface thread; and waits.
    void RunOnUiThread(const std::function<void()>& fn) override;
};

// Runs `fn` on the user-interface thread: at once when called there, else queued behind what
// was queued before. PostToUi returns at once, CallOnUi waits until `fn` has run (questions,
// and calls whose order with later work matters). The user-interface thread never waits for
// the run thread, so a waiting call always comes back.
void PostToUi(std::function<void()> fn);
void CallOnUi(const std::function<void()>& fn);

// Places a dialog at the centre of its owner's window, at the size its layout asks for.
void CenterOn(QWidget* dialog, QWidget* owner);

// Whether the caller runs on the user-interface thread.
bool OnUiThread();

// A text of the core as the window shows it: a message of the core's table (by identifier, or a
// text equal to one) or another of the core's fixed texts in the window's language; any other
// text (a path) as it is. A text the core composed is put together again in that language: a
// message with arguments ("Deleted files: %d, size: %s") from its template and the same
// arguments, a caption and its value ("Files copied: 3") from the caption, and each line of a
// text of several lines by itself.
QString UiText(int message);
QString UiText(const std::string& text);

// Texts between the core's UTF-8 strings and Qt.
inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string S(const QString& s) {
    return s.toStdString();
}

} // namespace skr
