#include "support/MemoryTree.h"
#include "support/PrintTestSupport.h"

#include "core/tree/CPrintTvw.h"
#include "core/tree/RecordingPrinter.h"

#include <gtest/gtest.h>

using namespace orvandel;
namespace support = orvandel::testing;
using support::MemoryTree;
using support::Placed;
using Text = RecordingPrinter::PrintedText;
using Line = RecordingPrinter::DrawnLine;
using Output = RecordingPrinter::Output;

namespace {

// Node lines in 8 points are 192 twips high in the recording printer, and
// each level below the start level adds a 100-twip gap.
std::vector<Placed> printedExample(qint32 connectorStyle, RecordingPrinter& printer)
{
    // A fresh tree each call, so a case cannot see another case's selection.
    MemoryTree tree = MemoryTree::fromOutline(support::kExampleOutline);
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, connectorStyle);
    // No title, so Disk A starts at y 0 and the expected positions need no title offset.
    job.setTitle(QString());
    job.tvwToPrint = &tree;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_EQ(job.PrintTvw(), PrintOutcome::Printed);
    return support::placedTexts(printer);
}

} // namespace

TEST(CPrintTvwLayout, ExampleTreePrintsEveryTextAndConnectorToTheTwip)
{
    MemoryTree tree = MemoryTree::fromOutline(support::kExampleOutline);
    RecordingPrinter printer;
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.tvwToPrint = &tree;

    // Worked from the numbers above. The title starts at (12240 - 2016) / 2 = 5112, and Disk A at
    // 3 × 336 = 1008. Music starts at 1008 + 192 + 100 = 1300, and its connector drops at x 200,
    // 100 left of its 300 indent, from Disk A's foot at 1200. Docs repeats the pattern one line
    // lower and also draws the trunk from 1200.
    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);

    // "Analysis of " is 12 characters, 2016 twips wide in 14 points, on paper
    // 12240 twips wide; a 14-point line is 336 twips high.
    const std::vector<Output> expected{
        Text{"Analysis of ", 5112, 0, 1, 14, true, true},
        Text{"", 0, 336, 1, 14, true, true},
        Text{"", 0, 672, 1, 14, true, true},
        Text{"Disk A", 0, 1008, 1, 8, true, true},
        Line{200, 1200, 200, 1300, 1, 7}, // Music's drop
        Line{200, 1300, 300, 1300, 1, 7}, // Music's stub
        Text{"Music", 300, 1300, 1, 8, true, true},
        Line{500, 1492, 500, 1592, 1, 7},
        Line{500, 1592, 600, 1592, 1, 7},
        Text{"a.mp3", 600, 1592, 1, 8, true, true},
        Line{200, 1784, 200, 1884, 1, 7}, // Docs' drop
        Line{200, 1200, 200, 1884, 1, 7}, // the trunk from the top of Music's drop
        Line{200, 1884, 300, 1884, 1, 7},
        Text{"Docs", 300, 1884, 1, 8, true, true},
        Text{"Disk B", 0, 2076, 1, 8, true, true},
        RecordingPrinter::EndedDocument{1},
    };
    // Compares the whole sequence, so the order of drop, trunk and stub lines and the
    // EndedDocument at the end are checked too.
    EXPECT_EQ(printer.outputs(), expected);
}

