/*
 * Runs CPrintTvw tree print jobs through a SystemPrinter that writes a PDF file, and reads the
 * file back with the external pdftotext tool, either as plain text or as word boxes. The tests
 * check the contents, the indentation, page breaks and footers, measurements in twips, and the
 * failure paths. Each job is built the same way: a printer, a job over it,
 * configureLikePrintCommands, then tvwToPrint pointed at a TreeWidgetSource wrapping a
 * QTreeWidget. Events hooks the job's three callbacks and records their names in order, so a test
 * can check which fired and when.
 */
#include "support/PrintTestSupport.h"

#include "core/tree/CPrintTvw.h"
#include "ui/kit/SystemPrinter.h"
#include "ui/models/TreeWidgetSource.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace orvandel;
namespace support = orvandel::testing;

namespace {

// The text pdftotext reads from a PDF file (pages end with a form feed),
// or empty when it fails.
QString pdfText(const QString& pdfPath, const QStringList& options = {})
{
    // Options come before the fixed arguments. The output path "-" sends the text to standard
    // output, decoded below as UTF-8.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  QStringList(options) << QStringLiteral("-enc") << QStringLiteral("UTF-8") << pdfPath
                                       << QStringLiteral("-"));
    // A timeout after sixty seconds, a crash or a non-zero exit all give an empty string, which
    // the tests then reject with ASSERT_FALSE(isEmpty).
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Where each word stands, in points from the page's top-left corner.
std::map<QString, QPointF> wordPositions(const QString& pdfPath)
{
    // With -bbox, pdftotext writes each word as an element with xMin and yMin attributes. The
    // pattern captures x, y and the word itself, and it is compiled only once.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    std::map<QString, QPointF> positions;
    const QString html = pdfText(pdfPath, {QStringLiteral("-bbox")});
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const auto found = match.next();
        // emplace keeps the first position seen for a word; later copies of the same text are
        // ignored.
        positions.emplace(found.captured(3), QPointF(found.captured(1).toDouble(), found.captured(2).toDouble()));
    }
    return positions;
}

// The umlauts check that non-ASCII text reaches the PDF intact under UTF-8.
const QStringList kNodeTexts{"Disk A", "Müsik für Jürgen", "a.mp3", "Docs", "Disk B"};

// Builds two top-level disks. Disk A holds a folder with one file, plus Docs. The widget owns
// every item it is given.
void fillExample(QTreeWidget& widget)
{
    auto* diskA = new QTreeWidgetItem(&widget, QStringList{kNodeTexts[0]});
    auto* music = new QTreeWidgetItem(diskA, QStringList{kNodeTexts[1]});
    new QTreeWidgetItem(music, QStringList{kNodeTexts[2]});
    new QTreeWidgetItem(diskA, QStringList{kNodeTexts[3]});
    new QTreeWidgetItem(&widget, QStringList{kNodeTexts[4]});
}

struct Events {
    void attach(CPrintTvw& job)
    {
        job.ProcessingTreeView = [this] { raised << QStringLiteral("ProcessingTreeView"); };
        job.SendingToPrinter = [this] { raised << QStringLiteral("SendingToPrinter"); };
        job.PrintJobComplete = [this] { raised << QStringLiteral("PrintJobComplete"); };
    }
    QStringList raised;
};

} // namespace

TEST(SystemPrinter, PdfHoldsTheTitleAndEveryNode)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tree.pdf"));
    QTreeWidget widget;
    fillExample(widget);
    TreeWidgetSource source(widget);
    SystemPrinter printer(SystemPrinter::PdfFile{pdf});
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.tvwToPrint = &source;
    Events events;
    events.attach(job);

    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed) << printer.errorString().toStdString();
    // All three events fire, in this order, once per successful job.
    EXPECT_EQ(events.raised, (QStringList{"ProcessingTreeView", "SendingToPrinter", "PrintJobComplete"}));

    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("Analysis of"))) << text.toStdString();
    for (const QString& node : kNodeTexts)
        EXPECT_TRUE(text.contains(node)) << node.toStdString() << " missing from\n" << text.toStdString();
    // pdftotext ends each page with a form feed, so exactly one form feed means the small tree
    // fits on one page.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1);
}

TEST(SystemPrinter, PdfIndentsEachLevelByThreeHundredTwips)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("indent.pdf"));
    QTreeWidget widget;
    auto* root = new QTreeWidgetItem(&widget, QStringList{"Root"});
    auto* level1 = new QTreeWidgetItem(root, QStringList{"One"});
    new QTreeWidgetItem(level1, QStringList{"Two"});
    TreeWidgetSource source(widget);
    SystemPrinter printer(SystemPrinter::PdfFile{pdf});
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.tvwToPrint = &source;
    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);

    // 300 twips are 15 points; the 100-twip gap puts each level at least 5
    // points lower than a line alone would.
    const auto words = wordPositions(pdf);
    // Checked with count first, because at() would throw if pdftotext split or lost a word.
    ASSERT_TRUE(words.count("Root") && words.count("One") && words.count("Two"));
    EXPECT_NEAR(words.at("One").x() - words.at("Root").x(), 15.0, 0.5);
    EXPECT_NEAR(words.at("Two").x() - words.at("Root").x(), 30.0, 0.5);
    // y grows downwards from the top of the page, so a positive difference means "One" sits below
    // "Root".
    EXPECT_GT(words.at("One").y() - words.at("Root").y(), 5.0);
}

