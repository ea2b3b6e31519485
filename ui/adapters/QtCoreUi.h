// The core's messages and event loop on Qt: message boxes owned by the active window, and the
// hand-over of work from search threads to the user-interface thread.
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
    // From now on no box is shown: texts go to standard error and questions take the safe
    // answer (No, Cancel). For a program ending on a signal, when nobody may be there to click.
    void WithoutBoxes() { withoutBoxes_ = true; }

private:
    // True (and the text written to standard error) when no box may be shown.
    bool ToStandardError(const std::string& text) const;
    std::atomic<bool> withoutBoxes_{false};
};

class QtEvents : public IEvents {
public:
    // Must be made on the user-interface thread after the application object.
    QtEvents();
    ~QtEvents() override;
    void ProcessPendingEvents() override;
    // From another thread: posts `fn` to the user-interface thread and waits until it has run.
    // On the user-interface thread: runs it at once.
    void RunOnUiThread(const std::function<void()>& fn) override;

private:
    QObject* receiver_; // lives on the user-interface thread
};

// Places a dialog at the centre of its owner's window, at the size its layout asks for.
void CenterOn(QWidget* dialog, QWidget* owner);

// Whether the caller runs on the user-interface thread.
bool OnUiThread();

// Texts between the core's UTF-8 strings and Qt.
inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string S(const QString& s) {
    return s.toStdString();
}

} // namespace skr
