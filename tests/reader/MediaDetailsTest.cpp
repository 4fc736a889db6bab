/*
 * Checks that readMediaDetails turns audio, photo and video files, made on the spot with ffmpeg,
 * exiftool and python3, into the same MediaDetails fields, that it survives damaged files, and
 * that it reads only a bounded number of bytes per file. The helpers run those tools and turn any
 * failed run into a test failure. detailsOf opens a file by its native path bytes and passes the
 * descriptor, size and file name to the reader. The last test runs a whole directory walk into a
 * temporary catalogue, once with details off and once on, and checks the EntryDetails table.
 */
#include "archive/InsideTables.h"
#include "reader/DiskScan.h"
#include "reader/InsideWalk.h"
#include "reader/MediaDetailsReader.h"
#include "support/TempCatalogue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace orvandel;
using orvandel::testing::TempCatalogue;

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    // Channels are merged so that a failure message carries both stdout and stderr. A timeout
    // after 120 s, a crash or a nonzero exit each report through ADD_FAILURE and return false, so
    // callers wrap the call in ASSERT_TRUE to stop the test.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAll().toStdString();
        return false;
    }
    return true;
}

bool ffmpeg(const QStringList& arguments)
{
    // "-loglevel error" keeps failure output short, and "-y" overwrites an existing output instead
    // of prompting.
    return run(QStringLiteral("ffmpeg"),
               QStringList{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
}

bool python(const QString& script, const QStringList& arguments)
{
    // The script goes in with -c, so the extra arguments reach it as sys.argv[1] onward.
    return run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
}

QStringList tags()
{
    // Six -metadata pairs that the tests read back. "track=3" must come out as the number 3 and
    // "date=2014" as the year 2014.
    return {QStringLiteral("-metadata"),         QStringLiteral("artist=The Band"), QStringLiteral("-metadata"),
            QStringLiteral("album=First Light"), QStringLiteral("-metadata"),       QStringLiteral("title=Opening"),
            QStringLiteral("-metadata"),         QStringLiteral("date=2014"),       QStringLiteral("-metadata"),
            QStringLiteral("track=3"),           QStringLiteral("-metadata"),       QStringLiteral("genre=Rock")};
}

QStringList tone(int seconds = 2)
{
    // A 440 Hz sine from lavfi, two seconds by default; tone(30) gives the longer input used to
    // build a file larger than the read budget.
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)};
}

std::optional<MediaDetails> detailsOf(const QString& path)
{
    // If the open fails, the reader is never called and the result is nullopt. The descriptor is
    // closed as soon as the reader returns, so the reader must not keep it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto details = readMediaDetails(fd, QFileInfo(path).size(), QFileInfo(path).fileName());
    ::close(fd);
    return details;
}

