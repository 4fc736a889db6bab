#pragma once

#include <QString>

namespace orvandel::bench {

// The walk with archive members and media details read, against the same
// walk without them: a 100,000-entry volume holding 200 zips of 100 members,
// and 2,000 tagged MP3 and 2,000 JPEG files; also the catalogue's growth
// per detailed file.
void runInsideBench(const QString& workDirectory);

} // namespace orvandel::bench
