#include "core/tasks/DiskSource.h"
#include "core/drives/FolderIdentity.h"
#include "support/FakeDrives.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::testing;

namespace {

// What adding meets in a catalogue holding: disk 100 (a disc, complete),
// disk 200 (a folder of identity "ext4 u /A", complete) and disk 300 (a
// folder of identity "ext4 u /B" whose reading never finished).
struct Meeting {
    const char* name;
    std::int32_t serial;
    bool derived;
    const char* identity;
    AddCheck::Verdict verdict;
    std::int32_t existingSerial; // 0 when no disk is met
};

void PrintTo(const Meeting& meeting, std::ostream* out)
{
    *out << meeting.name;
}

class AddChecks : public ::testing::TestWithParam<Meeting> {};

TEST_P(AddChecks, VerdictFollowsIdentityThenSerial)
{
    const Meeting& meeting = GetParam();
    TempCatalogue temp;
    temp.addDisk(100, QStringLiteral("DISC"), {});
    const QString folderA = temp.addDisk(200, QStringLiteral("A"), {});
    const auto folderB = temp.catalogue().addDisk(300, QStringLiteral("B"), {}, false);
    ASSERT_TRUE(folderB);
    ASSERT_TRUE(temp.catalogue().setDiskOrigin(DiskId::fromText(folderA), {OriginKind::Folder, QStringLiteral("/m/A"),
                                                         QStringLiteral("ext4 u /A")}));
    ASSERT_TRUE(temp.catalogue().setDiskOrigin(*folderB, {OriginKind::Folder, QStringLiteral("/m/B"),
                                                          QStringLiteral("ext4 u /B")}));

    const AddCheck check =
        checkNewDisk(temp.catalogue(), meeting.serial, meeting.derived, QString::fromLatin1(meeting.identity));

    EXPECT_EQ(check.verdict, meeting.verdict);
    EXPECT_EQ(check.existing ? check.existing->serial : 0, meeting.existingSerial);
    if (meeting.verdict == AddCheck::Verdict::SerialTaken) {
        EXPECT_NE(check.freshSerial, 0);
        for (const std::int32_t taken : {100, 200, 300, meeting.serial})
            EXPECT_NE(check.freshSerial, taken);
        EXPECT_EQ(check.freshSerial, freshSerial(QString::fromLatin1(meeting.identity), [](std::int32_t serial) {
                      return serial == 100 || serial == 200 || serial == 300;
                  }));
    }
}

using Verdict = AddCheck::Verdict;

INSTANTIATE_TEST_SUITE_P(
    Catalogue, AddChecks,
    ::testing::Values(Meeting{"newFolder", 400, true, "ext4 u /C", Verdict::New, 0},
                      Meeting{"newDisc", 400, false, "", Verdict::New, 0},
                      // The same folder is the same disk whatever serial it now works out to.
                      Meeting{"sameFolder", 999, true, "ext4 u /A", Verdict::AlreadyIncluded, 200},
                      Meeting{"sameFolderIncomplete", 300, true, "ext4 u /B", Verdict::ReplaceIncomplete, 300},
                      Meeting{"sameDisc", 100, false, "", Verdict::AlreadyIncluded, 100},
                      // A volume's own serial names the volume: it is the disc met again.
                      Meeting{"ownSerialOfAnotherOrigin", 100, false, "vfat 0064-0000 /", Verdict::AlreadyIncluded,
                              100},
                      // A hash that happens to equal another disk's serial: a collision.
                      Meeting{"derivedSerialOfADisc", 100, true, "ext4 u /C", Verdict::SerialTaken, 100},
                      Meeting{"derivedSerialOfAFolder", 200, true, "ext4 u /D", Verdict::SerialTaken, 200}),
    [](const ::testing::TestParamInfo<Meeting>& meeting) { return std::string(meeting.param.name); });

// A folder's disk is found again on its file system wherever that is
// mounted now, and a volume that is nowhere is named by label and serial.
TEST(FindDiskVolume, FindsTheFolderOnItsFileSystemWhereverMountedAndNamesAMissingOne)
{
    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("system"));
    const QString point = dir.filePath(QStringLiteral("media/NEW PLACE"));
    ASSERT_TRUE(QDir().mkpath(point + QStringLiteral("/Photos")));
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/proc/self")));
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/run/udev/data")));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QByteArray field = QFile::encodeName(point);
    field.replace(' ', "\\040");
    ASSERT_TRUE(write(system + QStringLiteral("/proc/self/mountinfo"),
                      "22 1 253:0 / / rw - tmpfs tmpfs rw\n40 22 8:17 / " + field + " rw - vfat /dev/sdb1 rw\n"));
    // No device node: the values the device manager recorded stand in.
    ASSERT_TRUE(write(system + QStringLiteral("/run/udev/data/b8:17"),
                      "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=9A3F-0C21\nE:ID_FS_LABEL=STICK\n"));
    const FolderIdentifier folders(system);
    FakeDrives drives;
    DiskRecord disk;
    disk.cdid = DiskId(7);
    disk.serial = derivedSerial(QStringLiteral("vfat 9A3F-0C21 /Photos"));
    disk.label = QStringLiteral("Photos");
    const DiskOrigin origin{OriginKind::Folder, QStringLiteral("/media/OLD PLACE/Photos"),
                            QStringLiteral("vfat 9A3F-0C21 /Photos")};

    const DiskAtPath found = findDiskVolume(disk, origin, drives, folders);
    ASSERT_TRUE(found.found) << found.reason.toStdString();
    EXPECT_EQ(found.origin.path, point + QStringLiteral("/Photos"));
    EXPECT_EQ(found.origin.identity, origin.identity);

    DiskRecord elsewhere = disk;
    elsewhere.serial = 12345;
    elsewhere.label = QStringLiteral("Holiday");
    const DiskAtPath missing =
        findDiskVolume(elsewhere, DiskOrigin{OriginKind::Folder, QStringLiteral("/gone"),
                                             QStringLiteral("ext4 abc /x")},
                       drives, folders);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.reason, QStringLiteral("the volume \"Holiday\" (serial 12345) is not in any drive nor among "
                                             "the mounted file systems"));
}

} // namespace
