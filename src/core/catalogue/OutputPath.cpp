/*
 * Decides how a path will be written by looking at it and changing nothing. planOutput uses lstat,
 * and for a link also stat, to choose Create, Replace, Stream or Refuse. refusalText turns a
 * refusal into the end of an error sentence. stillPlanned plans the path again just before a
 * rename and compares the two plans' targets.
 */
#include "core/catalogue/OutputPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace orvandel {

namespace {

// The plan keeps way at Refuse and target empty; only CannotInspect carries an errno, the other
// refusals keep error at 0.
OutputPlan refused(OutputPlan::Refusal why, int error = 0)
{
    OutputPlan plan;
    plan.refusal = why;
    plan.error = error;
    return plan;
}

OutputPlan writing(OutputPlan::Way way, const QString& target)
{
    OutputPlan plan;
    plan.way = way;
    plan.target = target;
    return plan;
}

} // namespace

OutputPlan planOutput(const QString& path, OutputStreams streams)
{
    // An empty path is refused as though nothing could be found there, so refusalText gives the
    // system's text for ENOENT.
    if (path.isEmpty())
        return refused(OutputPlan::Refusal::CannotInspect, ENOENT);
    const QByteArray native = QFile::encodeName(path);
    struct stat at {};
    // lstat looks at a link itself, not at what it leads to; only a missing entry means create,
    // and any other failure refuses with its errno.
    if (::lstat(native.constData(), &at) != 0) {
        if (errno == ENOENT)
            return writing(OutputPlan::Way::Create, path);
        return refused(OutputPlan::Refusal::CannotInspect, errno);
    }
    if (S_ISLNK(at.st_mode)) {
        struct stat led {};
        // stat follows the whole chain: ENOENT for a link to nothing and ELOOP for a cycle both
        // become LinkToNothing.
        if (::stat(native.constData(), &led) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ELOOP)
                return refused(OutputPlan::Refusal::LinkToNothing);
            return refused(OutputPlan::Refusal::CannotInspect, error);
        }
        if (!S_ISREG(led.st_mode))
            return refused(OutputPlan::Refusal::LinkToOther);
        // The temporary file goes beside the file itself, so that the rename
        // stays on its file system and the link is kept.
        const QString target = QFileInfo(path).canonicalFilePath();
        // canonicalFilePath is empty when the file is gone again since stat looked at it.
        if (target.isEmpty())
            return refused(OutputPlan::Refusal::LinkToNothing);
        return writing(OutputPlan::Way::Replace, target);
    }
    if (S_ISREG(at.st_mode))
        return writing(OutputPlan::Way::Replace, path);
    if (S_ISDIR(at.st_mode))
        return refused(OutputPlan::Refusal::Folder);
    if (S_ISBLK(at.st_mode))
        return refused(OutputPlan::Refusal::BlockDevice);
    if (S_ISCHR(at.st_mode) || S_ISFIFO(at.st_mode)) {
        if (streams == OutputStreams::Taken)
            return writing(OutputPlan::Way::Stream, path);
        return refused(S_ISCHR(at.st_mode) ? OutputPlan::Refusal::Device : OutputPlan::Refusal::Pipe);
    }
    return refused(OutputPlan::Refusal::Socket);
}

QString refusalText(const OutputPlan& plan)
{
    switch (plan.refusal) {
    case OutputPlan::Refusal::Folder:
        return QCoreApplication::translate("OutputPath", "it is a folder");
    case OutputPlan::Refusal::BlockDevice:
        return QCoreApplication::translate("OutputPath", "it is a block device, which would be overwritten");
    case OutputPlan::Refusal::Socket:
        return QCoreApplication::translate("OutputPath", "it is a socket, not a file");
    case OutputPlan::Refusal::Device:
        return QCoreApplication::translate("OutputPath", "it is a device, not a file");
    case OutputPlan::Refusal::Pipe:
        return QCoreApplication::translate("OutputPath", "it is a named pipe, not a file");
    case OutputPlan::Refusal::LinkToOther:
        return QCoreApplication::translate(
            "OutputPath", "it is a symbolic link to something that is not a regular file; give that path itself");
    case OutputPlan::Refusal::LinkToNothing:
        return QCoreApplication::translate("OutputPath",
                                           "it is a symbolic link that leads to no file; give the file's path itself");
    case OutputPlan::Refusal::CannotInspect:
        return QString::fromLocal8Bit(std::strerror(plan.error));
    case OutputPlan::Refusal::None:
        break;
    }
    return {};
}

bool stillPlanned(const OutputPlan& plan, const QString& path)
{
    // Planning again with streams refused turns a device or pipe now at path into Refuse. For
    // example, a plan made to create a missing file still holds if a regular file has appeared
    // there, because the new plan replaces that same target.
    const OutputPlan now = planOutput(path, OutputStreams::Refused);
    return plan.writesFile() && now.writesFile() && now.target == plan.target;
}

} // namespace orvandel
