// Symbolic links and names of one file (hard links) on a folder disk: how
// the walk records them, and that checksums, duplicates, verification and
// rescans take a link for no content and two names of one file for no copies.

#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/ChecksumTables.h"
#include "core/catalogue/LinkTables.h"
#include "core/catalogue/NameSearch.h"
#include "core/search/Duplicates.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskRescan.h"
#include "core/tasks/DiskScan.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// A folder where a file's bytes equal a link's target text, and one file
// has three names:
//   same-bytes.txt         "target"
//   link-a -> target       listed as 6 bytes, as long as its target text
//   names/same-bytes.txt -> target   a link named like the file
//   big.bin                100,000 bytes; also names/big.bin and big-again.bin
class LinkedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.filePath(QStringLiteral("disk"));
        write(QStringLiteral("same-bytes.txt"), "target");
        symlink("target", QStringLiteral("link-a"));
        symlink("target", QStringLiteral("names/same-bytes.txt"));
        write(QStringLiteral("big.bin"), QByteArray(100000, 'b'));
        hardLink(QStringLiteral("big.bin"), QStringLiteral("names/big.bin"));
        hardLink(QStringLiteral("big.bin"), QStringLiteral("big-again.bin"));
    }

    QByteArray native(const QString& relative) const { return QFile::encodeName(root + QLatin1Char('/') + relative); }

    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(root + QLatin1Char('/') + relative).absolutePath());
        QFile file(root + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    void symlink(const char* target, const QString& relative) const
    {
        QDir().mkpath(QFileInfo(root + QLatin1Char('/') + relative).absolutePath());
        ASSERT_EQ(::symlink(target, native(relative).constData()), 0);
    }

    void hardLink(const QString& existing, const QString& relative) const
    {
        QDir().mkpath(QFileInfo(root + QLatin1Char('/') + relative).absolutePath());
        ASSERT_EQ(::link(native(existing).constData(), native(relative).constData()), 0);
    }

    void remove(const QString& relative) const { ASSERT_EQ(::unlink(native(relative).constData()), 0); }

    WalkSource source() const { return directoryWalkSource(root + QLatin1Char('/')); }
    ContentWalk contents() const { return folderContentWalk(root + QLatin1Char('/')); }

    // Adds the folder as disk serial, with its checksums when asked.
    QString add(std::int32_t serial, bool checksums, const WalkSource& walk = {})
    {
        const QString cdid = *storeDisk(temp.catalogue(), serial, QStringLiteral("LINKS"), QString());
        const ScanResult scan = scanIntoCatalogue(temp.catalogue(), cdid, walk ? walk : source(), [](const QString&) {});
        EXPECT_TRUE(scan.writeError.isEmpty()) << scan.writeError.toStdString();
        if (checksums) {
            sums = checksumIntoCatalogue(temp.catalogue(), cdid, contents(), [](const ContentProgress&) { return true; });
            EXPECT_TRUE(sums.error.isEmpty()) << sums.error.toStdString();
        }
        return cdid;
    }

    RescanResult rescan(const QString& cdid)
    {
        return rescanIntoCatalogue(temp.catalogue(), cdid, source(), QString(),
                                   DiskOrigin{OriginKind::Folder, root, QString()}, [](const QString&) { return true; });
    }

    VerifyResult verify(const QString& cdid)
    {
        return verifyDisk(temp.catalogue(), cdid, contents(), [](const ContentProgress&) { return true; });
    }

    // The ID of the disk's row at fullPath; 0 when there is none.
    std::int64_t idOf(const QString& cdid, const QString& fullPath)
    {
        auto cursor = temp.catalogue().diskEntries(DiskId::fromText(cdid));
        EntryRecord row;
        while (cursor && cursor->next(row)) {
            if (row.fullPath == fullPath)
                return row.id;
        }
        return 0;
    }

    // Each group as "wasted: copy, copy", a copy as its names joined by
    // "+"; names and copies sorted, as the order of IDs follows the order
    // the file system lists names in.
    QStringList groups()
    {
        const DuplicateRun run = findDuplicates(&temp.catalogue());
        EXPECT_TRUE(run.searched);
        QStringList out;
        for (const DuplicateGroup& group : run.groups) {
            QStringList copies;
            for (std::size_t c = 0; c < group.copies.size(); ++c) {
                QStringList names{group.copies[c].entry.fullPath};
                for (const SearchHit& name : group.otherNamesOf(c))
                    names << name.entry.fullPath;
                names.sort();
                copies << names.join(QLatin1Char('+'));
            }
            copies.sort();
            out << QStringLiteral("%1: %2").arg(group.wastedBytes()).arg(copies.join(QLatin1String(", ")));
        }
        return out;
    }

    QTemporaryDir dir;
    QString root;
    TempCatalogue temp;
    ChecksumResult sums;
};

