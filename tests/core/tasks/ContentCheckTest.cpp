// Content checksums: reading a file past its read errors, storing a disk's
// checksums, verifying a folder and an image against them, the disc's own
// checksum lists, and the checksums following their entries.

#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/ChecksumTables.h"
#include "core/images/ImageFile.h"
#include "core/search/Duplicates.h"
#include "core/tasks/ContentCheck.h"
#include "core/tasks/DiskRescan.h"
#include "core/tasks/DiskScan.h"
#include "support/TempCatalogue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Bytes in memory that cannot be read from failAt on for failLength bytes,
// as a disc with a damaged stretch: any read touching it fails.
class FailingFile final : public ContentFile {
public:
    FailingFile(QByteArray bytes, std::int64_t failAt, std::int64_t failLength,
                std::chrono::milliseconds perRead = std::chrono::milliseconds(0))
        : m_bytes(std::move(bytes)), m_failAt(failAt), m_failEnd(failAt + failLength), m_perRead(perRead)
    {
    }
    std::int64_t read(std::int64_t offset, char* buffer, std::int64_t length) override
    {
        if (m_perRead.count() > 0)
            std::this_thread::sleep_for(m_perRead);
        if (offset >= m_bytes.size())
            return 0;
        const std::int64_t end = std::min<std::int64_t>(offset + length, m_bytes.size());
        if (offset < m_failEnd && end > m_failAt)
            return -1;
        std::memcpy(buffer, m_bytes.constData() + offset, static_cast<std::size_t>(end - offset));
        return end - offset;
    }

private:
    QByteArray m_bytes;
    std::int64_t m_failAt;
    std::int64_t m_failEnd;
    std::chrono::milliseconds m_perRead;
};

QByteArray pattern(std::int64_t size, char seed)
{
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + (i >> 11));
    return bytes;
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The folder every verification test starts from.
void makeFolder(const QString& root)
{
    write(root + QStringLiteral("/flip.bin"), pattern(3 << 20, 1));
    write(root + QStringLiteral("/cut.bin"), pattern(100000, 2));
    write(root + QStringLiteral("/gone.txt"), "soon gone");
    write(root + QStringLiteral("/keep/deep.txt"), "stays as it is");
    write(root + QStringLiteral("/keep/empty"), QByteArray());
    write(root + QStringLiteral("/damaged.bin"), pattern(50000, 3));
}

bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty();
}

bool makeIso(const QString& folder, const QString& image)
{
    QProcess process;
    process.start(QStringLiteral("xorriso"), {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                                              QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-o"), image,
                                              folder});
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

struct Added {
    QString cdid;
    ChecksumResult sums;
};

Added addWithChecksums(TempCatalogue& temp, std::int32_t serial, const WalkSource& source, const ContentWalk& walk)
{
    Added added;
    added.cdid = *storeDisk(temp.catalogue(), serial, QStringLiteral("DISC"), QString());
    const ScanResult scan = scanIntoCatalogue(temp.catalogue(), added.cdid, source, [](const QString&) {});
    EXPECT_TRUE(scan.writeError.isEmpty());
    added.sums = checksumIntoCatalogue(temp.catalogue(), added.cdid, walk, [](const ContentProgress&) { return true; });
    return added;
}

// A content walk whose file at failingPath reads as FailingFile does.
ContentWalk withFailingFile(const ContentWalk& walk, const QString& failingPath, std::int64_t failAt)
{
    return [=](const FileVisitor& visit) {
        return walk([&](const NewEntry& row, const ContentOpener& open) {
            if (row.fullPath != failingPath)
                return visit(row, open);
            const std::int64_t size = row.size;
            return visit(row, [&](QString* error) -> std::unique_ptr<ContentFile> {
                std::unique_ptr<ContentFile> real = open(error);
                if (!real)
                    return nullptr;
                QByteArray bytes(static_cast<qsizetype>(size), '\0');
                real->read(0, bytes.data(), size);
                return std::make_unique<FailingFile>(bytes, failAt, 1);
            });
        });
    };
}

std::map<QString, std::pair<FileState, std::int64_t>> byPath(const std::vector<DamagedFile>& files)
{
    std::map<QString, std::pair<FileState, std::int64_t>> out;
    for (const DamagedFile& file : files)
        out[file.fullPath] = {file.state, file.offset};
    return out;
}

} // namespace

