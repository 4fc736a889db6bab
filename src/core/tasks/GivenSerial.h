#pragma once

#include "core/tasks/DiskSource.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvandel {

class Module1d;

// A serial the user types for a folder whose file system gives it none:
// a whole number other than 0, read as a signed 32-bit serial whether it is
// given signed (-2147483648 to -1) or unsigned (up to 4294967295, the way a
// volume serial is often written). Spaces around it are ignored.
struct GivenSerial {
    enum class Fault {
        None,       // serial holds the number
        Empty,      // nothing was typed
        NotANumber, // not a whole decimal number
        Zero,       // 0 means "no serial" and names no disk
        OutOfRange, // below -2147483648 or above 4294967295
    };
    std::optional<std::int32_t> serial; // set exactly when fault is None
    Fault fault = Fault::None;
};

GivenSerial parseGivenSerial(const QString& text);

// Whether path may be added under a serial the user gives it: a folder that
// is no disc the drive layer knows and cannot read (such a disc is never
// stored under a serial that is not its own).
bool takesGivenSerial(const QString& path, Module1d& drives);

// The folder as a disk under the serial the user gave it: the user names
// the disk, so the serial is theirs and is never derived. `at` is what
// diskAtPath found at the folder: its identity, when it found one, still
// lets a rescan find the folder; without one the folder is labelled by its
// name, as a folder always is. The caller has made sure the folder is a
// folder and no disc that cannot be read (a disc is never stored under a
// serial not its own).
DiskAtPath folderUnderGivenSerial(const QString& folder, std::int32_t serial, const DiskAtPath& at);

} // namespace orvandel
