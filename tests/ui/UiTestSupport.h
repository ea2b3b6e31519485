// Shared by the Qt tests: messages recorded instead of shown, a hook on the next modal dialog,
// and screenshots for the user guide when SEEKRAFT_SCREENSHOTS names a folder.
#pragma once

#include "frontend/CoreUi.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/RunThread.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace skr::test {

// Messages recorded instead of shown; yes/no questions answered Yes. A run on the run thread
// records them on the user-interface thread, as the window would show them.
struct RecordingMessages : IMessages {
    QStringList Log;
    void Record(const QString& line) {
        CallOnUi([&] { Log << line; });
    }
    void ErrorMsg(int n) override { Record(QStringLiteral("ErrorMsg(%1)").arg(n)); }
    void ErrorText(const std::string& t) override {
        Record(QStringLiteral("ErrorText(") + Q(t) + ")");
    }
    void PlainMsg(int n) override { Record(QStringLiteral("PlainMsg(%1)").arg(n)); }
    void InfoText(const std::string& t) override {
        Record(QStringLiteral("InfoText(") + Q(t) + ")");
    }
    bool YesNo(const std::string& t) override {
        Record(QStringLiteral("YesNo(") + Q(t) + ")");
        return true;
    }
    Answer AskFive(const std::string& c, const std::string& t) override {
        Record(QStringLiteral("AskFive(") + Q(c) + ": " + Q(t) + ")");
        return Answer::Yes;
    }
};

// Runs `fn` on the next modal dialog of type T once it is shown (the test then returns from
// the dialog's exec).
template <class T> void OnModal(std::function<void(T*)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

// Whether the run thread's job is over, with what it queued to the windows shown (QTRY_VERIFY
// waits for it).
inline bool RunFinished() {
    if (RunThread::Instance().Busy()) return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

inline void Shot(QWidget* w, const char* name) {
    QByteArray dir = qgetenv("SEEKRAFT_SCREENSHOTS");
    if (dir.isEmpty() || !w) return;
    w->grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
}

} // namespace skr::test
