/*
 * Converts between the catalogue's reading choices and the walk's inside options, recovers how a
 * disk was read, and applies a rescan's changes to those choices. The two converters map the
 * archive modes one to one and copy the byte limit and the details flag. Only the choices carry
 * the checksum flag, so it is passed in when converting back. Stored choices come first; if none
 * are stored, the choices are inferred from what the disk's rows show.
 */
#include "core/tasks/DiskReadingChoices.h"

#include "core/insides/ArchiveListing.h"

namespace orvandel {

InsideOptions insideOptionsFor(const ReadingChoices& choices)
{
    InsideOptions options;
    switch (choices.archives) {
    case ReadingChoices::Archives::Never:
        options.archives = InsideOptions::Archives::Never;
        break;
    case ReadingChoices::Archives::Indexed:
        options.archives = InsideOptions::Archives::Indexed;
        break;
    case ReadingChoices::Archives::All:
        options.archives = InsideOptions::Archives::All;
        break;
    }
    options.maxStreamedBytes = choices.archiveLimitBytes;
    options.details = choices.details;
    return options;
}

ReadingChoices readingChoicesFor(const InsideOptions& options, bool checksums)
{
    ReadingChoices choices;
    switch (options.archives) {
    case InsideOptions::Archives::Never:
        choices.archives = ReadingChoices::Archives::Never;
        break;
    case InsideOptions::Archives::Indexed:
        choices.archives = ReadingChoices::Archives::Indexed;
        break;
    case InsideOptions::Archives::All:
        choices.archives = ReadingChoices::Archives::All;
        break;
    }
    choices.archiveLimitBytes = options.maxStreamedBytes;
    choices.details = options.details;
    choices.checksums = checksums;
    return choices;
}

std::optional<ReadingChoices> diskReadingChoices(Catalogue& catalogue, DiskId cdid)
{
    std::optional<ReadingChoices> stored;
    // A failed read gives nullopt; a read that finds nothing stored falls through to the rows.
    if (!storedReadingChoices(catalogue, cdid, stored))
        return std::nullopt;
    if (stored)
        return stored;
    ReadingChoices shown;
    // A name of the streamed archive kind marks the disk as read with all archives.
    const auto readOnlyByAll = [](const QString& name) { return archiveKindOfName(name) == ArchiveKind::Streamed; };
    if (!readingShownByRows(catalogue, cdid, readOnlyByAll, shown))
        return std::nullopt;
    return shown;
}

ReadingChoices changedChoices(ReadingChoices choices, const ReadingChanges& changes)
{
    // Turning archives off always sets Never; turning them on keeps Indexed or All and lifts Never
    // to Indexed. This function can switch checksums on but never off.
    if (changes.archives && !*changes.archives)
        choices.archives = ReadingChoices::Archives::Never;
    else if (changes.archives && choices.archives == ReadingChoices::Archives::Never)
        choices.archives = ReadingChoices::Archives::Indexed;
    if (changes.details)
        choices.details = *changes.details;
    if (changes.checksums)
        choices.checksums = true;
    return choices;
}

} // namespace orvandel
