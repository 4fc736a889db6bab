#pragma once

#include <QByteArray>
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

} // namespace orvandel
