#pragma once

#include "archive/Catalogue.h"

namespace orvandel {

struct MaintenanceResult {
    bool ok = false;
    QString message; // on failure: what went wrong and where the catalogue is now
};

// Compacts the catalogue into a new file, checks that the copy opens and is
// sound, then keeps the old file as archive.mdb.bak (replacing the previous
// backup) and puts the copy in its place. No step deletes a file that is the
// only copy of the catalogue: on any failure the catalogue stays (or is put
// back) under its own name. The catalogue is open again on return.
MaintenanceResult compressCatalogue(Catalogue& catalogue);

// Keeps the catalogue as archive.reset beside it (replacing the previous
// one), then replaces it with an empty catalogue: a checked copy of the
// template, or one made from the schema when the template is missing or
// unusable. On failure the catalogue is left as it was. The catalogue is open
// again on return.
MaintenanceResult resetCatalogue(Catalogue& catalogue, const QString& templatePath);

// The backup names beside a catalogue.
QString compactBackupPath(const QString& archivePath);
QString resetBackupPath(const QString& archivePath);

} // namespace orvandel