// A read error must cost the failing sector, not the rest of the file, and
// must be reported at the sector where it lies.
TEST(SumContent, ReadErrorIsReportedAtItsSectorAndReadingGoesOn)
{
    struct Case {
        const char* what;
        std::int64_t size;
        std::int64_t failAt;
        std::int64_t failLength;
        std::int64_t expectedOffset;
    };
    const Case cases[] = {
        {"first sector", 100000, 0, 1, 0},
        {"inside the second block", 3 << 20, (1 << 20) + 5 * 2048 + 17, 1, (1 << 20) + 5 * 2048},
        {"a long stretch", 3 << 20, 2048 * 3, 300000, 2048 * 3},
        {"last byte", 100001, 100000, 1, 100000 / 2048 * 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailingFile file(pattern(c.size, 9), c.failAt, c.failLength);
        const ContentSum sum = sumContent(file, std::chrono::seconds(30));
        EXPECT_TRUE(sum.unreadable());
        EXPECT_FALSE(sum.timedOut);
        EXPECT_EQ(sum.errorOffset, c.expectedOffset);
        EXPECT_TRUE(sum.sum.isEmpty());
        // Every sector outside the damage was still read.
        const std::int64_t damagedSectors =
            (c.failAt + c.failLength - 1) / 2048 - c.failAt / 2048 + 1;
        EXPECT_GE(sum.bytesRead, c.size - damagedSectors * 2048);
    }
}

// A file whose every read fails slowly must not hold the pass up beyond its budget.
TEST(SumContent, TimeBudgetEndsAHopelessFile)
{
    FailingFile file(pattern(10 << 20, 4), 0, 10 << 20, std::chrono::milliseconds(5));
    const ContentSum sum = sumContent(file, std::chrono::milliseconds(100));
    EXPECT_TRUE(sum.timedOut);
    EXPECT_TRUE(sum.unreadable());
    EXPECT_EQ(sum.errorOffset, 0);

    // A healthy file on a slow drive is read to its end, whatever the budget.
    FailingFile slow(pattern(2 << 20, 4), 4 << 20, 1, std::chrono::milliseconds(5));
    const ContentSum whole = sumContent(slow, std::chrono::milliseconds(1));
    EXPECT_FALSE(whole.unreadable());
    EXPECT_EQ(whole.bytesRead, 2 << 20);
    EXPECT_EQ(whole.sum.size(), 16);
}

// The checksum must be the 128-bit XXH3 other tools show, in their byte order.
TEST(SumContent, ChecksumIsXxh3Of128BitsAsXxhsumShowsIt)
{
    if (!haveTool("xxhsum"))
        GTEST_SKIP() << "xxhsum is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data"));
    write(path, pattern((2 << 20) + 12345, 5));
    QString error;
    auto file = openLocalFile(QFile::encodeName(path), &error);
    ASSERT_TRUE(file) << error.toStdString();
    const ContentSum sum = sumContent(*file, std::chrono::seconds(30));
    QProcess xxhsum;
    xxhsum.start(QStringLiteral("xxhsum"), {QStringLiteral("-H2"), path});
    ASSERT_TRUE(xxhsum.waitForFinished(30000));
    EXPECT_EQ(sumText(sum.sum), QString::fromLatin1(xxhsum.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0));
}

