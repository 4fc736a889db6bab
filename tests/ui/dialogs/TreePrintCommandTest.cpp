// File > Print without a window: the default printer first, a PDF file
// when it fails, and what the status line says afterwards.

#include "support/MemoryTree.h"
#include "support/PrintTestSupport.h"

#include "core/tree/RecordingPrinter.h"
#include "support/RecordingPrompter.h"
#include "ui/dialogs/TreePrintCommand.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::MemoryTree;
using orvandel::testing::RecordingPrompter;

namespace {

// What one printer made by the command was asked for and printed.
struct Made {
    QString pdfPath; // empty: the default printer
    QStringList texts;
    bool ended = false;
};

// A RecordingPrinter that appends a Made entry to a shared log when it is destroyed. The log
// therefore holds only printers the command has already let go, in the order they were destroyed.
class LoggedPrinter final : public RecordingPrinter {
public:
    LoggedPrinter(std::vector<Made>& log, QString pdfPath, const QString& failure) : m_log(log), m_path(std::move(pdfPath))
    {
        // A non-empty failure text is handed to failAt with step 1; an empty one leaves the
        // printer working.
        if (!failure.isEmpty())
            failAt(1, failure);
    }
    ~LoggedPrinter() override
    {
        Made made{m_path, {}, false};
        for (const auto& text : texts())
            made.texts << text.text;
        // ended becomes true if any recorded output is an EndedDocument, no matter where it falls.
        for (const auto& output : outputs())
            made.ended = made.ended || std::holds_alternative<EndedDocument>(output);
        m_log.push_back(made);
    }

private:
    std::vector<Made>& m_log;
    QString m_path;
};

struct Fixture {
    // printerFailure / pdfFailure: empty when that printer works.
    TreePrintCommand command(const QString& printerFailure, const QString& pdfFailure = {})
    {
        // The factory receives an empty path for the default printer, which gets printerFailure,
        // and a file path for a PDF printer, which gets pdfFailure.
        return TreePrintCommand(prompter, nullptr, [this, printerFailure, pdfFailure](const QString& path) {
            return std::make_unique<LoggedPrinter>(made, path, path.isEmpty() ? printerFailure : pdfFailure);
        });
    }

    RecordingPrompter prompter;
    std::vector<Made> made;
    // Leading spaces give the nesting: Trip lies under Photos, and beach.jpg under Trip.
    MemoryTree tree = MemoryTree::fromOutline({QStringLiteral("Photos"), QStringLiteral(" Trip"),
                                               QStringLiteral("  beach.jpg")});
};

const QString kNoPrinter = QStringLiteral("No printer is available.");

} // namespace

TEST(TreePrintCommand, AWorkingPrinterPrintsAndAsksNothing)
{
    Fixture f;
    // An empty status string means the tree printed with no message; exactly one printer was made,
    // it ended its document, and nothing was shown.
    EXPECT_EQ(f.command({}).print(f.tree, kTreeConnectors, QStringLiteral("Photos")), QString());
    ASSERT_EQ(f.made.size(), 1u);
    EXPECT_TRUE(f.made[0].pdfPath.isEmpty());
    EXPECT_TRUE(f.made[0].texts.contains(QStringLiteral("beach.jpg")));
    EXPECT_TRUE(f.made[0].ended);
    EXPECT_TRUE(f.prompter.shown.empty());
}

