#include "support/MemoryTree.h"
#include "support/PrintTestSupport.h"

#include "core/tree/CPrintTvw.h"
#include "core/tree/RecordingPrinter.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvandel;
namespace support = orvandel::testing;
using support::MemoryTree;
using support::Placed;
using Line = RecordingPrinter::DrawnLine;
using Text = RecordingPrinter::PrintedText;

namespace {

const QDateTime kPrintTime(QDate(2024, 3, 5), QTime(14, 7, 9));

// A root and its files, the files at level 1: node lines are 192 twips high
// and each file's line starts 292 twips below the one before.
MemoryTree directoryOf(int files)
{
    MemoryTree tree;
    const int root = tree.addNode(-1, QStringLiteral("Dir"));
    for (int i = 1; i <= files; ++i)
        tree.addNode(root, QStringLiteral("File %1").arg(i));
    return tree;
}

// A root with 15 directories of one file each: 31 lines that fill three pages
// of 3800 printable twips, or of 3136 above a footer. Either way the break to
// page 2 falls on a directory (a sibling's line), the break to page 3 on a file
// (a first child's line).
MemoryTree threePageTree()
{
    MemoryTree tree;
    const int root = tree.addNode(-1, QStringLiteral("Dir"));
    for (int i = 1; i <= 15; ++i) {
        const int sub = tree.addNode(root, QStringLiteral("Sub %1").arg(i));
        tree.addNode(sub, QStringLiteral("File %1").arg(i));
    }
    return tree;
}

const RecordingPrinter::Paper kThreePagePaper{12240, 4000, 3800};

void print(TreeSource& tree, RecordingPrinter& printer, bool footer)
{
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.setTitle(QString());
    job.setPrintFooter(footer);
    job.setClock([] { return kPrintTime; });
    job.tvwToPrint = &tree;
    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);
}

int pagesOf(const RecordingPrinter& printer)
{
    const auto& last = printer.outputs().back();
    return std::get<RecordingPrinter::EndedDocument>(last).pages;
}

} // namespace

TEST(CPrintTvwPages, SiblingsCrossingAPageRunTheirTrunkFromTheTopOfTheNewPage)
{
    // Files 1 to 9 fit on page 1 (File 9 ends at 2820); File 10's connectors
    // stay at the foot of page 1 and its line begins page 2.
    MemoryTree tree = directoryOf(12);
    RecordingPrinter printer(RecordingPrinter::Paper{12240, 4000, 2900});
    print(tree, printer, false);

    const std::vector<Placed> texts = support::placedTexts(printer);
    ASSERT_EQ(texts.size(), 13U);
    EXPECT_EQ(texts[9], (Placed{"File 9", 300, 2628, 1}));
    EXPECT_EQ(texts[10], (Placed{"File 10", 300, 0, 2}));
    EXPECT_EQ(texts[11], (Placed{"File 11", 300, 292, 2}));
    EXPECT_EQ(texts[12], (Placed{"File 12", 300, 584, 2}));

    const std::vector<Line> lines = printer.lines();
    const std::vector<Line> lastNine(lines.end() - 9, lines.end());
    const std::vector<Line> expected{
        {200, 2820, 200, 2920, 1, 7}, // File 10: drop, trunk from File 1's drop, stub
        {200, 192, 200, 2920, 1, 7},
        {200, 2920, 300, 2920, 1, 7},
        {200, 192, 200, 292, 2, 7}, // File 11: its trunk starts at the top of page 2
        {200, 0, 200, 292, 2, 7},
        {200, 292, 300, 292, 2, 7},
        {200, 484, 200, 584, 2, 7},
        {200, 0, 200, 584, 2, 7},
        {200, 584, 300, 584, 2, 7},
    };
    EXPECT_EQ(lastNine, expected);
    EXPECT_EQ(pagesOf(printer), 2);
}

TEST(CPrintTvwPages, EveryPageCarriesExactlyOneFooterWithItsNumber)
{
    MemoryTree tree = threePageTree();
    RecordingPrinter printer(kThreePagePaper);
    print(tree, printer, true);

    ASSERT_EQ(pagesOf(printer), 3);
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(kPrintTime.date(), QLocale::ShortFormat);
    const QString time = locale.toString(kPrintTime.time(), QLocale::ShortFormat);
    // The footer's line is 144 twips high in 6 points: 6 of them above the
    // bottom of the 4000-twip paper put it at 3136. "-Page n-" is 576 wide.
    const double timeX = 12240 - 2.5 * static_cast<double>(time.size()) * 72;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(::testing::Message() << "page " << page);
        std::vector<Text> footer;
        for (const Text& text : printer.texts()) {
            if (text.fontSize == 6 && text.page == page)
                footer.push_back(text);
        }
        // Bold stays as the footer finds it: the printer's plain start on page
        // 1, the node lines' bold on the pages a node line began.
        const bool bold = page != 1;
        const std::vector<Text> expected{
            {date, 0, 3136, page, 6, bold, false},
            {time, timeX, 3136, page, 6, bold, false},
            {QStringLiteral("-Page %1-").arg(page), 5832, 3136, page, 6, bold, false},
        };
        EXPECT_EQ(footer, expected);
    }
    EXPECT_EQ(support::pageTexts(printer).size(), 3U);
}

