/*
 * Runs whole CPrintTvw jobs over a MemoryTree into a RecordingPrinter and checks what a job
 * promises as a whole. That covers the outcome PrintTvw returns, when its three callbacks fire
 * against the printer's outputs, the message for an empty tree, and that no output is recorded
 * when the job cannot start or the printer has already failed. ObservedJob wires a job to a tree
 * and collects events and messages into lists, so each test mostly calls PrintTvw and compares.
 * Each test makes its own RecordingPrinter, except the last, which shares one printer between two
 * jobs on purpose.
 */
#include "support/MemoryTree.h"
#include "support/PrintTestSupport.h"

#include "core/tree/CPrintTvw.h"
#include "core/tree/RecordingPrinter.h"

#include <gtest/gtest.h>

using namespace orvandel;
namespace support = orvandel::testing;
using support::MemoryTree;
using Text = RecordingPrinter::PrintedText;

namespace {

// A job over the example tree, with the print commands' settings, that notes
// its events and messages.
struct ObservedJob {
    // The printer comes from the caller so the test can read its outputs after the job; an empty
    // outline gives a tree with no nodes.
    explicit ObservedJob(RecordingPrinter& printer, const QStringList& outline = support::kExampleOutline)
        : tree(MemoryTree::fromOutline(outline)), job(printer)
    {
        // Connector style 1 is the one the layout tests show drawing connector lines; the tests
        // here set it to get the full example output.
        support::configureLikePrintCommands(job, 1);
        // Both this pointer and the lambdas below capture this object, so an ObservedJob must stay
        // where it was built; a copy would still point at the original's tree and lists.
        job.tvwToPrint = &tree;
        // Each callback appends its own name, so the list records both which events fired and in
        // what order.
        job.ProcessingTreeView = [this] { events << QStringLiteral("ProcessingTreeView"); };
        job.SendingToPrinter = [this] { events << QStringLiteral("SendingToPrinter"); };
        job.PrintJobComplete = [this] { events << QStringLiteral("PrintJobComplete"); };
        job.showMessage = [this](const QString& text) { messages << text; };
    }

    // Declared before job, so the tree is built first in the constructor's initializer list.
    MemoryTree tree;
    CPrintTvw job;
    QStringList events;
    QStringList messages;
};

} // namespace

// Each callback copies the printer's outputs at the moment it fires, which pins down where in the
// output sequence each event falls.
TEST(CPrintTvwJob, EventsMarkTheFirstLineTheEndOfTheWalkAndTheEndedDocument)
{
    RecordingPrinter printer;
    ObservedJob observed(printer);
    // Index 0 holds ProcessingTreeView's snapshot, 1 SendingToPrinter's, 2 PrintJobComplete's.
    std::vector<RecordingPrinter::Output> seenAt[3];
    observed.job.ProcessingTreeView = [&] { seenAt[0] = printer.outputs(); };
    observed.job.SendingToPrinter = [&] { seenAt[1] = printer.outputs(); };
    observed.job.PrintJobComplete = [&] { seenAt[2] = printer.outputs(); };

    ASSERT_EQ(observed.job.PrintTvw(), PrintOutcome::Printed);

    // Titles, two empty lines and the start node's line, nothing more.
    ASSERT_EQ(seenAt[0].size(), 4U);
    EXPECT_EQ(std::get<Text>(seenAt[0].back()).text, "Disk A");
    // Every node printed, the document not yet ended.
    ASSERT_EQ(seenAt[1].size(), printer.outputs().size() - 1);
    EXPECT_EQ(std::get<Text>(seenAt[1].back()).text, "Disk B");
    // PrintJobComplete sees exactly the final outputs, so it fires after the document has ended
    // and adds nothing.
    EXPECT_EQ(seenAt[2], printer.outputs());
    EXPECT_TRUE(std::holds_alternative<RecordingPrinter::EndedDocument>(seenAt[2].back()));
}

TEST(CPrintTvwJob, EventsComeInOrderOncePerJob)
{
    RecordingPrinter printer;
    ObservedJob observed(printer);
    ASSERT_EQ(observed.job.PrintTvw(), PrintOutcome::Printed);
    EXPECT_EQ(observed.events, (QStringList{"ProcessingTreeView", "SendingToPrinter", "PrintJobComplete"}));
    EXPECT_TRUE(observed.messages.isEmpty());
}

TEST(CPrintTvwJob, EmptyTreeSaysNothingToPrintAndPrintsNothing)
{
    RecordingPrinter printer;
    // An empty outline, so the tree has no nodes at all.
    ObservedJob observed(printer, {});

    EXPECT_EQ(observed.job.PrintTvw(), PrintOutcome::NothingToPrint);
    EXPECT_EQ(observed.messages, QStringList{"Nothing to print!"});
    EXPECT_TRUE(observed.events.isEmpty());
    EXPECT_TRUE(printer.outputs().empty());
}

