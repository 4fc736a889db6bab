#include "core/catalogue/EntryWriter.h"

#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/CatalogueRows.h"
#include "core/catalogue/InsideTables.h"
#include "core/catalogue/LinkTables.h"
#include "core/catalogue/ParentLinks.h"

namespace orvandel {

namespace {

QByteArray multiRowInsert(std::size_t rows)
{
    QByteArray sql("INSERT INTO Files (CDID, Name, Date, FullPath, Type, Size, Parent) VALUES ");
    for (std::size_t row = 0; row < rows; ++row)
        sql += row == 0 ? "(?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?)";
    return sql;
}

} // namespace

std::optional<EntryWriter> EntryWriter::forDisk(Catalogue& catalogue, DiskId cdid)
{
    EntryWriter writer(CatalogueConnection::of(catalogue), cdid.value());
    if (!writer.isValid())
        return std::nullopt;
    return writer;
}

bool EntryWriter::isValid() const
{
    return m_insert.isValid() && m_insertMany.isValid() && m_index.isValid() && m_markComplete.isValid();
}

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

} // namespace orvandel
