/*
 * Loads translation catalogues into a QTranslator: the program's own from the built-in resource
 * folder, and Qt's base catalogue from Qt's installed translations folder.
 */
#include "ui/kit/Translation.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvandel {

bool loadProgramTranslation(QTranslator& translator, const QLocale& locale) {
    return translator.load(locale, QStringLiteral("orvandel"), QStringLiteral("_"), QStringLiteral(":/i18n"));
}

bool loadQtTranslation(QTranslator& translator, const QLocale& locale) {
    return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

} // namespace orvandel
