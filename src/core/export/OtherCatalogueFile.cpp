/*
 * Opens another catalogue file for reading only and checks its tables against ours.
 * openOtherCatalogue makes the connection, reopening it as an immutable URI when both the
 * connection and the file system are read-only, sets query_only, begins a transaction it leaves
 * open for the caller, and reads sqlite_master so that a file which is not a database fails at
 * once. columnShapes reads a table's columns from our own database, and tableShapeFault checks the
 * other file's table against those shapes, giving an empty string when it fits and otherwise a
 * sentence saying why.
 */
#include "core/export/OtherCatalogueFile.h"

#include "core/catalogue/SchemaLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/statvfs.h>

namespace orvandel {

namespace {

bool onReadOnlyFileSystem(const QString& path)
{
    struct statvfs volume {};
    // True only when statvfs succeeds and reports the read-only flag; a failing call counts as
    // writable.
    return ::statvfs(QFile::encodeName(path).constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

bool openConnection(const QString& path, Database& other, QString* why)
{
    if (!other.open(path, SQLITE_OPEN_READWRITE)) {
        *why = other.errorMessage();
        return false;
    }
    // Nobody can write a file on a read-only file system: read as it
    // stands, the engine needs no journal files beside it, which it could
    // not make there.
    if (sqlite3_db_readonly(other.handle(), "main") == 1 && onReadOnlyFileSystem(path)) {
        // The absolute path is made a percent-encoded file URI; with immutable=1, SQLite treats
        // the file as unchanging and takes no locks or journal on it.
        const QString immutable = QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()) +
                                  QStringLiteral("?immutable=1");
        if (!other.open(immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) {
            *why = other.errorMessage();
            return false;
        }
    }
    // With query_only set, any statement that would write fails on this connection.
    if (!other.distrustStoredSql(kLongestForeignValue) || !other.exec("PRAGMA query_only = ON")) {
        *why = other.errorMessage();
        return false;
    }
    // Another process's lock is then waited on for a while instead of failing at once.
    sqlite3_busy_timeout(other.handle(), kBusyTimeoutMs);
    return true;
}

} // namespace

bool openOtherCatalogue(const QString& path, Database& other, QString* why)
{
    if (!openConnection(path, other, why))
        return false;
    // The transaction holds from the first read, the schema's, to the merge's end.
    if (!other.exec("BEGIN")) {
        *why = other.errorMessage();
        return false;
    }
    // This first read takes the transaction's read lock, so the checks and the merge see one state
    // of the file; a file that is not a database fails here.
    Statement probe = other.prepare("SELECT COUNT(*) FROM sqlite_master");
    if (!probe.isValid() || probe.step() != SQLITE_ROW) {
        *why = QStringLiteral("it is not a catalogue (%1).").arg(other.errorMessage());
        return false;
    }
    return true;
}

bool columnShapes(Database& db, const char* table, std::vector<ColumnShape>& out)
{
    out.clear();
    // Reads our own database; the third field is true when the column allows NULL.
    Statement query = db.prepare("SELECT name, upper(type), \"notnull\" FROM pragma_table_xinfo(?, 'main') ORDER BY cid");
    if (!query.isValid())
        return false;
    query.bind(1, QString::fromLatin1(table));
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        out.push_back({query.text(0), query.text(1), query.int64(2) == 0});
    // A missing table has no columns, so it gives false just as a failed step does.
    return rc == SQLITE_DONE && !out.empty();
}

QString tableShapeFault(Database& other, const char* table, const QStringList& required,
                        const std::vector<ColumnShape>& ours, QStringList& theirColumns)
{
    const QString name = QString::fromLatin1(table);
    const QString notOurs = QStringLiteral("it is not an Orvandel catalogue (%1).");
    // pragma_table_list tells an ordinary table from a view, a virtual
    // table or an index's shadow table, which all may carry the name.
    Statement kind =
        other.prepare("SELECT type, wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1 COLLATE NOCASE");
    if (!kind.isValid())
        return QStringLiteral("it cannot be read (%1).").arg(other.errorMessage());
    kind.bind(1, name);
    const int rc = kind.step();
    // No row means nothing of that name, matched without regard to case.
    if (rc == SQLITE_DONE)
        return notOurs.arg(QStringLiteral("no table %1").arg(name));
    if (rc != SQLITE_ROW)
        return QStringLiteral("it cannot be read (%1).").arg(other.errorMessage());
    // Any other type, such as "virtual" or "shadow", gives e.g. "x is a virtual table, not a plain
    // table"; a view reads "x is a view".
    const QString type = kind.text(0);
    if (type != QLatin1String("table"))
        return notOurs.arg(QStringLiteral("%1 is a %2, not a plain table")
                               .arg(name, type == QLatin1String("view") ? type : type + QStringLiteral(" table")));
    // Rows are found again by rowid.
    if (kind.int64(1) != 0)
        return notOurs.arg(QStringLiteral("%1 is a table without rowid").arg(name));

    Statement columns = other.prepare("SELECT name, upper(type), hidden FROM pragma_table_xinfo(?, 'main') ORDER BY cid");
    if (!columns.isValid())
        return QStringLiteral("it cannot be read (%1).").arg(other.errorMessage());
    columns.bind(1, name);
    theirColumns.clear();
    int step;
    while ((step = columns.step()) == SQLITE_ROW) {
        const QString column = columns.text(0);
        // Generated columns are computed as they are read: SQL of the file's own.
        if (columns.int64(2) != 0)
            return notOurs.arg(QStringLiteral("%1.%2 is computed, not stored").arg(name, column));
        // Only their columns whose names match ours are compared, on upper-cased types: ours
        // "INTEGER" against their "INT" is refused, while extra columns of theirs pass.
        for (const ColumnShape& shape : ours) {
            if (shape.name.compare(column, Qt::CaseInsensitive) == 0 && shape.declaredType != columns.text(1))
                return notOurs.arg(QStringLiteral("%1.%2 is declared %3, not %4")
                                       .arg(name, column, columns.text(1), shape.declaredType));
        }
        // Kept as the file spells them, for the caller to name in its queries.
        theirColumns << column;
    }
    if (step != SQLITE_DONE)
        return QStringLiteral("it cannot be read (%1).").arg(other.errorMessage());
    // The first required column missing is the one reported.
    for (const QString& needed : required) {
        if (!theirColumns.contains(needed, Qt::CaseInsensitive))
            return notOurs.arg(QStringLiteral("no %1.%2").arg(name, needed));
    }
    // An empty string means the table fits.
    return {};
}

} // namespace orvandel
