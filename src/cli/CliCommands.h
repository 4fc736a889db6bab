#pragma once

#include "CliArguments.h"
#include "CliOutput.h"

#include <cstdint>

namespace orvandel {

class Catalogue;

// The commands that read or change the catalogue as it stands. Each follows
// the window's command of the same job: list shows the disk list's disks
// (ascending serial), search cleans its term as Find does and lists exactly
// Find's rows in Find's order, tree lists a disk's entries in the disk
// tree's order, label and remove act as Edit Custom Label and Remove disk
// info (the label trimmed as the label dialog hands it back), clear as
// Clear Archive and compact as Compress DB. A CDID that names no disk, and
// a search that finds nothing, end with CliExit::Refused; a term too short
// or a query that cannot be read with CliExit::BadInput. duplicates lists
// each group of files of at least minSize bytes sharing name and size,
// largest wasted size first: a line for the group, then one record per
// copy; finding none ends with CliExit::Refused, as a search does.
CliExit runList(Catalogue& catalogue, CliOutput& output);
CliExit runSearch(Catalogue& catalogue, const QString& typedTerm, CliOutput& output);
CliExit runDuplicates(Catalogue& catalogue, std::int64_t minSize, CliOutput& output);
CliExit runTree(Catalogue& catalogue, const QString& cdid, CliOutput& output);
CliExit runLabel(Catalogue& catalogue, const QString& cdid, const QString& label, CliOutput& output);
CliExit runRemove(Catalogue& catalogue, const QString& cdid, CliOutput& output);
CliExit runClear(Catalogue& catalogue, CliOutput& output);
CliExit runCompact(Catalogue& catalogue, CliOutput& output);

} // namespace orvandel
