#include "core/catalogue/Catalogue.h"

#include "core/catalogue/AsciiNameTest.h"
#include "core/catalogue/InsideTables.h"
#include "core/catalogue/LinkTables.h"
#include "core/catalogue/NameIndexPieces.h"
#include "core/catalogue/ParentLinks.h"
#include "core/catalogue/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

namespace orvandel {

namespace {

QString reasonFor(int code, const QString& engineMessage)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("it is not a catalogue file");
    case SQLITE_CORRUPT:
        return QStringLiteral("the file is damaged");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("it is locked by another program");
    case SQLITE_READONLY:
        return QStringLiteral("it cannot be written (a read-only file or medium)");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("permission denied");
    default:
        return engineMessage;
    }
}

QString refusal(const QString& path, const QString& reason)
{
    return QStringLiteral("The catalogue %1 cannot be used: %2.").arg(QDir::toNativeSeparators(path), reason);
}

std::optional<std::int64_t> keyOf(const QString& cdid)
{
    bool ok = false;
    const qlonglong key = cdid.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return key;
}

// Column order of every Files read below: ID, CDID, Name, Date, FullPath, Type, Size.
EntryRecord readEntry(const Statement& row)
{
    EntryRecord entry;
    entry.id = row.int64(0);
    entry.cdid = QString::number(row.int64(1));
    entry.name = row.text(2);
    entry.date = row.text(3);
    entry.fullPath = row.text(4);
    entry.type = row.int64(5) == 0 ? EntryType::Directory : EntryType::File;
    entry.size = row.int64(6);
    return entry;
}

// Columns from first on: CDID, CDSerial, CDLabel, CustomLable, Complete.
DiskRecord readDisk(const Statement& row, int first)
{
    DiskRecord disk;
    disk.cdid = QString::number(row.int64(first));
    disk.serial = static_cast<std::int32_t>(row.int64(first + 1));
    disk.label = row.text(first + 2);
    disk.customLabel = row.text(first + 3);
    disk.complete = row.int64(first + 4) != 0;
    return disk;
}

QByteArray multiRowInsert(std::size_t rows)
{
    QByteArray sql("INSERT INTO Files (CDID, Name, Date, FullPath, Type, Size, Parent) VALUES ");
    for (std::size_t row = 0; row < rows; ++row)
        sql += row == 0 ? "(?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?)";
    return sql;
}

QString scratchNameFor(const QString& path)
{
    return path + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
}

// Checked without opening it for writing, so a good template is copied as it is.
bool isUsableTemplate(const QString& path)
{
    if (!Catalogue::isSoundFile(path))
        return false;
    Database db;
    if (!db.open(path, SQLITE_OPEN_READONLY))
        return false;
    Statement tables = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name IN ('CDs', 'Files', 'DBinfo', 'FileNames')");
    return tables.isValid() && tables.step() == SQLITE_ROW && tables.int64(0) == 4 &&
           storedSchemaVersion(db) == kSchemaVersion;
}

} // namespace

