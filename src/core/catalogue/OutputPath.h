#pragma once

#include <QString>

namespace orvandel {

// Where a file the program writes goes: an export or a PDF at a path the
// user named, a backup beside the catalogue. A regular file is replaced
// whole (a temporary file beside it is renamed over it) and a missing one
// created, so the path holds its old content or the new, never a part.
// Nothing else at the path is ever replaced: a character device or a named
// pipe is written into as a stream by writers that take one, and anything
// else is refused.
//
// A symbolic link (or a chain of them) that leads to a regular file is
// followed: the file it leads to is replaced and the link kept, as a shell's
// ">" or an editor's save would do. A link to anything else (a device, a
// pipe, a folder) or to nothing is refused: the name given is not the thing
// written, and a link to a device is exactly how a device gets replaced.
struct OutputPlan {
    enum class Way {
        Create,  // nothing is at target: a new regular file
        Replace, // target is a regular file: replaced
        Stream,  // target is a character device or a named pipe: written into as it is
        Refuse,  // see refusal
    };
    enum class Refusal {
        None,
        Folder,
        BlockDevice,
        Socket,
        Device,         // a character device, to a writer that takes no stream
        Pipe,           // a named pipe, to a writer that takes no stream
        LinkToOther,    // a symbolic link to something that is not a regular file
        LinkToNothing,  // a symbolic link whose target does not exist, or a loop
        CannotInspect,  // the path cannot be looked at (error holds errno)
    };
    Way way = Way::Refuse;
    Refusal refusal = Refusal::None;
    // The file to create, replace or stream into: the path itself, or the
    // regular file a symbolic link leads to. Empty when refused.
    QString target;
    int error = 0;

    bool writesFile() const { return way == Way::Create || way == Way::Replace; }
};

enum class OutputStreams { Taken, Refused };

// Looks at what is at path, changing nothing.
OutputPlan planOutput(const QString& path, OutputStreams streams);

// Why a refused plan writes nothing, as the end of "%1 cannot be written: %2":
// "it is a folder", "it is a symbolic link to something that is not a
// regular file; give the file itself", ...
QString refusalText(const OutputPlan& plan);

// Whether what is at path now is still what plan was made for: the same
// regular file to replace (or a regular file, or nothing, where nothing
// was). Checked again just before a temporary file is renamed into place, so
// a device or pipe put there meanwhile is not replaced either.
bool stillPlanned(const OutputPlan& plan, const QString& path);

} // namespace orvandel
