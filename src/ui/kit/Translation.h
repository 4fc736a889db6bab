#pragma once

class QLocale;
class QTranslator;

namespace orvandel {

// Loads into translator the window program's catalogue for the first of the
// locale's user-interface languages that has one; the catalogues are built
// into the program, so an installed copy needs no files beside it. Returns
// false when no catalogue fits, as for English, the language of the sources.
bool loadProgramTranslation(QTranslator& translator, const QLocale& locale);

// Loads Qt's own catalogue for the locale (the texts of standard buttons and
// file dialogs) from Qt's translations folder. Returns false when the system
// has none for that language.
bool loadQtTranslation(QTranslator& translator, const QLocale& locale);

} // namespace orvandel
