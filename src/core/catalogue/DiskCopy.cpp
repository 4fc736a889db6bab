/*
 * Vets another catalogue file and copies its disk rows and file rows into this catalogue. The free
 * functions check the other file: whether its schema loads, what its quick check finds, whether
 * each table is a plain rowid table whose shared columns are declared as here, and which CDIDs or
 * serials repeat. DiskCopy prepares every statement once, with column lists built from the given
 * names. For each disk a caller uses readDisk, storeDisk, startEntries with nextEntry and
 * storeEntry for each entry, and then finishDisk, all inside one DiskTransaction.
 */
#include "core/catalogue/DiskCopy.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/ParentLinks.h"

namespace orvandel {

namespace {

// Wraps each name in double quotes so the engine reads it as an identifier even when it is also a
// keyword: Name, Size gives "Name", "Size".
QString quoted(const QStringList& columns)
{
    QStringList names;
    for (const QString& column : columns)
        names << QLatin1Char('"') + column + QLatin1Char('"');
    return names.join(QLatin1String(", "));
}

// A count of 3 gives "?, ?, ?"; a count of 0 gives an empty string.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1String(", "));
}

// The engine takes UTF-8 text, so the SQL built as a QString is converted before it is prepared.
Statement prepare(Database& db, const QString& sql)
{
    return db.prepare(sql.toUtf8().constData());
}

// Moves one checked column value from a row of the other file to a
// parameter here, as it is stored there.
void carry(sqlite3_stmt* from, int column, sqlite3_stmt* to, int parameter)
{
    // The value is bound with its own storage class, so an integer stays an integer and text stays
    // text. Columns of from count from 0 and parameters of to count from 1.
    sqlite3_bind_value(to, parameter, sqlite3_column_value(from, column));
}

// The values of a column that more than one row of the other file carries.
bool repeatedValues(Database& other, const char* sql, QSet<std::int64_t>& out)
{
    // Each row of the query yields one value, read as a 64-bit integer. On an error, out may
    // already hold some of the values.
    Statement query = other.prepare(sql);
    if (!query.isValid())
        return false;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        out.insert(query.int64(0));
    return rc == SQLITE_DONE;
}

} // namespace

// The nullable field is true where notnull is 0. A table with no columns and a table that does not
// exist both give false.
bool columnShapes(Database& db, const char* table, std::vector<ColumnShape>& out)
{
    out.clear();
    Statement query = db.prepare("SELECT name, upper(type), \"notnull\" FROM pragma_table_xinfo(?, 'main') ORDER BY cid");
    if (!query.isValid())
        return false;
    query.bind(1, QString::fromLatin1(table));
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        out.push_back({query.text(0), query.text(1), query.int64(2) == 0});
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
    // SQLITE_DONE means the file has no object of that name; any code other than a row is a read
    // error.
    const int rc = kind.step();
    if (rc == SQLITE_DONE)
        return notOurs.arg(QStringLiteral("no table %1").arg(name));
    if (rc != SQLITE_ROW)
        return QStringLiteral("it cannot be read (%1).").arg(other.errorMessage());
    const QString type = kind.text(0);
    if (type != QLatin1String("table"))
        return notOurs.arg(QStringLiteral("%1 is a %2, not a plain table")
                               .arg(name, type == QLatin1String("view") ? type : type + QStringLiteral(" table")));
    // Rows are found again by rowid.
    if (kind.int64(1) != 0)
        return notOurs.arg(QStringLiteral("%1 is a table without rowid").arg(name));

    // Columns are checked as they are read, so the first fault found is the one returned.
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
        // A column that both files have must carry the same upper-cased declared type. A column
        // that only the other file has is listed and not checked further.
        for (const ColumnShape& shape : ours) {
            if (shape.name.compare(column, Qt::CaseInsensitive) == 0 && shape.declaredType != columns.text(1))
                return notOurs.arg(QStringLiteral("%1.%2 is declared %3, not %4")
                                       .arg(name, column, columns.text(1), shape.declaredType));
        }
        theirColumns << column;
    }
    if (step != SQLITE_DONE)
        return QStringLiteral("it cannot be read (%1).").arg(other.errorMessage());
    // Required names are matched without regard to case, the same way the engine matches column
    // names.
    for (const QString& needed : required) {
        if (!theirColumns.contains(needed, Qt::CaseInsensitive))
            return notOurs.arg(QStringLiteral("no %1.%2").arg(name, needed));
    }
    // An empty string means no fault was found.
    return {};
}

