// Every way of adding a disk image stores the same disk: the window's File >
// Add Disk Image..., a path given to the window at start-up (orvandel
// IMAGE), and the command line's add. They all add through one use case;
// a difference in what they store is a front doing the work itself.

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/ReadingChoices.h"
#include "core/drives/FolderIdentity.h"
#include "support/Eventually.h"
#include "support/FakeDrives.h"
#include "support/LabelDialogAnswer.h"
#include "support/RecordingPrompter.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace orvandel;
using orvandel::testing::FakeDrives;
using orvandel::testing::RecordingPrompter;

namespace {

// What a front stored for the disk, read back from its catalogue.
struct StoredDisk {
    std::int32_t serial = 0;
    QString label;
    QString customLabel;
    bool complete = false;
    OriginKind originKind = OriginKind::Unknown;
    QString originPath;
    QString originIdentity;
    std::optional<ReadingChoices> choices;
    std::map<QString, std::int64_t> entries; // FullPath to size

    // The defaulted comparison checks every field, reading choices and the whole entry map
    // included, so two fronts agree only if they stored the same disk; the disk's id is not among
    // the fields, so fronts need not agree on it.
    bool operator==(const StoredDisk&) const = default;
};

// Google Test calls this to print a StoredDisk in a failed expectation; it leaves out the reading
// choices and gives only the number of entries, so two disks that differ there can print alike.
void PrintTo(const StoredDisk& disk, std::ostream* out)
{
    *out << disk.serial << " \"" << disk.label.toStdString() << "\" \"" << disk.customLabel.toStdString() << "\" "
         << (disk.complete ? "complete" : "incomplete") << ", origin " << originKindText(disk.originKind).toStdString()
         << " " << disk.originPath.toStdString() << " [" << disk.originIdentity.toStdString() << "], "
         << disk.entries.size() << " entries";
}

// On a catalogue that cannot be opened, or that does not hold exactly one disk, this records a
// failure and returns a default StoredDisk, so the caller's comparisons fail instead of reading a
// missing record.
StoredDisk storedDisk(const QString& archive)
{
    StoredDisk stored;
    QString error;
    const std::unique_ptr<Catalogue> catalogue = Catalogue::open(archive, &error);
    EXPECT_TRUE(catalogue) << error.toStdString();
    if (!catalogue)
        return stored;
    std::vector<DiskRecord> disks;
    EXPECT_TRUE(catalogue->disks(disks));
    EXPECT_EQ(disks.size(), 1u);
    if (disks.size() != 1)
        return stored;
    const DiskRecord& disk = disks.front();
    stored.serial = disk.serial;
    stored.label = disk.label;
    stored.customLabel = disk.customLabel;
    stored.complete = disk.complete;
    std::optional<DiskOrigin> origin;
    EXPECT_TRUE(catalogue->diskOrigin(disk.cdid, origin));
    // With no origin stored, kind stays Unknown and path and identity stay empty.
    if (origin) {
        stored.originKind = origin->kind;
        stored.originPath = origin->path;
        stored.originIdentity = origin->identity;
    }
    EXPECT_TRUE(storedReadingChoices(*catalogue, disk.cdid, stored.choices));
    auto cursor = catalogue->diskEntries(disk.cdid);
    EntryRecord row;
    // An empty cursor ends the loop at once; a repeated path would overwrite its earlier size in
    // the map.
    while (cursor && cursor->next(row))
        stored.entries[row.fullPath] = row.size;
    return stored;
}

class AddFronts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also skips the test body, since the image cannot be made.
        if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
            GTEST_SKIP() << "xorriso is not installed";
        const QString tree = m_files.filePath(QStringLiteral("tree"));
        ASSERT_TRUE(QDir(tree).mkpath(QStringLiteral("Fotos/2004")));
        // Three files plus the folders Fotos and Fotos/2004 make the five entries the test expects
        // of every front: readme.txt, empty.dat, Fotos, Fotos/2004 and harbour.txt.
        for (const auto& [path, bytes] : {std::pair{"/readme.txt", QByteArray("a disk\n")},
                                          std::pair{"/Fotos/2004/harbour.txt", QByteArray("boats\n")},
                                          std::pair{"/empty.dat", QByteArray()}}) {
            QFile file(tree + QLatin1String(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        m_image = m_files.filePath(QStringLiteral("holiday.iso"));
        // xorriso in mkisofs mode writes an image with Rock Ridge and Joliet names and the volume
        // name HOLIDAY; any exit code but 0 fails the setup.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xorriso"),
                                    {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                                     QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-V"),
                                     QStringLiteral("HOLIDAY"), QStringLiteral("-o"), m_image, tree}),
                  0);
        const QString system = m_files.filePath(QStringLiteral("system"));
        ASSERT_TRUE(QDir(system).mkpath(QStringLiteral("proc/self")));
        // The identifier gets a made-up system folder holding only an empty proc/self, and a
        // function that returns default KernelVolumeFacts for any path; both window fronts share
        // this one object.
        m_folders = std::make_unique<FolderIdentifier>(system, [](const QString&) { return KernelVolumeFacts{}; });
    }

