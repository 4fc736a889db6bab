// Images written by real mastering tools, read without mounting: the rows
// must be those of the tree the image was made from, in the order the image
// itself lists them, with the serial the drive layer reads from the image.

#include "support/VolumeFixtures.h"

#include "core/images/ImageFile.h"
#include "core/images/ImageNames.h"
#include "core/walk/DiskWalk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Checks that images made by real mastering tools are read, without mounting, into the same rows a
// walk of the source tree gives, in breadth-first order, with each directory's entries in the
// order isoinfo lists the records, and with the serial and label the drive layer reads from the
// same bytes. The parameterised test builds a tricky tree, runs one tool from masterings() on it,
// opens the image and then compares the result three ways: order-free against the tree,
// breadth-first by itself, and per directory against isoinfo. The helpers drain a WalkSource into
// one vector, group rows by parent, and parse isoinfo's listing. Each test skips when its tools
// are not installed.
struct Walked {
    std::vector<NewEntry> rows;
    WalkSummary summary;
};

// Moves every batch's rows into one vector in the order they arrive; the callback always returns
// true so the walk runs to its end, and the summary is whatever the source returns.
Walked walkRows(const WalkSource& source)
{
    Walked walked;
    walked.summary = source([&](WalkBatch&& batch) {
        for (NewEntry& row : batch.rows)
            walked.rows.push_back(std::move(row));
        return true;
    });
    return walked;
}

// Takes the text before the last backslash, so "\\sub\\a.txt" gives "\\sub" and a root entry such
// as "\\readme.txt" gives the empty string, the key used for the root.
QString parentOf(const QString& fullPath)
{
    return fullPath.left(fullPath.lastIndexOf(QLatin1Char('\\')));
}

// Each directory's rows, in walk order, keyed by the directory's FullPath.
std::map<QString, std::vector<NewEntry>> byDirectory(const std::vector<NewEntry>& rows)
{
    std::map<QString, std::vector<NewEntry>> directories;
    // Rows are appended as met, so each directory's vector keeps the walk's order, which the
    // isoinfo comparison depends on.
    for (const NewEntry& row : rows)
        directories[parentOf(row.fullPath)].push_back(row);
    return directories;
}

// Path, kind, size and date in one string, so a mismatch in any of them shows as a whole differing
// line in the test output.
std::string describe(const NewEntry& row)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(row.fullPath)
        .arg(row.type == EntryType::Directory ? QStringLiteral("dir") : QStringLiteral("file"))
        .arg(row.size)
        .arg(row.date)
        .toStdString();
}

// The same entries with the same details, whatever their order.
void expectSameEntries(std::vector<NewEntry> expected, std::vector<NewEntry> actual)
{
    // Sorting both sides by FullPath makes the comparison ignore order; comparing string vectors
    // lets EXPECT_EQ print both lists when they differ.
    const auto byPath = [](const NewEntry& a, const NewEntry& b) { return a.fullPath < b.fullPath; };
    std::sort(expected.begin(), expected.end(), byPath);
    std::sort(actual.begin(), actual.end(), byPath);
    std::vector<std::string> want;
    std::vector<std::string> got;
    for (const NewEntry& row : expected)
        want.push_back(describe(row));
    for (const NewEntry& row : actual)
        got.push_back(describe(row));
    EXPECT_EQ(got, want);
}

// Breadth-first: every directory's rows come after the row of the directory
// itself and after all rows of the directories found before it.
void expectBreadthFirst(const std::vector<NewEntry>& rows)
{
    // A queue of directories met so far, starting with the root's empty key; current only moves
    // forward. For rows \\a (dir), \\b (dir), \\a\\x, \\b\\y the queue is "", \\a, \\b and current
    // goes 0, 0, 1, 2; a later \\a\\z would run current past the end and fail.
    std::vector<QString> directoriesInOrder{QString()};
    std::size_t current = 0;
    for (const NewEntry& row : rows) {
        const QString parent = parentOf(row.fullPath);
        while (current < directoriesInOrder.size() && directoriesInOrder[current] != parent)
            ++current;
        ASSERT_LT(current, directoriesInOrder.size()) << "out of order: " << row.fullPath.toStdString();
        if (row.type == EntryType::Directory)
            directoriesInOrder.push_back(row.fullPath);
    }
}

