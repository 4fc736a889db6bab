#include "core/catalogue/NameSearch.h"

#include "core/catalogue/AsciiNameTest.h"
#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/CatalogueRows.h"
#include "core/catalogue/InsideTables.h"
#include "core/catalogue/NameIndexPieces.h"
#include "core/catalogue/Schema.h"

#include <algorithm>
#include <unordered_map>

namespace orvandel {

namespace {

using WholeHits = std::function<void(const SearchHit&)>;
using BriefHits = std::function<void(const HitBrief&)>;
using ByteHits = std::function<void(const HitBytes&)>;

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

// The search's test of a candidate's name: "holds the term, letter case
// aside", as QString::contains decides it. On the stored bytes, an ASCII
// term is tested on the bytes themselves (AsciiNameTest folds exactly the
// characters QString folds into ASCII); any other term goes through
// QString, whose case folding matches letters in every alphabet.
class NameTest {
public:
    explicit NameTest(const QString& term) : m_term(term)
    {
        if (std::all_of(term.cbegin(), term.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            m_ascii.emplace(term.toLatin1().toStdString());
    }

    bool holds(const QString& name) const { return name.contains(m_term, Qt::CaseInsensitive); }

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

const char* columnOf(DetailField field)
{
    switch (field) {
    case DetailField::Artist:
        return "Artist";
    case DetailField::Album:
        return "Album";
    case DetailField::Title:
        return "Title";
    case DetailField::Camera:
        return "Camera";
    case DetailField::DurationMs:
        return "DurationMs";
    case DetailField::Width:
        return "Width";
    }
    return "Artist";
}

// A LIKE pattern matching any text that contains text.
QString containsPattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// A day as the details table writes the day a photo was taken.
QString dayText(std::int64_t day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day / 10000, 4, 10, QLatin1Char('0'))
        .arg(day / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(day % 100, 2, 10, QLatin1Char('0'));
}

// The one statement every search runs: the rows the name-index match and
// the conditions select, in the order of ID, each checked by name (when
// given) and handed to sink. A sink of whole hits reads each row with its
// disk; the others read the few columns of a HitBytes from Files alone: a
// row's CDID is its disk's, and a hit's disk is read when the hit is
// shown. Joining CDs would cost a lookup per hit; the few disks are read
// once to pass over rows of none. The unary plus keeps the index by disk
// out: it would read the rows disk by disk and then sort them all before
// the first hit. mapped tells whether to map the file while reading.
bool runSearch(Database& db, const QString& match, const ComposedFilter& composed, const NameTest* name,
               bool mapped, const HitSink& sink)
{
    const bool indexed = !match.isEmpty();
    const auto* whole = std::get_if<WholeHits>(&sink);
    QByteArray sql;
    if (whole) {
        sql = QByteArrayLiteral("SELECT f.ID, f.CDID, f.Name, f.Date, f.FullPath, f.Type, f.Size, c.CDID, c.CDSerial, "
                                "c.CDLabel, c.CustomLable, c.Complete ");
        sql += indexed ? "FROM FileNames JOIN Files f ON f.ID = FileNames.rowid JOIN CDs c ON c.CDID = f.CDID "
                         "WHERE FileNames MATCH ?"
                       : "FROM Files f JOIN CDs c ON c.CDID = f.CDID WHERE 1";
    } else {
        sql = indexed ? "SELECT f.ID, f.CDID, f.Name, f.FullPath, f.Size FROM FileNames "
                        "JOIN Files f ON f.ID = FileNames.rowid WHERE FileNames MATCH ? "
                        "AND +f.CDID IN (SELECT CDID FROM CDs)"
                      : "SELECT f.ID, f.CDID, f.Name, f.FullPath, f.Size FROM Files f "
                        "WHERE +f.CDID IN (SELECT CDID FROM CDs)";
    }
    if (!composed.conditions.isEmpty())
        sql += " AND (" + composed.conditions + ')';
    // The same order either way; named by the name index's rowid, it is the
    // order the index delivers its rows in, so the first hits come at once
    // instead of after every hit has been read and sorted.
    sql += indexed ? " ORDER BY FileNames.rowid" : " ORDER BY f.ID";

    std::optional<MappedReads> mapping;
    if (mapped)
        mapping.emplace(db);
    Statement query = db.prepare(sql.constData());
    if (!query.isValid())
        return false;
    int parameter = 1;
    if (indexed)
        query.bind(parameter++, match);
    for (const auto& value : composed.values) {
        if (const auto* number = std::get_if<std::int64_t>(&value))
            query.bind(parameter++, *number);
        else
            query.bind(parameter++, std::get<QString>(value));
    }

    int rc;
    if (whole) {
        SearchHit hit;
        while ((rc = query.step()) == SQLITE_ROW) {
            hit.entry = readEntry(query);
            hit.disk = readDisk(query, 7);
            // Holding every piece is not yet holding the term in one piece.
            if (!name || name->holds(hit.entry.name))
                (*whole)(hit);
        }
        return rc == SQLITE_DONE;
    }
    const auto* bytes = std::get_if<ByteHits>(&sink);
    const auto* brief = std::get_if<BriefHits>(&sink);
    HitBytes hit;
    HitBrief briefHit;
    std::optional<DiskId> briefDisk; // briefHit.cdid's key; a disk's hits mostly come together
    while ((rc = query.step()) == SQLITE_ROW) {
        if (name && !name->holds(query.utf8(2)))
            continue;
        hit.id = query.int64(0);
        hit.cdid = DiskId(query.int64(1));
        hit.fullPath = query.utf8(3);
        hit.size = query.int64(4);
        if (bytes) {
            (*bytes)(hit);
            continue;
        }
        briefHit.id = hit.id;
        if (hit.cdid != briefDisk) {
            briefDisk = hit.cdid;
            briefHit.cdid = hit.cdid.text();
        }
        briefHit.fullPath = QString::fromUtf8(hit.fullPath);
        briefHit.size = hit.size;
        (*brief)(briefHit);
    }
    return rc == SQLITE_DONE;
}

} // namespace

ComposedFilter composeFilter(const HitFilter& filter)
{
    ComposedFilter composed;
    QList<QByteArray> conditions;
    if (filter.type) {
        conditions << "f.Type = ?";
        composed.values.emplace_back(static_cast<std::int64_t>(*filter.type));
    }
    // Without a name to look up, a size range reads its rows through a
    // list of IDs: an index on Size (where the catalogue has one) then
    // answers it, and the rows still come in the order of ID. With a name,
    // the name index leads and the unary plus keeps any index on Size out.
    const bool byIdList = filter.nameIndexMatch.isEmpty();
    for (const HitFilter::Range& range : filter.sizes) {
        conditions << "f.Type = 1";
        QList<QByteArray> bounds;
        if (range.low > 0) {
            bounds << (byIdList ? "Size >= ?" : "+f.Size >= ?");
            composed.values.emplace_back(range.low);
        }
        if (range.high != std::numeric_limits<std::int64_t>::max()) {
            bounds << (byIdList ? "Size <= ?" : "+f.Size <= ?");
            composed.values.emplace_back(range.high);
        }
        if (bounds.isEmpty())
            continue;
        // The index on Size holds large files only; SQLite uses it when the
        // statement carries its bound word for word.
        if (byIdList && range.low >= kSizeIndexFrom)
            bounds.prepend("Size >= " + QByteArray::number(kSizeIndexFrom));
        if (byIdList)
            conditions << "f.ID IN (SELECT ID FROM Files WHERE " + bounds.join(" AND ") + ')';
        else
            conditions << bounds;
    }
    if (filter.disks) {
        std::vector<DiskId> chosen = *filter.disks;
        if (chosen.empty())
            chosen.push_back(DiskId(0)); // no disk has it; the statement stays well formed all the same
        QByteArray list = "f.CDID IN (";
        for (std::size_t d = 0; d < chosen.size(); ++d) {
            list += d == 0 ? "?" : ", ?";
            composed.values.emplace_back(chosen[d].value());
        }
        conditions << list + ')';
    }
    // Media details live in a table of their own, read only for these filters.
    for (const HitFilter::DetailText& text : filter.detailTexts) {
        conditions << "f.ID IN (SELECT ID FROM EntryDetails WHERE " + QByteArray(columnOf(text.field)) +
                          " LIKE ? ESCAPE '\\')";
        composed.values.emplace_back(containsPattern(text.text));
    }
    for (const HitFilter::DetailRange& detail : filter.detailRanges) {
        conditions << "f.ID IN (SELECT ID FROM EntryDetails WHERE " + QByteArray(columnOf(detail.field)) +
                          " BETWEEN ? AND ?)";
        composed.values.emplace_back(detail.range.low);
        composed.values.emplace_back(detail.range.high);
    }
    for (const HitFilter::Range& range : filter.taken) {
        conditions << "f.ID IN (SELECT ID FROM EntryDetails WHERE substr(Taken, 1, 10) BETWEEN ? AND ?)";
        composed.values.emplace_back(dayText(range.low));
        composed.values.emplace_back(dayText(range.high));
    }
    composed.conditions = conditions.join(" AND ");
    return composed;
}

bool searchNames(Catalogue& catalogue, const QString& term, const HitSink& sink)
{
    Database& db = CatalogueConnection::of(catalogue);
    // Only a search of many candidates gains by the map: setting one up and
    // taking it down again costs more than the few rows of a rare term.
    const bool whole = std::holds_alternative<WholeHits>(sink);
    bool common = false;
    const QString match = nameIndexExpression(db, term, whole ? nullptr : &common);
    const NameTest name(term);
    return runSearch(db, match, {}, &name, !whole && (match.isEmpty() || common), sink);
}

bool searchNames(Catalogue& catalogue, const HitFilter& filter, const HitSink& sink)
{
    Database& db = CatalogueConnection::of(catalogue);
    // A catalogue that never stored media details has no entry that matches them.
    const bool asksDetails = !filter.detailTexts.empty() || !filter.detailRanges.empty() || !filter.taken.empty();
    if (asksDetails && !hasInsideTable(db, "EntryDetails"))
        return true;
    if (filter.disks && filter.disks->empty())
        return true;
    return runSearch(db, filter.nameIndexMatch, composeFilter(filter), nullptr, false, sink);
}

bool fileNamesAndSizes(Catalogue& catalogue, std::int64_t minSize,
                       const std::function<void(std::int64_t id, std::int64_t size, QByteArrayView name)>& onFile)
{
    // Every row is read anyway: the unary plus keeps an index on Size, should
    // the catalogue have one, from turning the pass into a lookup per row.
    Statement query =
        CatalogueConnection::of(catalogue).prepare("SELECT ID, Size, Name FROM Files WHERE Type = 1 AND +Size >= ?");
    if (!query.isValid())
        return false;
    query.bind(1, minSize);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        onFile(query.int64(0), query.int64(1), query.utf8(2));
    return rc == SQLITE_DONE;
}

bool entriesWithIds(Catalogue& catalogue, std::vector<std::int64_t> ids,
                    const std::function<void(const SearchHit&)>& onHit)
{
    Database& db = CatalogueConnection::of(catalogue);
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
    const ReadScope reading(db);
    SearchHit hit;
    if (ids.size() <= kLookedUpOneByOne) {
        Statement query = db.prepare(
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
    if (!catalogue.disks(allDisks))
        return false;
    std::unordered_map<std::int64_t, const DiskRecord*> diskOf;
    for (const DiskRecord& disk : allDisks)
        diskOf.emplace(disk.cdid.value(), &disk);
    // The disk in hit: a disk's entries mostly come together.
    const DiskRecord* lastDisk = nullptr;
    const std::int64_t range = ids.back() - ids.front() + 1;
    if (static_cast<std::int64_t>(ids.size()) * kRowsPassedPerLookup < range) {
        Statement query = db.prepare("SELECT ID, CDID, Name, Date, FullPath, Type, Size FROM Files WHERE ID = ?");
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
    Statement query = db.prepare("SELECT ID, CDID, Name, Date, FullPath, Type, Size FROM Files "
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

} // namespace orvandel
