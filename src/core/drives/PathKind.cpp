/*
 * Classifies a path from its stat status and, for kinds that cannot be added, builds a sentence
 * for the user. pathKind tests the mode bits, and refusalForKind gives either empty text or
 * "<path> is <what>. Only disk image files and folders can be added."
 */
#include "core/drives/PathKind.h"

#include <QFile>

#include <sys/stat.h>

namespace orvandel {

PathKind pathKind(const QByteArray& nativePath)
{
    struct stat status {};
    // Any stat failure, such as no such path, no search permission on a parent or a dangling link,
    // is reported as Missing; an empty path never reaches stat.
    if (nativePath.isEmpty() || ::stat(nativePath.constData(), &status) != 0)
        return PathKind::Missing;
    if (S_ISREG(status.st_mode))
        return PathKind::RegularFile;
    if (S_ISDIR(status.st_mode))
        return PathKind::Directory;
    if (S_ISFIFO(status.st_mode))
        return PathKind::NamedPipe;
    if (S_ISSOCK(status.st_mode))
        return PathKind::Socket;
    // Block and character devices are both treated as Device.
    if (S_ISBLK(status.st_mode) || S_ISCHR(status.st_mode))
        return PathKind::Device;
    return PathKind::Other;
}

PathKind pathKind(const QString& path)
{
    // The name is encoded to the bytes the file system uses and then classified by the byte
    // overload.
    return pathKind(QFile::encodeName(path));
}

QString refusalForKind(PathKind kind, const QString& shownPath)
{
    QString what;
    switch (kind) {
    case PathKind::Missing:
    case PathKind::RegularFile:
    case PathKind::Directory:
        return {};
    case PathKind::NamedPipe:
        what = QStringLiteral("a named pipe (FIFO)");
        break;
    case PathKind::Socket:
        what = QStringLiteral("a socket");
        break;
    case PathKind::Device:
        what = QStringLiteral("a device; a disc in a drive is added through the folder it is mounted on");
        break;
    case PathKind::Other:
        what = QStringLiteral("neither a file nor a folder");
        break;
    }
    return QStringLiteral("%1 is %2. Only disk image files and folders can be added.").arg(shownPath, what);
}

} // namespace orvandel
