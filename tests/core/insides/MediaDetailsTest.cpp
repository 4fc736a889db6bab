/*
 * Tests reading media details from files and storing them during a catalogue walk. Each test first
 * builds its own files in a temporary directory using ffmpeg, exiftool or an inline python3
 * script. It then reads them through detailsOf, which hands readMediaDetails an open descriptor,
 * the file size and the file name. The checks cover audio tags, EXIF fields and which IFD each
 * comes from, video streams, damaged input, how many bytes a read costs (from /proc/self/io), and
 * whether the EntryDetails table appears only when InsideOptions::details is set.
 */
#include "core/catalogue/CatalogueConnection.h"
#include "core/catalogue/InsideTables.h"
#include "core/insides/InsideWalk.h"
#include "core/insides/MediaDetailsReader.h"
#include "core/tasks/DiskScan.h"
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

// Runs a tool and treats a timeout after 120000 ms, a crash or a non-zero exit code as failure.
// ADD_FAILURE marks the test failed but does not stop it, so callers wrap the call in ASSERT_TRUE
// to halt.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merging stderr into stdout lets readAll show the tool's error text in the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAll().toStdString();
        return false;
    }
    return true;
}

// "-loglevel error" limits output to errors, and "-y" overwrites an existing output file without
// prompting, which matters when a loop writes the same path again.
bool ffmpeg(const QStringList& arguments)
{
    return run(QStringLiteral("ffmpeg"),
               QStringList{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
}

// With "-c", the extra arguments reach the script as sys.argv[1:], so the first path given is
// sys.argv[1].
bool python(const QString& script, const QStringList& arguments)
{
    return run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
}

// The -metadata pairs here match the values the tests expect: artist, album, title, year 2014,
// track 3 and genre.
QStringList tags()
{
    return {QStringLiteral("-metadata"),         QStringLiteral("artist=The Band"), QStringLiteral("-metadata"),
            QStringLiteral("album=First Light"), QStringLiteral("-metadata"),       QStringLiteral("title=Opening"),
            QStringLiteral("-metadata"),         QStringLiteral("date=2014"),       QStringLiteral("-metadata"),
            QStringLiteral("track=3"),           QStringLiteral("-metadata"),       QStringLiteral("genre=Rock")};
}

// A 440 Hz lavfi sine source lasting the given seconds; tone(30) yields the 30-second input for
// the large MP3.
QStringList tone(int seconds = 2)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)};
}

