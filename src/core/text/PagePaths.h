#pragma once

#include <QString>
#include <QUrl>

namespace orvandel {

// The two pages that ship beside the program.
inline const QString kHelpPageName = QStringLiteral("help.htm");
inline const QString kDonatePageName = QStringLiteral("Donate.htm");

// The full path of pageName in programDirectory, joined with exactly one
// separator: a directory that already ends in one (the root "/", or "C:/")
// gets none added. Spaces and other characters pass through unchanged; the
// path is one argument and never needs quoting. An empty directory gives the
// page name alone.
QString pagePath(const QString& programDirectory, const QString& pageName);
QString helpPagePath(const QString& programDirectory);
QString donatePagePath(const QString& programDirectory);

// The file URL a browser is given for path. Characters that mean something in
// a URL ('#', '%', '?', spaces) are percent-encoded, so the URL names exactly
// that file and its encoded form holds no spaces.
QUrl pageUrl(const QString& path);

} // namespace orvandel
