/*
 * Holds the installed translators and swaps them when the language is set: the old ones go first,
 * then the program's own is loaded, then Qt's.
 */
#include "ui/app/Translations.h"

#include "base/FileSystem.h"
#include "ui/adapters/QtCoreUi.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace skr {

namespace {
// Installing a translator does not hand over its ownership, so these keep both alive while they
// are in use.
std::unique_ptr<QTranslator> gOwn, gQt;
} // namespace

bool SetLanguage(const QLocale& locale) {
    for (auto* t : {&gOwn, &gQt})
        if (*t) {
            QCoreApplication::removeTranslator(t->get());
            t->reset();
        }
    auto own = std::make_unique<QTranslator>();
    QString folder = Q(ProgramFilesFolder(ProgramFiles::Data)) + QStringLiteral("translations");
    bool found = own->load(locale, QStringLiteral("seekraft"), QStringLiteral("_"), folder);
    // The old translators are gone by now, so the texts fall back to English, and Qt's are not
    // loaded alone, which would mix two languages.
    if (!found) return false;
    QCoreApplication::installTranslator(own.get());
    gOwn = std::move(own);
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        gQt = std::move(qt);
    }
    // A missing Qt translation does not change the result.
    return true;
}

} // namespace skr