// Returns nullopt when the file cannot be opened, so callers cannot tell that apart from a reader
// that found nothing. The descriptor is closed after the read in either case.
std::optional<MediaDetails> detailsOf(const QString& path)
{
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
    // On Linux, rchar counts bytes passed through read-type system calls, including page-cache
    // hits, so it measures what the process asked for rather than disk traffic. Returns -1 if the
    // file or field is missing.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        // mid(6) skips the six characters of "rchar:" before parsing the number.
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
    // ffmpeg picks the container and codec from each extension, so every format gets the same tone
    // and the same tags.
    for (const char* name : {"song.mp3", "song.flac", "song.ogg", "song.opus", "song.m4a"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(ffmpeg(tone() + tags() + QStringList{path}));
        const auto details = detailsOf(path);
        ASSERT_TRUE(details.has_value());
        EXPECT_EQ(details->artist, QStringLiteral("The Band"));
        EXPECT_EQ(details->album, QStringLiteral("First Light"));
        EXPECT_EQ(details->title, QStringLiteral("Opening"));
        EXPECT_EQ(details->year, 2014);
        EXPECT_EQ(details->track, 3);
        EXPECT_EQ(details->genre, QStringLiteral("Rock"));
        // The 150 ms tolerance allows for encoder padding and frame alignment around the 2000 ms
        // source.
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
    // "-overwrite_original" edits the JPEG in place without a backup copy. GPSLatitudeRef=S is why
    // the expected latitude below is negative.
    ASSERT_TRUE(run(QStringLiteral("exiftool"),
                    {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=Canon"),
                     QStringLiteral("-Model=Canon EOS 5D"), QStringLiteral("-DateTimeOriginal=2014:06:15 10:20:30"),
                     QStringLiteral("-GPSLatitude=48.5"), QStringLiteral("-GPSLatitudeRef=S"),
                     QStringLiteral("-GPSLongitude=2.25"), QStringLiteral("-GPSLongitudeRef=E"), path}));
    const auto details = detailsOf(path);
    ASSERT_TRUE(details.has_value());
    // The model already begins with the make here, so the expected camera is the model alone, as
    // in the second case of the next test.
    EXPECT_EQ(details->camera, QStringLiteral("Canon EOS 5D"));
    // The expected date keeps the time but turns the date's colons into dashes.
    EXPECT_EQ(details->taken, QStringLiteral("2014-06-15 10:20:30"));
    EXPECT_EQ(details->width, 320);
    EXPECT_EQ(details->height, 240);
    ASSERT_TRUE(details->latitude && details->longitude);
    EXPECT_NEAR(*details->latitude, -48.5, 1e-6);
    EXPECT_NEAR(*details->longitude, 2.25, 1e-6);
}

// Each detail must come from its own IFD: a tag of the same number in
// another IFD (IFD0's DateTimeOriginal, the thumbnail's Make) is another
// field, and the first entry of a field is the one used.
TEST(MediaDetails, ReadsEachPhotoFieldFromItsOwnIfd)
{
    // The script below builds a little-endian TIFF at offset 8. IFD0 gets the EXIF (0x8769) and
    // GPS (0x8825) pointer entries, and offsets are laid out in order IFD0, EXIF, GPS, IFD1.
    // Values longer than 4 bytes follow their IFD, padded to even length. For the first case,
    // IFD0's 6 entries plus 70 bytes of strings take 2+72+4+70 = 148 bytes. That puts the EXIF IFD
    // at 156 and the GPS IFD at 156+30 = 186.
    QTemporaryDir dir;
    // Writes a JPEG whose EXIF holds the IFDs given as JSON, with a frame
    // header of the given size when it is not zero.
    const QString makeJpeg = QStringLiteral(R"py(
import json, struct, sys
fields = json.loads(sys.argv[2])
def entry(tag, value):
    if isinstance(value, str):
        raw = value.encode('latin-1') + b'\0'
        return (tag, 2, len(raw), raw)
    if isinstance(value, list):
        return (tag, 5, len(value), b''.join(struct.pack('<II', n, d) for n, d in value))
    return (tag, 4, 1, struct.pack('<I', value))
def size(entries):
    return 2 + 12 * len(entries) + 4 + sum(len(v) + len(v) % 2 for _, _, _, v in entries if len(v) > 4)
def lay(entries, at, following=0):
    out = struct.pack('<H', len(entries))
    data = b''
    start = at + 2 + 12 * len(entries) + 4
    for tag, kind, count, raw in sorted(entries):
        if len(raw) <= 4:
            out += struct.pack('<HHI', tag, kind, count) + raw.ljust(4, b'\0')
        else:
            out += struct.pack('<HHII', tag, kind, count, start + len(data))
            data += raw + b'\0' * (len(raw) % 2)
    return out + struct.pack('<I', following) + data
ifds = {name: [entry(int(tag, 16), value) for tag, value in fields.get(name, {}).items()]
        for name in ('ifd0', 'exif', 'gps', 'ifd1')}
ifd0 = ifds['ifd0'] + [(0x8769, 4, 1, b'\0' * 4), (0x8825, 4, 1, b'\0' * 4)]
at = {'ifd0': 8}
at['exif'] = at['ifd0'] + size(ifd0)
at['gps'] = at['exif'] + size(ifds['exif'])
at['ifd1'] = at['gps'] + size(ifds['gps'])
ifd0 = ifds['ifd0'] + [(0x8769, 4, 1, struct.pack('<I', at['exif'])), (0x8825, 4, 1, struct.pack('<I', at['gps']))]
tiff = b'II*\0' + struct.pack('<I', 8) + lay(ifd0, 8, at['ifd1'] if ifds['ifd1'] else 0)
tiff += lay(ifds['exif'], at['exif']) + lay(ifds['gps'], at['gps'])
if ifds['ifd1']:
    tiff += lay(ifds['ifd1'], at['ifd1'])
exif = b'Exif\0\0' + tiff
jpeg = b'\xff\xd8' + b'\xff\xe1' + struct.pack('>H', len(exif) + 2) + exif
if fields.get('frame'):
    width, height = fields['frame']
    jpeg += b'\xff\xc0' + struct.pack('>HBHHB', 17, 8, height, width, 3) + b'\x01\x11\x00\x02\x11\x00\x03\x11\x00'
open(sys.argv[1], 'wb').write(jpeg + b'\xff\xd9')
)py");
    // Expected results per case. An empty optional means that coordinate must be absent.
    struct Case {
        const char* name;
        const char* exif; // JSON for the script above
        QString camera;
        QString taken;
        int width;
        std::optional<double> latitude;
        std::optional<double> longitude;
    };
    // The first case expects make and model joined, the date taken from IFD0's 0x0132 rather than
    // its own 0x9003, and the width from A002 because no frame is written. The second case expects
    // the EXIF IFD's date, and the frame's 320 taking precedence over A002's 999. Its GPS gives
    // 48°30' N = 48.5 and 2°15' W = -2.25. The third case expects only the model, since the Make
    // sits in IFD1. It also expects no date, and no position from a latitude lacking a longitude.
    const Case cases[] = {
        {"make not repeated, IFD0's own DateTimeOriginal ignored, size from the EXIF",
         R"({"ifd0": {"010F": "NIKON CORPORATION", "0110": "NIKON D750", "9003": "2001:01:01 01:01:01",
                      "0132": "2013:01:02 03:04:05"},
             "exif": {"A002": 640, "A003": 480}})",
         QStringLiteral("NIKON CORPORATION NIKON D750"), QStringLiteral("2013-01-02 03:04:05"), 640, {}, {}},
        {"the EXIF IFD's date, the frame's size, a position west of Greenwich",
         R"({"ifd0": {"010F": "Canon", "0110": "Canon EOS 5D", "9003": "2001:01:01 01:01:01"},
             "exif": {"9003": "2014:06:15 10:20:30", "A002": 999},
             "gps": {"0001": "N", "0002": [[48, 1], [30, 1], [0, 1]], "0003": "W", "0004": [[2, 1], [15, 1], [0, 1]]},
             "frame": [320, 240]})",
         QStringLiteral("Canon EOS 5D"), QStringLiteral("2014-06-15 10:20:30"), 320, 48.5, -2.25},
        {"the thumbnail's make is not the camera's; half a position is none",
         R"({"ifd0": {"0110": "Pixel 7"}, "ifd1": {"010F": "Thumbnail Maker"},
             "gps": {"0001": "S", "0002": [[10, 1], [0, 1], [0, 1]]}, "frame": [64, 48]})",
         QStringLiteral("Pixel 7"), QString(), 64, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses one path, and the script opens it with 'wb', so each run replaces the
        // previous file.
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        // simplified() folds the raw string's line breaks and indentation into single spaces; JSON
        // parses the same either way.
        ASSERT_TRUE(python(makeJpeg, {path, QString::fromUtf8(c.exif).simplified()}));
        const auto details = detailsOf(path);
        ASSERT_TRUE(details.has_value());
        EXPECT_EQ(details->camera, c.camera);
        EXPECT_EQ(details->taken, c.taken);
        EXPECT_EQ(details->width, c.width);
        EXPECT_EQ(details->latitude.has_value(), c.latitude.has_value());
        EXPECT_EQ(details->longitude.has_value(), c.longitude.has_value());
        // Presence was already compared above, so values are checked only when both sides hold
        // them.
        if (details->latitude && c.latitude && details->longitude && c.longitude) {
            EXPECT_NEAR(*details->latitude, *c.latitude, 1e-6);
            EXPECT_NEAR(*details->longitude, *c.longitude, 1e-6);
        }
    }
}

