#pragma once

#include "core/catalogue/Sqlite.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvandel {

class Catalogue;

// The statements that copy the disks of another catalogue file into a
// catalogue, table by table. Which disks to copy, and why one is refused,
// is the merge's to decide (export/CatalogueMerge.h); the other file's
// connection is opened by openOtherCatalogue (OtherCatalogueFile.h)
// and only ever read.

// A column of CDs or Files as this catalogue declares it.
struct ColumnShape {
    QString name;
    QString declaredType; // upper case: "INTEGER" or "TEXT"
    bool nullable = false;
};

// The columns of one table of this catalogue, in their order.
bool columnShapes(Database& db, const char* table, std::vector<ColumnShape>& out);
bool columnShapes(Catalogue& catalogue, const char* table, std::vector<ColumnShape>& out);

// Why table in the other file cannot be read as ours: it is no ordinary
// table (a view, a virtual table), it lacks one of the required columns,
// a column is computed instead of stored, or a column both files have is
// declared with another type. Empty when it can be read; theirColumns then
// holds its column names.
QString tableShapeFault(Database& other, const char* table, const QStringList& required,
                        const std::vector<ColumnShape>& ours, QStringList& theirColumns);

// Has the connection to the other file treat its stored SQL as written by
// someone else (Database::distrustStoredSql with longestValue) and refuse
// any write; false when the engine refuses either.
bool readOnlyAndDistrusted(Database& other, int longestValue);
// Begins and ends the one read transaction the other file is read in.
bool beginReading(Database& other);
void endReading(Database& other);

// True when the other file's schema can be read at all.
bool schemaIsReadable(Database& other);

// The other file's quick check: Sound, Damaged, or Unreadable when it could
// not be run to its end for a reason other.errorCode() tells.
enum class OtherFileCheck { Sound, Damaged, Unreadable };
OtherFileCheck checkOtherFile(Database& other);

// The CDIDs and the serials that more than one disk of the other file carries.
bool repeatedDiskValues(Database& other, QSet<std::int64_t>& keys, QSet<std::int64_t>& serials);

// The rowids of the other file's disks in the order of their serials, so
// that each disk's row can be read on its own.
bool diskRowsOf(Database& other, std::vector<std::int64_t>& rows);

// One transaction of the catalogue's connection, for one disk's copy:
// rolled back unless committed.
class DiskTransaction {
public:
    explicit DiskTransaction(Catalogue& catalogue);
    ~DiskTransaction();
    DiskTransaction(const DiskTransaction&) = delete;
    DiskTransaction& operator=(const DiskTransaction&) = delete;
    bool isOpen() const { return m_open; }
    bool commit();

private:
    Database& m_db;
    bool m_open;
};

// Reads disks and their entries from the other file and stores them in the
// catalogue. diskColumns and fileColumns are the columns to copy, names of
// this catalogue's own tables that the other file's tables have too,
// without the keys the engine hands out here (CDID, ID, Parent): only they
// ever reach a statement. Values travel from row to row with their types,
// as the other file stores them.
class DiskCopy {
public:
    DiskCopy(Catalogue& catalogue, Database& other, const QStringList& diskColumns, const QStringList& fileColumns);

    // Whether every statement on the other file, and on the catalogue, could be made.
    bool canRead() const;
    bool canWrite() const;

    // Reads the other file's disk of this rowid; SQLITE_ROW when it was read,
    // its columns then CDID, CDSerial and the diskColumns in their order.
    int readDisk(std::int64_t rowId);
    const Statement& disk() const { return m_readDisk; }
    // How many entries the other file holds for disk key; nullopt when that
    // cannot be read.
    std::optional<std::int64_t> entriesThere(std::int64_t key);

    // How many disks of the catalogue carry serial; nullopt on failure.
    std::optional<std::int64_t> disksHereWithSerial(std::int32_t serial);
    // Stores the disk row read last; the key the catalogue gave it, nullopt on failure.
    std::optional<std::int64_t> storeDisk();

    // Steps through the other file's entries of disk key in the order of ID:
    // SQLITE_ROW for each, its columns then ID and the fileColumns in their order.
    void startEntries(std::int64_t key);
    int nextEntry() { return m_readFiles.step(); }
    const Statement& entry() const { return m_readFiles; }
    void stopEntries() { m_readFiles.reset(); }
    // Stores the entry read last on disk newKey.
    bool storeEntry(std::int64_t newKey);

    // Gives the stored entries of disk newKey their place in the name index
    // and links each to its folder's row; false, with *error, on failure.
    bool finishDisk(std::int64_t newKey, QString* error);

private:
    Database& m_here;
    qsizetype m_diskColumns;
    qsizetype m_fileColumns;
    Statement m_readDisk;
    Statement m_readFiles;
    Statement m_countFiles;
    Statement m_insertDisk;
    Statement m_insertFile;
    Statement m_index;
    Statement m_serialHere;
};

} // namespace orvandel