TEST(SystemPrinter, LongPdfBreaksPagesWithOneFooterEach)
{
    // Enough entries to need several pages; the ASSERT_GT on pages below depends on it.
    constexpr int kEntries = 250;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    QTreeWidget widget;
    auto* root = new QTreeWidgetItem(&widget, QStringList{"Root"});
    for (int i = 1; i <= kEntries; ++i)
        new QTreeWidgetItem(root, QStringList{QStringLiteral("Entry %1").arg(i)});
    TreeWidgetSource source(widget);
    SystemPrinter printer(SystemPrinter::PdfFile{pdf});
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.setPrintFooter(true);
    job.tvwToPrint = &source;
    ASSERT_EQ(job.PrintTvw(), PrintOutcome::Printed);

    QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
    // Every page ends with a form feed, so the split leaves one empty piece after the last page.
    pages.removeLast(); // after the last form feed
    ASSERT_GT(pages.size(), 1);
    static const QRegularExpression pageText(QStringLiteral("-Page (\\d+)-"));
    for (qsizetype page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(::testing::Message() << "page " << page + 1);
        QStringList numbers;
        for (auto match = pageText.globalMatch(pages[page]); match.hasNext();)
            numbers << match.next().captured(1);
        // Each page holds exactly one footer, and it carries that page's own number: page 1 shows
        // "-Page 1-".
        EXPECT_EQ(numbers, QStringList{QString::number(page + 1)});
    }
    const QString all = pages.join(QLatin1Char('\n'));
    for (int i = 1; i <= kEntries; ++i) {
        // The \b boundaries stop "Entry 1" from matching inside "Entry 10". A count of one means
        // no entry was lost or repeated at a page break.
        const QRegularExpression entry(QStringLiteral("\\bEntry %1\\b").arg(i));
        EXPECT_EQ(all.count(entry), 1) << "Entry " << i;
    }
}

TEST(SystemPrinter, MeasuresInTwips)
{
    QTemporaryDir dir;
    SystemPrinter printer(SystemPrinter::PdfFile{dir.filePath(QStringLiteral("m.pdf"))});
    // Letter or A4 (which PDF pages hold to whole points), as the locale prefers.
    const bool letter = std::abs(printer.Width() - 12240) <= 10;
    const bool a4 = std::abs(printer.Width() - 11906) <= 10;
    EXPECT_TRUE(letter || a4) << printer.Width();
    EXPECT_NEAR(printer.Height(), a4 ? 16838 : 15840, 10);
    EXPECT_GT(printer.printableHeight(), 0.8 * printer.Height());
    EXPECT_LE(printer.printableHeight(), printer.Height());

    printer.setFontSize(8);
    EXPECT_EQ(printer.FontSize(), 8);
    // An 8-point line is 160 twips of type plus some leading.
    EXPECT_GE(printer.TextHeight(QStringLiteral("Footer")), 160.0);
    EXPECT_LE(printer.TextHeight(QStringLiteral("Footer")), 260.0);
    const double width = printer.TextWidth(QStringLiteral("Analysis of "));
    EXPECT_GT(width, 500.0);
    EXPECT_LT(width, 1500.0);
    printer.setFontSize(16);
    // Doubling the font size should double the width, give or take 10%.
    EXPECT_NEAR(printer.TextWidth(QStringLiteral("Analysis of ")), 2 * width, 0.1 * width);
}

TEST(SystemPrinter, UnwritablePdfFailsTheJobWithoutEvents)
{
    QTemporaryDir dir;
    // The subdirectories do not exist in the fresh temporary directory, so the file cannot be
    // created.
    const QString pdf = dir.filePath(QStringLiteral("missing/dir/tree.pdf"));
    QTreeWidget widget;
    fillExample(widget);
    TreeWidgetSource source(widget);
    SystemPrinter printer(SystemPrinter::PdfFile{pdf});
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.tvwToPrint = &source;
    Events events;
    events.attach(job);

    EXPECT_EQ(job.PrintTvw(), PrintOutcome::PrinterFailed);
    EXPECT_TRUE(printer.failed());
    EXPECT_TRUE(printer.errorString().contains(pdf)) << printer.errorString().toStdString();
    EXPECT_TRUE(events.raised.isEmpty());
    // No partial file may be left behind after the failure.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(SystemPrinter, WithoutAPrinterTheJobFailsWithoutEvents)
{
    // Only on a machine without a default printer can this run without sending a real job.
    if (SystemPrinter::hasDefaultPrinter())
        GTEST_SKIP() << "this machine has a printer; the test must not print on it";
    QTreeWidget widget;
    fillExample(widget);
    TreeWidgetSource source(widget);
    SystemPrinter printer;
    CPrintTvw job(printer);
    support::configureLikePrintCommands(job, 1);
    job.tvwToPrint = &source;
    Events events;
    events.attach(job);

    EXPECT_EQ(job.PrintTvw(), PrintOutcome::PrinterFailed);
    // The exact wording is checked, since it is the message the user sees.
    EXPECT_EQ(printer.errorString(), "No printer is available.");
    EXPECT_TRUE(events.raised.isEmpty());
}

TEST(SystemPrinter, DocumentLeftOpenIsCancelled)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cancelled.pdf"));
    {
        // The printer is destroyed at the end of this block after printing a line, without the
        // document ever being finished; the file must not exist afterwards.
        SystemPrinter printer(SystemPrinter::PdfFile{pdf});
        printer.printLine(QStringLiteral("half a job"));
        ASSERT_FALSE(printer.failed());
    }
    EXPECT_FALSE(QFile::exists(pdf));
}
