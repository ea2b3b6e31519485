// Shared by the Qt tests: messages recorded instead of shown, a hook on the next modal dialog,
// and screenshots for the user guide when SEEKRAFT_SCREENSHOTS names a folder.
#pragma once

#include "frontend/CoreUi.h"
#include "results/FileDialogs.h"
#include "search/SearchOperation.h"
#include "tests/support/TestSupport.h"
#include "ui/adapters/ProgressView.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/RunThread.h"
#include "ui/app/MainWindow.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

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

// The settings, trash and cache of a test program inside its own folder.
inline void KeepUserFoldersIn(TempDir& home) {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.Folder("config")));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.Folder("data")));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(home.Folder("cache")));
}

// Waits, serving the window's events, until the run thread is free. A search the window
// already shows as ended may still be handing its last texts to the window; freeing the search
// or the window then would wait for a thread that waits for this one.
inline bool WaitForRunEnd(int ms = 20000) {
    return QTest::qWaitFor([] { return !RunThread::Instance().Busy(); }, ms);
}

// Lets the main window and the search it showed go, as the program does before the next run:
// once the run thread is free.
inline void LetWindowGo(std::unique_ptr<MainWindow>& main) {
    WaitForRunEnd();
    main.reset();
    FreeCurrentSearch();
}

// What a window test program set up, let go in order: the window, the last search, the file
// dialogs and the interfaces, then the test's folder.
inline void EndWindowTest(std::unique_ptr<MainWindow>& main,
                          std::unique_ptr<ProgressView>& progress,
                          std::unique_ptr<QtEvents>& events, std::unique_ptr<TempDir>& home) {
    LetWindowGo(main);
    SetFileDialogs(nullptr);
    SetUi(nullptr, nullptr, nullptr, nullptr);
    progress.reset();
    events.reset();
    home.reset();
}

} // namespace skr::test
