// Names that are not plain UTF-8 text, or that hold the catalogue's path
// separator, must each get a path of their own, from a folder walk and from
// an image, and the tree built from the stored paths must hang every entry
// under its real parent.

#include "support/VolumeFixtures.h"

#include "core/images/ImageFile.h"
#include "core/images/ImageNames.h"
#include "core/tasks/DiskScan.h"
#include "core/walk/DiskWalk.h"
#include "core/walk/ListDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

struct StoredName {
    QString name;
    QString fullPath;
    EntryType type;
    bool operator<(const StoredName& other) const { return fullPath < other.fullPath; }
    bool operator==(const StoredName&) const = default;
};

void PrintTo(const StoredName& row, std::ostream* out)
{
    *out << row.fullPath.toStdString() << " (" << row.name.toStdString() << ", "
         << (row.type == EntryType::Directory ? "dir" : "file") << ")";
}

std::set<StoredName> stored(const std::vector<NewEntry>& rows)
{
    std::set<StoredName> names;
    for (const NewEntry& row : rows)
        names.insert({row.name, row.fullPath, row.type});
    return names;
}

void makeFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ::close(fd);
}

void makeDir(const QByteArray& path)
{
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << path.constData();
}

// A folder where, read naively, "a\b" lands under the directory a beside
// its file b, and the Latin-1 "caf\xe9" takes the path of the UTF-8 "café".
class ClashingNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = QFile::encodeName(dir.path()) + '/';
        makeDir(root + "a");
        makeFile(root + "a/b");
        makeFile(root + "a\\b");
        makeDir(root + "caf\xc3\xa9");
        makeFile(root + "caf\xc3\xa9/inner");
        makeFile(root + "caf\xe9");
        makeDir(root + "d\xff");          // opened by its own bytes
        makeFile(root + "d\xff/f");
    }

    // Written by hand from the rule: "\" is /5C, an invalid byte /HH.
    const std::set<StoredName> expected{
        {QStringLiteral("a"), QStringLiteral("\\a"), EntryType::Directory},
        {QStringLiteral("b"), QStringLiteral("\\a\\b"), EntryType::File},
        {QStringLiteral("a/5Cb"), QStringLiteral("\\a/5Cb"), EntryType::File},
        {QStringLiteral("café"), QStringLiteral("\\café"), EntryType::Directory},
        {QStringLiteral("inner"), QStringLiteral("\\café\\inner"), EntryType::File},
        {QStringLiteral("caf/E9"), QStringLiteral("\\caf/E9"), EntryType::File},
        {QStringLiteral("d/FF"), QStringLiteral("\\d/FF"), EntryType::Directory},
        {QStringLiteral("f"), QStringLiteral("\\d/FF\\f"), EntryType::File},
    };

    void TearDown() override
    {
        // Qt cannot name the entries whose bytes are not UTF-8 to remove them.
        for (const char* file : {"a/b", "a\\b", "caf\xc3\xa9/inner", "caf\xe9", "d\xff/f"})
            ::unlink((root + file).constData());
        for (const char* folder : {"a", "caf\xc3\xa9", "d\xff"})
            ::rmdir((root + folder).constData());
    }

    QTemporaryDir dir;
    QByteArray root;
};

} // namespace

TEST(EntryNames, EscapedOnlyWhenNotPlainTextAndReversible)
{
    const struct {
        QByteArray native;
        const char* text; // UTF-8
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x8e\xb5"},
        {"a\\b", "a/5Cb"},
        {"a/b", "a/2Fb"},
        {QByteArray("a\0b", 3), "a/00b"},
        {"caf\xe9", "caf/E9"},
        {"\xc3\xa9\xe9", "\xc3\xa9/E9"},   // the valid part stays text
        {"\xc0\xaf", "/C0/AF"},            // overlong "/"
        {"\xed\xa0\x80", "/ED/A0/80"},     // a surrogate
        {"\xf4\x90\x80\x80", "/F4/90/80/80"}, // above U+10FFFF
        {"end\xe2\x82", "end/E2/82"},      // cut short
        {"/5C", "/2F5C"},                  // a name that looks escaped is escaped itself
    };
    for (const auto& c : cases) {
        bool escaped = true;
        const QString text = nameFromNative(c.native, &escaped);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.native.toHex().constData();
        EXPECT_EQ(escaped, text.contains(QLatin1Char('/'))) << c.text;
        EXPECT_EQ(nativeFromName(text), c.native) << c.text;
    }
}