// Style 1 indents and draws seven connector lines, and style 2 indents without lines. Any other
// value, 0 and -1 included, prints every line flush left and straight below the one before: 192
// apart, so Disk B lands at 4 × 192 = 768.
TEST(CPrintTvwLayout, ConnectorStyleDecidesIndentGapsAndLines)
{
    const std::vector<Placed> indented{
        {"Disk A", 0, 0}, {"Music", 300, 292}, {"a.mp3", 600, 584}, {"Docs", 300, 876}, {"Disk B", 0, 1068}};
    const std::vector<Placed> flat{
        {"Disk A", 0, 0}, {"Music", 0, 192}, {"a.mp3", 0, 384}, {"Docs", 0, 576}, {"Disk B", 0, 768}};
    const struct {
        qint32 style;
        std::vector<Placed> texts;
        size_t lines;
    } cases[] = {
        {1, indented, 7},
        {2, indented, 0},
        {3, flat, 0},
        {0, flat, 0},
        {-1, flat, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ConnectorStyle " << c.style);
        RecordingPrinter printer;
        // printedExample fills the printer, so the line count below is read from the same run.
        EXPECT_EQ(printedExample(c.style, printer), c.texts);
        EXPECT_EQ(printer.lines().size(), c.lines);
    }
}

// With print style 2 the selected node is the start level: it prints at x 0 and its descendants
// indent from there. Disk B does not appear even when Disk A is selected.
TEST(CPrintTvwLayout, SelectedNodePrintsAtTheLeftEdgeWithOnlyItsDescendants)
{
    const struct {
        QString selected;
        std::vector<Placed> texts;
    } cases[] = {
        // Music has a following sibling, Docs, which must not print.
        {"Music", {{"Music", 0, 0}, {"a.mp3", 300, 292}}},
        {"Disk A", {{"Disk A", 0, 0}, {"Music", 300, 292}, {"a.mp3", 600, 584}, {"Docs", 300, 876}}},
        {"a.mp3", {{"a.mp3", 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        MemoryTree tree = MemoryTree::fromOutline(support::kExampleOutline);
        tree.select(c.selected);
        RecordingPrinter printer;
        CPrintTvw job(printer);
        support::configureLikePrintCommands(job, 1);
        job.setTitle(QString());
        // Style 2 is the one that starts from the selected node.
        job.setPrintStyle(2);
        job.tvwToPrint = &tree;

        ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);
        EXPECT_EQ(support::placedTexts(printer), c.texts);
    }
}

TEST(CPrintTvwLayout, SelectedNodesChildrenHangTheirConnectorFromTheLeftEdge)
{
    MemoryTree tree = MemoryTree::fromOutline(support::kExampleOutline);
    tree.select(QStringLiteral("Music"));
    RecordingPrinter printer;
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.setTitle(QString());
    job.setPrintStyle(2);
    job.tvwToPrint = &tree;

    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);
    // Music, now at the top, ends at 192, so the drop runs from 192 down to its child's line at
    // 292, then the stub runs right to the child's indent.
    const std::vector<Line> expected{{200, 192, 200, 292, 1, 7}, {200, 292, 300, 292, 1, 7}};
    EXPECT_EQ(printer.lines(), expected);
}

// A title is centred by its width: (12240 - 720) / 2 = 5760 for "Second". The two empty lines take
// the size and boldness of the title printed last: 10-point plain after "Second", 14-point bold in
// the other layout tests. With both titles the second starts at 336, the empty lines at 576 and
// 816, and Disk A at 816 + 240 = 1056.
TEST(CPrintTvwLayout, TitlesAreCentredAndFollowedByTwoEmptyLines)
{
    // "Second" is 6 characters: 720 twips wide in 10 points, lines 240 high.
    const struct {
        const char* name;
        QString title;
        QString secondTitle;
        std::vector<Text> head;
    } cases[] = {
        {"no titles", "", "", {{"Disk A", 0, 0, 1, 8, true, true}}},
        {"second title only",
         "",
         "Second",
         {{"Second", 5760, 0, 1, 10, false, true},
          {"", 0, 240, 1, 10, false, true},
          {"", 0, 480, 1, 10, false, true},
          {"Disk A", 0, 720, 1, 8, true, true}}},
        {"both titles",
         "Analysis of ",
         "Second",
         {{"Analysis of ", 5112, 0, 1, 14, true, true},
          {"Second", 5760, 336, 1, 10, false, true},
          {"", 0, 576, 1, 10, false, true},
          {"", 0, 816, 1, 10, false, true},
          {"Disk A", 0, 1056, 1, 8, true, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTree tree = MemoryTree::fromOutline(support::kExampleOutline);
        RecordingPrinter printer;
        CPrintTvw job(printer);
        support::configureLikePrintCommands(job, 1);
        job.setTitle(c.title);
        job.setSecondTitle(c.secondTitle);
        // Set explicitly so the 720-twip width and 240-twip height in the expectations hold.
        job.setSecondTitleFontSize(10);
        job.tvwToPrint = &tree;

        ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);
        const std::vector<Text> texts = printer.texts();
        ASSERT_GE(texts.size(), c.head.size());
        // Only the leading texts are compared, so the node lines after Disk A are not checked; the
        // cast is for iterator arithmetic.
        EXPECT_EQ(std::vector<Text>(texts.begin(), texts.begin() + static_cast<long>(c.head.size())), c.head);
    }
}

TEST(CPrintTvwLayout, LoneRootPrintsTitlesAndOneLine)
{
    MemoryTree tree = MemoryTree::fromOutline({"Only disk"});
    RecordingPrinter printer;
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.tvwToPrint = &tree;

    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);
    // The single root still follows the two empty lines, and with no children there is nothing to
    // connect.
    const std::vector<Placed> expected{{"Analysis of ", 5112, 0}, {"", 0, 336}, {"", 0, 672}, {"Only disk", 0, 1008}};
    EXPECT_EQ(support::placedTexts(printer), expected);
    EXPECT_TRUE(printer.lines().empty());
}
