#pragma once

#include "archive/Catalogue.h"
#include "archive/InsideRecords.h"
#include "archive/NameSearch.h"

#include <QLocale>
#include <QString>

namespace orvandel {

// A byte count as a short text in the locale's number format: "0 b",
// "1,023 b", "1.50 KB", "1,024.00 KB", "1.00 MB", "1.00 GB"; empty from
// 1024 GB on. The unit is chosen first (each test strict), then the value is
// rounded to two decimals.
QString sizeText(double bytes, const QLocale& locale = QLocale());
// The size text of a sum of sizes: "more than 8 EiB" for a sum that
// saturated (SaturatingSum.h), sizeText otherwise.
QString totalSizeText(std::int64_t bytes, const QLocale& locale = QLocale());

// The parent part of a catalogue path: \Music\Rock\a.mp3 gives \Music\Rock.
// A path with at most one backslash comes back unchanged.
QString parentPath(const QString& path);

// Orders two names as the catalogue orders paths: ASCII letters without
// regard to case, everything else by character code. Negative, zero or
// positive like strcmp. from skips a start both are known to share.
int compareNamesNoCase(const QString& left, const QString& right, qsizetype from = 0);

// The information text of an entry node: one line per detail, each ended by
// CR LF. diskKey, diskTag and diskText are the disk node's key, tag (volume
// label) and text.
QString entryInformationText(const EntryRecord& entry, const QString& diskKey, const QString& diskTag,
                             const QString& diskText, const QLocale& locale = QLocale());

// The information text of a search result: as an entry node's, but its last
// line carries the disk's serial alone (and kIncompleteMark for a disk whose
// reading did not finish; an entry node's carries it in the disk's text).
QString searchInformationText(const SearchHit& hit, const QLocale& locale = QLocale());

// The lines below an entry's information text that tell what was read
// inside it: the archive holding a member ("Inside Archive: \Backup\a.zip")
// and each known media detail ("Artist: ...", "Duration: 3:25", ...), each
// ended by CR LF; empty when there is nothing.
QString insideInformationLines(const std::optional<QString>& archivePath, const std::optional<MediaDetails>& details,
                               const QLocale& locale = QLocale());
// The same, read from the catalogue for the entry with this ID.
QString insideInformationLines(Catalogue& catalogue, std::int64_t id, const QLocale& locale = QLocale());

// A duration as the panel shows it: "0:07", "3:25", "1:02:03".
QString durationText(std::int64_t milliseconds);

// "X:" followed by the address in an information text: the text after the
// first "Address: " up to the next "Archive Serial: " or "Address: ",
// whichever comes first (so the address line's CR LF is part of it).
QString pathTextOf(const QString& informationText);

} // namespace orvandel
