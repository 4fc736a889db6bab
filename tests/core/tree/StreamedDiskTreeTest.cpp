// The disk as File > Print walks it: read one folder at a time from the
// catalogue, in the window's order, holding only the folders on the way down.

#include "support/PrintTestSupport.h"

#include "core/tree/CPrintTvw.h"
#include "core/tree/LoadedDisk.h"
#include "core/tree/RecordingPrinter.h"
#include "core/tree/StreamedDiskTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace orvandel;

namespace {

// Rows as the catalogue holds them: each with the ID of its folder's row
// (0: the top of the disk), read back in the order of ID.
struct StoredRow {
    std::int64_t parent;
    const char* path;
    EntryType type = EntryType::Directory;
};

class FakeFolders {
public:
    explicit FakeFolders(const std::vector<StoredRow>& rows)
    {
        for (const StoredRow& row : rows)
            add(row.parent, QString::fromUtf8(row.path), row.type);
    }

    std::int64_t add(std::int64_t parent, const QString& path, EntryType type)
    {
        m_rows.push_back({parent, path, type});
        return static_cast<std::int64_t>(m_rows.size());
    }

    bool read(std::int64_t folder, std::vector<FolderEntry>& out) const
    {
        ++reads;
        out.clear();
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].parent != folder)
                continue;
            const std::int64_t id = static_cast<std::int64_t>(i) + 1;
            FolderEntry row;
            row.entry.id = id;
            row.entry.fullPath = m_rows[i].path;
            row.entry.name = row.entry.fullPath.section(QLatin1Char('\\'), -1);
            row.entry.type = m_rows[i].type;
            for (const Row& other : m_rows)
                row.hasChildren = row.hasChildren || other.parent == id;
            out.push_back(std::move(row));
        }
        return true;
    }

    StreamedDiskTree::ReadFolder reader() const
    {
        return [this](std::int64_t folder, std::vector<FolderEntry>& out) { return read(folder, out); };
    }

    mutable int reads = 0;

private:
    struct Row {
        std::int64_t parent;
        QString path;
        EntryType type;
    };
    std::vector<Row> m_rows;
};

// Every node of a depth-first walk, one line each, two spaces per level.
void outlineOf(const TreeSource& tree, TreeSource::Node first, int depth, std::string& out)
{
    for (TreeSource::Node node = first; node; node = tree.nextSibling(node)) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree.text(node).toStdString() + '\n';
        outlineOf(tree, tree.firstChild(node), depth + 1, out);
    }
}

std::string outlineOf(const TreeSource& tree)
{
    std::string out;
    outlineOf(tree, tree.firstNode(), 0, out);
    return out;
}

// The window's tree of the same rows, every folder read as the window reads
// it (the top first, then each folder after its parent), fully opened.
void outlineOf(LoadedDisk& disk, const FakeFolders& folders, int parent, int depth, std::string& out)
{
    if (!disk.childrenRead(parent)) {
        std::vector<FolderEntry> rows;
        folders.read(disk.folderId(parent), rows);
        disk.addChildren(parent, std::move(rows));
    }
    for (int child : disk.childrenOf(parent)) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + disk.entry(child)->name.toStdString() + '\n';
        if (disk.hasChildren(child))
            outlineOf(disk, folders, child, depth + 1, out);
    }
}

std::string windowOutlineOf(const FakeFolders& folders)
{
    LoadedDisk disk;
    disk.load(QStringLiteral("7"), QStringLiteral("VOLUME"), QStringLiteral("Photos [7]"));
    std::string out = "Other [3]\nPhotos [7]\n";
    outlineOf(disk, folders, -1, 1, out);
    return out + "Last [9]\n";
}

struct OrderCase {
    const char* what;
    std::vector<StoredRow> rows;
};

class StreamedDiskTreeOrder : public ::testing::TestWithParam<OrderCase> {};

} // namespace

