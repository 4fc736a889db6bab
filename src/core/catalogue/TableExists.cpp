/*
 * Looks in sqlite_master for a row of type 'table' with this name; a query that cannot be prepared
 * reads as no table.
 */
#include "core/catalogue/TableExists.h"

namespace orvandel {

bool hasTable(const Database& db, const char* name)
{
    Statement query = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!query.isValid())
        return false;
    query.bind(1, QString::fromLatin1(name));
    return query.step() == SQLITE_ROW;
}

} // namespace orvandel