TEST_F(ClashingNames, EveryEntryGetsAPathOfItsOwn)
{
    WalkSummary summary;
    const std::vector<NewEntry> rows = walkAll(directoryWalkSource(dir.path()), &summary);
    EXPECT_EQ(rows.size(), expected.size()) << "one row per entry";
    EXPECT_EQ(stored(rows), expected);
    EXPECT_EQ(summary.directoriesSkipped, 0);
    EXPECT_EQ(summary.renamedEntries, 3);
    ScanResult result;
    result.walk = summary;
    result.rowsStored = static_cast<std::int64_t>(rows.size());
    EXPECT_EQ(scanStatusText(result),
              QStringLiteral("Done, but 3 names held characters no file name may hold; they are shown escaped."));
}

TEST_F(ClashingNames, TheTreeShowsEveryEntryUnderItsRealParent)
{
    QTemporaryDir catalogueDir;
    const QString archive = catalogueDir.filePath(QStringLiteral("archive.mdb"));
    const auto cli = [&](QStringList arguments) {
        arguments << QStringLiteral("--archive") << archive << QStringLiteral("--json");
        QProcess process;
        process.start(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"), arguments);
        process.waitForFinished(60000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(process.readAllStandardOutput());
    };
    const QJsonObject added =
        cli({QStringLiteral("add"), dir.path(), QStringLiteral("--serial"), QStringLiteral("7")}).object();
    EXPECT_EQ(added[QStringLiteral("entries")].toInt(), static_cast<int>(expected.size()));
    const QJsonArray tree = cli({QStringLiteral("tree"), added[QStringLiteral("cdid")].toString()}).array();

    std::set<StoredName> shown;
    for (const QJsonValue& value : tree) {
        const QJsonObject line = value.toObject();
        const QString path = line[QStringLiteral("path")].toString();
        // Depth 0 is an entry hung directly under the disk.
        EXPECT_EQ(line[QStringLiteral("depth")].toInt(), path.count(QLatin1Char('\\')) - 1) << path.toStdString();
        shown.insert({line[QStringLiteral("name")].toString(), path,
                      line[QStringLiteral("type")].toString() == QLatin1String("directory") ? EntryType::Directory
                                                                                           : EntryType::File});
    }
    EXPECT_EQ(tree.size(), static_cast<qsizetype>(expected.size()));
    EXPECT_EQ(shown, expected);
}

namespace {

// Masters `tree` with the given options, then overwrites, in the name as
// recorded in the chosen tree, its character 'z' with NUL.
QString imageWithLeadingNul(const QString& workDir, const QStringList& options, const QByteArray& recordedName)
{
    const QString image = workDir + QStringLiteral("/nul.iso");
    QByteArray bytes = makeImage(QStringLiteral("genisoimage"),
                                 QStringList{QStringLiteral("-quiet")} << options
                                     << QStringList{QStringLiteral("-o"), image, workDir + QStringLiteral("/tree")},
                                 image);
    // Directory names stand in the path tables as well as in their records.
    const qsizetype nul = recordedName.indexOf('z');
    qsizetype found = 0;
    for (qsizetype at = bytes.indexOf(recordedName); at >= 0; at = bytes.indexOf(recordedName, at + 1), ++found)
        bytes[at + nul] = '\0';
    if (found == 0)
        return QString();
    return writeWholeFile(image, bytes) ? image : QString();
}

QByteArray ucs2(const char* ascii)
{
    QByteArray bytes;
    for (const char* c = ascii; *c; ++c)
        bytes.append('\0').append(*c);
    return bytes;
}

} // namespace

namespace {

// The two trees whose names can hold a NUL once patched in.
struct NamedTree {
    const char* tree;
    QStringList options;
    bool ucs2Names;
};
const NamedTree kNamedTrees[] = {
    {"Rock Ridge", {QStringLiteral("-R")}, false},
    {"Joliet", {QStringLiteral("-J")}, true},
};

// Masters a tree of the folder `folder` holding inside.txt beside the file
// `sibling`, with the folder's 'z' made NUL in the chosen tree's names, and
// walks it. Empty rows when the image cannot be made or opened.
std::vector<NewEntry> walkWithNulInFolderName(const NamedTree& named, const char* folder, const char* sibling,
                                              WalkSummary* summary)
{
    QTemporaryDir work;
    const QString folderPath = QStringLiteral("tree/") + QLatin1String(folder);
    QDir(work.path()).mkpath(folderPath);
    if (!writeWholeFile(work.filePath(folderPath + QStringLiteral("/inside.txt")), "in") ||
        !writeWholeFile(work.filePath(QStringLiteral("tree/") + QLatin1String(sibling)), "s"))
        return {};
    const QByteArray recorded = named.ucs2Names ? ucs2(folder) : QByteArray(folder);
    const QString image = imageWithLeadingNul(work.path(), named.options, recorded);
    if (image.isEmpty())
        return {};
    DiskImageOpening opening = openDiskImage(image);
    if (!opening.image)
        return {};
    return walkAll(opening.image->source, summary);
}

} // namespace

// A recorded name that begins with NUL dropped the directory and everything
// below it while the walk said "Done!".
TEST(EntryNames, ImageNameStartingWithNulIsStoredEscapedAndCounted)
{
    if (!haveTool("genisoimage"))
        GTEST_SKIP() << "genisoimage is not installed";
    for (const NamedTree& named : kNamedTrees) {
        WalkSummary summary;
        const std::vector<NewEntry> rows = walkWithNulInFolderName(named, "zq_folder", "other.txt", &summary);
        // The image library ends a name at its first NUL: what is left to
        // show is the NUL itself.
        const std::set<StoredName> expected{
            {QStringLiteral("/00"), QStringLiteral("\\/00"), EntryType::Directory},
            {QStringLiteral("inside.txt"), QStringLiteral("\\/00\\inside.txt"), EntryType::File},
            {QStringLiteral("other.txt"), QStringLiteral("\\other.txt"), EntryType::File},
        };
        EXPECT_EQ(stored(rows), expected) << named.tree;
        EXPECT_EQ(summary.renamedEntries, 1) << named.tree;
        ScanResult result;
        result.walk = summary;
        result.rowsStored = static_cast<std::int64_t>(rows.size());
        EXPECT_EQ(scanStatusText(result),
                  QStringLiteral("Done, but 1 name held characters no file name may hold; it is shown escaped."))
            << named.tree;
    }
}

// The image libraries end a name at its first NUL, so a directory recorded as
// "q" NUL "folder" arrived as "q" beside a file "q": two entries shared one
// path and the tree showed one of them.
TEST(EntryNames, ImageNameCutAtANulBesideItsNamesakeKeepsAPathOfItsOwn)
{
    if (!haveTool("genisoimage"))
        GTEST_SKIP() << "genisoimage is not installed";
    for (const NamedTree& named : kNamedTrees) {
        WalkSummary summary;
        const std::vector<NewEntry> rows = walkWithNulInFolderName(named, "qzfolder", "q", &summary);
        const std::set<StoredName> expected{
            {QStringLiteral("q"), QStringLiteral("\\q"), EntryType::File},
            {QStringLiteral("q/00"), QStringLiteral("\\q/00"), EntryType::Directory},
            {QStringLiteral("inside.txt"), QStringLiteral("\\q/00\\inside.txt"), EntryType::File},
        };
        EXPECT_EQ(stored(rows), expected) << named.tree;
        EXPECT_EQ(summary.renamedEntries, 1) << named.tree;
    }
}