bool columnShapes(Catalogue& catalogue, const char* table, std::vector<ColumnShape>& out)
{
    return columnShapes(CatalogueConnection::of(catalogue), table, out);
}

bool readOnlyAndDistrusted(Database& other, int longestValue)
{
    return other.distrustStoredSql(longestValue) && other.exec("PRAGMA query_only = ON");
}

bool beginReading(Database& other)
{
    // A plain BEGIN takes its snapshot at the first read and keeps it until endReading, so every
    // table is read as of the same moment.
    return other.exec("BEGIN");
}

void endReading(Database& other)
{
    // The result is not checked, since nothing was written in this transaction.
    other.exec("COMMIT");
}

bool schemaIsReadable(Database& other)
{
    // Stepping a query on sqlite_master makes the engine load the schema; if the schema cannot be
    // loaded, the prepare or the step fails.
    Statement probe = other.prepare("SELECT COUNT(*) FROM sqlite_master");
    return probe.isValid() && probe.step() == SQLITE_ROW;
}

OtherFileCheck checkOtherFile(Database& other)
{
    // The check's first row is "ok" when nothing is wrong. Any other first row, or no row at all,
    // counts as damage.
    Statement check = other.prepare("PRAGMA quick_check");
    const int rc = check.isValid() ? check.step() : SQLITE_ERROR;
    // The low byte of an extended error code is its primary code. A check stopped by any form of
    // SQLITE_TOOBIG is reported as Unreadable, not as Damaged.
    if (rc != SQLITE_ROW && (other.errorCode() & 0xff) == SQLITE_TOOBIG)
        return OtherFileCheck::Unreadable;
    if (rc != SQLITE_ROW || check.text(0) != QLatin1String("ok"))
        return OtherFileCheck::Damaged;
    return OtherFileCheck::Sound;
}

bool repeatedDiskValues(Database& other, QSet<std::int64_t>& keys, QSet<std::int64_t>& serials)
{
    // keys is filled first; serials is tried only when that query succeeds.
    return repeatedValues(other, "SELECT CDID FROM main.CDs GROUP BY CDID HAVING COUNT(*) > 1", keys) &&
           repeatedValues(other, "SELECT CDSerial FROM main.CDs GROUP BY CDSerial HAVING COUNT(*) > 1", serials);
}

bool diskRowsOf(Database& other, std::vector<std::int64_t>& rows)
{
    Statement list = other.prepare("SELECT rowid FROM main.CDs ORDER BY CDSerial, rowid");
    // listed starts as SQLITE_ROW only so the loop is entered. An invalid statement leaves it at
    // SQLITE_ERROR, and nothing is stepped. Rows are appended, and rows is not cleared first.
    int listed = list.isValid() ? SQLITE_ROW : SQLITE_ERROR;
    while (listed == SQLITE_ROW && (listed = list.step()) == SQLITE_ROW)
        rows.push_back(list.int64(0));
    return listed == SQLITE_DONE;
}

// BEGIN IMMEDIATE takes the write lock at once, so a busy catalogue fails here, with m_open false,
// and not at the first insert.
DiskTransaction::DiskTransaction(Catalogue& catalogue)
    : m_db(CatalogueConnection::of(catalogue)), m_open(m_db.exec("BEGIN IMMEDIATE"))
{
}

DiskTransaction::~DiskTransaction()
{
    if (m_open)
        m_db.exec("ROLLBACK");
}

bool DiskTransaction::commit()
{
    // m_open is cleared before anything else, so the destructor never rolls back after a commit
    // was tried. A failed COMMIT is rolled back here instead.
    m_open = false;
    if (m_db.exec("COMMIT"))
        return true;
    m_db.exec("ROLLBACK");
    return false;
}

