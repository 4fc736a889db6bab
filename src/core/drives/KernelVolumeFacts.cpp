#include "core/drives/KernelVolumeFacts.h"

#include "core/drives/FileDescriptor.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstring>

// Linux 6.9 added a file-system-wide UUID query; older kernel headers (those
// of Debian 12 among them) do not name it, so its number is spelt out here
// exactly as include/uapi/linux/fs.h defines it.
#ifndef FS_IOC_GETFSUUID
struct fsuuid2 {
    __u8 len;
    __u8 uuid[16];
};
#define FS_IOC_GETFSUUID _IOR(0x15, 0, struct fsuuid2)
#endif

namespace orvandel {

KernelVolumeFacts askKernelAboutVolume(const QString& folder)
{
    KernelVolumeFacts facts;
    // O_DIRECTORY: a folder that changed into a pipe or a device meanwhile
    // is not opened, so nothing can block here or reach a driver's ioctl.
    const FileDescriptor directory(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    if (directory.fd() < 0)
        return facts;

    struct fsuuid2 uuid {};
    if (::ioctl(directory.fd(), FS_IOC_GETFSUUID, &uuid) == 0 && uuid.len > 0 && uuid.len <= sizeof uuid.uuid)
        facts.uuid = QByteArray(reinterpret_cast<const char*>(uuid.uuid), uuid.len);

    char label[FSLABEL_MAX + 1] = {};
    if (::ioctl(directory.fd(), FS_IOC_GETFSLABEL, label) == 0)
        facts.label = QString::fromUtf8(label, static_cast<qsizetype>(::strnlen(label, FSLABEL_MAX)));

    struct statfs about {};
    if (::fstatfs(directory.fd(), &about) == 0) {
        static_assert(sizeof about.f_fsid == 2 * sizeof(std::uint32_t));
        std::memcpy(facts.filesystemId.data(), &about.f_fsid, sizeof about.f_fsid);
    }
    return facts;
}

} // namespace orvandel
