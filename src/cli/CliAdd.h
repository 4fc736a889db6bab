#pragma once

#include "CliArguments.h"
#include "CliOutput.h"

namespace orvandel {

class Catalogue;
class Module1d;

// add PATH: catalogues a mounted disk (PATH is a volume root the drive layer
// knows: its serial and label), a disk image file (read without mounting,
// serial and label of the volume inside), or any other folder when --serial
// gives its serial (a folder has none of its own and is refused without
// one). The rules are the Add New Disk command's: a serial already
// catalogued is refused with "Already included!" unless that disk is
// incomplete, which is then replaced (and a message says so); the custom label
// (--label) is trimmed, and the rows are the walk's, stored as the window
// stores them. Reports the new disk and the status line text. PATH is used
// with the bytes it was given, UTF-8 or not; a named pipe, socket or device
// is refused at once, without being opened.
CliExit runAdd(Catalogue& catalogue, Module1d& drives, const CliArguments& arguments, CliOutput& output);

} // namespace orvandel
