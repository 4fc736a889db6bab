// A disk image or a volume named on the command line, as "Open with" from a
// file manager passes it, added once the window is up.

#include "ui/models/DiskTree.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/StartupPaths.h"
#include "core/drives/FolderIdentity.h"
#include "support/Eventually.h"
#include "support/FakeDrives.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "ui/dialogs/frmInput.h"
#include "ui/main/frmMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::FakeDrives;
using orvandel::testing::RecordingPrompter;

namespace {

TEST(GivenPathArguments, AnImageOrAFolderIsTakenFromTheOneArgumentOrFromAdd)
{
    struct Case {
        QStringList arguments;
        QString addPath; // relative to the current directory
        bool error;
    };
    const Case cases[] = {
        {{QStringLiteral("disk.iso")}, QStringLiteral("disk.iso"), false},
        {{QStringLiteral("--add"), QStringLiteral("mnt/cd")}, QStringLiteral("mnt/cd"), false},
        {{QStringLiteral("--archive"), QStringLiteral("/tmp/a.mdb"), QStringLiteral("b c.iso")},
         QStringLiteral("b c.iso"), false},
        {{}, QString(), false},
        {{QStringLiteral("one.iso"), QStringLiteral("two.iso")}, QString(), true},
        {{QStringLiteral("--add"), QStringLiteral("one"), QStringLiteral("two.iso")}, QString(), true},
    };
    for (const Case& c : cases) {
        const StartupPaths paths =
            resolveStartupPaths(QStringList{QStringLiteral("orvandel")} + c.arguments, QStringLiteral("/opt/x/bin"),
                                QStringLiteral("/nonexistent"));
        const QString shown = c.arguments.join(QLatin1Char(' '));
        EXPECT_EQ(!paths.error.isEmpty(), c.error) << qPrintable(shown);
        if (!c.error) {
            EXPECT_EQ(paths.addPath, c.addPath.isEmpty() ? QString() : QDir::current().absoluteFilePath(c.addPath))
                << qPrintable(shown);
        }
    }
}

TEST(GivenPathArguments, TheInstanceAfterAResetKeepsTheCatalogueButAddsNothing)
{
    // A disk added at start-up came back into the catalogue the reset had just emptied.
    EXPECT_EQ(restartArguments({QStringLiteral("orvandel"), QStringLiteral("--archive"), QStringLiteral("/d/a.mdb"),
                                QStringLiteral("--add"), QStringLiteral("/media/cd"), QStringLiteral("x.iso")}),
              (QStringList{QStringLiteral("--archive"), QStringLiteral("/d/a.mdb"), QStringLiteral("--minimized")}));
    EXPECT_EQ(restartArguments({QStringLiteral("orvandel"), QStringLiteral("--minimized")}),
              QStringList{QStringLiteral("--minimized")});
}

// Counts the paint events a widget receives.
struct PaintCount : QObject {
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

class GivenPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_volume = m_files.filePath(QStringLiteral("cdrom"));
        QDir(m_volume).mkpath(QStringLiteral("Docs"));
        m_drives.volumes[m_volume + QLatin1Char('/')] = {42, QStringLiteral("BACKUP")};
        // A system whose only file system keeps no identity: no folder but
        // the drive layer's volume is known to it.
        const QString system = m_files.filePath(QStringLiteral("system"));
        QDir(system).mkpath(QStringLiteral("proc/self"));
        QFile mounts(system + QStringLiteral("/proc/self/mountinfo"));
        ASSERT_TRUE(mounts.open(QIODevice::WriteOnly));
        mounts.write("22 1 0:30 / / rw - tmpfs tmpfs rw\n");
        mounts.close();
        m_folders = std::make_unique<FolderIdentifier>(system, [](const QString&) { return KernelVolumeFacts{}; });
        m_window = newWindow();
    }

    // Built as main() builds it: the window shows itself, and nothing has
    // been drawn until the event loop runs.
    std::unique_ptr<frmMain> newWindow()
    {
        return std::make_unique<frmMain>(frmMain::Options{.archivePath = archivePathFor(m_catalogue.path()),
                                                          .prompter = &m_prompter,
                                                          .drives = &m_drives,
                                                          .folders = m_folders.get()});
    }

    QString makeImage()
    {
        const QString image = m_files.filePath(QStringLiteral("docs.iso"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("xorriso"),
                                    {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                                     QStringLiteral("-V"), QStringLiteral("DOCS"), QStringLiteral("-o"), image,
                                     m_volume}),
                  0);
        return image;
    }

    QTemporaryDir m_files;
    QTemporaryDir m_catalogue;
    QString m_volume;
    FakeDrives m_drives;
    std::unique_ptr<FolderIdentifier> m_folders;
    RecordingPrompter m_prompter;
    std::unique_ptr<frmMain> m_window;
};

