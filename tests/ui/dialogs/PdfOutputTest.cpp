// A PDF saved over a path replaces only a regular file, and only with a
// whole document: a document abandoned halfway used to remove whatever the
// path named (the user's old file, a pipe, a device node), and a link to a
// device had the device written.

#include "ui/kit/SystemPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvandel;

namespace {

// lstat is used so that a link reports S_IFLNK instead of its target's kind. A path that does not
// exist gives 0.
mode_t kindAt(const QString& path)
{
    struct stat at {};
    return ::lstat(QFile::encodeName(path).constData(), &at) == 0 ? (at.st_mode & S_IFMT) : 0;
}

// An unreadable or missing file gives an empty array, so the comparisons fail instead of crashing.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so any leftover file, including a pipe, shows up in
// the comparison.
QStringList listing(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void writeOld(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
}

} // namespace

TEST(PdfOutput, AWholeDocumentReplacesTheFileAndAnAbandonedOneLeavesIt)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tree.pdf"));
    writeOld(pdf);
    {
        // The printer goes out of scope without EndDoc, which abandons the document; the old file
        // must keep "old" and no other entry may be left in the directory.
        SystemPrinter printer(SystemPrinter::PdfFile{pdf});
        printer.printLine(QStringLiteral("abandoned"));
        EXPECT_FALSE(printer.failed());
    }
    EXPECT_EQ(contents(pdf), QByteArray("old"));
    EXPECT_EQ(listing(dir), QStringList{QStringLiteral("tree.pdf")});

    {
        SystemPrinter printer(SystemPrinter::PdfFile{pdf});
        printer.printLine(QStringLiteral("whole"));
        // With EndDoc called before destruction, the document is whole and replaces the file: its
        // contents then start with the PDF header and the directory still holds one entry.
        printer.EndDoc();
        EXPECT_FALSE(printer.failed()) << printer.errorString().toStdString();
    }
    EXPECT_TRUE(contents(pdf).startsWith("%PDF"));
    EXPECT_EQ(listing(dir), QStringList{QStringLiteral("tree.pdf")});
}

TEST(PdfOutput, ALinkToAPipeIsRefusedAndAPipeGetsTheDocument)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(pipe, link));
    {
        SystemPrinter printer(SystemPrinter::PdfFile{link});
        printer.printLine(QStringLiteral("text"));
        printer.EndDoc();
        // A path that is a link to a pipe is refused, and the error names the symbolic link;
        // afterwards both the link and the pipe are still what they were.
        EXPECT_TRUE(printer.failed());
        EXPECT_TRUE(printer.errorString().contains(QStringLiteral("symbolic link"))) << printer.errorString().toStdString();
    }
    EXPECT_EQ(kindAt(link), S_IFLNK);
    EXPECT_EQ(kindAt(pipe), S_IFIFO);

    // The test holds the pipe open for writing too, so its reader ends
    // whatever the printer did.
    const int hold = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(hold, 0);
    // The read end is opened non-blocking so that open returns at once, and then switched back to
    // blocking so the reader waits for data instead of seeing an empty pipe.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QByteArray read;
    std::thread reader([&] {
        char block[4096];
        ssize_t got;
        // read returns 0 only once every writer, both the printer and hold, has closed. The loop
        // therefore collects the whole document.
        while (fd >= 0 && (got = ::read(fd, block, sizeof block)) > 0)
            read.append(block, static_cast<qsizetype>(got));
        if (fd >= 0)
            ::close(fd);
    });
    {
        SystemPrinter printer(SystemPrinter::PdfFile{pipe});
        printer.printLine(QStringLiteral("streamed"));
        printer.EndDoc();
        EXPECT_FALSE(printer.failed()) << printer.errorString().toStdString();
    }
    ::close(hold);
    reader.join();
    EXPECT_TRUE(read.startsWith("%PDF"));
    EXPECT_EQ(kindAt(pipe), S_IFIFO);
    // Writing to the pipe leaves it a FIFO and creates no file beside it.
    EXPECT_EQ(listing(dir), (QStringList{QStringLiteral("link.pdf"), QStringLiteral("pipe")}));
}
