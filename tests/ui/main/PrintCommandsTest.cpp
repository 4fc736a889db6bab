#include "ui/models/DiskTree.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/kit/SystemPrinter.h"
#include "ui/main/frmMain.h"

#include <QDir>
#include <QLabel>
#include <QStandardPaths>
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
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Where text starts on the first line of a page's layout that holds it; -1 when none does.
int columnOf(const QString& page, const QString& text)
{
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (const auto at = line.indexOf(text); at >= 0)
            return static_cast<int>(at);
    return -1;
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
    window.onTreeMousePress(Qt::LeftButton,
                            window.diskTree()->visualItemRect(window.diskTree()->node(diskA)).center());

    // The chooser offers the disk's label in the documents folder; a name
    // typed without the suffix gets it.
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Photos.pdf"));
    for (const bool tree : {true, false}) {
        const QString typed = temp.directory() + (tree ? QStringLiteral("/tree") : QStringLiteral("/list.PDF"));
        const QString pdf = tree ? typed + QStringLiteral(".pdf") : typed;
        prompter.answers = {true};
        prompter.fileAnswer = typed;
        tree ? window.printTreeView() : window.printListView();
        EXPECT_EQ(prompter.suggestedSavePath, suggested);
        EXPECT_TRUE(window.statusLine()->text().startsWith(QLatin1String("Saved as PDF")))
            << window.statusLine()->text().toStdString();
        EXPECT_TRUE(window.statusLine()->text().endsWith(QDir::toNativeSeparators(pdf)));
        const QString text = pdfText(pdf);
        for (const char* expected : {"Analysis of", "Photos [1]", "Music", "song.mp3", "readme.txt", "VOL_B [2]"})
            EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " in:\n" << text.toStdString();
        // Tree View indents each generation; List View sets every line at the left edge.
        const int disk = columnOf(text, QStringLiteral("Photos [1]"));
        const int music = columnOf(text, QStringLiteral("Music"));
        const int song = columnOf(text, QStringLiteral("song.mp3"));
        ASSERT_GE(disk, 0);
        if (tree) {
            EXPECT_GT(music, disk) << text.toStdString();
            EXPECT_GT(song, music) << text.toStdString();
        } else {
            EXPECT_EQ(music, disk) << text.toStdString();
            EXPECT_EQ(song, disk) << text.toStdString();
        }
    }

    prompter.answers = {false};
    window.printTreeView();
    EXPECT_TRUE(window.statusLine()->text().startsWith(QLatin1String("Not printed")))
        << "declining is said, not hidden";
}
