// File > Export... and File > Import Catalogue... driven as a user drives
// them: the menu, the export dialog, the file chooser (answered by the
// test's prompter) and the messages.

#include "ui/main/CatalogueCommands.h"
#include "support/Eventually.h"
#include "support/RecordingPrompter.h"
#include "support/TempCatalogue.h"
#include "ui/dialogs/ExportDialog.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// Each test gets a fresh two-disk catalogue, a shown and active window opened on it with the
// recording prompter, and the window's own CatalogueCommands child.
class CatalogueCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Disk A has the custom label Photos and holds the folder \Pics with the 3-byte cat.jpg,
        // which become the CSV row the first test looks for; disk B has no custom label and one
        // 4-byte file. The returned ids are used to find the disks' tree nodes.
        diskA = temp.addDisk(1, QStringLiteral("VOL_A"), QStringLiteral("Photos"),
                             {directory(QStringLiteral("\\Pics")), file(QStringLiteral("\\Pics\\cat.jpg"), 3)});
        diskB = temp.addDisk(2, QStringLiteral("VOL_B"), QString(), {file(QStringLiteral("\\catalog.txt"), 4)});
        // The fixture's own hold on the catalogue ends here, before the window opens the same
        // path.
        temp.close();
        window = std::make_unique<frmMain>(frmMain::Options{.archivePath = temp.path(), .prompter = &prompter});
        window->show();
        window->activateWindow();
        // Menu clicks need an active window, so SetUp stops here if the window is not active
        // within kPatienceMs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), orvandel::testing::kPatienceMs));
        // The window owns this object, so the pointer is valid only while window lives.
        commands = window->findChild<CatalogueCommands*>();
        ASSERT_NE(commands, nullptr);
    }

    // Opens File and clicks the entry, as a user does.
    void choose(QAction* action)
    {
        QMenuBar* bar = window->menuBar();
        // The File menu is opened from its title in the bar, and the entry is clicked only once
        // the menu is exposed; before that the entry's geometry would not point at anything on
        // screen.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(window->fileMenu()->menuAction()).center());
        QMenu* menu = window->fileMenu();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, orvandel::testing::kPatienceMs));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }

    void clickDisk(const QString& cdid)
    {
        DiskTree* tree = window->diskTree();
        // A click at the centre of the disk's row selects it, which makes the dialog's disk choice
        // enabled and checked.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->node(cdid)).center());
    }

    // The export runs on its own thread; the status line says when it is done.
    QByteArray exportedFile()
    {
        // The status line is polled until it starts with "Exported", and on timeout its current
        // text is printed. An unreadable target gives an empty array, so the test's content checks
        // fail rather than crash.
        EXPECT_EVENTUALLY(window->statusLine()->text().startsWith(QStringLiteral("Exported")))
            << window->statusLine()->text().toStdString();
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are built in declaration order, so temp exists before target's initializer calls
    // temp.directory(). They are destroyed in reverse order, so window goes before the prompter it
    // points to.
    TempCatalogue temp;
    RecordingPrompter prompter;
    std::unique_ptr<frmMain> window;
    CatalogueCommands* commands = nullptr;
    QString diskA;
    QString diskB;
    QString target = temp.directory() + QStringLiteral("/export.out");
};

// Answers the export dialog: picks a choice and a format with the mouse
// and the keyboard, then presses the dialog's Export... button.
void answerExportDialog(const char* choice, int formatSteps, bool byteOrderMark, bool* seen,
                        std::function<void(ExportDialog*)> check = {})
{
    // Polled: the dialog opens only once the menu entry is clicked.
    auto* poll = new QTimer;
    // The timer has to be armed before choose(), because the dialog's modal loop runs inside the
    // menu click and the timer ticks within that loop.
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [=] {
        // Ticks that find no modal widget, or a modal widget that is not an ExportDialog, return
        // and wait for the next tick.
        auto* dialog = qobject_cast<ExportDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopping first means the dialog is answered only once; deleteLater frees the unparented
        // timer after this slot returns.
        poll->stop();
        poll->deleteLater();
        *seen = true;
        if (check)
            check(dialog);
        // The radio is found by object name (optDisk, optSearch or optAll) and clicked near its
        // left edge, at mid-height.
        auto* button = dialog->findChild<QRadioButton*>(QLatin1String(choice));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        // Down moves the format box from its starting entry: no steps gives CSV (suggested
        // catalogue.csv), one gives JSON, and two give HTML (suggested catalogue.html).
        dialog->formatBox()->setFocus();
        for (int i = 0; i < formatSteps; ++i)
            QTest::keyClick(dialog->formatBox(), Qt::Key_Down);
        // A click toggles the box; the first test expects the BOM bytes after a single click.
        if (byteOrderMark)
            QTest::mouseClick(dialog->byteOrderMarkBox(), Qt::LeftButton, {}, QPoint(8, dialog->byteOrderMarkBox()->height() / 2));
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    poll->start();
}

} // namespace