    // Adds the image through a window of its own on the catalogue in folder,
    // by act, answering the label dialog with kLabel.
    void addInWindow(const QString& folder, const std::function<void(frmMain&, RecordingPrompter&)>& act)
    {
        RecordingPrompter prompter;
        // The prompter answers the file chooser with the image, which the File menu front needs.
        prompter.fileAnswer = m_image;
        frmMain window(frmMain::Options{.archivePath = archivePathFor(folder),
                                        .prompter = &prompter,
                                        .drives = &m_drives,
                                        .folders = m_folders.get()});
        // The answer is set up before act, since the label dialog is modal and act does not return
        // until it is closed.
        orvandel::testing::answerLabelDialog(kLabel);
        act(window, prompter);
        // Only questions, such as the file chooser, may be shown; any plain message means the add
        // went wrong.
        for (const RecordingPrompter::Shown& shown : prompter.shown)
            EXPECT_TRUE(shown.question) << "a message: " << shown.text.toStdString();
        // Adding may finish after act returns, so the tree is polled; the window closes at the end
        // of this scope, before its catalogue is read back.
        ASSERT_EVENTUALLY_EQ(window.diskTree()->topLevelItemCount(), 1);
    }

    // The command-line front passes this same label with --label, so all three fronts give one
    // custom label.
    static inline const QString kLabel = QStringLiteral("Holiday 2004");
    QTemporaryDir m_files;
    QString m_image;
    FakeDrives m_drives;
    std::unique_ptr<FolderIdentifier> m_folders;
};

TEST_F(AddFronts, EveryWayOfAddingAnImageStoresTheSameDisk)
{
    struct Front {
        const char* name;
        std::function<void(const QString& folder)> add;
    };
    const Front fronts[] = {
        {"File > Add Disk Image...",
         [this](const QString& folder) {
             addInWindow(folder, [](frmMain& window, RecordingPrompter&) { window.chooseDiskImage(); });
         }},
        {"orvandel IMAGE",
         [this](const QString& folder) {
             addInWindow(folder, [this](frmMain& window, RecordingPrompter&) { window.addGivenPath(m_image); });
         }},
        {"orvandel-cli add IMAGE",
         [this](const QString& folder) {
             QProcess cli;
             // ORVANDEL_BIN_DIR is set at build time to the folder that holds the built programs.
             cli.start(QStringLiteral(ORVANDEL_BIN_DIR "/orvandel-cli"),
                       {QStringLiteral("add"), m_image, QStringLiteral("--label"), kLabel, QStringLiteral("--archive"),
                        archivePathFor(folder)});
             // A failed assertion here returns only from this lambda; the loop still reads the
             // catalogue and reports what is missing.
             ASSERT_TRUE(cli.waitForFinished(orvandel::testing::kPatienceMs));
             EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
         }},
    };
    // The first front's disk is the reference; every later front must store a disk equal to it.
    std::optional<StoredDisk> first;
    for (const Front& front : fronts) {
        SCOPED_TRACE(front.name);
        // Each front gets a new catalogue folder, so storedDisk finds exactly the one disk that
        // front added.
        QTemporaryDir folder;
        front.add(folder.path());
        const StoredDisk stored = storedDisk(archivePathFor(folder.path()));
        EXPECT_EQ(stored.customLabel, kLabel);
        EXPECT_EQ(stored.originKind, OriginKind::Image);
        EXPECT_EQ(stored.originPath, QFileInfo(m_image).absoluteFilePath());
        EXPECT_TRUE(stored.complete);
        EXPECT_EQ(stored.entries.size(), 5u);
        if (!first)
            first = stored;
        else
            EXPECT_EQ(stored, *first);
    }
}

} // namespace
