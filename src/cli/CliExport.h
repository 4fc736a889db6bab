#pragma once

#include "CliArguments.h"
#include "CliOutput.h"

namespace orvandel {

class Catalogue;

// export: a disk, every disk or a search's entries as CSV, JSON or HTML, to
// -o FILE (written whole or not at all) or to standard output. A CDID that
// names no disk ends with CliExit::Refused, a search term too short or an
// unknown format with CliExit::BadInput.
CliExit runExport(Catalogue& catalogue, const CliArguments& arguments, CliOutput& output);

// merge: copies in the disks of another catalogue file that are not here
// yet; lists each disk added and each skipped as "Already included!".
// Refused (nothing added, something skipped) ends with CliExit::Refused; a
// file that cannot be imported with CliExit::BadInput.
CliExit runMerge(Catalogue& catalogue, const CliArguments& arguments, CliOutput& output);

// overview: the figures of a disk (operand CDID) or of the whole catalogue,
// as the overview windows show them. A CDID that names no disk ends with
// CliExit::Refused.
CliExit runOverview(Catalogue& catalogue, const CliArguments& arguments, CliOutput& output);

} // namespace orvandel
