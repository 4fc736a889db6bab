#pragma once

#include "core/catalogue/Sqlite.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace orvandel::testing {

// Every row of the file whose Parent is not the row of its folder path (the
// lowest ID of that path on the same disk; 0 at the top or when the folder
// has no row), one line each; empty when all are right. Worked out from the
// paths alone, apart from the program's own linking.
inline QStringList wrongFolderLinks(Database& db)
{
    struct Row {
        std::int64_t id;
        std::int64_t cdid;
        QString path;
        QVariant parent;
    };
    std::vector<Row> rows;
    QHash<QPair<std::int64_t, QString>, std::int64_t> firstOfPath;
    Statement query = db.prepare("SELECT ID, CDID, FullPath, Parent FROM Files ORDER BY ID");
    while (query.step() == SQLITE_ROW) {
        Row row{query.int64(0), query.int64(1), query.text(2), QVariant()};
        if (sqlite3_column_type(query.raw(), 3) != SQLITE_NULL)
            row.parent = QVariant::fromValue(query.int64(3));
        rows.push_back(std::move(row));
    }
    for (const Row& row : rows)
        if (!firstOfPath.contains({row.cdid, row.path}))
            firstOfPath.insert({row.cdid, row.path}, row.id);
    QStringList wrong;
    for (const Row& row : rows) {
        const qsizetype cut = row.path.lastIndexOf(QLatin1Char('\\'));
        const bool atTop = cut <= 0 || row.path.indexOf(QLatin1Char('\\')) == cut;
        const std::int64_t expected = atTop ? 0 : firstOfPath.value({row.cdid, row.path.left(cut)}, 0);
        if (!row.parent.isValid() || row.parent.toLongLong() != expected)
            wrong << QStringLiteral("%1 %2: Parent %3, expected %4")
                         .arg(row.id)
                         .arg(row.path, row.parent.isValid() ? row.parent.toString() : QStringLiteral("NULL"))
                         .arg(expected);
    }
    return wrong;
}

} // namespace orvandel::testing
