// The window's language: the German translation under a German locale, the texts as written
// otherwise, for the widgets' own texts and for the core's messages.
#include "base/Messages.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/app/Translations.h"
#include "ui/dialogs/ProgressWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace skr;

class TestTranslation : public QObject {
    Q_OBJECT

    // The progress window's "Found Files:" caption and its "Stop" button.
    static QStringList Captions() {
        ProgressWindow w(ListKind::Files, true, false);
        QStringList out;
        for (auto* l : w.findChildren<QLabel*>())
            if (l->text().endsWith(QLatin1Char(':'))) out << l->text();
        out << w.findChild<QPushButton*>(QStringLiteral("btnStop"))->text();
        return out;
    }

private Q_SLOTS:
    void germanUnderAGermanLocale() {
        QVERIFY(SetLanguage(QLocale(QLocale::German, QLocale::Germany)));
        QStringList c = Captions();
        QVERIFY2(c.contains(QStringLiteral("Gefundene Dateien:")), qPrintable(c.join('|')));
        QVERIFY(c.contains(QStringLiteral("Stopp")));
        // The core's messages by identifier, and a text equal to one of them.
        QCOMPARE(UiText(static_cast<int>(Msg::NoFilesFound)),
                 QStringLiteral("Keine Dateien gefunden."));
        QCOMPARE(UiText(std::string("Disk is full!")), QStringLiteral("Datenträger ist voll!"));
        // A text the table does not hold stays as it is.
        QCOMPARE(UiText(std::string("/home/user/")), QStringLiteral("/home/user/"));
    }

    void englishOtherwise() {
        for (QLocale l : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::C),
                          QLocale(QLocale::French, QLocale::France)}) {
            QVERIFY(!SetLanguage(l));
            QStringList c = Captions();
            QVERIFY2(c.contains(QStringLiteral("Found Files:")), qPrintable(c.join('|')));
            QVERIFY(c.contains(QStringLiteral("Stop")));
            QCOMPARE(UiText(static_cast<int>(Msg::NoFilesFound)),
                     QStringLiteral("No files found."));
        }
    }
};

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
