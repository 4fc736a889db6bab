// A disk image or a volume named on the command line, as "Open with" from a
// file manager passes it, added once the window is up.

#include "app/DiskTree.h"
#include "app/StartupPaths.h"
#include "app/frmMain.h"
#include "archive/CatalogueLocation.h"
#include "labels/InputText.h"
#include "support/FakeDrives.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;
using orvandel::testing::FakeDrives;
using orvandel::testing::RecordingPrompter;

namespace {

// Each case pairs an argument list with the path expected to be added. A lone path or --add's
// value is taken and --archive's value is not. A name with a space stays one argument. Two paths,
// or --add beside a bare path, must set an error.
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
        // The program name goes in front of each case's arguments; the other two inputs are the
        // same for every case.
        const StartupPaths paths =
            resolveStartupPaths(QStringList{QStringLiteral("orvandel")} + c.arguments, QStringLiteral("/opt/x/bin"),
                                QStringLiteral("/nonexistent"));
        const QString shown = c.arguments.join(QLatin1Char(' '));
        EXPECT_EQ(!paths.error.isEmpty(), c.error) << qPrintable(shown);
        if (!c.error) {
            // The expected path is made absolute against the current directory, and an empty one
            // expects a null addPath; addPath is checked only where no error is expected.
            EXPECT_EQ(paths.addPath, c.addPath.isEmpty() ? QString() : QDir::current().absoluteFilePath(c.addPath))
                << qPrintable(shown);
        }
    }
}

// The restart arguments keep --archive with its value, drop --add with its value and the bare
// image, and add --minimized; the second call shows that a --minimized already given is not
// repeated.
TEST(GivenPathArguments, TheInstanceAfterAResetKeepsTheCatalogueButAddsNothing)
{
    // A disk added at start-up came back into the catalogue the reset had just emptied.
    EXPECT_EQ(restartArguments({QStringLiteral("orvandel"), QStringLiteral("--archive"), QStringLiteral("/d/a.mdb"),
                                QStringLiteral("--add"), QStringLiteral("/media/cd"), QStringLiteral("x.iso")}),
              (QStringList{QStringLiteral("--archive"), QStringLiteral("/d/a.mdb"), QStringLiteral("--minimized")}));
    EXPECT_EQ(restartArguments({QStringLiteral("orvandel"), QStringLiteral("--minimized")}),
              QStringList{QStringLiteral("--minimized")});
}

class GivenPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared first so nothing from an earlier test is left in it.
        InputText.clear();
        m_volume = m_files.filePath(QStringLiteral("cdrom"));
        // Docs is a real folder below the volume root, used later as a folder that is no volume.
        QDir(m_volume).mkpath(QStringLiteral("Docs"));
        // The fake drive is keyed by the volume root with a trailing slash; its 42 is the number
        // the first test expects in brackets after the label.
        m_drives.volumes[m_volume + QLatin1Char('/')] = {42, QStringLiteral("BACKUP")};
        m_window = std::make_unique<frmMain>(frmMain::Options{.archivePath = archivePathFor(m_catalogue.path()),
                                                              .prompter = &m_prompter,
                                                              .drives = &m_drives});
    }

    QTemporaryDir m_files;
    QTemporaryDir m_catalogue;
    QString m_volume;
    FakeDrives m_drives;
    RecordingPrompter m_prompter;
    // Declared last, the window is destroyed first, before the prompter and fake drives its
    // options point to.
    std::unique_ptr<frmMain> m_window;
};

TEST_F(GivenPath, AMountedVolumesFolderIsAddedAsItsDisk)
{
    // The answer is arranged before addGivenPath, so it is there when the label dialog opens
    // during that call.
    orvandel::testing::answerLabelDialog(QStringLiteral("Backups"));
    m_window->addGivenPath(m_volume);
    // An empty prompter record means no error message was shown.
    EXPECT_TRUE(m_prompter.shown.empty());
    ASSERT_EQ(m_window->diskTree()->topLevelItemCount(), 1);
    EXPECT_EQ(m_window->diskTree()->topLevelItem(0)->text(0), QStringLiteral("Backups [42]"));
    EXPECT_TRUE(m_window->centralWidget()->isEnabled());
}

TEST_F(GivenPath, AnImageFileIsAddedAsByAddDiskImage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    const QString image = m_files.filePath(QStringLiteral("docs.iso"));
    // Builds an ISO with volume ID DOCS from the volume folder; the tag check below expects that
    // ID.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xorriso"),
                                {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                                 QStringLiteral("-V"), QStringLiteral("DOCS"), QStringLiteral("-o"), image, m_volume}),
              0);
    // The image opens on a thread first, so the dialog comes a little later.
    orvandel::testing::answerLabelDialog(QStringLiteral("From the file manager"));
    m_window->addGivenPath(image);
    EXPECT_TRUE(m_prompter.shown.empty());
    ASSERT_EQ(m_window->diskTree()->topLevelItemCount(), 1);
    EXPECT_TRUE(m_window->diskTree()->topLevelItem(0)->text(0).startsWith(QStringLiteral("From the file manager [")));
    EXPECT_EQ(DiskTree::tag(m_window->diskTree()->topLevelItem(0)), QStringLiteral("DOCS"));
}

TEST_F(GivenPath, AMissingPathOrAFolderThatIsNoVolumeIsRefusedWithAMessage)
{
    const QString missing = m_files.filePath(QStringLiteral("gone.iso"));
    const QString plain = m_volume + QStringLiteral("/Docs");
    for (const QString& path : {missing, plain}) {
        // Cleared on each pass, so the one expected message belongs to this path, and it must name
        // that path.
        m_prompter.shown.clear();
        m_window->addGivenPath(path);
        ASSERT_EQ(m_prompter.shown.size(), 1u) << qPrintable(path);
        EXPECT_TRUE(m_prompter.shown[0].text.contains(path)) << qPrintable(m_prompter.shown[0].text);
        EXPECT_EQ(m_window->diskTree()->topLevelItemCount(), 0);
        EXPECT_TRUE(m_window->centralWidget()->isEnabled());
    }
}

} // namespace
