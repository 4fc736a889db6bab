/*
 * Cleans a typed term by trimming its spaces and says whether it is long enough to search.
 */
#include "core/search/SearchTerm.h"

#include "core/search/SpaceTrim.h"

namespace orvandel {

QString cleanSearchTerm(const QString& typed)
{
    return trimSpaces(typed);
}

bool isSearchableTerm(const QString& cleaned)
{
    return cleaned.size() > 2;
}

} // namespace orvandel