TEST(TreePrintCommand, AFailedPrinterOffersAPdfNamedAfterTheDisk)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // Only old.pdf is created. Choosing "old" in the chooser is therefore extended to old.pdf,
    // which already exists and leads to the replace question.
    const QString existing = directory.filePath(QStringLiteral("old"));
    {
        QFile file(existing + QStringLiteral(".pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString notPrinted = QStringLiteral("Not printed: ") + kNoPrinter;
    const struct {
        const char* name;
        std::deque<bool> answers; // save as PDF?, then replace?
        QString chosen;           // what the save chooser answers
        QString pdfFailure;
        QString status;
        QString pdfMade; // empty: no PDF printer was made
    } cases[] = {
        {"no PDF wanted", {false}, directory.filePath(QStringLiteral("a.pdf")), {}, notPrinted, {}},
        {"the chooser cancelled", {true}, {}, {}, notPrinted, {}},
        {"saved as chosen", {true}, directory.filePath(QStringLiteral("a.pdf")), {},
         QStringLiteral("Saved as PDF: ") + QDir::toNativeSeparators(directory.filePath(QStringLiteral("a.pdf"))),
         directory.filePath(QStringLiteral("a.pdf"))},
        {"a name without .pdf gets it", {true}, directory.filePath(QStringLiteral("b")), {},
         QStringLiteral("Saved as PDF: ") + QDir::toNativeSeparators(directory.filePath(QStringLiteral("b.pdf"))),
         directory.filePath(QStringLiteral("b.pdf"))},
        {"the extended name exists and is kept", {true, false}, existing, {}, notPrinted, {}},
        {"the extended name exists and is replaced", {true, true}, existing, {},
         QStringLiteral("Saved as PDF: ") + QDir::toNativeSeparators(existing + QStringLiteral(".pdf")),
         existing + QStringLiteral(".pdf")},
        {"the PDF cannot be written", {true}, directory.filePath(QStringLiteral("c.pdf")), QStringLiteral("Disk full"),
         QStringLiteral("Not saved: Disk full"), directory.filePath(QStringLiteral("c.pdf"))},
    };
    // Each case gets a fresh Fixture, so answers, logs and prompts do not carry from one case to
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.prompter.answers = c.answers;
        f.prompter.fileAnswer = c.chosen;
        // The label "Photos: 2003" becomes "Photos_ 2003.pdf" in the suggested path, because the
        // colon cannot be part of a file name.
        EXPECT_EQ(f.command(kNoPrinter, c.pdfFailure).print(f.tree, kFlatList, QStringLiteral("Photos: 2003")),
                  c.status);
        ASSERT_FALSE(f.prompter.shown.empty());
        EXPECT_EQ(f.prompter.shown[0].text, kNoPrinter + QStringLiteral("\r\nSave the document as a PDF file instead?"));
        if (c.answers.front()) {
            EXPECT_EQ(f.prompter.suggestedSavePath,
                      QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                          .filePath(QStringLiteral("Photos_ 2003.pdf")));
        }
        // One printer, the default one, is always made. A second is made only when a PDF path was
        // settled on, and it ends its document only when it does not fail.
        ASSERT_EQ(f.made.size(), c.pdfMade.isEmpty() ? 1u : 2u);
        if (!c.pdfMade.isEmpty()) {
            EXPECT_EQ(f.made[1].pdfPath, c.pdfMade);
            EXPECT_EQ(f.made[1].ended, c.pdfFailure.isEmpty());
        }
    }
}

// A tree that holds only disk names is not worth a page: the user is told, nothing printed.
TEST(TreePrintCommand, DiskNamesAloneAreNothingToPrint)
{
    Fixture f;
    MemoryTree disks = MemoryTree::fromOutline({QStringLiteral("Photos"), QStringLiteral("Music")});
    // The tree holds only the two disk names, so the command makes the default printer but prints
    // and ends nothing. It shows one message that is not a question and returns an empty status.
    EntryTreeSource tree(disks, false);
    EXPECT_EQ(f.command({}).print(tree, kTreeConnectors, QStringLiteral("Photos")), QString());
    ASSERT_EQ(f.made.size(), 1u);
    EXPECT_TRUE(f.made[0].texts.isEmpty());
    EXPECT_FALSE(f.made[0].ended);
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_FALSE(f.prompter.shown[0].question);
}

TEST(TreePrintCommand, PdfNamesHoldNoCharacterAFileNameCannot)
{
    const struct {
        const char* label;
        const char* name;
    } cases[] = {
        {"Photos", "Photos.pdf"},
        {"  Backup 2003  ", "Backup 2003.pdf"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.pdf"},
        {"tab\there", "tab_here.pdf"},
        {"ends with dots...", "ends with dots.pdf"},
        {"", "Orvandel.pdf"},
        {"...", "Orvandel.pdf"},
        {"Musik für Sie", "Musik für Sie.pdf"},
    };
    // Per the cases, the name is trimmed and every character a file name cannot hold becomes "_",
    // tab included. Trailing dots are dropped, and a label with nothing left becomes Orvandel.pdf.
    // Letters outside ASCII, such as ü, are kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(pdfFileNameFor(QString::fromUtf8(c.label)), QString::fromUtf8(c.name));
    }
}