std::map<QString, NewEntry> walked(const WalkSource& source, WalkSummary* summary)
{
    std::map<QString, NewEntry> rows;
    *summary = source([&](WalkBatch&& batch) {
        for (NewEntry& row : batch.rows)
            rows.emplace(row.fullPath, std::move(row));
        return true;
    });
    return rows;
}

// The walk of an earlier version: it told no links.
WalkSource withoutLinks(const WalkSource& source)
{
    return [source](const std::function<bool(WalkBatch&&)>& onBatch) {
        WalkSummary summary = source([&](WalkBatch&& batch) {
            for (NewEntry& row : batch.rows)
                row.link = {};
            return onBatch(std::move(batch));
        });
        summary.linksRecorded = false;
        return summary;
    };
}

} // namespace

// The walk marks each symbolic link, and gives the names of one file one
// device and inode; a plain file carries neither.
TEST_F(LinkedFolder, WalkMarksLinksAndNamesOfOneFile)
{
    WalkSummary summary;
    const std::map<QString, NewEntry> rows = walked(source(), &summary);
    EXPECT_TRUE(summary.linksRecorded);
    const NewEntry& link = rows.at(QStringLiteral("\\link-a"));
    EXPECT_TRUE(link.link.symbolic);
    EXPECT_EQ(link.type, EntryType::File);
    EXPECT_EQ(link.size, 6) << "a link keeps its size, the length of its target text";
    EXPECT_FALSE(rows.at(QStringLiteral("\\same-bytes.txt")).link.isLink());
    EXPECT_FALSE(rows.at(QStringLiteral("\\names")).link.isLink());
    const LinkIdentity big = rows.at(QStringLiteral("\\big.bin")).link;
    EXPECT_FALSE(big.symbolic);
    EXPECT_NE(big.inode, 0u);
    for (const char* name : {"\\names\\big.bin", "\\big-again.bin"}) {
        const LinkIdentity other = rows.at(QString::fromUtf8(name)).link;
        EXPECT_EQ(std::make_pair(other.device, other.inode), std::make_pair(big.device, big.inode)) << name;
    }
}

// A symbolic link was grouped with a file whose bytes equal its target
// text, and three names of one file were reported as wasted copies; neither
// is a duplicate, by name and size or by content. A real copy still is,
// with the other names shown beside the file they name.
TEST_F(LinkedFolder, NeitherKindOfLinkIsACopy)
{
    const struct {
        const char* what;
        bool checksums;
        bool realCopy; // copy/big.bin: the same bytes in a file of its own
        QStringList expected;
    } cases[] = {
        {"by name and size", false, false, {}},
        {"by content", true, false, {}},
        {"a real copy by name and size", false, true,
         {QStringLiteral("100000: \\big.bin+\\names\\big.bin, \\copy\\big.bin")}},
        {"a real copy by content", true, true,
         {QStringLiteral("100000: \\big-again.bin+\\big.bin+\\names\\big.bin, \\copy\\big.bin")}},
    };
    std::int32_t serial = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.realCopy && !QFileInfo::exists(root + QStringLiteral("/copy/big.bin")))
            write(QStringLiteral("copy/big.bin"), QByteArray(100000, 'b'));
        const QString cdid = add(serial++, c.checksums);
        EXPECT_EQ(groups(), c.expected);
        ASSERT_TRUE(temp.catalogue().removeDisk(DiskId::fromText(cdid)));
    }
}

