#pragma once

#include "core/catalogue/Catalogue.h"

namespace orvandel {

struct MaintenanceResult {
    bool ok = false;
    QString message; // on failure: what went wrong and where the catalogue is now
};

// Both commands change the catalogue file in place and never move, delete
// or replace it, so other programs that have it open (another window, a
// command line run) lose nothing they committed: while the catalogue is
// being changed their writes wait or fail as locked. On failure the
// catalogue is as it was and the message says so. The catalogue is open on
// return.

// Saves a consistent snapshot under compactBackupPath() (replacing the
// previous backup only once the new one is complete), then compacts the
// catalogue in place and checks it.
MaintenanceResult compressCatalogue(Catalogue& catalogue);

// Saves a consistent snapshot under resetBackupPath() (replacing the previous one),
// then copies an empty catalogue into the file in one transaction: the
// template's content, or one made from the schema when the template is
// missing, unusable or of another page size.
MaintenanceResult resetCatalogue(Catalogue& catalogue, const QString& templatePath);

// The backup names beside a catalogue: the catalogue's own name followed by
// ".bak" for Compress DB, and by ".reset" for Reset Archive (c3.mdb.reset),
// except that the default catalogue archive.mdb keeps archive.reset.
QString compactBackupPath(const QString& archivePath);
QString resetBackupPath(const QString& archivePath);

// Removes the scratch copies (BACKUP.saving) a Compress or Reset Archive
// killed while writing its backup left beside the catalogue, unless a
// program is writing one of them now (it holds a lock on it).
void removeLeftoverBackupScratch(const QString& archivePath);

} // namespace orvandel
