#pragma once

#include <QString>

namespace orvandel {

// The search term as Find uses it: every "%", "_", "'" and double quote
// removed, then spaces at both ends.
QString cleanSearchTerm(const QString& typed);

// True when a cleaned term is long enough to search (three characters or more).
bool isSearchableTerm(const QString& cleaned);

inline constexpr const char* kTermTooShort =
    QT_TRANSLATE_NOOP("SearchTerm", "Please Fill in some parts of search term, more than 2 characters.");

} // namespace orvandel
