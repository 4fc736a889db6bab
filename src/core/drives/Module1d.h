#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvandel {

// The operating system's drives and volumes, as the Add New Disk command and
// the disk scan need them. A drive root is the text the walk extends with
// paths: "D:\" on Windows, a mount point followed by "/" on Linux.
class Module1d {
public:
    virtual ~Module1d() = default;

    // One element per position in the system's drive list: the root of an
    // optical drive (or optical/image volume), or empty text for any other
    // drive. Empty when there is no optical drive.
    virtual std::vector<QString> GetCDDrives() = 0;

    // The volume's 32-bit serial number as a signed value (the top bit set
    // makes it negative); 0 when no volume can be read at root.
    virtual std::int32_t GetVolSerial(const QString& root) = 0;

    // The volume label, or empty text when there is none or it cannot be read.
    virtual QString GetVolLabel(const QString& root) = 0;

    // Why root, a volume the drive list offers, gives serial 0: a clause for
    // the user such as "cannot read /dev/sr0: permission denied; ...".
    // Empty when root holds no volume at all (an empty drive, no mount) or
    // its serial is not 0.
    virtual QString unreadableReason(const QString& root)
    {
        Q_UNUSED(root);
        return QString();
    }
};

// The drive layer of the system the program runs on.
std::unique_ptr<Module1d> makeSystemModule1d();

} // namespace orvandel