TEST_F(GivenPath, AMountedVolumesFolderIsAddedAsItsDisk)
{
    orvandel::testing::answerLabelDialog(QStringLiteral("Backups"));
    m_window->addGivenPath(m_volume);
    EXPECT_TRUE(m_prompter.shown.empty());
    ASSERT_EQ(m_window->diskTree()->topLevelItemCount(), 1);
    EXPECT_EQ(m_window->diskTree()->topLevelItem(0)->text(0), QStringLiteral("Backups [42]"));
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());
}

TEST_F(GivenPath, AnImageFileIsAddedAsByAddDiskImage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    const QString image = makeImage();
    // The image opens on a thread first, so the dialog comes a little later.
    orvandel::testing::answerLabelDialog(QStringLiteral("From the file manager"));
    m_window->addGivenPath(image);
    EXPECT_TRUE(m_prompter.shown.empty());
    ASSERT_EQ(m_window->diskTree()->topLevelItemCount(), 1);
    EXPECT_TRUE(m_window->diskTree()->topLevelItem(0)->text(0).startsWith(QStringLiteral("From the file manager [")));
    EXPECT_EQ(DiskTree::tag(m_window->diskTree()->topLevelItem(0)), QStringLiteral("DOCS"));
}

TEST_F(GivenPath, AMissingPathIsRefusedWithAMessage)
{
    const QString missing = m_files.filePath(QStringLiteral("gone.iso"));
    m_window->addGivenPath(missing);
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_EQ(m_prompter.shown[0].text, QStringLiteral("%1 cannot be found, so nothing was added.").arg(missing));
    EXPECT_EQ(m_window->diskTree()->topLevelItemCount(), 0);
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());
}

// A folder given on the command line that is no volume's root was refused
// with no way forward: it is added as Add Drive or Folder adds it, under
// the serial the user gives when nothing identifies it.
TEST_F(GivenPath, AFolderIsAddedAsByAddDriveOrFolder)
{
    const QString plain = m_volume + QStringLiteral("/Docs");
    m_prompter.texts = {QStringLiteral("7")};
    orvandel::testing::answerLabelDialog(QStringLiteral("Papers"));
    m_window->addGivenPath(plain);
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_TRUE(m_prompter.shown[0].text.startsWith(plain + QStringLiteral(" has no volume serial of its own")))
        << m_prompter.shown[0].text.toStdString();
    ASSERT_EQ(m_window->diskTree()->topLevelItemCount(), 1);
    EXPECT_EQ(m_window->diskTree()->topLevelItem(0)->text(0), QStringLiteral("Papers [7]"));
    EXPECT_EQ(DiskTree::tag(m_window->diskTree()->topLevelItem(0)), QStringLiteral("Docs"));
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());
}

// A path given at start-up had its question open before the window was
// drawn: the tree and the result list, not painted while the window is
// busy, stayed black behind it.
TEST_F(GivenPath, AQuestionForAPathGivenAtStartUpComesOnceTheWindowIsDrawn)
{
    // The serial question for a folder nothing identifies.
    m_window->addGivenPathWhenShown(m_volume + QStringLiteral("/Docs"));
    ASSERT_EVENTUALLY(!m_prompter.shown.empty());
    EXPECT_TRUE(m_prompter.shown[0].question);
    EXPECT_TRUE(m_prompter.shown[0].windowExposed);
    EXPECT_EQ(m_window->diskTree()->topLevelItemCount(), 0) << "cancelled";

    // The label dialog for a disk image, as the user met it: the image is
    // opened first, and the window's first drawing came while it was busy.
    if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    const QString image = makeImage();
    m_window = newWindow();
    PaintCount treePaints(m_window->diskTree()->viewport());
    PaintCount resultPaints(m_window->results()->viewport());
    struct Behind {
        bool exposed = false;
        int treePaints = 0;
        int resultPaints = 0;
    };
    std::optional<Behind> behindDialog;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<frmInput*>(QApplication::activeModalWidget());
        if (!dialog || behindDialog)
            return;
        behindDialog = Behind{m_window->isVisible() && m_window->windowHandle()->isExposed(), treePaints.count,
                              resultPaints.count};
        QTest::keyClick(dialog->labelBox(), Qt::Key_Escape);
    });
    poll.start(5);
    m_window->addGivenPathWhenShown(image);
    ASSERT_EVENTUALLY(behindDialog.has_value());
    EXPECT_TRUE(behindDialog->exposed);
    EXPECT_GT(behindDialog->treePaints, 0) << "the disk tree was drawn before the dialog opened";
    EXPECT_GT(behindDialog->resultPaints, 0) << "the result list was drawn before the dialog opened";
}

} // namespace
