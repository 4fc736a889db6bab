#pragma once

#include "core/images/ImageTree.h"

#include <QString>

#include <memory>

namespace orvandel {

// The directory tree of the UDF volume in the image at imagePath, read with
// libudfread (UDF 1.02 to 2.60: physical partitions, extended file entries
// and the metadata partition of Blu-ray discs; not the virtual partition of
// a disc written in increments). Directories list their entries in on-disc
// order; a file's size is its information length, its date the modification
// time of its file entry as Linux reads it. Deleted and hidden entries
// cannot be told apart (libudfread does not say) and may be listed. Listing
// costs in proportion to the directory's length; a directory some of whose
// entries lie beyond the end of the file lists what it can and reports the
// rest as unreadable.
// Returns null with *error set (what is wrong, worded to follow the file's
// name) when the volume cannot be read.
std::unique_ptr<ImageTree> openUdfTree(const QString& imagePath, QString* error);

// The modification time of a UDF file entry or extended file entry block,
// in seconds since the epoch, corrected by the time zone the timestamp
// carries as the Linux udf driver does. Empty when block is not such an
// entry (wrong tag or checksum) or the date is impossible.
std::optional<std::int64_t> udfEntryModified(const unsigned char* block, std::size_t size);

} // namespace orvandel
