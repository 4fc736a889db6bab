#pragma once

#include <QString>

namespace orvandel::bench {

// The large catalogue: names cycle over twenty words, so kBigBroadWord is
// in one name of every twenty; kBigRareWord is in one name of every
// kBigRareEvery.
inline const QString kBigBroadWord = QStringLiteral("Urlaub");
inline const QString kBigRareWord = QStringLiteral("Quintessenz");
inline constexpr int kBigRareEvery = 20000;

struct BigCatalogueShape {
    int disks = 0;
    int entriesPerDisk = 0;
};

// Writes a new catalogue at path with shape.disks disks of
// shape.entriesPerDisk entries each, and the same entries as absolute paths
// ("/DISK_n/folder/name"), one a line, into namesPath, for a locate index
// of the same names. Rows go in with plain multi-row INSERTs of the
// catalogue's own columns, many thousands to a transaction, and the name
// index is filled once at the end from all rows, which is far faster than
// one index update per transaction. False (with *error) when anything fails.
bool buildBigCatalogue(const QString& path, const QString& namesPath, BigCatalogueShape shape, QString* error);

} // namespace orvandel::bench