// Each directory's entry names in the order isoinfo lists its records.
std::map<QString, QStringList> isoinfoOrder(const QString& image, const QStringList& treeOption,
                                            const std::function<QString(const QString&)>& asMounted)
{
    QProcess isoinfo;
    // The tree option (-R or -J) picks which names isoinfo prints; -l lists every directory.
    isoinfo.start(QStringLiteral("isoinfo"), treeOption + QStringList{QStringLiteral("-l"), QStringLiteral("-i"), image});
    isoinfo.waitForFinished(60000);
    std::map<QString, QStringList> order;
    QString directory;
    QStringList previousInDirectory;
    // The heading names the directory with a trailing slash; the root heading captures an empty
    // string, which matches the root key of byDirectory once slashes become backslashes.
    static const QRegularExpression heading(QStringLiteral("^Directory listing of (.*)/$"));
    for (const QString& line : QString::fromUtf8(isoinfo.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (const auto match = heading.match(line); match.hasMatch()) {
            directory = match.captured(1).replace(QLatin1Char('/'), QLatin1Char('\\'));
            continue;
        }
        const qsizetype bracket = line.indexOf(QLatin1String("]  "));
        if (bracket < 0)
            continue;
        QString name = line.mid(bracket + 3);
        name.chop(1);
        // A symbolic link's record ends in " -> target"; only the part before it is the entry's
        // name.
        if (line.startsWith(QLatin1Char('l')))
            name = name.left(name.indexOf(QLatin1String(" -> ")));
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        // Leading directories of the listing are named in the mounted form.
        name = asMounted(name);
        QStringList& names = order[directory.isEmpty() ? QString() : directory];
        // A file stored in several extents is listed once per extent on consecutive lines, so a
        // repeat of the previous name is dropped.
        if (names.isEmpty() || names.back() != name) // the extents of one file
            names << name;
    }
    return order;
}

void setModified(const QString& path, std::int64_t seconds)
{
    // Access and modification time both get the same seconds since the epoch; the result of utime
    // is not checked.
    struct utimbuf times {};
    times.actime = static_cast<time_t>(seconds);
    times.modtime = static_cast<time_t>(seconds);
    ::utime(QFile::encodeName(path).constData(), &times);
}

// A tree with what images find hard: non-ASCII names, an empty file, nesting
// deeper than ISO 9660's eight levels, names differing only in case, a file
// with an old date; optionally what only Rock Ridge can hold.
void writeTrickyTree(const QString& root, bool rockRidgeOnly)
{
    QDir dir(root);
    dir.mkpath(QStringLiteral("Fotos Ålesund/Крым 2004"));
    dir.mkpath(QStringLiteral("Deep/a/b/c/d/e/f/g/h"));
    dir.mkpath(QStringLiteral("zeta"));
    writeWholeFile(root + QStringLiteral("/readme.txt"), "a disk for the catalogue\n");
    writeWholeFile(root + QStringLiteral("/empty.dat"), {});
    writeWholeFile(root + QStringLiteral("/Fotos Ålesund/harbour.txt"), "boats\n");
    writeWholeFile(root + QStringLiteral("/Fotos Ålesund/Крым 2004/日本.txt"), "sea\n");
    writeWholeFile(root + QStringLiteral("/Deep/a/b/c/d/e/f/g/h/bottom.txt"), "down here\n");
    writeWholeFile(root + QStringLiteral("/zeta/Case.txt"), "1");
    writeWholeFile(root + QStringLiteral("/zeta/CASE.TXT"), "22");
    writeWholeFile(root + QStringLiteral("/old.txt"), "from 2001\n");
    // Gives this one file a fixed date well before the others, so a wrong date conversion shows on
    // it.
    setModified(root + QStringLiteral("/old.txt"), 981173106);
    if (rockRidgeOnly) {
        // Longer than a directory record holds: the name continues elsewhere.
        writeWholeFile(root + QStringLiteral("/") + QString(150, QLatin1Char('L')) + QStringLiteral(".bin"), "4444");
        ::symlink("../readme.txt", QFile::encodeName(root + QStringLiteral("/zeta/link")).constData());
        // A semicolon and a closing dot are changed by the Joliet and primary name mappings, so
        // these names are only written when the tree is for a Rock Ridge mastering.
        writeWholeFile(root + QStringLiteral("/semi;colon.txt"), "x");
        writeWholeFile(root + QStringLiteral("/dots."), "y");
    }
    // Directory dates last: writing inside a directory moves its date.
    for (const QString& sub : {QStringLiteral("zeta"), QStringLiteral("Fotos Ålesund"), QStringLiteral("Deep")})
        setModified(root + QLatin1Char('/') + sub, 1104537600);
}

struct Mastering {
    const char* name;
    const char* program;
    QStringList arguments; // the source tree and the image path follow
    // Chooses whether writeTrickyTree adds the names only Rock Ridge keeps.
    bool rockRidgeOnlyNames;
    // The text openDiskImage must report as the image's file system.
    const char* fileSystem;
    QStringList isoinfoTree; // empty: no isoinfo order to compare (UDF)
    bool primaryNames;
};

std::vector<Mastering> masterings()
{
    const QString quiet = QStringLiteral("-quiet");
    // Each entry's arguments come before the "-o image source" the test appends; the UDF bridge
    // entry has no isoinfo option, so its order comparison is skipped.
    return {
        {"xorriso Rock Ridge and Joliet", "xorriso",
         {QStringLiteral("-as"), QStringLiteral("mkisofs"), quiet, QStringLiteral("-R"), QStringLiteral("-J"),
          QStringLiteral("-joliet-long")},
         true, "ISO 9660 with Rock Ridge names", {QStringLiteral("-R")}, false},
        {"genisoimage Rock Ridge and Joliet", "genisoimage",
         {quiet, QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-joliet-long")},
         true, "ISO 9660 with Rock Ridge names", {QStringLiteral("-R")}, false},
        {"genisoimage Joliet only", "genisoimage",
         {quiet, QStringLiteral("-J"), QStringLiteral("-joliet-long"), QStringLiteral("-D")},
         false, "ISO 9660 with Joliet names", {QStringLiteral("-J")}, false},
        {"genisoimage UDF bridge", "genisoimage",
         {quiet, QStringLiteral("-udf"), QStringLiteral("-R"), QStringLiteral("-J")},
         false, "UDF", {}, false},
    };
}

// Each parameter run gets its own temporary directory for the tree and the image.
class MasteredImage : public ::testing::TestWithParam<Mastering> {
protected:
    QTemporaryDir m_dir;
};

} // namespace

TEST_P(MasteredImage, GivesTheSourceTreesRowsInTheImagesOrder)
{
    const Mastering& mastering = GetParam();
    if (!haveTool(mastering.program) || !haveTool("isoinfo"))
        GTEST_SKIP() << mastering.program << " or isoinfo is not installed";
    const QString source = m_dir.filePath(QStringLiteral("tree"));
    const QString image = m_dir.filePath(QStringLiteral("disk.iso"));
    writeTrickyTree(source, mastering.rockRidgeOnlyNames);
    QStringList arguments = mastering.arguments;
    arguments << QStringLiteral("-o") << image << source;
    const QByteArray bytes = makeImage(QString::fromLatin1(mastering.program), arguments, image);
    ASSERT_FALSE(bytes.isEmpty()) << "the mastering tool failed";

    const DiskImageOpening opening = openDiskImage(image);
    ASSERT_TRUE(opening.image) << opening.error.toStdString();
    EXPECT_EQ(opening.image->fileSystem, QString::fromLatin1(mastering.fileSystem));

    // The identity is read again from the image bytes through the drive layer's reader, and
    // opening must agree with it.
    const auto identity = readVolumeIdentity(readerOver(bytes));
    ASSERT_TRUE(identity);
    EXPECT_EQ(opening.image->identity.serial, identity->serial) << "the drive layer's serial for the same image";
    EXPECT_EQ(opening.image->identity.label, identity->label);

    const Walked walked = walkRows(opening.image->source);
    EXPECT_TRUE(walked.summary.damage.isEmpty()) << walked.summary.damage.toStdString();
    EXPECT_EQ(walked.summary.directoriesSkipped, 0);
    expectBreadthFirst(walked.rows);

    // genisoimage moves directories deeper than eight levels into rr_moved,
    // which a mounted image shows (empty) beside the moved directory's place.
    std::vector<NewEntry> imageRows;
    // Only the rr_moved directory row is dropped; the moved directory itself appears at its source
    // place and is compared as usual.
    for (const NewEntry& row : walked.rows)
        if (row.fullPath != QLatin1String("\\rr_moved"))
            imageRows.push_back(row);
    // The trailing slash makes the directory walk give FullPaths rooted like the image's, so both
    // sides share one key for each entry.
    const Walked fromTree = walkRows(directoryWalkSource(source + QLatin1Char('/')));
    expectSameEntries(fromTree.rows, imageRows);

    if (mastering.isoinfoTree.isEmpty())
        return;
    // isoinfo prints recorded Joliet names, so they are put into the mounted form before comparing
    // with the walk's names.
    const auto asMounted = [&](const QString& name) {
        return mastering.isoinfoTree.contains(QLatin1String("-J")) ? jolietNameAsMounted(name) : name;
    };
    // isoinfo cannot print Joliet names beyond Latin-1, so those are left
    // out of the comparison on both sides.
    const bool jolietNames = mastering.isoinfoTree.contains(QLatin1String("-J"));
    // When Joliet names are compared, any name or directory holding a character outside printable
    // ASCII, or an underscore or question mark, is left out on both sides.
    const auto comparable = [&](const QString& text) {
        return !jolietNames || std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('_') && c != QLatin1Char('?');
        });
    };
    const auto recordOrder = isoinfoOrder(image, mastering.isoinfoTree, asMounted);
    int compared = 0;
    for (const auto& [directory, rows] : byDirectory(walked.rows)) {
        // A directory moved into rr_moved is listed by isoinfo under that name.
        const auto listed = recordOrder.find(directory);
        // Directories isoinfo did not list, or whose own path is not comparable, are skipped
        // rather than failed.
        if (listed == recordOrder.end() || !comparable(directory))
            continue;
        QStringList names;
        for (const NewEntry& row : rows)
            if (comparable(row.name))
                names << row.name;
        QStringList expected;
        for (const QString& name : listed->second)
            if (comparable(name))
                expected << name;
        EXPECT_EQ(names, expected) << "directory " << directory.toStdString();
        ++compared;
    }
    // At least eight directories must take part, so the comparison cannot pass by skipping nearly
    // everything.
    EXPECT_GE(compared, 8) << "too few directories compared with isoinfo";
}

