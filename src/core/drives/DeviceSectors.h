#pragma once

#include "core/drives/VolumeIdentity.h"

#include <QString>

namespace orvandel {

// A device node or image file, read one sector at a time. Opening never
// blocks on an empty drive; every failure shows as an unreadable sector.
class DeviceSectors {
public:
    // Opens `path` read-only; the medium's sector 0 lies `byteOffset` bytes
    // into the file (the offset of a loop device over an image).
    explicit DeviceSectors(const QString& path, qint64 byteOffset = 0);
    ~DeviceSectors();
    DeviceSectors(const DeviceSectors&) = delete;
    DeviceSectors& operator=(const DeviceSectors&) = delete;

    // False when the file could not be opened (missing, no permission).
    bool isOpen() const { return m_fd >= 0; }
    // The errno of a failed open; 0 when open.
    int openError() const { return m_openError; }

    // The sector's kSectorSize bytes, or fewer (empty) when it cannot be read.
    QByteArray sector(std::uint32_t number) const;

    // The first sector of the last session, as an optical drive reports it
    // for a multisession disk; 0 for an image file, a single-session disk or
    // a drive that does not answer.
    std::uint32_t lastSessionStart() const;

    // A reader over this object; valid while the object lives.
    SectorReader reader() const;

private:
    int m_fd = -1;
    int m_openError = 0;
    qint64 m_byteOffset = 0;
};

} // namespace orvandel
