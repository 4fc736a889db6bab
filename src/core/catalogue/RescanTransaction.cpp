#include "core/catalogue/RescanTransaction.h"

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/InsideTables.h"
#include "core/catalogue/LinkTables.h"
#include "core/catalogue/ParentLinks.h"

#include <algorithm>

namespace orvandel {

std::unique_ptr<RescanTransaction> RescanTransaction::begin(Catalogue& catalogue, DiskId cdid, QString* error)
{
    std::optional<DiskRecord> disk;
    if (!catalogue.diskWithKey(cdid, disk) || !disk) {
        *error = QStringLiteral("there is no disk %1 in the catalogue").arg(cdid.text());
        return nullptr;
    }
    std::unique_ptr<RescanTransaction> rescan(new RescanTransaction(catalogue, cdid.value()));
    Database& db = catalogue.m_db;
    // IMMEDIATE takes the write lock now, not at the first write: a second
    // rescan (or any other change) from another program is told at once,
    // before its walk, instead of failing at its end.
    if (!db.exec("BEGIN IMMEDIATE")) {
        const int code = db.errorCode() & 0xff;
        *error = code == SQLITE_BUSY || code == SQLITE_LOCKED
                     ? QStringLiteral("another program is changing the catalogue (perhaps rescanning a disk); "
                                      "try again when it has finished")
                     : db.errorMessage();
        return nullptr;
    }
    rescan->m_open = true;
    return rescan;
}

bool RescanTransaction::loadStoredEntries()
{
    Database& db = m_catalogue.m_db;
    Statement count = db.prepare("SELECT COUNT(*) FROM Files WHERE CDID = ?");
    count.bind(1, m_cdid);
    if (!count.isValid() || count.step() != SQLITE_ROW) {
        m_error = db.errorMessage();
        return false;
    }
    m_stored.reserve(static_cast<std::size_t>(count.int64(0)));
    count = Statement();
    Statement stored = db.prepare("SELECT ID, FullPath, Date, Type, Size FROM Files WHERE CDID = ?");
    if (!stored.isValid()) {
        m_error = db.errorMessage();
        return false;
    }
    stored.bind(1, m_cdid);
    // The texts stay in the engine's UTF-8, in one buffer: a string object
    // per path and date costs more than reading the rows.
    int rc;
    while ((rc = stored.step()) == SQLITE_ROW) {
        const QByteArrayView path = stored.utf8(1);
        const QByteArrayView date = stored.utf8(2);
        StoredEntry entry;
        entry.id = stored.int64(0);
        entry.path = m_texts.size();
        entry.pathLength = static_cast<std::uint32_t>(path.size());
        entry.dateLength = static_cast<std::uint32_t>(date.size());
        entry.type = stored.int64(3) == 0 ? EntryType::Directory : EntryType::File;
        entry.size = stored.int64(4);
        m_texts.append(path.data(), static_cast<std::size_t>(path.size()));
        m_texts.append(date.data(), static_cast<std::size_t>(date.size()));
        m_stored.push_back(entry);
    }
    if (rc != SQLITE_DONE) {
        m_error = db.errorMessage();
        return false;
    }
    QSet<std::int64_t> symbolicLinks;
    if (!diskLinksRecorded(db, m_cdid, &m_storedLinksKnown) ||
        (m_storedLinksKnown && !symbolicLinksOfDisk(db, m_cdid, &symbolicLinks))) {
        m_error = db.errorMessage();
        return false;
    }
    for (StoredEntry& entry : m_stored)
        entry.symbolicLink = symbolicLinks.contains(entry.id);
    // The views point into m_texts, which no longer grows. A path stored
    // twice counts once; its other rows are removed.
    m_byPath.reserve(static_cast<qsizetype>(m_stored.size()));
    for (std::size_t i = 0; i < m_stored.size(); ++i)
        m_byPath.insert(pathOf(m_stored[i]), i);
    return true;
}

QByteArrayView RescanTransaction::pathOf(const StoredEntry& entry) const
{
    return QByteArrayView(m_texts.data() + entry.path, entry.pathLength);
}

QByteArrayView RescanTransaction::dateOf(const StoredEntry& entry) const
{
    return QByteArrayView(m_texts.data() + entry.path + entry.pathLength, entry.dateLength);
}

RescanTransaction::RescanTransaction(Catalogue& catalogue, std::int64_t cdid) : m_catalogue(catalogue), m_cdid(cdid) {}

RescanTransaction::~RescanTransaction()
{
    if (m_open)
        m_catalogue.m_db.exec("ROLLBACK");
}

void RescanTransaction::compare(NewEntry&& row)
{
    if (row.type == EntryType::Directory)
        row.size = 0;
    // Paths and dates are compared as the catalogue stores them, in UTF-8.
    m_rowText.clear();
    appendUtf8(m_rowText, row.fullPath);
    const auto found = m_byPath.constFind(QByteArrayView(m_rowText.data(), static_cast<qsizetype>(m_rowText.size())));
    if (found == m_byPath.constEnd()) {
        m_added.push_back(std::move(row));
        return;
    }
    StoredEntry& stored = m_stored[found.value()];
    stored.listed = true;
    m_rowText.clear();
    appendUtf8(m_rowText, row.date);
    const bool sameDate = dateOf(stored) == QByteArrayView(m_rowText.data(), static_cast<qsizetype>(m_rowText.size()));
    // Where the stored rows never told links, a link met now is no change.
    const bool sameKind = !m_storedLinksKnown || stored.symbolicLink == row.link.symbolic;
    if (!sameDate || stored.size != row.size || stored.type != row.type || !sameKind) {
        m_changed.emplace_back(stored.id, std::move(row));
    } else {
        if (row.link.isLink())
            m_keptLinks.emplace_back(stored.id, row.link);
        if (m_detailsChanged && row.inside && row.inside->details && !row.inside->details->isEmpty())
            m_detailed.emplace_back(stored.id, std::move(row));
    }
}

void RescanTransaction::keepReadingChoices(const ReadingChoices& choices, bool detailsChanged)
{
    m_choices = choices;
    m_detailsChanged = detailsChanged;
}

bool RescanTransaction::fail()
{
    m_error = m_catalogue.m_db.errorMessage();
    m_catalogue.m_db.exec("ROLLBACK");
    m_open = false;
    return false;
}

bool RescanTransaction::commit(const QString& volumeLabel, const DiskOrigin& origin)
{
    if (!m_open) {
        m_error = QStringLiteral("the rescan has already ended");
        return false;
    }
    Database& db = m_catalogue.m_db;
    // Each delete takes its name out of the name index through the trigger.
    Statement remove = db.prepare("DELETE FROM Files WHERE ID = ?");
    for (const StoredEntry& stored : m_stored) {
        if (stored.listed)
            continue;
        remove.bind(1, stored.id);
        if (!remove.run())
            return fail();
        remove.reset();
    }
    if (!forgetLinksOfDisk(db, m_cdid))
        return fail();
    LinkWriter linkRows(db);
    // Members new or changed in an archive stored before name it by its
    // stored row.
    InsideWriter inside(db);
    auto knowArchiveOf = [&](const NewEntry& row) {
        if (!row.inside || row.inside->archivePath.isEmpty())
            return;
        m_rowText.clear();
        appendUtf8(m_rowText, row.inside->archivePath);
        const auto archive =
            m_byPath.constFind(QByteArrayView(m_rowText.data(), static_cast<qsizetype>(m_rowText.size())));
        if (archive != m_byPath.constEnd() && m_stored[archive.value()].listed)
            inside.knowArchive(row.inside->archivePath, m_stored[archive.value()].id);
    };
    for (const auto& [id, row] : m_changed)
        knowArchiveOf(row);
    for (const NewEntry& row : m_added)
        knowArchiveOf(row);
    if (m_detailsChanged) {
        // Details now read, or no longer: none of the old ones stays, and
        // the entries that stay take what was read now.
        if (hasInsideTable(db, "EntryDetails")) {
            Statement forget = db.prepare("DELETE FROM EntryDetails WHERE ID IN (SELECT ID FROM Files WHERE CDID = ?)");
            forget.bind(1, m_cdid);
            if (!forget.run())
                return fail();
        }
        for (const auto& [id, row] : m_detailed) {
            if (!inside.store(id, row))
                return fail();
        }
    }
    // The name is part of the path, so it never changes here and the name
    // index needs nothing.
    Statement update = db.prepare("UPDATE Files SET Date = ?, Type = ?, Size = ? WHERE ID = ?");
    for (const auto& [id, row] : m_changed) {
        update.bind(1, row.date);
        update.bind(2, static_cast<std::int64_t>(row.type));
        update.bind(3, row.size);
        update.bind(4, id);
        if (!update.run())
            return fail();
        update.reset();
        // What was read inside the file changed with it.
        if (!inside.restore(id, row) || !linkRows.store(id, row.link))
            return fail();
    }
    if (!m_added.empty()) {
        Statement last = db.prepare("SELECT COALESCE(MAX(ID), 0) FROM Files");
        if (!last.isValid() || last.step() != SQLITE_ROW)
            return fail();
        const std::int64_t before = last.int64(0);
        last = Statement();
        Statement insert =
            db.prepare("INSERT INTO Files (CDID, Name, Date, FullPath, Type, Size) VALUES (?, ?, ?, ?, ?, ?)");
        for (const NewEntry& row : m_added) {
            insert.bind(1, m_cdid);
            insert.bind(2, row.name);
            insert.bind(3, row.date);
            insert.bind(4, row.fullPath);
            insert.bind(5, static_cast<std::int64_t>(row.type));
            insert.bind(6, row.size);
            if (!insert.run())
                return fail();
            insert.reset();
            const std::int64_t id = sqlite3_last_insert_rowid(db.handle());
            if (!inside.store(id, row) || !linkRows.store(id, row.link))
                return fail();
        }
        // Keys only grow (AUTOINCREMENT), so the new rows are those above
        // before; "+" has them read by key, not the disk's every row through
        // the index on CDID (see EntryWriter).
        Statement index = db.prepare(
            "INSERT INTO FileNames (rowid, Name) SELECT ID, Name FROM Files WHERE ID > ? AND +CDID = ? ORDER BY ID");
        index.bind(1, before);
        index.bind(2, m_cdid);
        if (!index.run())
            return fail();
        // The new rows are stored unlinked; they are linked to their
        // folders (old rows or new) here, before the commit.
        ParentLinks links(db, m_cdid);
        if (!links.linkPending(nullptr))
            return fail();
    }
    for (const auto& [id, link] : m_keptLinks) {
        if (!linkRows.store(id, link))
            return fail();
    }
    if (!markDiskLinks(db, m_cdid, m_linksRecorded))
        return fail();
    Statement disk = db.prepare(
        "UPDATE CDs SET Complete = 1, CDLabel = CASE WHEN ? = '' THEN CDLabel ELSE ? END WHERE CDID = ?");
    disk.bind(1, volumeLabel);
    disk.bind(2, volumeLabel);
    disk.bind(3, m_cdid);
    if (!disk.run())
        return fail();
    if (!m_catalogue.setDiskOrigin(DiskId(m_cdid), origin))
        return fail();
    if (m_choices && !storeReadingChoices(db, m_cdid, *m_choices))
        return fail();
    if (!db.exec("COMMIT"))
        return fail();
    m_open = false;
    return true;
}

RescanCounts RescanTransaction::counts() const
{
    RescanCounts counts;
    counts.added = static_cast<std::int64_t>(m_added.size());
    counts.changed = static_cast<std::int64_t>(m_changed.size());
    counts.removed = static_cast<std::int64_t>(
        std::count_if(m_stored.cbegin(), m_stored.cend(), [](const StoredEntry& stored) { return !stored.listed; }));
    return counts;
}

std::vector<EntryChange> RescanTransaction::changes() const
{
    std::vector<EntryChange> changes;
    for (const StoredEntry& stored : m_stored) {
        if (!stored.listed)
            changes.push_back({EntryChange::Kind::Removed, QString::fromUtf8(pathOf(stored))});
    }
    std::sort(changes.begin(), changes.end(),
              [](const EntryChange& a, const EntryChange& b) { return a.fullPath < b.fullPath; });
    for (const auto& [id, row] : m_changed)
        changes.push_back({EntryChange::Kind::Changed, row.fullPath});
    for (const NewEntry& row : m_added)
        changes.push_back({EntryChange::Kind::Added, row.fullPath});
    return changes;
}

} // namespace orvandel