// A link's checksum was taken over its target text. Links get none, and a
// disk whose files all have theirs is fully checksummed.
TEST_F(LinkedFolder, ChecksumsLeaveLinksOut)
{
    const QString cdid = add(1, true);
    EXPECT_EQ(sums.filesSummed, 4); // same-bytes.txt and the three names of big.bin
    EXPECT_TRUE(sums.allSummed);
    QHash<std::int64_t, QByteArray> stored;
    ASSERT_TRUE(checksumsOfDisk(temp.catalogue(), DiskId::fromText(cdid), stored));
    EXPECT_EQ(stored.size(), 4);
    for (const char* link : {"\\link-a", "\\names\\same-bytes.txt"})
        EXPECT_FALSE(stored.contains(idOf(cdid, QString::fromUtf8(link)))) << link;
    const std::optional<DiskChecksumInfo> info = diskChecksumInfo(temp.catalogue(), DiskId::fromText(cdid));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->allSummed);
}

// Verification compared a link's target text with its stored checksum;
// links are no content and are neither intact nor changed, unless a file
// became a link or a link a file.
TEST_F(LinkedFolder, VerifyComparesNoLinks)
{
    const QString cdid = add(1, true);
    const VerifyResult first = verify(cdid);
    ASSERT_TRUE(first.stored) << first.error.toStdString();
    EXPECT_EQ(first.counts.intact, 4);
    EXPECT_EQ(first.counts.damaged(), 0);
    EXPECT_TRUE(first.damaged.empty());

    remove(QStringLiteral("link-a"));
    write(QStringLiteral("link-a"), "target"); // a file with the link's text as its bytes
    remove(QStringLiteral("same-bytes.txt"));
    symlink("target", QStringLiteral("same-bytes.txt"));
    symlink("target", QStringLiteral("new-link"));
    const VerifyResult second = verify(cdid);
    ASSERT_TRUE(second.stored) << second.error.toStdString();
    std::map<QString, FileState> damaged;
    for (const DamagedFile& file : second.damaged)
        damaged[file.fullPath] = file.state;
    EXPECT_EQ(damaged, (std::map<QString, FileState>{{QStringLiteral("\\link-a"), FileState::Changed},
                                                     {QStringLiteral("\\same-bytes.txt"), FileState::Changed}}));
    EXPECT_EQ(second.counts.intact, 3);
}

// A rescan keeps the records current: a file that became a link is a change
// and loses its checksum, a new name of a file joins it, and a name that
// went leaves it.
TEST_F(LinkedFolder, RescanKeepsLinksCurrent)
{
    write(QStringLiteral("copy/big.bin"), QByteArray(100000, 'b'));
    const QString cdid = add(1, true);
    const std::int64_t sameBytes = idOf(cdid, QStringLiteral("\\same-bytes.txt"));

    remove(QStringLiteral("same-bytes.txt"));
    symlink("target", QStringLiteral("same-bytes.txt"));
    remove(QStringLiteral("big-again.bin"));
    hardLink(QStringLiteral("copy/big.bin"), QStringLiteral("copy/twin.bin"));
    const RescanResult result = rescan(cdid);
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    std::map<QString, EntryChange::Kind> changes;
    for (const EntryChange& change : result.changes)
        changes[change.fullPath] = change.kind;
    EXPECT_EQ(changes.at(QStringLiteral("\\same-bytes.txt")), EntryChange::Kind::Changed);
    EXPECT_EQ(changes.at(QStringLiteral("\\big-again.bin")), EntryChange::Kind::Removed);
    EXPECT_EQ(changes.at(QStringLiteral("\\copy\\twin.bin")), EntryChange::Kind::Added);

    QHash<std::int64_t, QByteArray> stored;
    ASSERT_TRUE(checksumsOf(temp.catalogue(), {sameBytes}, stored));
    EXPECT_TRUE(stored.isEmpty()) << "a link has no checksum";
    QHash<std::int64_t, LinkIdentity> links;
    ASSERT_TRUE(linksOf(temp.catalogue(), {sameBytes}, links));
    ASSERT_TRUE(links.contains(sameBytes));
    EXPECT_TRUE(links[sameBytes].symbolic);
    // copy/big.bin's two names are one file, as big.bin's are.
    EXPECT_EQ(groups(), (QStringList{QStringLiteral("100000: \\big.bin+\\names\\big.bin, \\copy\\big.bin")}));
}