// Style 2 starts at the selected node, as the layout tests show; an empty selection there, or a
// style of 0 or 3 with a selection, leaves no start node.
TEST(CPrintTvwJob, JobWithoutAStartNodePrintsNothing)
{
    const struct {
        const char* name;
        qint32 printStyle;
        QString selected;
        PrintOutcome outcome;
    } cases[] = {
        {"selected node wanted, none selected", 2, "", PrintOutcome::NoStartNode},
        {"print style unset", 0, "Music", PrintOutcome::NoStartNode},
        {"unknown print style", 3, "Music", PrintOutcome::NoStartNode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrinter printer;
        ObservedJob observed(printer);
        // An empty name stands for no selection in the first case.
        observed.tree.select(c.selected);
        // Set after configureLikePrintCommands, so it overrides whatever print style that helper
        // chose.
        observed.job.setPrintStyle(c.printStyle);

        EXPECT_EQ(observed.job.PrintTvw(), c.outcome);
        EXPECT_TRUE(observed.events.isEmpty());
        EXPECT_TRUE(observed.messages.isEmpty());
        EXPECT_TRUE(printer.outputs().empty());
    }
}

TEST(CPrintTvwJob, JobWithoutATreePrintsNothing)
{
    // Guards against reading through an unset tvwToPrint.
    RecordingPrinter printer;
    ObservedJob observed(printer);
    // The constructor set the tree; clearing it afterwards leaves everything else configured, so
    // only the missing tree can stop the job.
    observed.job.tvwToPrint = nullptr;

    EXPECT_EQ(observed.job.PrintTvw(), PrintOutcome::NoTree);
    EXPECT_TRUE(observed.events.isEmpty());
    EXPECT_TRUE(printer.outputs().empty());
}

// failAt(n) makes the n-th output fail and keeps the n-1 before it. ProcessingTreeView needs
// output 4, Disk A, to succeed, so failures at 1 and 4 show no events. SendingToPrinter needs
// every node line, so a failure at 16 shows it but not PrintJobComplete.
TEST(CPrintTvwJob, PrinterFailureStopsTheJobAndTheEventsAfterIt)
{
    // The example's outputs: 1 title, 2-3 empty lines, 4 "Disk A", 5-6
    // connectors, 7 "Music", ..., 15 "Disk B", 16 the end of the document.
    const struct {
        int failingOutput;
        QStringList events;
    } cases[] = {
        {1, {}},
        {4, {}},
        {5, {"ProcessingTreeView"}},
        {15, {"ProcessingTreeView"}},
        {16, {"ProcessingTreeView", "SendingToPrinter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "output " << c.failingOutput);
        RecordingPrinter printer;
        printer.failAt(c.failingOutput, QStringLiteral("paper jam"));
        ObservedJob observed(printer);

        EXPECT_EQ(observed.job.PrintTvw(), PrintOutcome::PrinterFailed);
        EXPECT_EQ(observed.events, c.events);
        // Only the outputs before the failing one are recorded; the failing output itself is not.
        EXPECT_EQ(printer.outputs().size(), static_cast<size_t>(c.failingOutput - 1));
        EXPECT_EQ(printer.errorString(), "paper jam");
    }
}

TEST(CPrintTvwJob, FailedPrinterIsNotWrittenTo)
{
    RecordingPrinter printer;
    // The first output fails here, and that output is the line printed before the job exists, so
    // the printer is already failed when PrintTvw starts.
    printer.failAt(1, QStringLiteral("No printer is available."));
    printer.printLine(QStringLiteral("before the job"));
    ObservedJob observed(printer);

    EXPECT_EQ(observed.job.PrintTvw(), PrintOutcome::PrinterFailed);
    EXPECT_TRUE(observed.events.isEmpty());
    // Empty even though a line was printed before the job, because that line was the failing
    // output and was not recorded.
    EXPECT_TRUE(printer.outputs().empty());
}

TEST(CPrintTvwJob, NewObjectStartsWithEveryPropertyEmpty)
{
    RecordingPrinter printer;
    const CPrintTvw job(printer);
    EXPECT_EQ(job.FontSize(), 0);
    EXPECT_FALSE(job.FontBold());
    EXPECT_TRUE(job.Title().isEmpty());
    EXPECT_EQ(job.TitleFontSize(), 0);
    EXPECT_FALSE(job.TitleFontBold());
    EXPECT_TRUE(job.SecondTitle().isEmpty());
    EXPECT_EQ(job.SecondTitleFontSize(), 0);
    EXPECT_FALSE(job.SecondTitleFontBold());
    EXPECT_FALSE(job.PrintFooter());
    EXPECT_EQ(job.ConnectorStyle(), 0);
    EXPECT_EQ(job.PrintStyle(), 0);
    EXPECT_EQ(job.tvwToPrint, nullptr);
}

// The two jobs share one printer, so the check is that the second job ends the first document and
// restarts numbering and position instead of continuing it.
TEST(CPrintTvwJob, EachJobIsADocumentOfItsOwnFromPageOne)
{
    // Paper width 12240 with only 1000 printable twips, so with no title Disk B, starting at 1068,
    // cannot fit and moves to page 2.
    RecordingPrinter printer(RecordingPrinter::Paper{12240, 4000, 1000});
    for (int job = 1; job <= 2; ++job) {
        ObservedJob observed(printer);
        observed.job.setTitle(QString());
        ASSERT_EQ(observed.job.PrintTvw(), PrintOutcome::Printed);
    }
    // Five lines need two pages of 1000 twips; the second job starts at the
    // top of its own page 1.
    const auto texts = printer.texts();
    ASSERT_EQ(texts.size(), 10U);
    // Index 5 is the first text of the second job: Disk A at the top of page 1 again.
    EXPECT_EQ(texts[5], (Text{"Disk A", 0, 0, 1, 8, true, true}));
    EXPECT_EQ(std::get<RecordingPrinter::EndedDocument>(printer.outputs().back()).pages, 2);
}