// Verifying a folder finds each kind of damage; a read error is reported
// with its offset and does not stop the rest.
TEST(VerifyDisk, FolderFindsChangedMissingNewAndUnreadableFiles)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("disk"));
    makeFolder(root);
    TempCatalogue temp;
    const Added added = addWithChecksums(temp, 10, directoryWalkSource(root + QLatin1Char('/')),
                                         folderContentWalk(root + QLatin1Char('/')));
    EXPECT_TRUE(added.sums.allSummed);
    EXPECT_EQ(added.sums.filesSummed, 6);

    // One byte flipped, one file truncated, one removed, one added.
    {
        QFile flip(root + QStringLiteral("/flip.bin"));
        ASSERT_TRUE(flip.open(QIODevice::ReadWrite));
        flip.seek(2000000);
        char byte = 0;
        flip.getChar(&byte);
        flip.seek(2000000);
        flip.putChar(static_cast<char>(byte ^ 1));
    }
    QFile::resize(root + QStringLiteral("/cut.bin"), 99999);
    QFile::remove(root + QStringLiteral("/gone.txt"));
    write(root + QStringLiteral("/keep/new.txt"), "arrived later");

    const ContentWalk walk =
        withFailingFile(folderContentWalk(root + QLatin1Char('/')), QStringLiteral("\\damaged.bin"), 4096 + 10);
    const VerifyResult result =
        verifyDisk(temp.catalogue(), added.cdid, walk, [](const ContentProgress&) { return true; });
    ASSERT_TRUE(result.stored) << result.error.toStdString();
    EXPECT_EQ(result.counts.intact, 2); // deep.txt and the empty file
    EXPECT_EQ(result.counts.changed, 2);
    EXPECT_EQ(result.counts.missing, 1);
    EXPECT_EQ(result.counts.added, 1);
    EXPECT_EQ(result.counts.unreadable, 1);
    const auto damaged = byPath(result.damaged);
    EXPECT_EQ(damaged.at(QStringLiteral("\\flip.bin")).first, FileState::Changed);
    EXPECT_EQ(damaged.at(QStringLiteral("\\cut.bin")).first, FileState::Changed);
    EXPECT_EQ(damaged.at(QStringLiteral("\\gone.txt")).first, FileState::Missing);
    EXPECT_EQ(damaged.at(QStringLiteral("\\keep\\new.txt")).first, FileState::New);
    EXPECT_EQ(damaged.at(QStringLiteral("\\damaged.bin")), std::make_pair(FileState::Unreadable, std::int64_t{4096}));

    // The catalogue keeps it as the disk's last verification.
    const auto info = diskChecksumInfo(temp.catalogue(), DiskId::fromText(added.cdid));
    ASSERT_TRUE(info && info->verifiedOn);
    EXPECT_EQ(*info->verifiedOn, result.date);
    EXPECT_EQ(info->counts.unreadable, 1);
    std::vector<DamagedFile> stored;
    ASSERT_TRUE(damagedFiles(temp.catalogue(), DiskId::fromText(added.cdid), stored));
    EXPECT_EQ(byPath(stored), damaged);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(verificationLine(*info, english),
              QStringLiteral("Verified %1: 2 intact, 2 changed, 1 missing, 1 new, 1 unreadable")
                  .arg(english.toString(QDate::fromString(result.date, Qt::ISODate), QLocale::ShortFormat)));
}

// A volume that cannot be read at all (a stick pulled out) must not turn
// every file into a missing one in the disk's last verification.
TEST(VerifyDisk, UnreadableVolumeKeepsTheLastVerification)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("disk"));
    makeFolder(root);
    TempCatalogue temp;
    const Added added = addWithChecksums(temp, 16, directoryWalkSource(root + QLatin1Char('/')),
                                         folderContentWalk(root + QLatin1Char('/')));
    ASSERT_TRUE(verifyDisk(temp.catalogue(), added.cdid, folderContentWalk(root + QLatin1Char('/')),
                           [](const ContentProgress&) { return true; })
                    .stored);
    ASSERT_TRUE(QDir(root).removeRecursively());
    const VerifyResult gone = verifyDisk(temp.catalogue(), added.cdid, folderContentWalk(root + QLatin1Char('/')),
                                         [](const ContentProgress&) { return true; });
    EXPECT_FALSE(gone.stored);
    EXPECT_EQ(verifyStatusText(gone),
              QStringLiteral("Verification failed: the volume could not be read; the disk's last verification was "
                             "left as it was."));
    const auto info = diskChecksumInfo(temp.catalogue(), DiskId::fromText(added.cdid));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->counts.intact, 6);
    EXPECT_EQ(info->counts.missing, 0);
}