namespace {

// Keeps one read transaction open over many statements: each statement on
// its own takes and drops the file's lock and checks whether the file
// changed meanwhile, which costs more than looking up a row. A savepoint
// also nests inside a transaction the connection already has open.
class ReadScope {
public:
    explicit ReadScope(Database& db) : m_db(db), m_open(db.exec("SAVEPOINT reading")) {}
    ~ReadScope()
    {
        if (m_open)
            m_db.exec("RELEASE reading");
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    Database& m_db;
    bool m_open;
};

} // namespace

// ---------------------------------------------------------------- EntryCursor

bool EntryCursor::next(EntryRecord& row)
{
    const int rc = m_query.step();
    if (rc == SQLITE_ROW) {
        // Every row is of the one disk; its key text is shared, not made anew.
        row.id = m_query.int64(0);
        row.cdid = m_cdid;
        row.name = m_query.text(2);
        row.date = m_query.text(3);
        row.fullPath = m_query.text(4);
        row.type = m_query.int64(5) == 0 ? EntryType::Directory : EntryType::File;
        row.size = m_query.int64(6);
        return true;
    }
    m_failed = rc != SQLITE_DONE;
    return false;
}

// ---------------------------------------------------------------- EntryWriter

EntryWriter::EntryWriter(Database& db, std::int64_t cdid)
    : m_db(&db),
      m_insert(db.prepare(multiRowInsert(1).constData())),
      m_insertMany(db.prepare(multiRowInsert(kRowsPerStatement).constData())),
      m_links(std::make_unique<ParentLinks>(db, cdid)),
      // The new rows are found by their keys, in the order of their keys: "+"
      // keeps the engine from reading the disk's every row through the index
      // on CDID at each commit, and the name index takes rows whose keys only
      // grow without writing out what it holds each time a key goes back.
      m_index(db.prepare("INSERT INTO FileNames (rowid, Name) SELECT ID, Name FROM Files WHERE ID >= ? AND +CDID = ? "
                         "ORDER BY ID")),
      m_markComplete(db.prepare("UPDATE CDs SET Complete = 1 WHERE CDID = ?")), m_cdid(cdid)
{
}

EntryWriter::EntryWriter(EntryWriter&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_insert(std::move(other.m_insert)),
      m_insertMany(std::move(other.m_insertMany)), m_buffer(std::move(other.m_buffer)),
      m_bufferParents(std::move(other.m_bufferParents)), m_bufferedFolders(std::move(other.m_bufferedFolders)),
      m_links(std::move(other.m_links)), m_index(std::move(other.m_index)),
      m_markComplete(std::move(other.m_markComplete)), m_inside(std::move(other.m_inside)),
      m_linkRows(std::move(other.m_linkRows)), m_cdid(other.m_cdid),
      m_firstUnindexed(other.m_firstUnindexed),
      m_rowsInTransaction(other.m_rowsInTransaction), m_committedRows(other.m_committedRows),
      m_inTransaction(std::exchange(other.m_inTransaction, false)), m_markLinks(other.m_markLinks),
      m_error(std::move(other.m_error))
{
}

EntryWriter::~EntryWriter()
{
    if (m_db)
        commit();
}

void EntryWriter::forgetStoredPaths()
{
    // Rows rolled back keep no IDs: nothing known about them may link a later row.
    m_links = std::make_unique<ParentLinks>(*m_db, m_cdid);
    m_bufferedFolders.clear();
}

namespace {

// A folder, or a listed archive: its members follow as rows below it.
bool holdsEntries(const NewEntry& entry)
{
    return entry.type == EntryType::Directory || (entry.inside && entry.inside->listedArchive);
}

} // namespace

void EntryWriter::noteEngineFailure()
{
    m_error = m_db->errorMessage();
    m_failure = m_db->failure();
}

bool EntryWriter::add(const NewEntry& entry)
{
    if (!m_inTransaction) {
        if (!m_db->exec("BEGIN")) {
            noteEngineFailure();
            return false;
        }
        m_inTransaction = true;
    }
    // A walk adds a folder's entries one after another: after the first,
    // their folder's row is known without a path made or looked up.
    auto parent = m_links->parentInLastFolder(entry.fullPath);
    if (!parent) {
        // A row's folder must have its ID before the row is linked to it, so
        // a folder still waiting in the buffer is stored first.
        const QString folder = parentPathOf(entry.fullPath);
        if (folder != entry.fullPath && m_bufferedFolders.contains(folder) && !flushBuffer())
            return false;
        parent = m_links->parentFor(entry.fullPath);
        if (!parent) {
            noteEngineFailure();
            return false;
        }
    }
    m_buffer.push_back(entry);
    m_bufferParents.push_back(*parent);
    if (holdsEntries(entry))
        m_bufferedFolders.insert(entry.fullPath);
    return m_buffer.size() < kRowsPerStatement || flushBuffer();
}

bool EntryWriter::flushBuffer()
{
    if (m_buffer.empty())
        return true;
    auto dropBuffer = [this] {
        m_buffer.clear();
        m_bufferParents.clear();
        m_bufferedFolders.clear();
    };
    // A statement that fails for want of space (or a trigger) can roll the
    // whole transaction back; rows written after that would each commit on
    // their own, outside the transaction the walk counts on.
    if (sqlite3_get_autocommit(m_db->handle())) {
        m_error = QStringLiteral("the transaction was rolled back");
        dropBuffer();
        forgetStoredPaths();
        return false;
    }
    // The rows' texts are converted into one buffer that the engine reads in
    // place: converting each text on its own (one allocation for the
    // conversion, another for the engine's copy) costs as much as the insert.
    std::string texts;
    std::vector<std::size_t> ends;
    ends.reserve(m_buffer.size() * 3);
    for (const NewEntry& entry : m_buffer) {
        for (const QString* text : {&entry.name, &entry.date, &entry.fullPath}) {
            appendUtf8(texts, *text);
            ends.push_back(texts.size());
        }
    }
    auto bindRow = [&](Statement& statement, int first, std::size_t row) {
        const NewEntry& entry = m_buffer[row];
        statement.bind(first, m_cdid);
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t begin = row * 3 + i == 0 ? 0 : ends[row * 3 + i - 1];
            statement.bindUtf8(first + 1 + static_cast<int>(i),
                               QByteArrayView(texts.data() + begin, static_cast<qsizetype>(ends[row * 3 + i] - begin)));
        }
        statement.bind(first + 4, static_cast<std::int64_t>(entry.type));
        statement.bind(first + 5, entry.type == EntryType::Directory ? std::int64_t{0} : entry.size);
        statement.bind(first + 6, m_bufferParents[row]);
    };
    bool stored = true;
    if (m_buffer.size() == kRowsPerStatement) {
        for (std::size_t row = 0; row < m_buffer.size(); ++row)
            bindRow(m_insertMany, static_cast<int>(row * 7 + 1), row);
        stored = m_insertMany.run();
    } else {
        for (std::size_t row = 0; row < m_buffer.size(); ++row) {
            bindRow(m_insert, 1, row);
            if (!(stored = m_insert.run()))
                break;
        }
    }
    if (!stored) {
        noteEngineFailure();
        dropBuffer();
        forgetStoredPaths();
        return false;
    }
    // Keys of one transaction's rows follow each other, so the first one is
    // enough to hand the whole range to the name index (and to know each
    // row's key).
    const std::int64_t first =
        sqlite3_last_insert_rowid(m_db->handle()) - static_cast<std::int64_t>(m_buffer.size()) + 1;
    if (m_firstUnindexed == 0)
        m_firstUnindexed = first;
    for (std::size_t row = 0; row < m_buffer.size(); ++row)
        m_links->stored(m_buffer[row].fullPath, first + static_cast<std::int64_t>(row), holdsEntries(m_buffer[row]));
    if (!storeInside(first) || !storeLinks(first)) {
        dropBuffer();
        forgetStoredPaths();
        return false;
    }
    m_rowsInTransaction += static_cast<std::int64_t>(m_buffer.size());
    dropBuffer();
    return true;
}

bool EntryWriter::storeInside(std::int64_t firstId)
{
    for (std::size_t row = 0; row < m_buffer.size(); ++row) {
        if (!m_buffer[row].inside)
            continue;
        if (!m_inside)
            m_inside = std::make_unique<InsideWriter>(*m_db);
        if (!m_inside->store(firstId + static_cast<std::int64_t>(row), m_buffer[row])) {
            m_error = m_inside->lastError();
            return false;
        }
    }
    return true;
}

bool EntryWriter::storeLinks(std::int64_t firstId)
{
    for (std::size_t row = 0; row < m_buffer.size(); ++row) {
        if (!m_buffer[row].link.isLink())
            continue;
        if (!m_linkRows)
            m_linkRows = std::make_unique<LinkWriter>(*m_db);
        if (!m_linkRows->store(firstId + static_cast<std::int64_t>(row), m_buffer[row].link)) {
            m_error = m_linkRows->lastError();
            return false;
        }
    }
    return true;
}

bool EntryWriter::commit(bool markDiskComplete)
{
    if (!m_inTransaction) {
        if (!markDiskComplete)
            return true;
        if (!m_db->exec("BEGIN")) {
            noteEngineFailure();
            return false;
        }
    }
    m_inTransaction = false;
    bool indexed = flushBuffer();
    // A folder stored after rows inside it takes them in before they become durable.
    if (indexed && m_links->mayHaveStrandedRows())
        indexed = m_links->relinkTop(&m_error);
    if (indexed && m_firstUnindexed != 0) {
        m_index.bind(1, m_firstUnindexed);
        m_index.bind(2, m_cdid);
        indexed = m_index.run();
        m_firstUnindexed = 0;
    }
    if (indexed && markDiskComplete) {
        m_markComplete.bind(1, m_cdid);
        indexed = m_markComplete.run() && (!m_markLinks || markDiskLinks(*m_db, m_cdid, true));
    }
    if (indexed && !sqlite3_get_autocommit(m_db->handle()) && m_db->exec("COMMIT")) {
        m_committedRows += m_rowsInTransaction;
        m_rowsInTransaction = 0;
        return true;
    }
    if (m_error.isEmpty()) {
        m_failure = m_db->failure();
        m_error = sqlite3_get_autocommit(m_db->handle()) && m_failure == StoreFailure::None
                      ? QStringLiteral("the transaction was rolled back")
                      : m_db->errorMessage();
    }
    m_firstUnindexed = 0;
    m_rowsInTransaction = 0;
    m_db->exec("ROLLBACK");
    forgetStoredPaths();
    return false;
}

// ---------------------------------------------------------------- Catalogue

Catalogue::~Catalogue() = default;

std::unique_ptr<Catalogue> Catalogue::open(const QString& path, QString* error, const RepairNotice& notice,
                                           const RepairNotice& upgrading, StoreFailure* failure)
{
    std::unique_ptr<Catalogue> catalogue(new Catalogue(path));
    if (!catalogue->configure(error, notice, upgrading, failure))
        return nullptr;
    return catalogue;
}

bool Catalogue::configure(QString* error, const RepairNotice& notice, const RepairNotice& upgrading,
                          StoreFailure* failure)
{
    auto fail = [&](const QString& reason, StoreFailure kind = StoreFailure::None) {
        if (error)
            *error = refusal(m_path, reason);
        if (failure) {
            *failure = kind != StoreFailure::None ? kind : m_db.failure();
            if (*failure == StoreFailure::None)
                *failure = StoreFailure::Damaged; // refused for what it holds: not ours, newer, ...
        }
        m_db.close();
        return false;
    };

    // Without SQLITE_OPEN_CREATE a missing file is an error, never a new empty file.
    const QFileInfo file(m_path);
    if (file.isDir())
        return fail(QStringLiteral("it is a folder, not a catalogue file"), StoreFailure::Other);
    if (!file.isFile())
        return fail(QStringLiteral("the file does not exist"), StoreFailure::Other);
    if (!m_db.open(m_path, SQLITE_OPEN_READWRITE))
        return fail(reasonFor(m_db.errorCode(), m_db.errorMessage()));
    if (sqlite3_db_readonly(m_db.handle(), "main") == 1)
        return fail(reasonFor(SQLITE_READONLY, {}), StoreFailure::ReadOnly);
    sqlite3_busy_timeout(m_db.handle(), kBusyTimeoutMs);

    // Read before anything is written: a file that is not ours must stay untouched.
    Statement tables = m_db.prepare(
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('CDs', 'Files', 'DBinfo')");
    if (!tables.isValid() || tables.step() != SQLITE_ROW)
        return fail(reasonFor(m_db.errorCode(), m_db.errorMessage()));
    if (tables.int64(0) != 3)
        return fail(QStringLiteral("it is not an Orvandel catalogue (its tables are missing)"));
    tables = Statement();

    const int version = storedSchemaVersion(m_db);
    if (version > kSchemaVersion)
        return fail(QStringLiteral("it was written by a newer version of Orvandel"));
    if (version < 1)
        return fail(QStringLiteral("it is not an Orvandel catalogue (it carries no version)"));
    // A file whose tables are not ours is refused before any upgrade writes to it.
    if (!hasBaseTables(m_db))
        return fail(QStringLiteral("it is not an Orvandel catalogue (its tables lack columns)"));
    if (version < kSchemaVersion) {
        if (upgrading)
            upgrading(QStringLiteral("Updating the catalogue %1 to this version of Orvandel...")
                          .arg(QDir::toNativeSeparators(m_path)));
        QString why;
        if (!upgradeSchema(m_db, version, &why))
            return fail(QStringLiteral("it could not be brought up to this version's layout (%1)")
                            .arg(reasonFor(m_db.errorCode(), why)));
    }
    if (!hasMainTables(m_db))
        return fail(QStringLiteral("it is not an Orvandel catalogue (its tables lack columns)"));

    // The name index, its triggers and the two indexes on Files hold nothing of their own:
    // without them searches miss names and stored rows are not indexed, so
    // they are made again from the rows rather than refusing the catalogue.
    const QString missing = missingDerivedObjects(m_db);
    if (!missing.isEmpty()) {
        if (notice)
            notice(QStringLiteral("The catalogue %1 lacks its name index or parts of it (%2); "
                                  "they will now be made again from the stored entries.")
                       .arg(QDir::toNativeSeparators(m_path), missing));
        QString why;
        if (!rebuildDerivedObjects(m_db, &why))
            return fail(QStringLiteral("its name index is missing or damaged and could not be made again (%1)")
                            .arg(reasonFor(m_db.errorCode(), why)));
    }

    // WAL with synchronous=NORMAL: a committed row survives a crash of the
    // program, and readers never wait for the walk's writes.
    Statement journal = m_db.prepare("PRAGMA journal_mode = WAL");
    if (!journal.isValid() || journal.step() != SQLITE_ROW)
        return fail(reasonFor(m_db.errorCode(), m_db.errorMessage()));
    if (journal.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("its journal cannot be written next to it"));
    journal = Statement();
    // Checkpoints flush the journal into the file with a sync each time; a
    // longer journal makes them rarer during a walk. A larger page cache keeps
    // the name index's pages in memory while a walk adds to it.
    if (!m_db.exec("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; PRAGMA wal_autocheckpoint = 4000; PRAGMA cache_size = -32768;"))
        return fail(reasonFor(m_db.errorCode(), m_db.errorMessage()));
    return true;
}

bool Catalogue::createEmpty(const QString& path, QString* error)
{
    const QString scratch = scratchNameFor(path);
    QFile::remove(scratch);
    {
        Database db;
        if (!db.open(scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) || !createSchema(db)) {
            if (error)
                *error = QStringLiteral("The catalogue %1 cannot be created: %2.")
                             .arg(QDir::toNativeSeparators(path), db.errorMessage());
            db.close();
            QFile::remove(scratch);
            return false;
        }
    }
    if (!QFile::rename(scratch, path)) {
        QFile::remove(scratch);
        if (error)
            *error = QStringLiteral("The catalogue %1 cannot be created: the file cannot be written.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool Catalogue::isSoundFile(const QString& path)
{
    Database db;
    if (!db.open(path, SQLITE_OPEN_READONLY))
        return false;
    Statement check = db.prepare("PRAGMA integrity_check");
    return check.isValid() && check.step() == SQLITE_ROW && check.text(0) == QLatin1String("ok");
}

bool Catalogue::createFromTemplate(const QString& path, const QString& templatePath, QString* error)
{
    // The copy is checked under a scratch name, so a damaged template can
    // never become the catalogue; the schema stands in for it then.
    const QString scratch = scratchNameFor(path);
    QFile::remove(scratch);
    if (!templatePath.isEmpty() && QFile::copy(templatePath, scratch) &&
        QFile::setPermissions(scratch, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) &&
        isUsableTemplate(scratch) && QFile::rename(scratch, path))
        return true;
    QFile::remove(scratch);
    return createEmpty(path, error);
}

std::unique_ptr<Catalogue> Catalogue::openOrCreate(const QString& path, const QString& templatePath,
                                                   QString* error, const RepairNotice& notice,
                                                   const RepairNotice& upgrading, StoreFailure* failure)
{
    if (!QFileInfo::exists(path) && !createFromTemplate(path, templatePath, error)) {
        if (failure)
            *failure = StoreFailure::Other;
        return nullptr;
    }
    return open(path, error, notice, upgrading, failure);
}

void Catalogue::close()
{
    m_db.close();
}

bool Catalogue::reopen(QString* error)
{
    m_db.close();
    return configure(error);
}

std::optional<std::int64_t> Catalogue::dataVersion()
{
    Statement query = m_db.prepare("PRAGMA data_version");
    if (!query.isValid() || query.step() != SQLITE_ROW)
        return std::nullopt;
    return query.int64(0);
}

bool Catalogue::disks(std::vector<DiskRecord>& out)
{
    out.clear();
    Statement query =
        m_db.prepare("SELECT CDID, CDSerial, CDLabel, CustomLable, Complete FROM CDs ORDER BY CDSerial");
    if (!query.isValid())
        return false;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        out.push_back(readDisk(query, 0));
    return rc == SQLITE_DONE;
}

bool Catalogue::diskWithSerial(std::int32_t serial, std::optional<DiskRecord>& found)
{
    found.reset();
    Statement query = m_db.prepare("SELECT CDID, CDSerial, CDLabel, CustomLable, Complete FROM CDs WHERE CDSerial = ?");
    if (!query.isValid())
        return false;
    query.bind(1, std::int64_t{serial});
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        found = readDisk(query, 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Catalogue::diskWithKey(const QString& cdid, std::optional<DiskRecord>& found)
{
    found.reset();
    const auto key = keyOf(cdid);
    if (!key)
        return true;
    Statement query = m_db.prepare("SELECT CDID, CDSerial, CDLabel, CustomLable, Complete FROM CDs WHERE CDID = ?");
    if (!query.isValid())
        return false;
    query.bind(1, *key);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        found = readDisk(query, 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Catalogue::diskWithIdentity(const QString& identity, std::optional<DiskRecord>& found)
{
    found.reset();
    if (identity.isEmpty())
        return true;
    Statement query = m_db.prepare("SELECT CDs.CDID, CDSerial, CDLabel, CustomLable, Complete FROM CDs "
                                   "JOIN DiskOrigins ON DiskOrigins.CDID = CDs.CDID WHERE Identity = ? LIMIT 1");
    if (!query.isValid())
        return false;
    query.bind(1, identity);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        found = readDisk(query, 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Catalogue::diskOrigin(const QString& cdid, std::optional<DiskOrigin>& found)
{
    found.reset();
    const auto key = keyOf(cdid);
    if (!key)
        return true;
    Statement query = m_db.prepare("SELECT Kind, Path, Identity FROM DiskOrigins WHERE CDID = ?");
    if (!query.isValid())
        return false;
    query.bind(1, *key);
    const int rc = query.step();
    if (rc == SQLITE_ROW)
        found = DiskOrigin{query.text(0), query.text(1), query.text(2)};
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool Catalogue::setDiskOrigin(const QString& cdid, const DiskOrigin& origin)
{
    const auto key = keyOf(cdid);
    if (!key)
        return false;
    Statement upsert = m_db.prepare("INSERT INTO DiskOrigins (CDID, Kind, Path, Identity) VALUES (?, ?, ?, ?) "
                                    "ON CONFLICT (CDID) DO UPDATE SET Kind = excluded.Kind, Path = excluded.Path, "
                                    "Identity = excluded.Identity");
    if (!upsert.isValid())
        return false;
    upsert.bind(1, *key);
    upsert.bind(2, origin.kind);
    upsert.bind(3, origin.path);
    upsert.bind(4, origin.identity);
    return upsert.run();
}

bool Catalogue::touchInfo()
{
    Statement query = m_db.prepare("SELECT Name FROM DBinfo LIMIT 1");
    if (!query.isValid())
        return false;
    const int rc = query.step();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

std::optional<int> Catalogue::countSerial(std::int32_t serial)
{
    Statement query = m_db.prepare("SELECT COUNT(*) FROM CDs WHERE CDSerial = ?");
    if (!query.isValid())
        return std::nullopt;
    query.bind(1, std::int64_t{serial});
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return static_cast<int>(query.int64(0));
}

std::optional<QString> Catalogue::addDisk(std::int32_t serial, const QString& label, const QString& customLabel,
                                          bool complete)
{
    Statement insert = m_db.prepare("INSERT INTO CDs (CDSerial, CDLabel, CustomLable, Complete) VALUES (?, ?, ?, ?)");
    if (!insert.isValid())
        return std::nullopt;
    insert.bind(1, std::int64_t{serial});
    insert.bind(2, label);
    insert.bind(3, customLabel);
    insert.bind(4, std::int64_t{complete ? 1 : 0});
    if (!insert.run())
        return std::nullopt;
    return QString::number(sqlite3_last_insert_rowid(m_db.handle()));
}

std::optional<EntryWriter> Catalogue::entryWriter(const QString& cdid)
{
    const auto key = keyOf(cdid);
    if (!key)
        return std::nullopt;
    EntryWriter writer(m_db, *key);
    if (!writer.m_insert.isValid() || !writer.m_insertMany.isValid() || !writer.m_index.isValid() ||
        !writer.m_markComplete.isValid())
        return std::nullopt;
    return writer;
}

std::optional<EntryCursor> Catalogue::diskEntries(const QString& cdid, EntryOrder order)
{
    const auto key = keyOf(cdid);
    if (!key)
        return std::nullopt;
    Statement count = m_db.prepare("SELECT COUNT(*) FROM Files WHERE CDID = ?");
    if (!count.isValid())
        return std::nullopt;
    count.bind(1, *key);
    if (count.step() != SQLITE_ROW)
        return std::nullopt;

    EntryCursor cursor;
    cursor.m_count = count.int64(0);
    cursor.m_cdid = cdid;
    // Letter case is ignored, as the tree expects; a directory's path is a
    // prefix of its contents' paths, so the directory always comes first.
    cursor.m_query = m_db.prepare(order == EntryOrder::ByPath
                                      ? "SELECT ID, CDID, Name, Date, FullPath, Type, Size FROM Files "
                                        "WHERE CDID = ? ORDER BY FullPath COLLATE NOCASE, ID"
                                      : "SELECT ID, CDID, Name, Date, FullPath, Type, Size FROM Files "
                                        "WHERE CDID = ? ORDER BY ID");
    if (!cursor.m_query.isValid())
        return std::nullopt;
    cursor.m_query.bind(1, *key);
    return cursor;
}

bool Catalogue::folderEntries(const QString& cdid, std::int64_t folder, std::vector<FolderEntry>& out)
{
    out.clear();
    const auto key = keyOf(cdid);
    if (!key)
        return false;
    // Both the rows and the look below each of them go through the index
    // on (CDID, Parent): the cost follows the folder's size, not the disk's.
    // A file is looked below too: a listed archive holds its members.
    Statement query = m_db.prepare(
        "SELECT f.ID, f.CDID, f.Name, f.Date, f.FullPath, f.Type, f.Size, "
        "EXISTS (SELECT 1 FROM Files c WHERE c.CDID = f.CDID AND c.Parent = f.ID) "
        "FROM Files f WHERE f.CDID = ? AND f.Parent = ? ORDER BY f.ID");
    if (!query.isValid())
        return false;
    query.bind(1, *key);
    query.bind(2, folder);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        FolderEntry row;
        row.entry.id = query.int64(0);
        row.entry.cdid = cdid;
        row.entry.name = query.text(2);
        row.entry.date = query.text(3);
        row.entry.fullPath = query.text(4);
        row.entry.type = query.int64(5) == 0 ? EntryType::Directory : EntryType::File;
        row.entry.size = query.int64(6);
        row.hasChildren = query.int64(7) != 0;
        out.push_back(std::move(row));
    }
    return rc == SQLITE_DONE;
}

void Catalogue::interrupt() const
{
    if (sqlite3* handle = m_db.handle())
        sqlite3_interrupt(handle);
}

namespace {

// The name index answers any term of three characters or more; shorter
// ones (it cannot hold them) fall back to reading every name. Empty when
// the term is too short for it; otherwise the expression to bind. *common,
// when given, tells whether every piece of the term is in many names.
QString nameIndexExpression(Database& db, const QString& term, bool* common = nullptr)
{
    // Rows holding every piece of the term are candidates.
    const std::vector<std::string> pieces = quotedIndexPieces(term.toStdString());
    if (pieces.empty())
        return {};
    return QString::fromStdString(nameIndexMatch(db.handle(), pieces, common));
}

} // namespace

bool Catalogue::search(const QString& term, const std::function<void(const SearchHit&)>& onHit)
{
    constexpr const char* kColumns =
        "SELECT f.ID, f.CDID, f.Name, f.Date, f.FullPath, f.Type, f.Size, c.CDID, c.CDSerial, c.CDLabel, "
        "c.CustomLable, c.Complete ";
    const QString match = nameIndexExpression(m_db, term);
    const bool indexed = !match.isEmpty();
    const QByteArray sql =
        QByteArray(kColumns) +
        (indexed ? "FROM FileNames JOIN Files f ON f.ID = FileNames.rowid JOIN CDs c ON c.CDID = f.CDID "
                   "WHERE FileNames MATCH ? ORDER BY FileNames.rowid"
                 : "FROM Files f JOIN CDs c ON c.CDID = f.CDID ORDER BY f.ID");
    Statement query = m_db.prepare(sql.constData());
    if (!query.isValid())
        return false;
    if (indexed)
        query.bind(1, match);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        SearchHit hit;
        hit.entry = readEntry(query);
        hit.disk = readDisk(query, 7);
        // Holding every piece is not yet holding the term in one piece.
        if (hit.entry.name.contains(term, Qt::CaseInsensitive))
            onHit(hit);
    }
    return rc == SQLITE_DONE;
}

namespace {

// The search's test of a candidate's name, on the stored bytes: "holds the
// term, letter case aside", as QString::contains decides it. An ASCII term
// is tested on the bytes themselves (AsciiNameTest folds exactly the
// characters QString folds into ASCII); any other term goes through QString,
// whose case folding matches letters in every alphabet.
class NameTest {
public:
    explicit NameTest(const QString& term) : m_term(term)
    {
        if (std::all_of(term.cbegin(), term.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            m_ascii.emplace(term.toLatin1().toStdString());
    }

    bool holds(QByteArrayView name) const
    {
        if (m_ascii)
            return m_ascii->holds(std::string_view(name.data(), static_cast<std::size_t>(name.size())));
        return QString::fromUtf8(name).contains(m_term, Qt::CaseInsensitive);
    }

private:
    QString m_term;
    std::optional<AsciiNameTest> m_ascii;
};

// A broad search reads the row of every hit, and a million hits touch most
// of the file: mapped, its pages are read where the system already keeps
// them, not copied into this connection one read call at a time. The
// mapping lasts while the search runs only, so the connection's writes and
// everything else keep the plain reads, and the pages are let go after.
// The engine caps the size at what it was built for.
class MappedReads {
public:
    explicit MappedReads(Database& db) : m_db(db) { m_db.exec("PRAGMA mmap_size = 17179869184"); }
    ~MappedReads() { m_db.exec("PRAGMA mmap_size = 0"); }
    MappedReads(const MappedReads&) = delete;
    MappedReads& operator=(const MappedReads&) = delete;

private:
    Database& m_db;
};

} // namespace

bool Catalogue::searchBriefly(const QString& term, const std::function<void(const HitBrief&)>& onHit)
{
    HitBrief brief;
    std::int64_t cdid = -1; // brief.cdid's number; a disk's hits mostly come together
    return searchBytes(term, [&](const HitBytes& hit) {
        brief.id = hit.id;
        if (hit.cdid != cdid) {
            cdid = hit.cdid;
            brief.cdid = QString::number(cdid);
        }
        brief.fullPath = QString::fromUtf8(hit.fullPath);
        brief.size = hit.size;
        onHit(brief);
    });
}

bool Catalogue::searchBytes(const QString& term, const std::function<void(const HitBytes&)>& onHit)
{
    // Files alone: a row's CDID is its disk's, and a hit's disk is read
    // when the hit is shown. Joining CDs would cost a lookup per hit; the
    // few disks are read once to pass over rows of none. The unary plus
    // keeps the index by disk out: it would read the rows disk by disk and
    // then sort them all before the first hit.
    bool common = false;
    const QString match = nameIndexExpression(m_db, term, &common);
    const bool indexed = !match.isEmpty();
    // Only a search of many candidates gains by the map: setting one up and
    // taking it down again costs more than the few rows of a rare term.
    std::optional<MappedReads> mapped;
    if (!indexed || common)
        mapped.emplace(m_db);
    Statement query = m_db.prepare(indexed ? "SELECT f.ID, f.CDID, f.Name, f.FullPath, f.Size FROM FileNames "
                                             "JOIN Files f ON f.ID = FileNames.rowid WHERE FileNames MATCH ? "
                                             "AND +f.CDID IN (SELECT CDID FROM CDs) ORDER BY FileNames.rowid"
                                           : "SELECT ID, CDID, Name, FullPath, Size FROM Files "
                                             "WHERE +CDID IN (SELECT CDID FROM CDs) ORDER BY ID");
    if (!query.isValid())
        return false;
    if (indexed)
        query.bind(1, match);
    const NameTest name(term);
    int rc;
    HitBytes hit;
    while ((rc = query.step()) == SQLITE_ROW) {
        // Holding every piece is not yet holding the term in one piece.
        if (!name.holds(query.utf8(2)))
            continue;
        hit.id = query.int64(0);
        hit.cdid = query.int64(1);
        hit.fullPath = query.utf8(3);
        hit.size = query.int64(4);
        onHit(hit);
    }
    return rc == SQLITE_DONE;
}

bool Catalogue::search(const HitFilter& filter, const std::function<void(const SearchHit&)>& onHit)
{
    // A catalogue that never stored media details has no entry that matches them.
    if (filter.conditions.contains("EntryDetails") && !hasInsideTable(m_db, "EntryDetails"))
        return true;
    const bool indexed = !filter.nameIndexMatch.isEmpty();
    QByteArray sql = QByteArrayLiteral(
        "SELECT f.ID, f.CDID, f.Name, f.Date, f.FullPath, f.Type, f.Size, c.CDID, c.CDSerial, c.CDLabel, "
        "c.CustomLable, c.Complete ");
    sql += indexed ? "FROM FileNames JOIN Files f ON f.ID = FileNames.rowid JOIN CDs c ON c.CDID = f.CDID "
                     "WHERE FileNames MATCH ?"
                   : "FROM Files f JOIN CDs c ON c.CDID = f.CDID WHERE 1";
    if (!filter.conditions.isEmpty())
        sql += " AND (" + filter.conditions + ')';
    // The same order either way; named by the name index's rowid, it is the
    // order the index delivers its rows in, so the first hits come at once
    // instead of after every hit has been read and sorted.
    sql += indexed ? " ORDER BY FileNames.rowid" : " ORDER BY f.ID";
    Statement query = m_db.prepare(sql.constData());
    if (!query.isValid())
        return false;
    int parameter = 1;
    if (indexed)
        query.bind(parameter++, filter.nameIndexMatch);
    for (const auto& value : filter.values) {
        if (const auto* number = std::get_if<std::int64_t>(&value))
            query.bind(parameter++, *number);
        else
            query.bind(parameter++, std::get<QString>(value));
    }
    int rc;
    SearchHit hit;
    while ((rc = query.step()) == SQLITE_ROW) {
        hit.entry = readEntry(query);
        hit.disk = readDisk(query, 7);
        onHit(hit);
    }
    return rc == SQLITE_DONE;
}

bool Catalogue::fileNamesAndSizes(
    std::int64_t minSize, const std::function<void(std::int64_t id, std::int64_t size, QByteArrayView name)>& onFile)
{
    // Every row is read anyway: the unary plus keeps an index on Size, should
    // the catalogue have one, from turning the pass into a lookup per row.
    Statement query = m_db.prepare("SELECT ID, Size, Name FROM Files WHERE Type = 1 AND +Size >= ?");
    if (!query.isValid())
        return false;
    query.bind(1, minSize);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        onFile(query.int64(0), query.int64(1), query.utf8(2));
    return rc == SQLITE_DONE;
}

bool Catalogue::entriesWithIds(std::vector<std::int64_t> ids, const std::function<void(const SearchHit&)>& onHit)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty())
        return true;
    // A few rows are looked up one by one; many are picked out of one pass
    // over their range of IDs, which costs far less than a lookup each
    // unless they are scattered thinly over that range (a broad search's
    // hits over a catalogue of millions): a lookup costs about as much as
    // reading a handful of rows in passing.
    constexpr std::size_t kLookedUpOneByOne = 1000;
    constexpr std::int64_t kRowsPassedPerLookup = 8;
    const ReadScope reading(m_db);
    SearchHit hit;
    if (ids.size() <= kLookedUpOneByOne) {
        Statement query = m_db.prepare(
            "SELECT f.ID, f.CDID, f.Name, f.Date, f.FullPath, f.Type, f.Size, c.CDID, c.CDSerial, c.CDLabel, "
            "c.CustomLable, c.Complete FROM Files f JOIN CDs c ON c.CDID = f.CDID WHERE f.ID = ?");
        if (!query.isValid())
            return false;
        for (const std::int64_t id : ids) {
            query.reset();
            query.bind(1, id);
            const int rc = query.step();
            if (rc == SQLITE_ROW) {
                hit.entry = readEntry(query);
                hit.disk = readDisk(query, 7);
                onHit(hit);
            } else if (rc != SQLITE_DONE) {
                return false;
            }
        }
        return true;
    }
    // Files is read alone: joining each of its rows with its disk would
    // cost a lookup per row, where the catalogue's few disks are read once.
    std::vector<DiskRecord> allDisks;
    if (!disks(allDisks))
        return false;
    std::unordered_map<std::int64_t, const DiskRecord*> diskOf;
    for (const DiskRecord& disk : allDisks)
        diskOf.emplace(disk.cdid.toLongLong(), &disk);
    // The disk in hit: a disk's entries mostly come together.
    const DiskRecord* lastDisk = nullptr;
    const std::int64_t range = ids.back() - ids.front() + 1;
    if (static_cast<std::int64_t>(ids.size()) * kRowsPassedPerLookup < range) {
        Statement query = m_db.prepare("SELECT ID, CDID, Name, Date, FullPath, Type, Size FROM Files WHERE ID = ?");
        if (!query.isValid())
            return false;
        for (const std::int64_t id : ids) {
            query.reset();
            query.bind(1, id);
            const int rc = query.step();
            if (rc == SQLITE_ROW) {
                const auto disk = diskOf.find(query.int64(1));
                if (disk == diskOf.end())
                    continue;
                hit.entry = readEntry(query);
                if (disk->second != lastDisk)
                    hit.disk = *(lastDisk = disk->second);
                onHit(hit);
            } else if (rc != SQLITE_DONE) {
                return false;
            }
        }
        return true;
    }
    Statement query = m_db.prepare("SELECT ID, CDID, Name, Date, FullPath, Type, Size FROM Files "
                                   "WHERE ID BETWEEN ? AND ? ORDER BY ID");
    if (!query.isValid())
        return false;
    query.bind(1, ids.front());
    query.bind(2, ids.back());
    auto wanted = ids.cbegin();
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        const std::int64_t id = query.int64(0);
        while (wanted != ids.cend() && *wanted < id)
            ++wanted;
        if (wanted == ids.cend())
            break;
        if (*wanted != id)
            continue;
        const auto disk = diskOf.find(query.int64(1));
        if (disk == diskOf.end())
            continue;
        hit.entry = readEntry(query);
        if (disk->second != lastDisk)
            hit.disk = *(lastDisk = disk->second);
        onHit(hit);
    }
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

std::optional<std::pair<QString, QString>> Catalogue::labels(const QString& cdid)
{
    const auto key = keyOf(cdid);
    if (!key)
        return std::nullopt;
    Statement query = m_db.prepare("SELECT CustomLable, CDLabel FROM CDs WHERE CDID = ?");
    if (!query.isValid())
        return std::nullopt;
    query.bind(1, *key);
    if (query.step() != SQLITE_ROW)
        return std::nullopt;
    return std::make_pair(query.text(0), query.text(1));
}

bool Catalogue::setCustomLabel(const QString& cdid, const QString& customLabel)
{
    const auto key = keyOf(cdid);
    if (!key)
        return false;
    Statement update = m_db.prepare("UPDATE CDs SET CustomLable = ? WHERE CDID = ?");
    if (!update.isValid())
        return false;
    update.bind(1, customLabel);
    update.bind(2, *key);
    return update.run() && sqlite3_changes(m_db.handle()) == 1;
}

bool Catalogue::removeDisk(const QString& cdid)
{
    const auto key = keyOf(cdid);
    if (!key || !m_db.exec("BEGIN IMMEDIATE"))
        return false;
    Statement disk = m_db.prepare("DELETE FROM CDs WHERE CDID = ?");
    Statement entries = m_db.prepare("DELETE FROM Files WHERE CDID = ?");
    if (disk.isValid() && entries.isValid()) {
        disk.bind(1, *key);
        entries.bind(1, *key);
        if (disk.run() && entries.run() && m_db.exec("COMMIT"))
            return true;
    }
    m_db.exec("ROLLBACK");
    return false;
}

bool Catalogue::clear()
{
    // Emptying the name index at once is far cheaper than one delete per row
    // through its trigger, so the trigger is set aside for the statement.
    if (m_db.exec("BEGIN IMMEDIATE;"
                  "DROP TRIGGER FileNamesDelete;"
                  "INSERT INTO FileNames (FileNames) VALUES ('delete-all');"
                  "DELETE FROM Files; DELETE FROM CDs;"
                  "CREATE TRIGGER FileNamesDelete AFTER DELETE ON Files BEGIN "
                  "INSERT INTO FileNames (FileNames, rowid, Name) VALUES ('delete', old.ID, old.Name); END;"
                  "COMMIT;"))
        return true;
    m_db.exec("ROLLBACK");
    return false;
}

bool Catalogue::compactInto(const QString& destination)
{
    if (QFileInfo::exists(destination))
        return false;
    Statement vacuum = m_db.prepare("VACUUM INTO ?");
    if (!vacuum.isValid())
        return false;
    vacuum.bind(1, destination);
    return vacuum.run();
}

namespace {

// Runs a backup to its end in one step, so the source is read in one read
// transaction (a consistent snapshot whatever other programs write
// meanwhile) and the destination is written in one transaction. A lock held
// by another program is waited for as long as any statement waits.
bool runBackup(sqlite3* destination, sqlite3* source, QString* why)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        *why = reasonFor(sqlite3_extended_errcode(destination), QString::fromUtf8(sqlite3_errmsg(destination)));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    int rc;
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        return true;
    *why = reasonFor(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    return false;
}

} // namespace

bool Catalogue::snapshotInto(const QString& destination, QString* why)
{
    QFile::remove(destination);
    bool copied = false;
    {
        Database target;
        if (!target.open(destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
            *why = target.errorMessage();
        else
            copied = runBackup(target.handle(), m_db.handle(), why);
    }
    if (!copied) {
        QFile::remove(destination);
        QFile::remove(destination + QStringLiteral("-journal"));
    }
    return copied;
}

bool Catalogue::compactInPlace(QString* why)
{
    // VACUUM rewrites the file in one write transaction: other programs'
    // writes wait for it (or fail as locked) and their readers keep their
    // snapshot, so nobody ever sees a half-compacted catalogue.
    if (!m_db.exec("VACUUM")) {
        *why = reasonFor(m_db.errorCode(), m_db.errorMessage());
        return false;
    }
    // Folding the journal in is what gives the space back; a reader that
    // holds it open only postpones that.
    m_db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    Statement check = m_db.prepare("PRAGMA quick_check");
    if (!check.isValid() || check.step() != SQLITE_ROW || check.text(0) != QLatin1String("ok")) {
        *why = QStringLiteral("the compacted catalogue fails its check");
        return false;
    }
    return true;
}

bool Catalogue::replaceContentsWith(const QString& source, QString* why)
{
    Database from;
    if (!from.open(source, SQLITE_OPEN_READONLY)) {
        *why = from.errorMessage();
        return false;
    }
    return runBackup(m_db.handle(), from.handle(), why);
}

int Catalogue::pageSize()
{
    Statement query = m_db.prepare("PRAGMA page_size");
    return query.isValid() && query.step() == SQLITE_ROW ? static_cast<int>(query.int64(0)) : 0;
}

} // namespace orvandel
