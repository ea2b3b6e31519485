// The window's language: the German translation under a German locale, the texts as written
// otherwise, for the widgets' own texts and for the core's messages.
#include "base/Messages.h"
#include "settings/SizeDateWords.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/app/Translations.h"
#include "ui/dialogs/ProgressWindow.h"
#include "ui/pages/ExtendedSearchPage.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <string>
#include <utility>
#include <vector>

using namespace skr;

// Texts the core composes from its messages with numbers and names, and their German form.
std::vector<std::pair<std::string, QString>> ComposedCases() {
    return {
        {MessageText(Msg::DeletedFiles) + " 1", QStringLiteral("Gelöschte Dateien: 1")},
        {"Files copied: 3", QStringLiteral("Kopierte Dateien: 3")},
        {"Files not moved: 12", QStringLiteral("Nicht verschobene Dateien: 12")},
        {FormatMessage(Msg::DeletedFilesAndSize, {"2", "1.5 KB"}),
         QStringLiteral("Gelöschte Dateien: 2, Größe: 1.5 KB")},
        // An argument that holds a word of the template is kept whole.
        {FormatMessage(Msg::FolderContradiction, {"/a and b/", "/c/"}),
         QStringLiteral("Suchordner /a and b/ und ausgeschlossener Ordner /c/ widersprechen "
                        "sich.")},
        // Each line by itself; a line that is no text of the core stays.
        {MessageText(Msg::DeletedFiles) + " 1\nDisk is full!\n/home/user: x",
         QStringLiteral("Gelöschte Dateien: 1\nDatenträger ist voll!\n/home/user: x")},
    };
}

// The criteria summaries as the core makes them, and as the German page shows them.
std::vector<std::pair<std::string, QString>> SummaryCases() {
    SizeCriterion single;
    single.Type = kCriterionSingle;
    single.Comparison = kSizeLarger;
    single.Value = 3;
    single.Unit = kUnitBytes;
    SizeCriterion range;
    range.Type = kCriterionRange;
    range.Lower = 1;
    range.LowerUnit = kUnitKB;
    range.Upper = 20;
    range.UpperUnit = kUnitBytes;
    auto s = SizeSummaryLines(single);
    auto r = SizeSummaryLines(range);
    DateCriterion after{};
    after.Type = kCriterionSingle;
    after.Comparison = kDateAfter;
    after.Date = 40603; // 1 March 2011
    after.Time = 0.5;
    return {
        {DateSummaryLines(after).first, QStringLiteral("nach 01-Mär-11 12:00")},
        {s.first, QStringLiteral("größer als 3 Byte(s)")},
        {r.first, QStringLiteral("zwischen      1 KB")},
        {r.second, QStringLiteral("und         20 Byte(s)")},
        {SizeSummaryLines(SizeCriterion{}).first, QStringLiteral("ignoriert")},
        // A word that only begins the line's first word is not one.
        {"andromeda 4 KB", QStringLiteral("andromeda 4 KB")},
    };
}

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

    // The (context, source) pairs of a translation file, and those without a finished
    // translation.
    struct Entries {
        QSet<QString> All, Unfinished;
    };
    static Entries Read(const QString& path) {
        Entries e;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return e;
        QXmlStreamReader x(&f);
        QString context, source;
        while (!x.atEnd()) {
            if (!x.readNextStartElement()) continue;
            if (x.name() == QLatin1String("name")) {
                context = x.readElementText();
            } else if (x.name() == QLatin1String("source")) {
                source = context + QLatin1Char('|') + x.readElementText();
                e.All.insert(source);
            } else if (x.name() == QLatin1String("translation")) {
                bool unfinished =
                    x.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                if (unfinished || x.readElementText().isEmpty()) e.Unfinished.insert(source);
            }
        }
        return e;
    }

private Q_SLOTS:
    void everyTextOfTheTemplateIsTranslated() {
        // The template the build made from the sources, against the shipped German file.
        Entries tmpl = Read(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/translations/seekraft.ts"));
        Entries de = Read(QStringLiteral(SEEKRAFT_SOURCE_DIR "/ui/translations/seekraft_de.ts"));
        QVERIFY(tmpl.All.size() > 300);
        QSet<QString> missing = tmpl.All - (de.All - de.Unfinished);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringList(missing.values()).join('\n')));
    }

    void germanUnderAGermanLocale() {
        // The program asks the locale that LANG names (main below sets LANG=de_DE.UTF-8).
        QCOMPARE(QLocale().language(), QLocale::German);
        QVERIFY(SetLanguage(QLocale()));
        QStringList c = Captions();
        QVERIFY2(c.contains(QStringLiteral("Gefundene Dateien:")), qPrintable(c.join('|')));
        QVERIFY(c.contains(QStringLiteral("Stopp")));
        // The core's messages by identifier, and a text equal to one of them.
        QCOMPARE(UiText(static_cast<int>(Msg::NoFilesFound)),
                 QStringLiteral("Keine Dateien gefunden."));
        QCOMPARE(UiText(std::string("Disk is full!")), QStringLiteral("Datenträger ist voll!"));
        // A text the table does not hold stays as it is.
        QCOMPARE(UiText(std::string("/home/user/")), QStringLiteral("/home/user/"));
        // What a run passed over: each counted sentence in German.
        QCOMPARE(
            UiText(std::string("2 archive entries refused as too large were left out. 1 "
                               "encrypted or unreadable archive entry was passed over.")),
            QStringLiteral("2 Archiveinträge wurden als zu groß abgewiesen und ausgelassen. "
                           "1 verschlüsselter oder unlesbarer Archiveintrag wurde übergangen."));
        // Composed texts, put together again in German.
        for (const auto& [composed, german] : ComposedCases()) QCOMPARE(UiText(composed), german);
        // The criteria summaries with their words and month names in German.
        for (const auto& [line, german] : SummaryCases())
            QCOMPARE(ExtendedSearchPage::SummaryText(line), german);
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
            // English composed texts stay exactly as the core made them.
            for (const auto& [composed, german] : ComposedCases())
                QCOMPARE(UiText(composed), Q(composed));
            for (const auto& [line, german] : SummaryCases())
                QCOMPARE(ExtendedSearchPage::SummaryText(line), Q(line));
        }
    }
};

// As the program is started with LANG=de_DE.UTF-8 (and no other locale variable).
int main(int argc, char** argv) {
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) qunsetenv(v);
    qputenv("LANG", "de_DE.UTF-8");
    QApplication app(argc, argv);
    TestTranslation test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_translation.moc"