// The printout must list the disk as the window's tree lists it, node for
// node, however the rows were stored.
TEST_P(StreamedDiskTreeOrder, ListsTheDiskAsTheWindowsTreeDoes)
{
    const FakeFolders folders(GetParam().rows);
    const StreamedDiskTree tree({QStringLiteral("Other [3]"), QStringLiteral("Photos [7]"), QStringLiteral("Last [9]")},
                                1, folders.reader());
    const std::string expected = windowOutlineOf(folders);
    EXPECT_EQ(outlineOf(tree), expected);
    EXPECT_EQ(outlineOf(tree), expected) << "a second walk starts afresh";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamedDiskTreeOrder,
    ::testing::Values(
        OrderCase{"letter case ignored, the stored order kept among equals",
                  {{0, "\\b"}, {0, "\\B"}, {0, "\\a", EntryType::File}, {1, "\\b\\Z", EntryType::File},
                   {1, "\\b\\y"}, {0, "\\c"}, {5, "\\b\\y\\x", EntryType::File}}},
        OrderCase{"a path stored twice is listed once, with the first row's contents",
                  {{0, "\\b"}, {1, "\\b\\y"}, {1, "\\b\\y"}, {2, "\\b\\y\\one", EntryType::File},
                   {3, "\\b\\y\\two", EntryType::File}}},
        OrderCase{"non-ASCII names by character code, paths before their longer neighbours",
                  {{0, "\\Ärger"}, {0, "\\Zebra"}, {0, "\\a b.txt", EntryType::File}, {0, "\\a"},
                   {4, "\\a\\写真", EntryType::File}, {4, "\\a\\ноты", EntryType::File},
                   {1, "\\Ärger\\señal.txt", EntryType::File}}},
        OrderCase{"empty folders and an archive's members below the archive",
                  {{0, "\\leer"}, {0, "\\Backup"}, {2, "\\Backup\\2014.zip", EntryType::File},
                   {3, "\\Backup\\2014.zip\\docs"}, {4, "\\Backup\\2014.zip\\docs\\report.doc", EntryType::File},
                   {1, "\\leer\\auch leer"}}},
        OrderCase{"an entry left at the top when its folder came later stays there, once",
                  {{0, "\\a\\b\\late.txt", EntryType::File}, {0, "\\a"}, {2, "\\a\\b"},
                   {3, "\\a\\b\\late.txt", EntryType::File}, {3, "\\a\\b\\early.txt", EntryType::File}}},
        OrderCase{"a disk without entries", {}}),
    [](const auto& testCase) { return "Case" + std::to_string(testCase.index); });

// A disk of thousands of entries must print while holding only the folders
// on the way down to the line being printed, not the disk.
TEST(StreamedDiskTree, HoldsOnlyTheFoldersOnTheWayDown)
{
    FakeFolders folders(std::vector<StoredRow>{});
    int entries = 0;
    for (int top = 0; top < 20; ++top) {
        const QString topPath = QStringLiteral("\\Ordner %1").arg(top);
        const std::int64_t topId = folders.add(0, topPath, EntryType::Directory);
        ++entries;
        for (int sub = 0; sub < 20; ++sub) {
            const QString subPath = topPath + QStringLiteral("\\Teil %1").arg(sub);
            const std::int64_t subId = folders.add(topId, subPath, EntryType::Directory);
            ++entries;
            for (int file = 0; file < 10; ++file, ++entries)
                folders.add(subId, subPath + QStringLiteral("\\Datei %1.txt").arg(file), EntryType::File);
        }
    }
    StreamedDiskTree tree({QStringLiteral("Photos [7]"), QStringLiteral("Last [9]")}, 0, folders.reader());
    RecordingPrinter printer;
    CPrintTvw job(printer);
    orvandel::testing::configureLikePrintCommands(job, 1);
    job.tvwToPrint = &tree;
    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);

    // The title, two empty lines, both disks and every entry.
    EXPECT_EQ(printer.texts().size(), static_cast<std::size_t>(entries) + 2 + 3);
    // Both disks, one top folder's list, one of its folders' and one file list.
    EXPECT_LE(tree.mostHeldRows(), 2u + 20 + 20 + 10);
    EXPECT_EQ(tree.heldRows(), 2u) << "the walk's end lets go of every folder";
    // Files are never looked into: only the disk and its 420 folders are read.
    EXPECT_EQ(folders.reads, 1 + 20 + 400);
}
