#include "core/text/AccessKey.h"

namespace orvandel {

namespace {

// The character after position `at`, in lower case; empty when `at` is the last position or the
// character is itself an ampersand.
QString keyAfter(const QString& caption, qsizetype at)
{
    if (at + 1 >= caption.size() || caption.at(at + 1) == QLatin1Char('&'))
        return {};
    return caption.mid(at + 1, 1).toLower();
}

} // namespace

QString accessKeyOf(const QString& caption)
{
    if (caption.size() < 2)
        return {};
    qsizetype ampersand = caption.indexOf(QLatin1Char('&'));
    if (ampersand < 0 || ampersand + 1 >= caption.size())
        return {};
    if (caption.at(ampersand + 1) != QLatin1Char('&'))
        return caption.mid(ampersand + 1, 1).toLower();

    ampersand = caption.indexOf(QLatin1Char('&'), ampersand + 2);
    if (ampersand < 0)
        return {};
    return keyAfter(caption, ampersand);
}

} // namespace orvandel