// Bytes this process has read so far, every read call counted.
std::int64_t bytesReadSoFar()
{
    // On Linux, rchar counts the bytes handed back by read-like calls, including bytes served from
    // the page cache. The budget test therefore measures what the reader asks for, not disk
    // traffic.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        // "rchar:" is six characters long, so mid(6) leaves the number with its leading spaces,
        // and trimmed removes them.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

// Tags of each audio format must be read into the same details.
TEST(MediaDetails, ReadsAudioTagsOfEachFormat)
{
    QTemporaryDir dir;
    for (const char* name : {"song.mp3", "song.flac", "song.ogg", "song.opus", "song.m4a"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        // ffmpeg picks the container and codec from each name's extension.
        ASSERT_TRUE(ffmpeg(tone() + tags() + QStringList{path}));
        const auto details = detailsOf(path);
        ASSERT_TRUE(details.has_value());
        EXPECT_EQ(details->artist, QStringLiteral("The Band"));
        EXPECT_EQ(details->album, QStringLiteral("First Light"));
        EXPECT_EQ(details->title, QStringLiteral("Opening"));
        EXPECT_EQ(details->year, 2014);
        EXPECT_EQ(details->track, 3);
        EXPECT_EQ(details->genre, QStringLiteral("Rock"));
        // The two-second tone must read back as 1850 to 2150 ms. Bitrate only has to be positive,
        // because it differs by codec.
        EXPECT_NEAR(static_cast<double>(details->durationMs), 2000.0, 150.0);
        EXPECT_GT(details->bitrateKbps, 0);
    }
}

// A photo's camera, date, size and position must come from its EXIF data.
TEST(MediaDetails, ReadsPhotoExif)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(
        ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=320x240"), QStringLiteral("-frames:v"), QStringLiteral("1"), path}));
    // Make and Model are both written, but camera is expected to equal Model alone. The S
    // reference must make the latitude negative (48.5 S reads as -48.5), while 2.25 E stays
    // positive.
    ASSERT_TRUE(run(QStringLiteral("exiftool"),
                    {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=Canon"),
                     QStringLiteral("-Model=Canon EOS 5D"), QStringLiteral("-DateTimeOriginal=2014:06:15 10:20:30"),
                     QStringLiteral("-GPSLatitude=48.5"), QStringLiteral("-GPSLatitudeRef=S"),
                     QStringLiteral("-GPSLongitude=2.25"), QStringLiteral("-GPSLongitudeRef=E"), path}));
    const auto details = detailsOf(path);
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->camera, QStringLiteral("Canon EOS 5D"));
    // EXIF stores the date as "2014:06:15 10:20:30"; the details expect dashes in the date part.
    EXPECT_EQ(details->taken, QStringLiteral("2014-06-15 10:20:30"));
    EXPECT_EQ(details->width, 320);
    EXPECT_EQ(details->height, 240);
    ASSERT_TRUE(details->latitude && details->longitude);
    EXPECT_NEAR(*details->latitude, -48.5, 1e-6);
    EXPECT_NEAR(*details->longitude, 2.25, 1e-6);
}

// A video's duration, size and codecs must come from MediaInfo, also when
// its index sits at the end of the file.
TEST(MediaDetails, ReadsVideoStreams)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    // ffmpeg writes the MP4 index (moov) after the media data unless told otherwise, so this file
    // is the index-at-the-end case.
    ASSERT_TRUE(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=640x360:rate=10:duration=3"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=3"),
                        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
                        QStringLiteral("aac"), QStringLiteral("-shortest"), path}));
    const auto details = detailsOf(path);
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->width, 640);
    EXPECT_EQ(details->height, 360);
    EXPECT_NEAR(static_cast<double>(details->durationMs), 3000.0, 150.0);
    // Codecs are expected by format name ("AVC", "AAC"), not by the ffmpeg encoder names libx264
    // and aac.
    EXPECT_EQ(details->videoCodec, QStringLiteral("AVC"));
    EXPECT_EQ(details->audioCodec, QStringLiteral("AAC"));
}

// Damaged media files must give no details or partial ones, never a crash
// (the sanitizer build runs these too).
TEST(MediaDetails, SurvivesDamagedFiles)
{
    QTemporaryDir dir;
    const QString garbageId3 = dir.filePath(QStringLiteral("garbage.mp3"));
    // An ID3v2.4 tag whose TIT2 frame has all-ones size bytes, and whose APIC frame claims
    // 0x0FFFFFFF bytes, far past the end of the file.
    ASSERT_TRUE(python(QStringLiteral(R"py(
import os, struct, sys
def syncsafe(n): return bytes([(n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127])
frames = b'TIT2' + b'\xff\xff\xff\xff' + b'\x00\x00' + os.urandom(64)
frames += b'APIC' + syncsafe(0x0FFFFFFF) + b'\x00\x00' + b'\x03image/jpeg\x00\x03'
frames += b'\x00' * 32
open(sys.argv[1], 'wb').write(b'ID3\x04\x00\x00' + syncsafe(len(frames)) + frames + b'\xff\xfb\x90\x00' * 64)
)py"),
                       {garbageId3}));
    const QString loopingIfd = dir.filePath(QStringLiteral("loop.jpg"));
    // A reader that follows next-IFD links with no visited check or step limit would never stop on
    // this file.
    ASSERT_TRUE(python(QStringLiteral(R"py(
import struct, sys
# IFD0 at offset 8 with one entry; its next-IFD offset points back at itself.
tiff = b'II*\x00' + struct.pack('<I', 8)
ifd = struct.pack('<H', 1) + struct.pack('<HHII', 0x010F, 2, 4, 0x6E6F6143) + struct.pack('<I', 8)
exif = b'Exif\x00\x00' + tiff + ifd
app1 = b'\xff\xe1' + struct.pack('>H', len(exif) + 2) + exif
open(sys.argv[1], 'wb').write(b'\xff\xd8' + app1 + b'\xff\xd9')
)py"),
                       {loopingIfd}));
    const QString noise = dir.filePath(QStringLiteral("noise.mp4"));
    {
        QFile file(noise);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The first box claims 24 bytes but only 12 are given. Its tail and every later box header
        // therefore come from 0x7F filler, whose sizes run far past the file's end.
        file.write(QByteArray("\x00\x00\x00\x18"
                              "ftypisom",
                              12) +
                   QByteArray(50000, '\x7F'));
    }
    const QString empty = dir.filePath(QStringLiteral("empty.flac"));
    // A zero-byte file; opening it write-only is only there to create it.
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString& path : {garbageId3, loopingIfd, noise, empty}) {
        SCOPED_TRACE(path.toStdString());
        const auto details = detailsOf(path);
        // Returning no details is accepted, but details that are returned must not be empty:
        // nothing is better than an empty record.
        if (details) {
            EXPECT_FALSE(details->isEmpty());
        }
    }
}

