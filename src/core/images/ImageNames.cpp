/*
 * Maps names recorded on an ISO 9660 image to the names Linux's isofs driver shows, working on raw
 * bytes for the primary tree and on text for Joliet and the other names the libraries return.
 */
#include "core/images/ImageNames.h"

#include "core/walk/ListDir.h"

namespace orvandel {

QString jolietNameAsMounted(QString recorded)
{
    if (recorded.size() > 2 && recorded.endsWith(QLatin1String(";1")))
        recorded.chop(2);
    // Example: "FILE.;1" loses ";1" then its dot, giving "FILE"; "..." stops at "." and is never
    // emptied.
    while (recorded.size() >= 2 && recorded.endsWith(QLatin1Char('.')))
        recorded.chop(1);
    return recorded;
}

QByteArray primaryNameAsMounted(const QByteArray& recorded)
{
    QByteArray name;
    const qsizetype length = recorded.size();
    name.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        char c = recorded[i];
        if (c == '\0')
            break;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        // Example: "ABC.;1" has length 6 and stops at the '.' at index 3, giving "abc"; "ABC;2"
        // becomes "abc.2".
        if (c == '.' && i == length - 3 && recorded[i + 1] == ';' && recorded[i + 2] == '1')
            break;
        if (c == ';' && i == length - 2 && recorded[i + 1] == '1')
            break;
        // Some mastering tools left '/' in names; the kernel shows it as '.'.
        if (c == ';' || c == '/')
            c = '.';
        name += c;
    }
    return name;
}

QString recordedNameAsText(QByteArrayView recorded)
{
    if (recorded.isEmpty())
        return nameFromNative(QByteArrayView("\0", 1));
    return nameFromNative(recorded);
}

} // namespace orvandel
