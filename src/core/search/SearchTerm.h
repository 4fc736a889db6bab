#pragma once

#include <QString>

namespace orvandel {

// The search term as Find uses it: the typed text without spaces at either
// end. Every other character stays and is matched as itself: a name may hold
// "%", "_", "'" or a double quote, and every value reaches the catalogue as a
// bound parameter, so none of them needs taking out.
QString cleanSearchTerm(const QString& typed);

// True when a cleaned term is long enough to search (three characters or more).
bool isSearchableTerm(const QString& cleaned);

inline constexpr const char* kTermTooShort =
    QT_TRANSLATE_NOOP("SearchTerm", "Please Fill in some parts of search term, more than 2 characters.");

} // namespace orvandel