// A video's duration, size and codecs must come from MediaInfo, also when
// its index sits at the end of the file.
TEST(MediaDetails, ReadsVideoStreams)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    // Without +faststart, ffmpeg writes the MP4 index after the media data, which gives the
    // end-of-file case named above.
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
    // Codec names are expected in MediaInfo's format names, "AVC" and "AAC", not ffmpeg's encoder
    // names.
    EXPECT_EQ(details->videoCodec, QStringLiteral("AVC"));
    EXPECT_EQ(details->audioCodec, QStringLiteral("AAC"));
}

// Damaged media files must give no details or partial ones, never a crash
// (the sanitizer build runs these too).
TEST(MediaDetails, SurvivesDamagedFiles)
{
    QTemporaryDir dir;
    const QString garbageId3 = dir.filePath(QStringLiteral("garbage.mp3"));
    // Builds an ID3v2.4 tag with two bad frames. TIT2 declares size 0xFFFFFFFF, far past the
    // file's end, and APIC declares 0x0FFFFFFF bytes. MP3 frame headers follow the tag.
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
    // IFD0's next-IFD offset is 8, its own offset, so a chain walk with no guard would revisit it
    // forever.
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
        // The box header declares 24 bytes but only 12 are written. The 0x7F filler is then read
        // as the rest of the box and as box headers whose sizes far exceed the file.
        file.write(QByteArray("\x00\x00\x00\x18"
                              "ftypisom",
                              12) +
                   QByteArray(50000, '\x7F'));
    }
    const QString empty = dir.filePath(QStringLiteral("empty.flac"));
    // Creates a zero-byte file. The temporary QFile closes it at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString& path : {garbageId3, loopingIfd, noise, empty}) {
        SCOPED_TRACE(path.toStdString());
        const auto details = detailsOf(path);
        // Returning no details is accepted. A returned value, though, must carry at least one
        // field.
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
    // Random noise keeps the PNG from compressing, so embedding it as a picture makes the MP3's
    // ID3 tag large.
    ASSERT_TRUE(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("nullsrc=size=1600x1600,geq=random(1)*255:128:128"), QStringLiteral("-frames:v"),
                        QStringLiteral("1"), cover}));
    const QString mp3 = dir.filePath(QStringLiteral("big.mp3"));
    // "-map 0 -map 1" keeps the tone and the picture, and "-c:v copy" stores the PNG bytes
    // unchanged in the ID3v2.3 tag.
    ASSERT_TRUE(ffmpeg(tone(30) +
                       QStringList{QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0"),
                                   QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:v"),
                                   QStringLiteral("copy"), QStringLiteral("-id3v2_version"), QStringLiteral("3")} +
                       tags() + QStringList{mp3}));
    const QString mp4 = dir.filePath(QStringLiteral("big.mp4"));
    // mpeg4 at "-q:v 2" for 20 seconds of 720p keeps the file above 2 MiB. Its index again lands
    // at the end.
    ASSERT_TRUE(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=1280x720:rate=25:duration=20"), QStringLiteral("-c:v"),
                        QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2"), mp4}));
    for (const QString& path : {mp3, mp4}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_GT(QFileInfo(path).size(), 2 * 1024 * 1024) << "the fixture must be larger than the budget";
        // The count includes every read the process makes between the two samples, not only the
        // reader's.
        const std::int64_t before = bytesReadSoFar();
        const auto details = detailsOf(path);
        const std::int64_t read = bytesReadSoFar() - before;
        ASSERT_TRUE(details.has_value());
        EXPECT_GT(details->durationMs, 0);
        if (path == mp3) {
            EXPECT_EQ(details->artist, QStringLiteral("The Band"));
        }
        // 512 KiB is under a quarter of the 2 MiB minimum size checked above, so reading a whole
        // file would exceed it.
        EXPECT_LT(read, 512 * 1024);
    }
}

