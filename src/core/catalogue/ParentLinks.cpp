#include "core/catalogue/ParentLinks.h"

#include <utility>
#include <vector>

namespace orvandel {

namespace {

// Enough for the folders of any usual disk; beyond it the paths are
// forgotten and read again folder by folder, so memory stays bounded.
constexpr qsizetype kMostKnownPaths = 200000;
// The same for the characters of those paths: a few very long paths must
// not hold what thousands of usual ones would.
constexpr qsizetype kMostKnownCharacters = 32 * 1024 * 1024;
// The levels of a path longer than this are looked for in the file each
// time instead of being remembered one by one, which for a path thousands
// of levels deep would hold its text over and over.
constexpr qsizetype kLongestRememberedPath = 4096;

} // namespace

QString parentPathOf(const QString& fullPath)
{
    const qsizetype first = fullPath.indexOf(QLatin1Char('\\'));
    const qsizetype last = fullPath.lastIndexOf(QLatin1Char('\\'));
    if (first == last)
        return fullPath;
    return fullPath.left(last);
}

ParentLinks::ParentLinks(Database& db, std::int64_t cdid)
    : m_db(db), m_cdid(cdid),
      m_directories(db.prepare("SELECT ID, FullPath FROM Files WHERE CDID = ? AND Parent = ? AND Type = 0 ORDER BY ID")),
      m_child(db.prepare("SELECT ID FROM Files WHERE CDID = ? AND Parent = ? AND FullPath = ? ORDER BY ID LIMIT 1"))
{
}

std::optional<std::int64_t> ParentLinks::parentFor(const QString& fullPath)
{
    QString parent = parentPathOf(fullPath);
    if (parent == fullPath)
        return std::int64_t{0};
    const auto row = rowOf(parent);
    if (row && *row != 0) {
        m_lastFolder = std::move(parent);
        m_lastFolderRow = *row;
    }
    return row;
}

std::optional<std::int64_t> ParentLinks::parentInLastFolder(QStringView fullPath) const
{
    if (m_lastFolderRow == 0 || fullPath.size() <= m_lastFolder.size() ||
        fullPath[m_lastFolder.size()] != QLatin1Char('\\') || !fullPath.startsWith(m_lastFolder) ||
        fullPath.indexOf(QLatin1Char('\\'), m_lastFolder.size() + 1) >= 0)
        return std::nullopt;
    return m_lastFolderRow;
}

void ParentLinks::stored(const QString& fullPath, std::int64_t id, bool isDirectory)
{
    const auto found = m_known.find(fullPath);
    if (found != m_known.end()) {
        if (found.value() == 0) {
            found.value() = id;
            m_stranded = true;
        }
        return;
    }
    // Files are rarely anyone's folder; remembering them would only cost memory.
    if (isDirectory)
        remember(fullPath, id);
}

bool ParentLinks::remember(const QString& fullPath, std::int64_t id)
{
    if (fullPath.size() > kMostKnownCharacters)
        return false;
    if (m_known.size() >= kMostKnownPaths || m_knownCharacters + fullPath.size() > kMostKnownCharacters) {
        m_known.clear();
        m_readFolders.clear();
        m_knownCharacters = 0;
    }
    m_known.insert(fullPath, id);
    m_knownCharacters += fullPath.size();
    return true;
}

std::optional<std::int64_t> ParentLinks::rowOf(const QString& fullPath)
{
    const auto known = m_known.constFind(fullPath);
    if (known != m_known.cend())
        return known.value();
    // The levels of the path are found from the top down, each among the
    // children of the level above, or of the top when that level has no row
    // (a row whose folder has no row lies at the top). One pass, no level's
    // path copied: a path of many thousand levels costs neither stack nor
    // memory growing with the square of its depth. A backslash is one byte
    // in UTF-8 too, so the levels end at the same backslashes in both texts.
    const QByteArray utf8 = fullPath.toUtf8();
    qsizetype end = fullPath.indexOf(QLatin1Char('\\'), fullPath.indexOf(QLatin1Char('\\')) + 1);
    qsizetype utf8End = utf8.indexOf('\\', utf8.indexOf('\\') + 1);
    std::int64_t folder = 0;
    for (;;) {
        const bool isLast = end < 0;
        const QStringView level = isLast ? QStringView(fullPath) : QStringView(fullPath).first(end);
        const QByteArrayView levelUtf8 = isLast ? QByteArrayView(utf8) : QByteArrayView(utf8).first(utf8End);
        std::optional<std::int64_t> row;
        if (!isLast && level.size() <= kLongestRememberedPath) {
            const auto found = m_known.constFind(QString::fromRawData(level.data(), level.size()));
            if (found != m_known.cend())
                row = found.value();
        }
        if (!row)
            row = childOf(folder, level, levelUtf8);
        if (!row || isLast)
            return row;
        folder = *row;
        end = fullPath.indexOf(QLatin1Char('\\'), end + 1);
        utf8End = utf8.indexOf('\\', utf8End + 1);
    }
}

std::optional<std::int64_t> ParentLinks::childOf(std::int64_t folder, QStringView fullPath, QByteArrayView utf8)
{
    if (!m_directories.isValid() || !m_child.isValid())
        return std::nullopt;
    const bool rememberable = fullPath.size() <= kLongestRememberedPath;
    if (rememberable && !m_readFolders.contains(folder)) {
        // A folder's directories are read at once: the next entries asked
        // about are most likely in them, and one pass beats a read per name.
        m_directories.reset();
        m_directories.bind(1, m_cdid);
        m_directories.bind(2, folder);
        std::vector<std::pair<QString, std::int64_t>> found;
        int rc;
        while ((rc = m_directories.step()) == SQLITE_ROW)
            found.emplace_back(m_directories.text(1), m_directories.int64(0));
        m_directories.reset();
        if (rc != SQLITE_DONE)
            return std::nullopt;
        for (auto& [path, id] : found) {
            const auto known = m_known.find(path);
            if (known == m_known.end())
                remember(path, id);
            else if (known.value() == 0)
                known.value() = id;
        }
        m_readFolders.insert(folder);
        const auto known = m_known.constFind(QString::fromRawData(fullPath.data(), fullPath.size()));
        if (known != m_known.cend())
            return known.value();
    }
    // Not a directory of the folder: a file, or no row at all.
    m_child.reset();
    m_child.bind(1, m_cdid);
    m_child.bind(2, folder);
    m_child.bindUtf8(3, utf8);
    const int rc = m_child.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        m_child.reset();
        return std::nullopt;
    }
    const std::int64_t id = rc == SQLITE_ROW ? m_child.int64(0) : 0;
    m_child.reset();
    if (rememberable)
        remember(fullPath.toString(), id);
    return id;
}

