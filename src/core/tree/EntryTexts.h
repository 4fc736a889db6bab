#pragma once

#include "core/catalogue/Catalogue.h"
#include "core/catalogue/EntryPaths.h"
#include "core/catalogue/InsideRecords.h"
#include "core/catalogue/NameSearch.h"
#include "core/text/SizeText.h"

#include <QLocale>
#include <QString>

namespace orvandel {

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

// "X:" followed by the address in an information text: the text after the
// first "Address: " up to the next "Archive Serial: " or "Address: ",
// whichever comes first (so the address line's CR LF is part of it).
QString pathTextOf(const QString& informationText);

} // namespace orvandel
