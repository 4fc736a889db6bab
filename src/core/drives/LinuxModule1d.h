#pragma once

#include "core/drives/LinuxBlockDevices.h"
#include "core/drives/Module1d.h"
#include "core/drives/VolumeIdentity.h"

namespace orvandel {

// The drive layer on Linux. Optical drives have no letters here: a drive
// root is a mount point followed by "/".
//
// Drive list: first, in mount-table order, every whole volume (file-system
// root "/") mounted from an optical drive or of type iso9660 or udf (a
// loop-mounted image is Linux's virtual disk) that no later mount at the
// same point hides; then, by name, every optical
// drive with no such mount, as its device path ("/dev/sr0"), a root for
// which serial and label are 0 and "" so its menu entry stays hidden.
// Other mounts and devices are never listed, so the list has no empty
// elements.
//
// Serial and label come from the volume's descriptors (see
// readVolumeIdentity), read from the mounted device or, for a loop device,
// its backing image; the last session of a multisession disk is the one
// read when the drive reports it. Nothing else stands in for them: a disk
// is known by its own serial only, so the same disk added from its image or
// with other rights is recognised. When the descriptors cannot be read
// (reading /dev/sr* needs the cdrom group) the serial is 0 and
// unreadableReason says why. A volume whose serial computes to 0 is treated
// the same way, because 0 means "no readable volume" in the catalogue: it
// is refused with a reason that says so, never renumbered. A root that is
// not a listed mount gives 0, "" and no reason.
class LinuxModule1d final : public Module1d {
public:
    // Every system file is read below systemRoot ("/" for the running
    // system; a fixture directory laid out the same way in tests): the mount
    // table, sysfs, device nodes, loop backing files and the udev database.
    // Drive roots are the mount points exactly as the mount table names them,
    // never placed under systemRoot, so a fixture whose drive root the walk
    // is to open names a real directory as the mount point.
    explicit LinuxModule1d(QString systemRoot = QStringLiteral("/"));

    std::vector<QString> GetCDDrives() override;
    std::int32_t GetVolSerial(const QString& root) override;
    QString GetVolLabel(const QString& root) override;
    QString unreadableReason(const QString& root) override;

private:
    std::optional<MountEntry> volumeMountAt(const QString& root) const;
    // The identity of the volume at root, or nullopt with *reason saying why
    // (empty when root is no volume at all).
    std::optional<VolumeIdentity> identityAt(const QString& root, QString* reason = nullptr) const;
    std::optional<VolumeIdentity> identityFromDevice(const MountEntry& mount, QString* reason) const;

    LinuxBlockDevices m_devices;
};

// Why the device or image at systemPath cannot be opened, from the errno of
// the attempt: "cannot read /dev/sr0: permission denied; the user must be
// allowed to read the drive".
QString deviceOpenProblem(const QString& systemPath, int error);

} // namespace orvandel