// seen is checked as soon as choose() returns, so the dialog must have been opened and answered
// while the click was being handled.
TEST_F(CatalogueCommandsTest, ExportsTheSelectedDiskAsCsvWithAByteOrderMark)
{
    clickDisk(diskA);
    prompter.fileAnswer = target;
    bool seen = false;
    answerExportDialog("optDisk", 0, true, &seen, [](ExportDialog* dialog) {
        EXPECT_TRUE(dialog->diskChoice()->isEnabled());
        EXPECT_TRUE(dialog->diskChoice()->isChecked());
        EXPECT_FALSE(dialog->searchChoice()->isEnabled()) << "no search term stands in the box";
    });
    choose(commands->exportAction());
    ASSERT_TRUE(seen);
    const QByteArray csv = exportedFile();
    // The file must start with the three BOM bytes, followed directly by the header.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF" "disk label,")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("VOL_A,Photos,1,\\Pics\\cat.jpg,cat.jpg,file,3,"));
    // Only the selected disk is written, so nothing of disk B may appear.
    EXPECT_FALSE(csv.contains("VOL_B"));
    EXPECT_TRUE(prompter.suggestedSavePath.endsWith(QStringLiteral("catalogue.csv")));
    EXPECT_TRUE(window->statusLine()->text().startsWith(QStringLiteral("Exported to "))) ;
}

// "cat" matches both cat.jpg and catalog.txt, one file on each disk, so the JSON holds two disk
// objects in order A then B, each with a files array.
TEST_F(CatalogueCommandsTest, ExportsTheSearchResultsAsJson)
{
    QTest::keyClicks(window->searchBox(), QStringLiteral("cat"));
    prompter.fileAnswer = target;
    bool seen = false;
    answerExportDialog("optSearch", 1, false, &seen, [](ExportDialog* dialog) {
        EXPECT_FALSE(dialog->diskChoice()->isEnabled()) << "no disk is selected";
        EXPECT_TRUE(dialog->allChoice()->isChecked());
    });
    choose(commands->exportAction());
    ASSERT_TRUE(seen);
    const QJsonArray disks = QJsonDocument::fromJson(exportedFile()).array();
    ASSERT_EQ(disks.size(), 2);
    EXPECT_EQ(disks[0][QStringLiteral("files")].toArray()[0][QStringLiteral("path")].toString(),
              QStringLiteral("\\Pics\\cat.jpg"));
    EXPECT_EQ(disks[1][QStringLiteral("files")].toArray()[0][QStringLiteral("path")].toString(),
              QStringLiteral("\\catalog.txt"));
}

// With no fileAnswer set, the chooser counts as cancelled: HTML is still suggested as the format,
// but no file appears.
TEST_F(CatalogueCommandsTest, CancellingTheChooserWritesNothing)
{
    bool seen = false;
    answerExportDialog("optAll", 2, false, &seen);
    choose(commands->exportAction());
    ASSERT_TRUE(seen);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(prompter.suggestedSavePath.endsWith(QStringLiteral("catalogue.html")));
}

// Serial 2 already exists here as VOL_B, so only serial 3 is imported. The report names the
// skipped disk, and the tree grows from 2 to 3 disks.
TEST_F(CatalogueCommandsTest, ImportAddsTheOtherCataloguesNewDisksToTheTree)
{
    TempCatalogue other;
    other.addDisk(2, QStringLiteral("VOL_B_AGAIN"), QString());
    other.addDisk(3, QStringLiteral("VOL_C"), QStringLiteral("laptop"), {file(QStringLiteral("\\c.txt"), 1)});
    other.close();
    prompter.fileAnswer = other.path();
    choose(commands->importAction());

    // shown records every prompt in order.
    ASSERT_EQ(prompter.shown.size(), 2u); // the chooser, then the report
    EXPECT_EQ(prompter.shown[1].text, QStringLiteral("1 disk imported from %1.\nVOL_B_AGAIN (serial 2): Already included!")
                                          .arg(QStringLiteral("archive.mdb")));
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 3);

    // A file that is no catalogue is refused with the reason.
    prompter.fileAnswer = temp.directory();
    choose(commands->importAction());
    EXPECT_TRUE(prompter.shown.back().text.contains(QStringLiteral("it is not a file")));
    EXPECT_EQ(window->diskTree()->topLevelItemCount(), 3);
}

TEST_F(CatalogueCommandsTest, AnExportThatCannotBeWrittenSaysWhy)
{
    // The parent folder does not exist, so writing fails on the export thread. The error arrives
    // later as the second prompt, which is why the prompt count is polled.
    prompter.fileAnswer = temp.directory() + QStringLiteral("/no such folder/out.csv");
    bool seen = false;
    answerExportDialog("optAll", 0, false, &seen);
    choose(commands->exportAction());
    ASSERT_TRUE(seen);
    ASSERT_EVENTUALLY_EQ(prompter.shown.size(), 2u);
    EXPECT_TRUE(prompter.shown[1].text.contains(QStringLiteral("out.csv cannot be written")))
        << prompter.shown[1].text.toStdString();
    EXPECT_FALSE(window->statusLine()->text().startsWith(QStringLiteral("Exported")));
}
