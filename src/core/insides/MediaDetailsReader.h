#pragma once

#include "core/catalogue/InsideRecords.h"

#include <QString>

#include <optional>

namespace orvandel {

class ContentFile;

enum class MediaKind { None, Audio, Photo, Video };

// What kind of media file a name says it is, by its extension.
MediaKind mediaKindOfName(const QString& name);

// Reads the details of the media file named name (its kind goes by its
// extension) open at fd (a regular file of fileSize bytes; the descriptor
// stays open), each kind through the library
// made for it: TagLib for audio, Exiv2 for photos, MediaInfo for video.
// Only the file's header area is read: a few hundred KiB at most. A file the
// library cannot make sense of gives nullopt; nothing here throws.
std::optional<MediaDetails> readMediaDetails(int fd, std::int64_t fileSize, const QString& name);
// The same for a file read through file: one of a mounted volume or one
// inside a disk image. May run on several threads at once, one file each.
std::optional<MediaDetails> readMediaDetails(ContentFile& file, std::int64_t fileSize, const QString& name);

} // namespace orvandel