INSTANTIATE_TEST_SUITE_P(Tools, MasteredImage, ::testing::ValuesIn(masterings()),
                         [](const ::testing::TestParamInfo<Mastering>& param) {
                             // Test names may only hold letters, digits and underscores, so
                             // "genisoimage UDF bridge" becomes "genisoimage_UDF_bridge".
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(PlainIso, PrimaryNamesAreShownAsLinuxMapsThem)
{
    if (!haveTool("genisoimage"))
        GTEST_SKIP() << "genisoimage is not installed";
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("tree"));
    // Source names are all lower case and without a version, so after the primary-name mapping the
    // image's rows can equal the tree's.
    QDir(source).mkpath(QStringLiteral("docs"));
    writeWholeFile(source + QStringLiteral("/readme.txt"), "hello");
    writeWholeFile(source + QStringLiteral("/noext"), "abc");
    writeWholeFile(source + QStringLiteral("/docs/guide.txt"), "read me");
    const QString image = dir.filePath(QStringLiteral("plain.iso"));
    ASSERT_FALSE(makeImage(QStringLiteral("genisoimage"),
                           {QStringLiteral("-quiet"), QStringLiteral("-o"), image, source}, image)
                     .isEmpty());

    const DiskImageOpening opening = openDiskImage(image);
    ASSERT_TRUE(opening.image) << opening.error.toStdString();
    // Without -R or -J the image has only primary names, reported as plain ISO 9660.
    EXPECT_EQ(opening.image->fileSystem, QStringLiteral("ISO 9660"));
    const Walked walked = walkRows(opening.image->source);
    const Walked fromTree = walkRows(directoryWalkSource(source + QLatin1Char('/')));
    expectSameEntries(fromTree.rows, walked.rows);
}

TEST(XorrisoImage, AddedTwiceHasOneSerialAndTheSameRows)
{
    if (!haveTool("xorriso"))
        GTEST_SKIP() << "xorriso is not installed";
    QTemporaryDir dir;
    writeSourceTree(dir.filePath(QStringLiteral("tree")));
    const QString image = dir.filePath(QStringLiteral("disk.iso"));
    ASSERT_FALSE(makeImage(QStringLiteral("xorriso"),
                           {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                            QStringLiteral("-R"), QStringLiteral("-o"), image, dir.filePath(QStringLiteral("tree"))},
                           image)
                     .isEmpty());
    const DiskImageOpening first = openDiskImage(image);
    // Two separate openings of the same file must derive the same serial.
    const DiskImageOpening second = openDiskImage(image);
    ASSERT_TRUE(first.image && second.image);
    EXPECT_EQ(first.image->identity.serial, second.image->identity.serial);
    const Walked a = walkRows(first.image->source);
    // The first opening's source is walked twice and must give the same paths in the same order.
    const Walked b = walkRows(first.image->source); // a source may run again
    ASSERT_EQ(a.rows.size(), 4u);
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        EXPECT_EQ(a.rows[i].fullPath, b.rows[i].fullPath);
}
