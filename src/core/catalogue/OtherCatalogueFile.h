#pragma once

#include "core/catalogue/DiskCopy.h"
#include "core/catalogue/Sqlite.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orvandel {

// How long one value of another catalogue may be. A catalogue holds
// nothing longer: a file that does is not read, and an engine reading it
// never makes anything longer either.
inline constexpr int kLongestForeignValue = 1 << 20;

// Opens the catalogue file at path to be read by a merge, and begins the
// one read transaction everything is read in, so that what another program
// commits meanwhile stays unseen and a disk is read as it stood when the
// merge began. The file's stored SQL is not trusted (Database::
// distrustStoredSql) and nothing is written to it: the connection only
// reads. It is opened for writing where the user may write it, so that the
// engine's own rule removes the journal files a reader makes beside it
// when the last program leaves; a file only readable is read with the
// engine's locks, or as it stands when its file system is read-only.
// False, with why in *why, when the file cannot be opened or read.
bool openOtherCatalogue(const QString& path, Database& other, QString* why);

} // namespace orvandel
