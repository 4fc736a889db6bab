/*
 * Checks the text parsers behind the Linux drive layer: parseMountInfo and decodeMountField for
 * the kernel's mount table, parseUdevData for udev database records, and serialFromUuid, which
 * turns a filesystem UUID into a 32-bit serial. Each test feeds literal text and checks the
 * decoded fields.
 */
#include "core/drives/MountTable.h"
#include "core/drives/UdevVolumeData.h"

#include <gtest/gtest.h>

using namespace orvandel;

TEST(MountInfo, ReadsFieldsAroundOptionalOnes)
{
    // The second line has two optional fields before the " - " separator, and the third escapes a
    // backslash as \134 and a tab as \011.
    const QByteArray text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "95 22 11:0 / /media/anna/MY\\040DISK ro,nosuid shared:50 master:3 - iso9660 /dev/sr0 ro,uid=1000\n"
        "96 22 7:2 /sub /mnt/back\\134slash\\011tab rw - udf /dev/loop2 rw\n"
        "97 22 0:50 / /- rw - tmpfs none rw\n";
    const std::vector<MountEntry> entries = parseMountInfo(text);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].major, 11u);
    EXPECT_EQ(entries[1].minor, 0u);
    EXPECT_EQ(entries[1].fsRoot, QStringLiteral("/"));
    EXPECT_EQ(entries[1].mountPoint, QStringLiteral("/media/anna/MY DISK"));
    EXPECT_EQ(entries[1].fsType, QStringLiteral("iso9660"));
    EXPECT_EQ(entries[1].source, QStringLiteral("/dev/sr0"));
    EXPECT_EQ(entries[2].fsRoot, QStringLiteral("/sub"));
    EXPECT_EQ(entries[2].mountPoint, QStringLiteral("/mnt/back\\slash\ttab"));
    // A mount point named "-" is not the separator before the type.
    EXPECT_EQ(entries[3].mountPoint, QStringLiteral("/-"));
    EXPECT_EQ(entries[3].fsType, QStringLiteral("tmpfs"));
}

TEST(MountInfo, SkipsLinesWithoutTheTablesShape)
{
    // Rejected in turn are an empty line, a one-word line, a non-numeric major:minor, too few
    // fields after the separator and a missing separator. The last line has no trailing newline
    // and is still read.
    const QByteArray text = "\n"
                            "garbage\n"
                            "1 2 x:y / /a rw - ext4 /dev/sda1 rw\n"
                            "1 2 8:1 / /b rw - ext4\n"
                            "1 2 8:1 / /c rw ext4 /dev/sda1 rw\n"
                            "23 1 11:1 / /media/ok ro - udf /dev/sr1 ro";
    const std::vector<MountEntry> entries = parseMountInfo(text);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, QStringLiteral("/media/ok"));
}

TEST(MountInfo, EscapesDecodeToUtf8Names)
{
    // Octal escapes are decoded to bytes before the text is read, so \303\205 becomes a single
    // UTF-8 character.
    EXPECT_EQ(decodeMountField("/media/\\303\\205rhus\\040CD"), QStringLiteral("/media/Århus CD"));
    // An escape cut short at the end of the field stays as written.
    EXPECT_EQ(decodeMountField("/a\\04"), QStringLiteral("/a\\04"));
}

TEST(UdevData, PrefersTheEncodedLabel)
{
    // The encoded label keeps the leading spaces and the UTF-8 bytes \xc3\x85 that the plain label
    // replaces with underscores.
    const UdevVolumeData data = parseUdevData("S:disk/by-label/MY_DISK\n"
                                              "E:ID_FS_UUID=2024-01-15-12-30-45-00\n"
                                              "E:ID_FS_LABEL=__MY_DISK\n"
                                              "E:ID_FS_LABEL_ENC=\\x20\\x20MY\\x20DISK\\xc3\\x85\n"
                                              "E:ID_FS_TYPE=iso9660\n");
    EXPECT_EQ(data.uuid, QStringLiteral("2024-01-15-12-30-45-00"));
    EXPECT_EQ(data.label, QStringLiteral("  MY DISKÅ"));
}

TEST(UdevData, PlainLabelWhenNoEncodedOne)
{
    EXPECT_EQ(parseUdevData("E:ID_FS_LABEL=DATA\n").label, QStringLiteral("DATA"));
    EXPECT_TRUE(parseUdevData("").uuid.isEmpty());
    // A line holding a bare \x is skipped, and a \x escape with only one hex digit stays as
    // written.
    EXPECT_TRUE(parseUdevData("\\x\nE:ID_FS_LABEL_ENC=\\x4").label == QStringLiteral("\\x4"));
}

TEST(SerialFromUuid, StableAndNeverZero)
{
    // Fixed values: the same disk must keep its serial across runs and builds.
    EXPECT_EQ(serialFromUuid(QStringLiteral("2024-01-15-12-30-45-00")), 208967527);
    EXPECT_EQ(serialFromUuid(QStringLiteral("4e3a2b1c00000000")), -1708965178);
    EXPECT_NE(serialFromUuid(QStringLiteral("2024-01-15-12-30-45-01")), 208967527);
    // An empty UUID gives 0, the serial that stands for no readable volume.
    EXPECT_EQ(serialFromUuid(QString()), 0);
}
