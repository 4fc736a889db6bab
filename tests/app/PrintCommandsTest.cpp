/*
 * Drives frmMain's print commands with a RecordingPrompter whose queued answers and file name
 * settle each dialog, then reads the saved PDF back as text through the pdftotext tool to check
 * what was printed.
 */
#include "app/DiskTree.h"
#include "app/frmMain.h"
#include "print/SystemPrinter.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"

#include <QLabel>
#include <QProcess>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::directory;
using orvandel::testing::file;
using orvandel::testing::RecordingPrompter;
using orvandel::testing::TempCatalogue;

namespace {

QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // If pdftotext cannot start or runs past 30 seconds, the empty result makes every contains
    // check below fail.
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

// Without a printer the tree must not vanish silently: the user is offered a
// PDF, and the PDF holds the title and every node of the tree as it stands.
TEST(PrintCommands, WithoutAPrinterTheTreeIsSavedAsAPdf)
{
    if (SystemPrinter::hasDefaultPrinter())
        GTEST_SKIP() << "this machine has a printer";
    TempCatalogue temp;
    const QString diskA = temp.addDisk(1, QStringLiteral("VOL_A"), QStringLiteral("Photos"),
                                       {directory(QStringLiteral("\\Music")), file(QStringLiteral("\\Music\\song.mp3"), 3),
                                        file(QStringLiteral("\\readme.txt"), 4)});
    temp.addDisk(2, QStringLiteral("VOL_B"), {});
    temp.close();

    RecordingPrompter prompter;
    frmMain window({.archivePath = temp.path(), .prompter = &prompter});
    // Clicking diskA selects it first; VOL_B must still appear, so the output is not limited to
    // the selected disk.
    window.cds_MouseDown(Qt::LeftButton, window.cds->visualItemRect(window.cds->node(diskA)).center());

    for (const bool tree : {true, false}) {
        const QString pdf = temp.directory() + (tree ? QStringLiteral("/tree.pdf") : QStringLiteral("/list.pdf"));
        // One yes accepts the PDF offer and fileAnswer names the file; each pass writes its own
        // file, so the tree and the list are checked separately.
        prompter.answers = {true};
        prompter.fileAnswer = pdf;
        tree ? window.mnuPrintTree_Click() : window.mnuPrintList_Click();
        EXPECT_TRUE(window.Label2->text().startsWith(QLatin1String("Saved as PDF"))) << window.Label2->text().toStdString();
        const QString text = pdfText(pdf);
        for (const char* expected : {"Analysis of", "Photos [1]", "Music", "song.mp3", "readme.txt", "VOL_B [2]"})
            EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " in:\n" << text.toStdString();
    }

    // A single no declines the offer, and the status label must say so.
    prompter.answers = {false};
    window.mnuPrintTree_Click();
    EXPECT_TRUE(window.Label2->text().startsWith(QLatin1String("Not printed"))) << "declining is said, not hidden";
}