// A disk read before links were recorded cannot tell them: its rows stay
// plain files until a rescan, which records its links and drops the
// checksums of their target texts; in the meantime a verification neither
// counts a link nor reports it, and a checksum pass records the links it meets.
TEST_F(LinkedFolder, DiskReadBeforeLinksWereRecordedLearnsThemOnRescan)
{
    const QString cdid = add(1, false, withoutLinks(source()));
    const std::int64_t link = idOf(cdid, QStringLiteral("\\link-a"));
    bool recorded = true;
    ASSERT_TRUE(diskLinksRecorded(temp.catalogue(), DiskId::fromText(cdid), &recorded));
    EXPECT_FALSE(recorded);
    // As an earlier version summed it: the same checksum as same-bytes.txt.
    const ChecksumResult summed =
        checksumIntoCatalogue(temp.catalogue(), cdid, contents(), [](const ContentProgress&) { return true; });
    ASSERT_TRUE(summed.error.isEmpty());
    EXPECT_TRUE(summed.allSummed);
    QHash<std::int64_t, QByteArray> sameBytes;
    ASSERT_TRUE(checksumsOf(temp.catalogue(), {idOf(cdid, QStringLiteral("\\same-bytes.txt"))}, sameBytes));
    ASSERT_EQ(sameBytes.size(), 1);
    Database& db = CatalogueConnection::of(temp.catalogue());
    const QByteArray targetSum = sameBytes.begin().value();
    const std::int64_t namedLink = idOf(cdid, QStringLiteral("\\names\\same-bytes.txt"));
    ASSERT_TRUE(db.exec("BEGIN") && db.exec("DELETE FROM EntryLinks") &&
                storeChecksums(db, {{link, targetSum}, {namedLink, targetSum}}) && db.exec("COMMIT"));
    EXPECT_EQ(groups(), (QStringList{QStringLiteral("200000: \\big-again.bin, \\big.bin, \\names\\big.bin"),
                                     QStringLiteral("12: \\link-a, \\names\\same-bytes.txt, \\same-bytes.txt")}))
        << "unknown links are taken for files";

    const VerifyResult verified = verify(cdid);
    ASSERT_TRUE(verified.stored) << verified.error.toStdString();
    EXPECT_EQ(verified.counts.damaged(), 0);
    EXPECT_EQ(verified.counts.intact, 4);

    const RescanResult result = rescan(cdid);
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    EXPECT_EQ(result.counts.changed, 0) << "a link met for the first time is no change";
    ASSERT_TRUE(diskLinksRecorded(db, cdid.toLongLong(), &recorded));
    EXPECT_TRUE(recorded);
    QHash<std::int64_t, QByteArray> linkSum;
    ASSERT_TRUE(checksumsOf(db, {link}, linkSum));
    EXPECT_TRUE(linkSum.isEmpty());
    EXPECT_TRUE(groups().isEmpty());
}

// A checksum pass over a disk that never recorded its links records the
// symbolic links it meets, so that they leave its groups at once.
TEST_F(LinkedFolder, ChecksumPassRecordsTheLinksOfAnEarlierDisk)
{
    const QString cdid = add(1, true, withoutLinks(source()));
    EXPECT_TRUE(sums.allSummed);
    EXPECT_EQ(sums.filesSummed, 4);
    QHash<std::int64_t, LinkIdentity> links;
    const std::int64_t link = idOf(cdid, QStringLiteral("\\link-a"));
    ASSERT_TRUE(linksOf(temp.catalogue(), {link}, links));
    EXPECT_TRUE(links.value(link).symbolic);
    // Names of one file are still unknown: only a rescan learns them.
    EXPECT_EQ(groups(), (QStringList{QStringLiteral("200000: \\big-again.bin, \\big.bin, \\names\\big.bin")}));
}

// The link rows go with their disk.
TEST_F(LinkedFolder, RemovingTheDiskTakesItsLinkRows)
{
    const QString cdid = add(1, false);
    Database& db = CatalogueConnection::of(temp.catalogue());
    const auto count = [&](const char* sql) {
        Statement query = db.prepare(sql);
        return query.step() == SQLITE_ROW ? query.int64(0) : -1;
    };
    EXPECT_EQ(count("SELECT COUNT(*) FROM EntryLinks"), 5); // two symbolic links, three names of big.bin
    EXPECT_EQ(count("SELECT COUNT(*) FROM DiskLinks"), 1);
    ASSERT_TRUE(temp.catalogue().removeDisk(DiskId::fromText(cdid)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM EntryLinks"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DiskLinks"), 0);
}
