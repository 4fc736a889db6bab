#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orvandel {

// Names on an ISO 9660 image without Rock Ridge names, as Linux's isofs
// driver shows them with its default options, so that an image read here
// and the same image mounted give the same rows.

// A Joliet name: a closing ";1" goes (unless nothing would be left before
// it), then closing dots, but never the first character.
QString jolietNameAsMounted(QString recorded);

// A primary-tree name (no Joliet on the image): the name ends at a NUL
// byte, A-Z become a-z, a closing ".;1" or ";1" goes and any other ';'
// becomes '.'.
QByteArray primaryNameAsMounted(const QByteArray& recorded);

// A Rock Ridge, Joliet or UDF name, as the image library hands it back, as
// text by the rules of nameFromNative: "\", "/" and bytes that are not
// valid UTF-8 are written as escapes. The libraries end a name at its first
// NUL, so an empty name is one whose first character was NUL: it becomes
// "/00" instead of vanishing with everything below it.
QString recordedNameAsText(QByteArrayView recorded);

} // namespace orvandel