// An image is checksummed from the image itself, with the same sums as the
// files it was made from, and a verification of it finds them intact.
TEST(VerifyDisk, IsoImageIsChecksummedFromTheImage)
{
    if (!haveTool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed";
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("disk"));
    makeFolder(root);
    const QString image = dir.filePath(QStringLiteral("disk.iso"));
    ASSERT_TRUE(makeIso(root, image));
    DiskImageOpening opening = openDiskImage(image);
    ASSERT_TRUE(opening.image) << opening.error.toStdString();

    TempCatalogue temp;
    const Added fromImage = addWithChecksums(temp, 11, opening.image->source, opening.image->contents);
    EXPECT_TRUE(fromImage.sums.allSummed);
    EXPECT_EQ(fromImage.sums.filesSummed, 6);
    const Added fromFolder = addWithChecksums(temp, 12, directoryWalkSource(root + QLatin1Char('/')),
                                              folderContentWalk(root + QLatin1Char('/')));
    // Each file has its twin on the other disk: six groups of the same content.
    const DuplicateRun run = findDuplicates(&temp.catalogue(), 1);
    ASSERT_TRUE(run.searched);
    EXPECT_EQ(run.groups.size(), 5u); // the empty file is below the minimum size
    for (const DuplicateGroup& group : run.groups)
        EXPECT_EQ(group.match, DuplicateGroup::Match::SameContent) << group.name.toStdString();

    const VerifyResult result = verifyDisk(temp.catalogue(), fromImage.cdid, imageContentWalk(image),
                                           [](const ContentProgress&) { return true; });
    ASSERT_TRUE(result.stored);
    EXPECT_EQ(result.counts.intact, 6);
    EXPECT_TRUE(result.damaged.empty());

    // A read error inside the image is reported like one on a folder.
    const VerifyResult failing =
        verifyDisk(temp.catalogue(), fromImage.cdid,
                   withFailingFile(imageContentWalk(image), QStringLiteral("\\flip.bin"), 2 << 20),
                   [](const ContentProgress&) { return true; });
    EXPECT_EQ(byPath(failing.damaged).at(QStringLiteral("\\flip.bin")),
              std::make_pair(FileState::Unreadable, std::int64_t{2 << 20}));
}

// A disc's own MD5SUMS (or SHA256SUMS) is checked line by line, wherever in
// the walk the list and the files it names come.
TEST(ChecksumIntoCatalogue, DiscOwnChecksumListWithOneWrongLineReportsThatFile)
{
    if (!haveTool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed";
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("disk"));
    makeFolder(root);
    const auto md5 = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    };
    const auto sha = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    };
    write(root + QStringLiteral("/MD5SUMS"), md5(pattern(3 << 20, 1)) + "  ./flip.bin\n" + md5("soon gone") +
                                                 " *gone.txt\n" + md5("wrong") + "  keep/deep.txt\n");
    write(root + QStringLiteral("/keep/list.sha256"), sha("stays as it is") + "  deep.txt\n" + sha("x") +
                                                          "  absent.txt\n");
    const QString image = dir.filePath(QStringLiteral("disk.iso"));
    ASSERT_TRUE(makeIso(root, image));
    DiskImageOpening opening = openDiskImage(image);
    ASSERT_TRUE(opening.image);
    TempCatalogue temp;
    const Added added = addWithChecksums(temp, 13, opening.image->source, opening.image->contents);
    EXPECT_EQ(added.sums.listedFilesChecked, 4);
    std::map<QString, QString> problems;
    for (const ListedSumProblem& problem : added.sums.listProblems)
        problems[problem.fullPath] = problem.listPath + QLatin1Char(' ') + problem.problem;
    EXPECT_EQ(problems, (std::map<QString, QString>{
                            {QStringLiteral("\\keep\\deep.txt"), QStringLiteral("\\MD5SUMS does not match")},
                            {QStringLiteral("\\keep\\absent.txt"), QStringLiteral("\\keep\\list.sha256 is missing")},
                        }));
}

