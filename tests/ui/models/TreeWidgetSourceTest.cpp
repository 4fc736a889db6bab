/*
 * Checks that TreeWidgetSource lets the CPrintTvw print job walk a QTreeWidget as it would a tree
 * in memory. Each test builds a widget, wraps it in a source, and either walks nodes directly or
 * prints through a RecordingPrinter and compares the placed texts. The tests cover the printed
 * output, the selected item as start node, the empty widget, sibling lookups asked in any order,
 * and a directory of 100000 entries.
 */
#include "support/MemoryTree.h"
#include "support/PrintTestSupport.h"

#include "core/tree/CPrintTvw.h"
#include "core/tree/RecordingPrinter.h"
#include "ui/models/TreeWidgetSource.h"

#include <QTreeWidget>

#include <gtest/gtest.h>


using namespace orvandel;
namespace support = orvandel::testing;

namespace {

// Builds the example tree: Disk A (Music (a.mp3), Docs), Disk B.
void fillExample(QTreeWidget& widget)
{
    // This shape must match support::kExampleOutline, because the first test expects both
    // printouts to be equal.
    auto* diskA = new QTreeWidgetItem(&widget, QStringList{"Disk A"});
    auto* music = new QTreeWidgetItem(diskA, QStringList{"Music"});
    new QTreeWidgetItem(music, QStringList{"a.mp3"});
    new QTreeWidgetItem(diskA, QStringList{"Docs"});
    new QTreeWidgetItem(&widget, QStringList{"Disk B"});
}

// Runs one job set up like the print commands, with the given style, and returns each text the
// printer placed.
std::vector<support::Placed> printThrough(TreeSource& tree, qint32 printStyle, RecordingPrinter& printer)
{
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.setPrintStyle(printStyle);
    job.tvwToPrint = &tree;
    // EXPECT rather than ASSERT, so a wrong outcome is still reported together with the texts
    // compared after it.
    EXPECT_EQ(job.PrintTvw(), PrintOutcome::Printed);
    return support::placedTexts(printer);
}

} // namespace

TEST(TreeWidgetSource, PrintsAWidgetExactlyAsTheSameTreeInMemory)
{
    QTreeWidget widget;
    fillExample(widget);
    TreeWidgetSource source(widget);
    support::MemoryTree memory = support::MemoryTree::fromOutline(support::kExampleOutline);

    RecordingPrinter fromWidget;
    RecordingPrinter fromMemory;
    EXPECT_EQ(printThrough(source, 1, fromWidget), printThrough(memory, 1, fromMemory));
    EXPECT_EQ(fromWidget.outputs(), fromMemory.outputs());
}

TEST(TreeWidgetSource, SelectedItemIsTheStartNode)
{
    QTreeWidget widget;
    fillExample(widget);
    TreeWidgetSource source(widget);
    EXPECT_EQ(source.selectedNode(), nullptr);

    // Music is the first child of Disk A, the first top-level item.
    QTreeWidgetItem* music = widget.topLevelItem(0)->child(0);
    music->setSelected(true);
    ASSERT_EQ(source.selectedNode(), music);

    RecordingPrinter printer;
    // With style 2 the print starts at the selected Music item, so only Music and its child a.mp3
    // are placed, a.mp3 indented 300.
    const std::vector<support::Placed> expected{
        {"Analysis of ", 5112, 0}, {"", 0, 336}, {"", 0, 672}, {"Music", 0, 1008}, {"a.mp3", 300, 1300}};
    EXPECT_EQ(printThrough(source, 2, printer), expected);
}

TEST(TreeWidgetSource, EmptyWidgetHasNoNodes)
{
    QTreeWidget widget;
    TreeWidgetSource source(widget);
    EXPECT_FALSE(source.hasNodes());
    EXPECT_EQ(source.firstNode(), nullptr);
}

TEST(TreeWidgetSource, SiblingsAreFoundInAnyOrderOfAsking)
{
    QTreeWidget widget;
    for (const char* name : {"r0", "r1", "r2", "r3"})
        new QTreeWidgetItem(&widget, QStringList{name});
    TreeWidgetSource source(widget);

    const struct {
        int row;
        const char* next;
    } asks[] = {{2, "r3"}, {0, "r1"}, {3, nullptr}, {1, "r2"}, {0, "r1"}};
    for (const auto& ask : asks) {
        SCOPED_TRACE(ask.row);
        const TreeSource::Node next = source.nextSibling(widget.topLevelItem(ask.row));
        if (!ask.next) {
            EXPECT_EQ(next, nullptr);
        } else {
            EXPECT_EQ(source.text(next), ask.next);
        }
    }
}

namespace {

constexpr int kEntries = 100000;

// One root, "Dir", holding "Entry 1" to "Entry 100000".
void fillHugeDirectory(QTreeWidget& widget)
{
    auto* dir = new QTreeWidgetItem(&widget, QStringList{"Dir"});
    QList<QTreeWidgetItem*> entries;
    entries.reserve(kEntries);
    for (int i = 1; i <= kEntries; ++i)
        entries.append(new QTreeWidgetItem(QStringList{QStringLiteral("Entry %1").arg(i)}));
    // Adds all entries to Dir in one call instead of one at a time.
    dir->addChildren(entries);
}

} // namespace

TEST(TreeWidgetSource, RunOfSiblingsIsWalkedToTheEnd)
{
    QTreeWidget widget;
    fillHugeDirectory(widget);
    TreeWidgetSource source(widget);

    int visited = 0;
    for (auto node = source.firstChild(source.firstNode()); node; node = source.nextSibling(node))
        ++visited;
    EXPECT_EQ(visited, kEntries);
}

TEST(TreeWidgetSource, HundredThousandEntryDirectoryPrints)
{
    // A walk that nested once per sibling would exhaust the stack here.
    QTreeWidget widget;
    fillHugeDirectory(widget);
    TreeWidgetSource source(widget);

    RecordingPrinter printer;
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.setTitle(QString());
    job.tvwToPrint = &source;

    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);

    const std::vector<support::Placed> texts = support::placedTexts(printer);
    // One text for Dir plus one for each of the 100000 entries.
    ASSERT_EQ(texts.size(), static_cast<size_t>(kEntries + 1));
    // 51 entries follow Dir on page 1 and 52 fill each later page, 292 twips
    // apart: 99949 more entries take 1923 pages, the last holding 5.
    EXPECT_EQ(texts.back(), (support::Placed{"Entry 100000", 300, 4 * 292, 1924}));
    // The document's end is the last output recorded, and it must report the same 1924 pages.
    EXPECT_EQ(std::get<RecordingPrinter::EndedDocument>(printer.outputs().back()).pages, 1924);
}
