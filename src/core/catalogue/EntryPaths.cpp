/*
 * Two helpers for the catalogue's backslash-separated paths: one compares names while folding only
 * ASCII letters, and the other cuts a path at its last backslash.
 */
#include "core/catalogue/EntryPaths.h"

#include <algorithm>

namespace orvandel {

int compareNamesNoCase(const QString& left, const QString& right, qsizetype from)
{
    const qsizetype length = std::min(left.size(), right.size());
    const char16_t* l = reinterpret_cast<const char16_t*>(left.constData());
    const char16_t* r = reinterpret_cast<const char16_t*>(right.constData());
    // UTF-16 code units are compared one by one, with only A to Z lowered, so "ABC" equals "abc"
    // while "É" and "é" differ. When one name begins the other, the shorter one sorts first: "ab"
    // against "abc" gives -1. A negative from counts as 0.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < length; ++i) {
        char16_t a = l[i];
        char16_t b = r[i];
        if (a >= u'A' && a <= u'Z')
            a = static_cast<char16_t>(a + (u'a' - u'A'));
        if (b >= u'A' && b <= u'Z')
            b = static_cast<char16_t>(b + (u'a' - u'A'));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

QString parentPath(const QString& path)
{
    const qsizetype first = path.indexOf(QLatin1Char('\\'));
    const qsizetype last = path.lastIndexOf(QLatin1Char('\\'));
    // first equals last both when no backslash is found (both -1) and when there is only one.
    if (first == last)
        return path;
    return path.left(last);
}

} // namespace orvandel
