#pragma once

#include <QByteArray>
#include <QString>

namespace orvandel {

// What a path names, from its status alone (symbolic links followed).
// Nothing is opened, so asking never blocks: opening a named pipe for
// reading waits for a writer, forever if none comes.
enum class PathKind { Missing, RegularFile, Directory, NamedPipe, Socket, Device, Other };

PathKind pathKind(const QByteArray& nativePath);
PathKind pathKind(const QString& path);

// Why a path of `kind` cannot be added as a disk image or a folder, naming
// it as `shownPath`: one sentence for a named pipe, a socket, a device or
// anything else that is neither a regular file nor a directory; empty text
// for a regular file, a directory (a mount point is one) and a missing path,
// whose own checks lie with the caller.
QString refusalForKind(PathKind kind, const QString& shownPath);

} // namespace orvandel
