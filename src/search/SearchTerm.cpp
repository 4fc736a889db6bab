/*
 * Trims a typed Find term and accepts it only above two characters.
 */
#include "search/SearchTerm.h"

#include "labels/InputText.h"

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
