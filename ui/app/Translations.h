// The window's language: the shipped translation of the locale's language (seekraft_de.qm for
// German, from translations/ below the program's data folder) and Qt's own for its standard
// buttons; English, as the texts are written, when none is shipped.
#pragma once

#include <QLocale>

namespace skr {

// Installs the translations for `locale` in place of those installed before; true when the
// program's own was found.
bool SetLanguage(const QLocale& locale);

} // namespace skr
