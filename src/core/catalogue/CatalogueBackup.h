#pragma once

#include <QString>

namespace orvandel {

class Catalogue;

// Writes a compacted copy of the catalogue to destination, which must not exist.
bool compactInto(Catalogue& catalogue, const QString& destination);

// The following work on the open file in place, so every other program
// that has it open keeps seeing one consistent catalogue; a failure
// leaves it as it was and puts the reason in *why.

// Copies the catalogue page by page, as one consistent snapshot, to
// destination (replaced when it exists).
bool snapshotInto(Catalogue& catalogue, const QString& destination, QString* why);
// Rewrites the file without its free pages (VACUUM), then folds the
// journal into it and runs a quick check.
bool compactInPlace(Catalogue& catalogue, QString* why);
// Replaces the whole content with that of the catalogue file at source,
// in one transaction.
bool replaceContentsWith(Catalogue& catalogue, const QString& source, QString* why);
// The file's page size in bytes; 0 when it cannot be read.
int pageSize(Catalogue& catalogue);

} // namespace orvandel
