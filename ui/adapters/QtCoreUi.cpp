#include "ui/adapters/QtCoreUi.h"

#include "base/Messages.h"
#include "ui/adapters/RunThread.h"
#include "ui/dialogs/FiveAnswerQuestion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdio>

namespace skr {

namespace {
QWidget* Owner() {
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}
} // namespace

bool OnUiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void PostToUi(std::function<void()> fn) {
    if (OnUiThread() || !QCoreApplication::instance()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void CallOnUi(const std::function<void()>& fn) {
    if (OnUiThread() || !QCoreApplication::instance()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

// Message boxes are windows: a call from another thread is handed to the user-interface thread.
#define SKR_ON_UI(call)                                                                            \
    if (!OnUiThread()) {                                                                           \
        CallOnUi([&] { call; });                                                                   \
        return;                                                                                    \
    }

namespace {
std::atomic<bool> gSilenced{false};
}

QString UiText(int message) {
    return UiText(MessageText(message));
}

QString UiText(const std::string& text) {
    // The message table's texts are the keys of the "Message" context, the core's other fixed
    // texts those of "Core" (scripts/message-catalogue.py).
    QString t = QCoreApplication::translate("Message", text.c_str());
    if (t != Q(text)) return t;
    return QCoreApplication::translate("Core", text.c_str());
}

void QtMessages::Silence() {
    gSilenced = true;
}

bool QtMessages::ToStandardError(const std::string& text) const {
    if (!withoutBoxes_.load()) return false;
    std::fprintf(stderr, "seekraft: %s\n", text.c_str());
    return true;
}

void QtMessages::ErrorMsg(int n) {
    ErrorText(MessageText(n));
}

void QtMessages::ErrorText(const std::string& text) {
    if (ToStandardError(text) || gSilenced) return;
    SKR_ON_UI(ErrorText(text));
    QMessageBox::critical(Owner(), QStringLiteral("Seekraft"), UiText(text));
}

void QtMessages::PlainMsg(int n) {
    if (ToStandardError(MessageText(n)) || gSilenced) return;
    SKR_ON_UI(PlainMsg(n));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Seekraft"), UiText(n), QMessageBox::Ok,
                    Owner());
    box.exec();
}

void QtMessages::InfoText(const std::string& text) {
    if (ToStandardError(text) || gSilenced) return;
    SKR_ON_UI(InfoText(text));
    QMessageBox::information(Owner(), QStringLiteral("Seekraft"), UiText(text));
}

bool QtMessages::YesNo(const std::string& text) {
    if (ToStandardError(text + " (answered No)") || gSilenced) return false;
    if (!OnUiThread()) {
        bool r = false;
        CallOnUi([&] { r = YesNo(text); });
        return r;
    }
    return QMessageBox::question(Owner(), QStringLiteral("Seekraft"), UiText(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Answer QtMessages::AskFive(const std::string& caption, const std::string& text) {
    if (ToStandardError(caption + ": " + text + " (answered Cancel)") || gSilenced)
        return Answer::Cancel;
    if (!OnUiThread()) {
        Answer r = Answer::Cancel;
        CallOnUi([&] { r = AskFive(caption, text); });
        return r;
    }
    QString t = Q(text);
    if (caption == FileConflictQuestion::kCaption) {
        // The copy's file-exists question: question, file name, source and target details.
        QStringList l = t.split(QLatin1Char('\n'));
        auto detail = [&](int i) {
            QString s = l.value(i);
            int colon = s.indexOf(QStringLiteral(": "));
            return colon >= 0 ? s.mid(colon + 2) : s;
        };
        return FileConflictQuestion::Ask(Owner(), l.value(1), detail(2), detail(3));
    }
    return FiveAnswerQuestion::Ask(Owner(), Q(caption), t);
}

void QtEvents::ProcessPendingEvents() {
    RunThread& run = RunThread::Instance();
    if (run.OnRunThread()) run.ServePending();
}

void QtEvents::RunOnUiThread(const std::function<void()>& fn) {
    if (OnUiThread()) {
        fn();
        return;
    }
    // On the run thread it runs at once; from a helper of the job it is handed to the run thread.
    if (RunThread::Instance().Call(fn)) return;
    CallOnUi(fn);
}

void CenterOn(QWidget* dialog, QWidget* owner) {
    if (!dialog || !owner) return;
    dialog->adjustSize();
    dialog->move(owner->window()->geometry().center() - dialog->rect().center());
}

} // namespace skr
