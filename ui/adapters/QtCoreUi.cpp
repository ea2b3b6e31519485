#include "ui/adapters/QtCoreUi.h"

#include "base/Messages.h"
#include "ui/dialogs/FiveAnswerQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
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

// Message boxes are windows: a call from another thread is handed to the user-interface thread.
#define SKR_ON_UI(call)                                                                            \
    if (!OnUiThread()) {                                                                           \
        Ui().Events->RunOnUiThread([&] { call; });                                                 \
        return;                                                                                    \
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
    if (ToStandardError(text)) return;
    SKR_ON_UI(ErrorText(text));
    QMessageBox::critical(Owner(), QStringLiteral("Seekraft"), Q(text));
}

void QtMessages::PlainMsg(int n) {
    if (ToStandardError(MessageText(n))) return;
    SKR_ON_UI(PlainMsg(n));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Seekraft"), Q(MessageText(n)),
                    QMessageBox::Ok, Owner());
    box.exec();
}

void QtMessages::InfoText(const std::string& text) {
    if (ToStandardError(text)) return;
    SKR_ON_UI(InfoText(text));
    QMessageBox::information(Owner(), QStringLiteral("Seekraft"), Q(text));
}

bool QtMessages::YesNo(const std::string& text) {
    if (ToStandardError(text + " (answered No)")) return false;
    if (!OnUiThread()) {
        bool r = false;
        Ui().Events->RunOnUiThread([&] { r = YesNo(text); });
        return r;
    }
    return QMessageBox::question(Owner(), QStringLiteral("Seekraft"), Q(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Answer QtMessages::AskFive(const std::string& caption, const std::string& text) {
    if (ToStandardError(caption + ": " + text + " (answered Cancel)")) return Answer::Cancel;
    if (!OnUiThread()) {
        Answer r = Answer::Cancel;
        Ui().Events->RunOnUiThread([&] { r = AskFive(caption, text); });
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

QtEvents::QtEvents() : receiver_(new QObject) {}

QtEvents::~QtEvents() {
    delete receiver_;
}

void QtEvents::ProcessPendingEvents() {
    if (OnUiThread()) QCoreApplication::processEvents();
}

void QtEvents::RunOnUiThread(const std::function<void()>& fn) {
    if (OnUiThread() || !QCoreApplication::instance()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        receiver_, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void CenterOn(QWidget* dialog, QWidget* owner) {
    if (!dialog || !owner) return;
    dialog->adjustSize();
    dialog->move(owner->window()->geometry().center() - dialog->rect().center());
}

} // namespace skr
