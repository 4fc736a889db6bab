// The window given paths it cannot use: a named pipe, socket or device
// chosen as a disk image, and a catalogue path that is not UTF-8.

#include "ui/models/DiskTree.h"
#include "core/catalogue/CatalogueLocation.h"
#include "core/catalogue/StartupPaths.h"
#include "support/Eventually.h"
#include "support/FakeDrives.h"
#include "support/RecordingPrompter.h"
#include "ui/main/frmMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace orvandel;
using orvandel::testing::FakeDrives;
using orvandel::testing::RecordingPrompter;

// A pipe, a socket and /dev/null are each chosen through Shift+F2 by way of the prompter's file
// answer. For each one the window must show an exclamation message naming the kind of file, add no
// disk and keep its central widget enabled.
TEST(AddDiskImageOfNoFile, PipeSocketOrDeviceChosenAsImageIsRefusedAtOnce)
{
    // Choosing a named pipe in Add Disk Image froze the window, waiting for a writer.
    QTemporaryDir files;
    const QString pipe = files.filePath(QStringLiteral("pipe.iso"));
    // A FIFO with no writer blocks a reader on open, so any attempt to read this file would hang
    // the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString socketPath = files.filePath(QStringLiteral("sock.iso"));
    const QByteArray socketBytes = QFile::encodeName(socketPath);
    // Binding a Unix stream socket creates a socket file at the path; listen is never called,
    // because only the file's type matters here.
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed, so requiring the path to be shorter than sun_path leaves a
    // terminating zero byte after the copied bytes.
    ASSERT_LT(static_cast<std::size_t>(socketBytes.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketBytes.constData(), static_cast<std::size_t>(socketBytes.size()));
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    QTemporaryDir catalogue;
    FakeDrives drives;
    RecordingPrompter prompter;
    frmMain window(frmMain::Options{
        .archivePath = archivePathFor(catalogue.path()), .prompter = &prompter, .drives = &drives});
    window.activateWindow();
    // The key clicks below only reach a window that is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, orvandel::testing::kPatienceMs));

    const struct {
        QString path;
        QString says;
    } cases[] = {
        {pipe, pipe + QStringLiteral(" is a named pipe (FIFO).")},
        {socketPath, socketPath + QStringLiteral(" is a socket.")},
        {QStringLiteral("/dev/null"), QStringLiteral("/dev/null is a device;")},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the count and index below refer only to this case's
        // prompts; the second recorded prompt carries the refusal.
        prompter.shown.clear();
        prompter.fileAnswer = c.path;
        QTest::keyClick(&window, Qt::Key_F2, Qt::ShiftModifier);
        ASSERT_EQ(prompter.shown.size(), 2u) << c.path.toStdString();
        EXPECT_TRUE(prompter.shown[1].text.contains(c.says)) << prompter.shown[1].text.toStdString();
        EXPECT_EQ(prompter.shown[1].icon, Prompter::Icon::Exclamation);
        EXPECT_EQ(window.diskTree()->topLevelItemCount(), 0);
        EXPECT_TRUE(window.centralWidget()->isEnabled());
    }
    ::close(listening);
}

// resolveStartupPaths works on raw argument bytes. A valid UTF-8 path survives byte for byte, and
// argv[0] is not checked as a catalogue path. A non-UTF-8 catalogue path is refused, with its bad
// bytes shown as hex.
TEST(StartupArguments, CatalogueBytesAreKeptOrRefusedNeverReplaced)
{
    // The window's --archive read its path from Qt's argument list, where the
    // byte 0xFF becomes U+FFFD, and opened a catalogue of another name.
    const QByteArray utf8 = QStringLiteral("/tmp/Ålesund/archive.mdb").toUtf8();
    const StartupPaths kept = resolveStartupPaths(QList<QByteArray>{"orvandel", "--archive", utf8},
                                                  QStringLiteral("/usr/bin"), QStringLiteral("/x"));
    EXPECT_TRUE(kept.error.isEmpty());
    // Encoding the resolved path back to local bytes must give the exact input, which proves no
    // character was altered.
    EXPECT_EQ(QFile::encodeName(kept.archivePath), utf8);

    const StartupPaths fromOddFolder =
        resolveStartupPaths(QList<QByteArray>{"/opt/b\xe9ta/orvandel", "--minimized"},
                            QStringLiteral("/usr/bin"), QStringLiteral("/x"));
    EXPECT_TRUE(fromOddFolder.error.isEmpty()) << "the program's own path is no catalogue path";
    EXPECT_TRUE(fromOddFolder.minimized);

    const StartupPaths refused =
        resolveStartupPaths(QList<QByteArray>{"orvandel", "--archive", "/tmp/cat\xff\xe9.mdb"},
                            QStringLiteral("/usr/bin"), QStringLiteral("/x"));
    // A refused path comes back empty rather than decoded. In the message, /FF and /E9 mark the
    // bytes that are not UTF-8.
    EXPECT_TRUE(refused.archivePath.isEmpty());
    EXPECT_TRUE(refused.error.contains(QStringLiteral("/tmp/cat/FF/E9.mdb is not valid UTF-8")))
        << refused.error.toStdString();
}

struct ShownCase {
    QByteArray bytes;
    QString shown;
};

TEST(StartupArguments, BytesThatAreNotUtf8AreShownAsHex)
{
    // A message must name the path the user gave, not one with U+FFFD in it.
    const ShownCase cases[] = {
        {"plain", QStringLiteral("plain")},
        {"caf\xc3\xa9", QStringLiteral("café")},
        {"caf\xe9", QStringLiteral("caf/E9")},
        {"\xc3", QStringLiteral("/C3")},                     // cut sequence
        {"\xc0\xaf", QStringLiteral("/C0/AF")},              // overlong "/"
        {"\xed\xa0\x80", QStringLiteral("/ED/A0/80")},       // a surrogate
        {"\xf4\x90\x80\x80", QStringLiteral("/F4/90/80/80")}, // past U+10FFFF
        {"\xf0\x9f\x92\xbf!", QString::fromUtf16(u"\U0001F4BF!")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownNativeText(c.bytes), c.shown) << c.bytes.toHex().toStdString();
        // exactPathText has a value only when the bytes decode cleanly. For "caf\xe9" the display
        // "caf/E9" differs from what fromUtf8 gives, so no value is expected; "café" matches its
        // decoding and must have one.
        EXPECT_EQ(exactPathText(c.bytes).has_value(), c.shown == QString::fromUtf8(c.bytes))
            << c.bytes.toHex().toStdString();
    }
}