// Cancelling keeps the checksums read so far and leaves the disk marked as
// not fully checksummed.
TEST(ChecksumIntoCatalogue, CancelKeepsWhatWasReadAndMarksTheDiskIncomplete)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("disk"));
    makeFolder(root);
    TempCatalogue temp;
    const QString cdid = *storeDisk(temp.catalogue(), 14, QStringLiteral("DISC"), QString());
    scanIntoCatalogue(temp.catalogue(), cdid, directoryWalkSource(root + QLatin1Char('/')), [](const QString&) {});
    // Each file reads slowly, so the ticks see the pass at work.
    const ContentWalk slow = [&](const FileVisitor& visit) {
        return folderContentWalk(root + QLatin1Char('/'))(
            [&](const NewEntry& row, const ContentOpener& open) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                return visit(row, open);
            });
    };
    ContentPassSettings settings;
    settings.tickInterval = std::chrono::milliseconds(5);
    // Cancelled as soon as the first file has been read: once the pass has
    // moved on to another file (bytes alone could come from the middle of a
    // large first file, which the walk's order may put first).
    QString firstPath;
    const ChecksumResult result = checksumIntoCatalogue(
        temp.catalogue(), cdid, slow,
        [&](const ContentProgress& progress) {
            if (firstPath.isEmpty())
                firstPath = progress.lastPath;
            return progress.lastPath == firstPath;
        },
        settings);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.allSummed);
    EXPECT_GT(result.filesSummed, 0);
    EXPECT_LT(result.filesSummed, 6);
    QHash<std::int64_t, QByteArray> sums;
    ASSERT_TRUE(checksumsOfDisk(temp.catalogue(), DiskId::fromText(cdid), sums));
    EXPECT_EQ(sums.size(), result.filesSummed);
    const auto info = diskChecksumInfo(temp.catalogue(), DiskId::fromText(cdid));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->summed);
    EXPECT_FALSE(info->allSummed);
}

// A kill while checksums were read left a disk listed complete that claimed
// no checksums at all: while the pass runs, another program must already
// see the disk as not fully checksummed, and a later pass that keeps the
// stored checksums must read only the files still without one.
TEST(ChecksumIntoCatalogue, AReadingCutShortIsMarkedIncompleteAndALaterPassFinishesIt)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("disk"));
    makeFolder(root);
    TempCatalogue temp;
    const QString cdid = *storeDisk(temp.catalogue(), 15, QStringLiteral("DISC"), QString());
    scanIntoCatalogue(temp.catalogue(), cdid, directoryWalkSource(root + QLatin1Char('/')), [](const QString&) {});
    const ContentWalk slow = [&](const FileVisitor& visit) {
        return folderContentWalk(root + QLatin1Char('/'))(
            [&](const NewEntry& row, const ContentOpener& open) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                return visit(row, open);
            });
    };
    ContentPassSettings settings;
    settings.tickInterval = std::chrono::milliseconds(5);
    std::optional<DiskChecksumInfo> seenMeanwhile;
    QString openError;
    const std::unique_ptr<Catalogue> otherProgram = Catalogue::open(temp.catalogue().path(), &openError);
    ASSERT_TRUE(otherProgram) << openError.toStdString();
    const ChecksumResult cut = checksumIntoCatalogue(
        temp.catalogue(), cdid, slow,
        [&](const ContentProgress& progress) {
            if (progress.bytesDone == 0)
                return true;
            // Reading has begun: what a kill now would leave behind.
            seenMeanwhile = diskChecksumInfo(*otherProgram, DiskId::fromText(cdid));
            return false;
        },
        settings);
    ASSERT_TRUE(seenMeanwhile);
    EXPECT_TRUE(seenMeanwhile->summed);
    EXPECT_FALSE(seenMeanwhile->allSummed);
    ASSERT_TRUE(cut.cancelled);

    settings.keepStoredSums = true;
    const ChecksumResult finished = checksumIntoCatalogue(
        temp.catalogue(), cdid, folderContentWalk(root + QLatin1Char('/')),
        [](const ContentProgress&) { return true; }, settings);
    EXPECT_TRUE(finished.allSummed) << checksumStatusText(finished).toStdString();
    EXPECT_EQ(finished.filesKept, cut.filesSummed);
    EXPECT_EQ(finished.filesKept + finished.filesSummed, 6);
    const auto info = diskChecksumInfo(temp.catalogue(), DiskId::fromText(cdid));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->allSummed);
}

