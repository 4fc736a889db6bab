#pragma once

#include "CliArguments.h"
#include "CliOutput.h"

#include "core/catalogue/Records.h"

#include <optional>

namespace orvandel {

class Catalogue;
class FolderIdentifier;
class Module1d;
struct DiskAtPath;

// add PATH: catalogues a mounted disc (PATH is a volume root the drive layer
// knows: its serial and label), a disk image file (read without mounting,
// serial and label of the volume inside), or any other folder: a file
// system's root under the file system's serial, a folder below one under a
// serial derived from where it lies (see FolderIdentity); --serial gives a
// folder the serial the user chooses instead, and is the way to add one
// whose file system has no lasting identity. The rules are the Add New Disk
// command's: the same disk already catalogued is refused with "Already
// included!" unless it is incomplete, which is then replaced (and a message
// says so); a derived serial that another disk carries is refused with a
// fresh serial offered for --serial. Where the disk was read from is stored
// with it, for rescan. The custom label
// (--label) is trimmed, and the rows are the walk's, stored as the window
// stores them. Reports the new disk and the status line text. PATH is used
// with the bytes it was given, UTF-8 or not; a named pipe, socket or device
// is refused at once, without being opened.
CliExit runAdd(Catalogue& catalogue, Module1d& drives, const FolderIdentifier& folders, const CliArguments& arguments,
               CliOutput& output);

// rescan CDID [PATH]: reads the disk again from PATH, or from where it is
// found (see findDiskVolume), and replaces its entries in one transaction;
// lists every change ("+", "-" or "~" and the path) and ends with "N added,
// M removed, K changed". Archives, details and checksums are read as the
// disk was read before (see diskReadingChoices) unless --archives,
// --no-archives, --details, --no-details or --checksums change that, and the
// choices are kept for the next time; with checksums, the files without one
// are read after the commit. Refused, with the disk untouched, when the disk
// is not there, PATH holds another volume, PATH is a folder other than the
// one a disk without identity was read from and --force is not given, the
// volume is not found (the message names it by label and serial), or
// another program is changing the catalogue.
CliExit runRescan(Catalogue& catalogue, Module1d& drives, const FolderIdentifier& folders,
                  const CliArguments& arguments, CliOutput& output);

} // namespace orvandel

namespace orvandel {

// Finds the volume of the disk named by the command's first operand as
// rescan does: at the second operand when given (which must hold the disk),
// else where the disk was read from or wherever it is now. On refusal the
// message has been written and the exit is returned.
std::optional<CliExit> locateDiskForCommand(Catalogue& catalogue, Module1d& drives, const FolderIdentifier& folders,
                                            const CliArguments& arguments, CliOutput& output, DiskRecord& disk,
                                            DiskAtPath& at);

// verify CDID [PATH]: finds the disk's volume as rescan does and reads every
// file again, comparing it with its checksum: lists each file not found
// intact (its state, the byte offset for an unreadable one, and the path)
// and ends with the counts ("Verified DATE: N intact, ..."), which are kept
// as the disk's last verification. Refused when the disk or its volume is
// not there, or another program is changing the catalogue.
CliExit runVerify(Catalogue& catalogue, Module1d& drives, const FolderIdentifier& folders,
                  const CliArguments& arguments, CliOutput& output);

} // namespace orvandel