// With details off nothing is read into the details table; with them on,
// each media file gets its row and other files none.
TEST(MediaDetails, TheWalkStoresDetailsOnlyWhenAsked)
{
    QTemporaryDir volume;
    // The trailing slash is kept because root is both joined with file names and passed to the
    // walk as its root.
    const QString root = volume.path() + QLatin1Char('/');
    ASSERT_TRUE(ffmpeg(tone() + tags() + QStringList{root + QStringLiteral("a.mp3")}));
    QFile text(root + QStringLiteral("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain");
    text.close();
    // Each pass gets a fresh TempCatalogue, so the off pass cannot see a table created by the on
    // pass.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        TempCatalogue temp;
        const auto cdid = storeDisk(temp.catalogue(), 9, QStringLiteral("d"), QString());
        ASSERT_TRUE(cdid);
        InsideOptions options;
        options.details = on;
        // withInsides wraps the directory walk with the chosen options. The progress callback is
        // ignored.
        scanIntoCatalogue(temp.catalogue(), *cdid, withInsides(directoryWalkSource(root), root, options),
                          [](const QString&) {});
        Database& db = CatalogueConnection::of(temp.catalogue());
        // The EntryDetails table exists only when details were requested.
        EXPECT_EQ(hasInsideTable(db, "EntryDetails"), on);
        if (!on)
            continue;
        // Joining on Files by ID ties each detail row to its file. Exactly one row is expected, so
        // notes.txt must have none.
        Statement query = db.prepare("SELECT f.Name, d.Artist FROM EntryDetails d JOIN Files f ON f.ID = d.ID");
        ASSERT_EQ(query.step(), SQLITE_ROW);
        EXPECT_EQ(query.text(0), QStringLiteral("a.mp3"));
        EXPECT_EQ(query.text(1), QStringLiteral("The Band"));
        EXPECT_EQ(query.step(), SQLITE_DONE);
    }
}