bool ParentLinks::linkPending(QString* error)
{
    auto fail = [&] {
        if (error)
            *error = m_db.errorMessage();
        return false;
    };
    Statement pending = m_db.prepare(
        "SELECT ID, FullPath, Type FROM Files WHERE CDID = ? AND Parent IS NULL ORDER BY length(FullPath), ID");
    Statement update = m_db.prepare("UPDATE Files SET Parent = ? WHERE ID = ?");
    if (!pending.isValid() || !update.isValid())
        return fail();
    pending.bind(1, m_cdid);
    bool linkedAny = false;
    int rc;
    while ((rc = pending.step()) == SQLITE_ROW) {
        const std::int64_t id = pending.int64(0);
        const QString path = pending.text(1);
        const auto parent = parentFor(path);
        if (!parent)
            return fail();
        update.bind(1, *parent);
        update.bind(2, id);
        if (!update.run())
            return fail();
        update.reset();
        stored(path, id, pending.int64(2) == 0);
        linkedAny = true;
    }
    if (rc != SQLITE_DONE)
        return fail();
    return !linkedAny || relinkTop(error);
}

bool ParentLinks::relinkTop(QString* error)
{
    auto fail = [&] {
        if (error)
            *error = m_db.errorMessage();
        return false;
    };
    m_stranded = false;
    Statement update = m_db.prepare("UPDATE Files SET Parent = ? WHERE ID = ?");
    if (!update.isValid())
        return fail();
    int rc;
    // A row stored before its folder's row was linked to the top; now that
    // the folder may have come, it moves under it.
    std::vector<std::pair<std::int64_t, QString>> atTop;
    {
        Statement top = m_db.prepare("SELECT ID, FullPath FROM Files WHERE CDID = ? AND Parent = 0");
        if (!top.isValid())
            return fail();
        top.bind(1, m_cdid);
        while ((rc = top.step()) == SQLITE_ROW) {
            QString path = top.text(1);
            if (parentPathOf(path) != path)
                atTop.emplace_back(top.int64(0), std::move(path));
        }
        if (rc != SQLITE_DONE)
            return fail();
    }
    for (const auto& [id, path] : atTop) {
        const auto parent = rowOf(parentPathOf(path));
        if (!parent)
            return fail();
        if (*parent == 0 || *parent == id)
            continue;
        update.bind(1, *parent);
        update.bind(2, id);
        if (!update.run())
            return fail();
        update.reset();
    }
    return true;
}

} // namespace orvandel
