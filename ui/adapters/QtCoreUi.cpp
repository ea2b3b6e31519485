#include "ui/adapters/QtCoreUi.h"

#include "base/Messages.h"
#include "ui/adapters/RunThread.h"
#include "ui/dialogs/FiveAnswerQuestion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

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

namespace {

// The message table's texts that take arguments (%s, %d), each with a pattern that finds its
// arguments in a text the core composed from it.
struct MessageTemplate {
    std::string text;
    QRegularExpression pattern;
};

const std::vector<MessageTemplate>& Templates() {
    static const std::vector<MessageTemplate> templates = [] {
        std::vector<MessageTemplate> v;
        // The identifiers are small numbers; an unknown one has no text.
        for (int n = 0; n < 256; ++n) {
            std::string t = MessageText(n);
            if (t.find("%s") == std::string::npos && t.find("%d") == std::string::npos) continue;
            // The pieces between the placeholders literally, each placeholder an argument.
            QStringList pieces = Q(t).split(QRegularExpression(QStringLiteral("%[sd]")));
            for (QString& piece : pieces) piece = QRegularExpression::escape(piece);
            QString re = pieces.join(QStringLiteral("(.+?)"));
            v.push_back({t, QRegularExpression(QLatin1Char('^') + re + QLatin1Char('$'),
                                               QRegularExpression::DotMatchesEverythingOption)});
        }
        return v;
    }();
    return templates;
}

// A fixed text of the core in the window's language; null when it is none.
QString FixedText(const std::string& text) {
    // The message table's texts are the keys of the "Message" context, the core's other fixed
    // texts those of "Core" (scripts/message-catalogue.py).
    QString q = Q(text);
    QString t = QCoreApplication::translate("Message", text.c_str());
    if (t != q) return t;
    t = QCoreApplication::translate("Core", text.c_str());
    return t != q ? t : QString();
}

// A text composed from a message's template: the template in the window's language with the
// same arguments; null when it is none.
QString ComposedText(const QString& text) {
    for (const MessageTemplate& m : Templates()) {
        QRegularExpressionMatch match = m.pattern.match(text);
        if (!match.hasMatch()) continue;
        QString t = FixedText(m.text);
        if (t.isNull()) return QString();
        QString out;
        int arg = 1;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i] == QLatin1Char('%') && i + 1 < t.size() &&
                (t[i + 1] == QLatin1Char('s') || t[i + 1] == QLatin1Char('d')) &&
                arg <= match.lastCapturedIndex()) {
                out += match.captured(arg++);
                ++i;
            } else {
                out += t[i];
            }
        }
        return out;
    }
    return QString();
}

// What a run passed over (RunSkips::Summary): sentences "2 files ... were left alone.", each
// with its count and its fixed text translated; null when the text is not made of such.
QString CountedSentences(const QString& text) {
    static const QRegularExpression sentence(QStringLiteral("(\\d+) ([^.]+)\\.(?: |$)"));
    QStringList out;
    qsizetype at = 0;
    for (auto it = sentence.globalMatch(text); it.hasNext();) {
        QRegularExpressionMatch m = it.next();
        if (m.capturedStart() != at) return QString();
        QString words = FixedText(S(m.captured(2)));
        if (words.isNull()) return QString();
        out << m.captured(1) + QLatin1Char(' ') + words + QLatin1Char('.');
        at = m.capturedEnd();
    }
    return at == text.size() && !out.isEmpty() ? out.join(QLatin1Char(' ')) : QString();
}

} // namespace

QString UiText(const std::string& text) {
    QString fixed = FixedText(text);
    if (!fixed.isNull()) return fixed;
    // A composed text of several lines: each line by itself.
    if (text.find('\n') != std::string::npos) {
        QStringList lines = Q(text).split(QLatin1Char('\n'));
        for (QString& line : lines) line = UiText(S(line));
        return lines.join(QLatin1Char('\n'));
    }
    QString q = Q(text);
    QString composed = ComposedText(q);
    if (!composed.isNull()) return composed;
    QString counted = CountedSentences(q);
    if (!counted.isNull()) return counted;
    // A caption and its value ("Deleted files: 1", "Files copied: 3"): the caption translated.
    size_t colon = text.find(": ");
    if (colon != std::string::npos) {
        QString caption = FixedText(text.substr(0, colon + 1));
        if (!caption.isNull()) return caption + Q(text.substr(colon + 1));
    }
    return q;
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