// Checksums belong to their entries: removing a disk takes them along, a
// rescan's changed entry loses its own, and a rescan's new entry leaves the
// disk not fully checksummed.
TEST(ChecksumTables, ChecksumsFollowTheirEntries)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("disk"));
    makeFolder(root);
    TempCatalogue temp;
    Database& db = CatalogueConnection::of(temp.catalogue());
    const Added added = addWithChecksums(temp, 15, directoryWalkSource(root + QLatin1Char('/')),
                                         folderContentWalk(root + QLatin1Char('/')));
    ASSERT_TRUE(diskChecksumInfo(db, added.cdid.toLongLong())->allSummed);

    write(root + QStringLiteral("/gone.txt"), "changed text");
    write(root + QStringLiteral("/later.txt"), "new");
    const RescanResult rescan = rescanIntoCatalogue(temp.catalogue(), added.cdid,
                                                    directoryWalkSource(root + QLatin1Char('/')), QString(), DiskOrigin{},
                                                    [](const QString&) { return true; });
    ASSERT_TRUE(rescan.committed) << rescan.error.toStdString();
    QHash<std::int64_t, QByteArray> sums;
    ASSERT_TRUE(checksumsOfDisk(db, added.cdid.toLongLong(), sums));
    EXPECT_EQ(sums.size(), 5); // gone.txt lost its checksum
    EXPECT_FALSE(diskChecksumInfo(db, added.cdid.toLongLong())->allSummed);

    ASSERT_TRUE(temp.catalogue().removeDisk(DiskId::fromText(added.cdid)));
    Statement count = db.prepare("SELECT (SELECT COUNT(*) FROM FileChecksums) + (SELECT COUNT(*) FROM DiskChecksums)");
    ASSERT_EQ(count.step(), SQLITE_ROW);
    EXPECT_EQ(count.int64(0), 0);
}

// A catalogue whose disks were never read for their contents has no tables
// and reads as having no checksums; its duplicates stay by name and size.
TEST(ChecksumTables, CatalogueWithoutTablesReadsAsNoChecksums)
{
    TempCatalogue temp;
    const QString a = temp.addDisk(1, QStringLiteral("A"), QString(), {file(QStringLiteral("\\x.bin"), 10)});
    temp.addDisk(2, QStringLiteral("B"), QString(), {file(QStringLiteral("\\x.bin"), 10)});
    Database& db = CatalogueConnection::of(temp.catalogue());
    EXPECT_FALSE(hasChecksumTables(db));
    const auto info = diskChecksumInfo(db, a.toLongLong());
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->summed);
    EXPECT_FALSE(info->verifiedOn);
    std::vector<DamagedFile> damaged;
    EXPECT_TRUE(damagedFiles(db, a.toLongLong(), damaged));
    const DuplicateRun run = findDuplicates(&temp.catalogue(), 1);
    ASSERT_EQ(run.groups.size(), 1u);
    EXPECT_EQ(run.groups[0].match, DuplicateGroup::Match::NameAndSize);
    EXPECT_FALSE(hasChecksumTables(db));
}

// Same name and size but another content is no duplicate; the same content
// under another name is; a copy without a checksum keeps its group by name.
TEST(Duplicates, ContentDecidesWhereChecksumsExist)
{
    TempCatalogue temp;
    const QString a = temp.addDisk(1, QStringLiteral("A"), QString(),
                                   {file(QStringLiteral("\\same.bin"), 4), file(QStringLiteral("\\one.bin"), 5),
                                    file(QStringLiteral("\\differ.bin"), 6), file(QStringLiteral("\\half.bin"), 7)});
    const QString b = temp.addDisk(2, QStringLiteral("B"), QString(),
                                   {file(QStringLiteral("\\same.bin"), 4), file(QStringLiteral("\\two.bin"), 5),
                                    file(QStringLiteral("\\differ.bin"), 6)});
    const QString c = temp.addDisk(3, QStringLiteral("C"), QString(), {file(QStringLiteral("\\half.bin"), 7)});
    std::map<QString, std::int64_t> ids;
    for (const QString& cdid : {a, b, c}) {
        auto cursor = temp.catalogue().diskEntries(DiskId::fromText(cdid));
        EntryRecord row;
        while (cursor->next(row))
            ids[cdid + row.fullPath] = row.id;
    }
    const QByteArray s1(16, '\1'), s2(16, '\2'), s3(16, '\3'), s4(16, '\4'), s5(16, '\5');
    Database& db = CatalogueConnection::of(temp.catalogue());
    ASSERT_TRUE(db.exec("BEGIN"));
    ASSERT_TRUE(ensureChecksumTables(db));
    ASSERT_TRUE(storeChecksums(db, {{ids[a + "\\same.bin"], s1}, {ids[b + "\\same.bin"], s1},
                                    {ids[a + "\\one.bin"], s2}, {ids[b + "\\two.bin"], s2},
                                    {ids[a + "\\differ.bin"], s3}, {ids[b + "\\differ.bin"], s4},
                                    {ids[a + "\\half.bin"], s5}}));
    ASSERT_TRUE(db.exec("COMMIT"));

    const DuplicateRun run = findDuplicates(&temp.catalogue(), 1);
    ASSERT_TRUE(run.searched);
    std::map<QString, std::pair<DuplicateGroup::Match, std::size_t>> groups;
    for (const DuplicateGroup& group : run.groups)
        groups[group.name] = {group.match, group.copies.size()};
    using M = DuplicateGroup::Match;
    EXPECT_EQ(groups, (std::map<QString, std::pair<M, std::size_t>>{
                          {QStringLiteral("half.bin"), {M::NameAndSize, 2}},
                          {QStringLiteral("one.bin"), {M::SameContent, 2}},
                          {QStringLiteral("same.bin"), {M::SameContent, 2}},
                      }));
}