// A statement that fails to prepare stays invalid, which canRead and canWrite report. Reads go to
// other and writes go to m_here. With the diskColumns A and B, the statements become SELECT CDID,
// CDSerial, "A", "B" ... and INSERT INTO CDs ("A", "B") VALUES (?, ?). m_index gives each name row
// the rowid of its Files row.
DiskCopy::DiskCopy(Catalogue& catalogue, Database& other, const QStringList& diskColumns,
                   const QStringList& fileColumns)
    : m_here(CatalogueConnection::of(catalogue)), m_diskColumns(diskColumns.size()),
      m_fileColumns(fileColumns.size()),
      m_readDisk(prepare(other, QStringLiteral("SELECT CDID, CDSerial, %1 FROM main.CDs WHERE rowid = ?")
                                    .arg(quoted(diskColumns)))),
      m_readFiles(prepare(other, QStringLiteral("SELECT ID, %1 FROM main.Files WHERE CDID = ? ORDER BY ID")
                                     .arg(quoted(fileColumns)))),
      m_countFiles(other.prepare("SELECT COUNT(*) FROM main.Files WHERE CDID = ?")),
      m_insertDisk(prepare(m_here, QStringLiteral("INSERT INTO CDs (%1) VALUES (%2)")
                                       .arg(quoted(diskColumns), placeholders(diskColumns.size())))),
      m_insertFile(prepare(m_here, QStringLiteral("INSERT INTO Files (CDID, %1) VALUES (?, %2)")
                                       .arg(quoted(fileColumns), placeholders(fileColumns.size())))),
      m_index(m_here.prepare("INSERT INTO FileNames (rowid, Name) SELECT ID, Name FROM Files WHERE CDID = ?")),
      m_serialHere(m_here.prepare("SELECT COUNT(*) FROM CDs WHERE CDSerial = ?"))
{
}

bool DiskCopy::canRead() const
{
    return m_readDisk.isValid() && m_readFiles.isValid() && m_countFiles.isValid();
}

bool DiskCopy::canWrite() const
{
    return m_insertDisk.isValid() && m_insertFile.isValid() && m_index.isValid() && m_serialHere.isValid();
}

int DiskCopy::readDisk(std::int64_t rowId)
{
    // The statement is reused for every disk, so it is reset before the new rowid is bound. The
    // row stays readable through disk() until the next call.
    m_readDisk.reset();
    m_readDisk.bind(1, rowId);
    return m_readDisk.step();
}

std::optional<std::int64_t> DiskCopy::entriesThere(std::int64_t key)
{
    m_countFiles.reset();
    m_countFiles.bind(1, key);
    if (m_countFiles.step() != SQLITE_ROW)
        return std::nullopt;
    const std::int64_t count = m_countFiles.int64(0);
    // The statement is reset after reading, so it holds no read open between calls.
    m_countFiles.reset();
    return count;
}

std::optional<std::int64_t> DiskCopy::disksHereWithSerial(std::int32_t serial)
{
    m_serialHere.reset();
    // The 32-bit serial is widened to 64 bits only for binding.
    m_serialHere.bind(1, static_cast<std::int64_t>(serial));
    if (m_serialHere.step() != SQLITE_ROW)
        return std::nullopt;
    return m_serialHere.int64(0);
}

std::optional<std::int64_t> DiskCopy::storeDisk()
{
    m_insertDisk.reset();
    // Column i+2 of the row read last, after CDID and CDSerial, fills parameter i+1. With two
    // diskColumns, columns 2 and 3 fill parameters 1 and 2. CDID is not copied, so the engine
    // hands out a new key. This relies on readDisk having returned SQLITE_ROW.
    for (int i = 0; i < m_diskColumns; ++i)
        carry(m_readDisk.raw(), i + 2, m_insertDisk.raw(), i + 1);
    if (!m_insertDisk.run())
        return std::nullopt;
    return sqlite3_last_insert_rowid(m_here.handle());
}

void DiskCopy::startEntries(std::int64_t key)
{
    m_readFiles.reset();
    // Only the key is bound here; the first nextEntry runs the query.
    m_readFiles.bind(1, key);
}

bool DiskCopy::storeEntry(std::int64_t newKey)
{
    m_insertFile.reset();
    m_insertFile.bind(1, newKey);
    // Parameter 1 holds the new disk key, and column i+1 (after ID) fills parameter i+2. Each
    // entry gets a fresh ID from the engine and is stored with no folder link yet.
    for (int i = 0; i < m_fileColumns; ++i)
        carry(m_readFiles.raw(), i + 1, m_insertFile.raw(), i + 2);
    return m_insertFile.run();
}

bool DiskCopy::finishDisk(std::int64_t newKey, QString* error)
{
    m_index.reset();
    // This takes in every row of the disk that exists at this moment, so it must run after all of
    // the disk's entries have been stored.
    m_index.bind(1, newKey);
    if (!m_index.run()) {
        *error = m_here.errorMessage();
        return false;
    }
    // Their links name their keys; the rows are linked anew to the keys they got here.
    ParentLinks links(m_here, newKey);
    return links.linkPending(error);
}

} // namespace orvandel