// A tag holding a large picture, or a video whose index lies at its end,
// must not make the walk read the whole file.
TEST(MediaDetails, ReadsOnlyAFewHundredKibPerFile)
{
    QTemporaryDir dir;
    const QString cover = dir.filePath(QStringLiteral("cover.png"));
    // Random noise keeps the 1600x1600 PNG from compressing, so the cover is large.
    ASSERT_TRUE(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("nullsrc=size=1600x1600,geq=random(1)*255:128:128"), QStringLiteral("-frames:v"),
                        QStringLiteral("1"), cover}));
    const QString mp3 = dir.filePath(QStringLiteral("big.mp3"));
    // The map options keep the audio and the picture. "-c:v copy" stores the PNG unchanged as an
    // attached picture in an ID3v2.3 tag, ahead of 30 s of audio.
    ASSERT_TRUE(ffmpeg(tone(30) +
                       QStringList{QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0"),
                                   QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:v"),
                                   QStringLiteral("copy"), QStringLiteral("-id3v2_version"), QStringLiteral("3")} +
                       tags() + QStringList{mp3}));
    const QString mp4 = dir.filePath(QStringLiteral("big.mp4"));
    // Twenty seconds of 720p MPEG-4 at high quality gives a large file with its index at the end.
    ASSERT_TRUE(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=1280x720:rate=25:duration=20"), QStringLiteral("-c:v"),
                        QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2"), mp4}));
    for (const QString& path : {mp3, mp4}) {
        SCOPED_TRACE(path.toStdString());
        // The file must be over 2 MiB against a 512 KiB budget, or a reader that read everything
        // could still pass.
        ASSERT_GT(QFileInfo(path).size(), 2 * 1024 * 1024) << "the fixture must be larger than the budget";
        const std::int64_t before = bytesReadSoFar();
        const auto details = detailsOf(path);
        const std::int64_t read = bytesReadSoFar() - before;
        // Duration for the MP4 comes from its trailing index, so a positive value shows the reader
        // reached the end without reading what lies between.
        ASSERT_TRUE(details.has_value());
        EXPECT_GT(details->durationMs, 0);
        if (path == mp3) {
            EXPECT_EQ(details->artist, QStringLiteral("The Band"));
        }
        EXPECT_LT(read, 512 * 1024);
    }
}

// With details off nothing is read into the details table; with them on,
// each media file gets its row and other files none.
TEST(MediaDetails, TheWalkStoresDetailsOnlyWhenAsked)
{
    QTemporaryDir volume;
    const QString root = volume.path() + QLatin1Char('/');
    ASSERT_TRUE(ffmpeg(tone() + tags() + QStringList{root + QStringLiteral("a.mp3")}));
    QFile text(root + QStringLiteral("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain");
    text.close();
    // Each pass uses a fresh catalogue, so the off pass cannot see a table left behind by the on
    // pass.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        TempCatalogue temp;
        const auto cdid = storeDisk(temp.catalogue(), 9, QStringLiteral("d"), QString());
        ASSERT_TRUE(cdid);
        InsideOptions options;
        options.details = on;
        // withInsides wraps the directory walk so that details are gathered as files are visited;
        // the progress callback is ignored.
        scanIntoCatalogue(temp.catalogue(), *cdid, withInsides(directoryWalkSource(root), root, options),
                          [](const QString&) {});
        Database& db = temp.catalogue().database();
        // The details table must not even exist when details are off.
        EXPECT_EQ(hasInsideTable(db, "EntryDetails"), on);
        if (!on)
            continue;
        // The table is joined to Files by ID. Exactly one row is expected, for a.mp3, and none for
        // notes.txt.
        Statement query = db.prepare("SELECT f.Name, d.Artist FROM EntryDetails d JOIN Files f ON f.ID = d.ID");
        ASSERT_EQ(query.step(), SQLITE_ROW);
        EXPECT_EQ(query.text(0), QStringLiteral("a.mp3"));
        EXPECT_EQ(query.text(1), QStringLiteral("The Band"));
        EXPECT_EQ(query.step(), SQLITE_DONE);
    }
}