namespace {

// The command line said "Checksums of 1 files stored" and "1 files match the
// disc's own checksum list": a count of one takes the singular, and every
// other count keeps the sentence scripts have read.
TEST(ChecksumStatus, CountsTakeTheRightNumber)
{
    const auto pass = [](std::int64_t summed, std::int64_t kept, bool all, bool cancelled, std::int64_t listed) {
        ChecksumResult result;
        result.filesSummed = summed;
        result.filesKept = kept;
        result.allSummed = all;
        result.cancelled = cancelled;
        result.listedFilesChecked = listed;
        return result;
    };
    const struct {
        ChecksumResult result;
        QString expected;
    } cases[] = {
        {pass(1, 0, true, false, 1), QStringLiteral("Checksums of 1 file stored. 1 file matches the disc's own "
                                                    "checksum list.")},
        {pass(3, 0, true, false, 3), QStringLiteral("Checksums of 3 files stored. 3 files match the disc's own "
                                                    "checksum list.")},
        {pass(1, 2, true, false, 0), QStringLiteral("Checksums of 1 more file stored; every file has one now.")},
        {pass(4, 2, true, false, 0), QStringLiteral("Checksums of 4 more files stored; every file has one now.")},
        {pass(1, 0, false, false, 0),
         QStringLiteral("Checksums of 1 file stored; the disk is not fully checksummed.")},
        {pass(1, 0, false, true, 0),
         QStringLiteral("Checksums stopped: 1 file was read; the disk is marked as not fully checksummed.")},
        {pass(0, 0, false, true, 0),
         QStringLiteral("Checksums stopped: 0 files were read; the disk is marked as not fully checksummed.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checksumStatusText(c.result), c.expected);

    ChecksumResult unreadable = pass(2, 0, false, false, 0);
    unreadable.unreadable.push_back({7, QStringLiteral("\\a.bin"), FileState::Unreadable, 4096});
    EXPECT_EQ(checksumStatusText(unreadable), QStringLiteral("Checksums of 2 files stored; the disk is not fully "
                                                             "checksummed. 1 file could not be read (\\a.bin at byte "
                                                             "4096)."));
}

// A verification that met unreadable directories names them.
TEST(ChecksumStatus, VerificationNamesTheDirectoriesItCouldNotRead)
{
    VerifyResult result;
    result.stored = true;
    result.date = QStringLiteral("2026-12-14");
    result.counts.intact = 2;
    result.walk.directoriesSkipped = 4;
    result.walk.unreadableDirectories = {QStringLiteral("/media/stick/a"), QStringLiteral("/media/stick/b"),
                                         QStringLiteral("/media/stick/c")};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_TRUE(verifyStatusText(result, english)
                    .endsWith(QStringLiteral("; 4 directories could not be read (/media/stick/a, /media/stick/b, "
                                             "/media/stick/c and 1 more)")))
        << verifyStatusText(result, english).toStdString();
}

} // namespace
