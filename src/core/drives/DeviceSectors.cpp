/*
 * Reads whole sectors from a device node or image file with pread and asks an optical drive where
 * its last session starts; reader() wraps sector() in a SectorReader that borrows this object.
 */
#include "core/drives/DeviceSectors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel {

DeviceSectors::DeviceSectors(const QString& path, qint64 byteOffset) : m_byteOffset(byteOffset)
{
    // O_NONBLOCK lets an optical drive open without a medium (or with its
    // tray out); the reads then fail instead of the open.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        m_openError = errno;
}

DeviceSectors::~DeviceSectors()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray DeviceSectors::sector(std::uint32_t number) const
{
    if (m_fd < 0)
        return {};
    QByteArray bytes(kSectorSize, '\0');
    // Widened to qint64 before multiplying, so a high sector number cannot overflow 32 bits.
    const off_t position = static_cast<off_t>(m_byteOffset + qint64{number} * kSectorSize);
    qsizetype done = 0;
    while (done < kSectorSize) {
        const ssize_t got =
            ::pread(m_fd, bytes.data() + done, static_cast<size_t>(kSectorSize - done), position + done);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file (0) or an error other than EINTR returns empty, so a sector cut short is
        // never returned in part.
        if (got <= 0)
            return {};
        done += got;
    }
    return bytes;
}

std::uint32_t DeviceSectors::lastSessionStart() const
{
    struct stat status {};
    // Only a block device is asked the CD-ROM ioctl; an image file gives 0 without asking.
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0 || !S_ISBLK(status.st_mode))
        return 0;
    cdrom_multisession session{};
    session.addr_format = CDROM_LBA;
    // A disk that is not multisession (xa_flag clear) or a negative address gives 0.
    if (::ioctl(m_fd, CDROMMULTISESSION, &session) != 0 || !session.xa_flag || session.addr.lba < 0)
        return 0;
    return static_cast<std::uint32_t>(session.addr.lba);
}

SectorReader DeviceSectors::reader() const
{
    return [this](std::uint32_t number) { return sector(number); };
}

} // namespace orvandel