TEST(CPrintTvwPages, NodeLinesKeepAboveTheFooter)
{
    // The printable area runs on below the footer; lines printed there used to
    // be overprinted by it. With a footer at 3136, the page must fill as if it
    // ended there, and the footer must leave positions and fonts as they were.
    MemoryTree tree = threePageTree();
    RecordingPrinter withFooter(kThreePagePaper);
    RecordingPrinter endingAtTheFooter(RecordingPrinter::Paper{12240, 4000, 3136});
    print(tree, withFooter, true);
    print(tree, endingAtTheFooter, false);

    EXPECT_EQ(support::placedTexts(withFooter), support::placedTexts(endingAtTheFooter));
    EXPECT_EQ(withFooter.lines(), endingAtTheFooter.lines());
    for (const Text& text : withFooter.texts()) {
        const bool inFooter = text.y == 3136;
        EXPECT_EQ(text.fontSize, inFooter ? 6 : 8) << text.text.toStdString();
        if (!inFooter) {
            EXPECT_LE(text.y + 192, 3136) << text.text.toStdString();
        }
    }
}

TEST(CPrintTvwPages, LevelTrunkRestartsAtTheTopAfterAFirstChildBeganThePage)
{
    // File 13, Sub 13's first child, is the first line of page 3; Sub 14's
    // trunk on page 3 must start at the top, not at Sub 1's drop on page 1.
    MemoryTree tree = threePageTree();
    RecordingPrinter printer(kThreePagePaper);
    print(tree, printer, false);

    const std::vector<Placed> texts = support::placedTexts(printer);
    const auto file13 = std::find_if(texts.begin(), texts.end(), [](const Placed& p) { return p.text == "File 13"; });
    ASSERT_NE(file13, texts.end());
    EXPECT_EQ(*file13, (Placed{"File 13", 600, 0, 3}));
    const auto sub14 = file13 + 1;
    EXPECT_EQ(*sub14, (Placed{"Sub 14", 300, 292, 3}));
    const Line trunk{200, 0, 200, 292, 3, 7};
    const std::vector<Line> lines = printer.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), trunk), lines.end());
}

TEST(CPrintTvwPages, FooterNeverBeginsANewPage)
{
    // Six footer lines above the paper's foot, unless the printable area ends
    // sooner: then the footer moves up to the last place that holds it.
    const struct {
        const char* name;
        RecordingPrinter::Paper paper;
        double footerY;
    } cases[] = {
        {"printable to the paper's foot", {12240, 15840, 15840}, 14976},
        {"printable area ends just below the footer", {12240, 15840, 15120}, 14976},
        {"printable area ends above the footer", {12240, 15840, 14000}, 13856},
        {"printable area ends within the footer's line", {12240, 15840, 15000}, 14856},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTree tree = MemoryTree::fromOutline(support::kExampleOutline);
        RecordingPrinter printer(c.paper);
        print(tree, printer, true);

        EXPECT_EQ(pagesOf(printer), 1);
        const auto footers = support::pageTexts(printer);
        ASSERT_EQ(footers.size(), 1U);
        EXPECT_EQ(footers[0].y, c.footerY);
        EXPECT_EQ(footers[0].page, 1);
    }
}

TEST(CPrintTvwPages, RecordingPrinterBreaksPagesOnlyForLinesThatDoNotFit)
{
    const struct {
        const char* name;
        double startY;
        int page;
        double printedY;
    } cases[] = {
        {"fits exactly", 2900 - 240, 1, 2660},
        {"one twip too low", 2900 - 239, 2, 0},
        {"at the top of a page, even when taller than it", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrinter printer(RecordingPrinter::Paper{12240, 4000, c.startY == 0 ? 100 : 2900});
        printer.setCurrentX(300);
        printer.setCurrentY(c.startY);
        printer.printLine(QStringLiteral("line"));
        const std::vector<Text> expected{{"line", 300, c.printedY, c.page, 10, false, true}};
        EXPECT_EQ(printer.texts(), expected);
        EXPECT_EQ(printer.Page(), c.page);
        EXPECT_EQ(printer.CurrentY(), c.printedY + 240);
        EXPECT_EQ(printer.CurrentX(), 0);
    }
}
