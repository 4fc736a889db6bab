#include "search/SearchTerm.h"

#include "labels/InputText.h"

namespace orvandel {

QString cleanSearchTerm(const QString& typed)
{
    QString cleaned = typed;
    for (QChar removed : {QLatin1Char('%'), QLatin1Char('_'), QLatin1Char('\''), QLatin1Char('"')})
        cleaned.remove(removed);
    return trimSpaces(cleaned);
}

bool isSearchableTerm(const QString& cleaned)
{
    return cleaned.size() > 2;
}

} // namespace orvandel
