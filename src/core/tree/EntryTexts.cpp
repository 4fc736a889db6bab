/*
 * Builds the information texts shown for catalogue entries and search results, with each line
 * ended by CR LF. entryInformationText and searchInformationText share commonLines and differ only
 * in their last line. insideInformationLines adds archive and media details and skips every value
 * that is empty. pathTextOf reads the address back out of such a text, so it must run under the
 * same translation that built the text.
 */
#include "core/tree/EntryTexts.h"

#include "core/catalogue/InsideTables.h"
#include "core/catalogue/NameSearch.h"
#include "core/text/SaturatingSum.h"
#include "core/tree/NodeTexts.h"

#include <QCoreApplication>
#include <cmath>

namespace orvandel {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Lines 1 to 8 are the same for tree nodes and search results.
QString commonLines(const EntryRecord& entry, const QString& diskKey, const QString& diskLabel,
                    const QLocale& locale)
{
    const bool isFile = entry.type == EntryType::File;
    QString text;
    text.reserve(160 + entry.name.size() + entry.fullPath.size());
    text += QCoreApplication::translate("EntryTexts", "File Name: ") + entry.name + kLineEnd;
    text += QCoreApplication::translate("EntryTexts", "Date: ") + entry.date + kLineEnd;
    // Only files get a size line, so a directory has seven common lines instead of eight.
    if (isFile)
        text += QCoreApplication::translate("EntryTexts", "File Size: ") +
                sizeText(static_cast<double>(entry.size), locale) + kLineEnd;
    text += (isFile ? QCoreApplication::translate("EntryTexts", "Type: File")
                    : QCoreApplication::translate("EntryTexts", "Type: Directory")) +
            kLineEnd;
    text += QCoreApplication::translate("EntryTexts", "Address: ") + entry.fullPath + kLineEnd;
    text +=
        QCoreApplication::translate("EntryTexts", "Archive Serial: ") + QString::number(entry.id) + kLineEnd;
    text += QCoreApplication::translate("EntryTexts", "Disk ID: ") + diskKey + kLineEnd;
    text += QCoreApplication::translate("EntryTexts", "Disk Name: ") + diskLabel + kLineEnd;
    return text;
}

} // namespace

QString entryInformationText(const EntryRecord& entry, const QString& diskKey, const QString& diskTag,
                             const QString& diskText, const QLocale& locale)
{
    return commonLines(entry, diskKey, diskTag, locale) +
           QCoreApplication::translate("EntryTexts", "Custom Label [Serial]: ") + diskText + kLineEnd;
}

QString searchInformationText(const SearchHit& hit, const QLocale& locale)
{
    // The disk ID comes from the cdid's text. For an incomplete disk, kIncompleteMark is placed
    // directly after the serial and before the CR LF.
    return commonLines(hit.entry, hit.disk.cdid.text(), hit.disk.label, locale) +
           QCoreApplication::translate("EntryTexts", "Custom Label [Serial]: ") +
           serialText(hit.disk.serial) +
           (hit.disk.complete ? QString() : QCoreApplication::translate("NodeTexts", kIncompleteMark)) +
           kLineEnd;
}

QString insideInformationLines(const std::optional<QString>& archivePath, const std::optional<MediaDetails>& details,
                               const QLocale& locale)
{
    QString text;
    // A label whose value is empty adds no line at all. Each label is translated here, at run
    // time, and QT_TRANSLATE_NOOP only marks it for extraction.
    auto line = [&text](const char* label, const QString& value) {
        if (!value.isEmpty())
            text += QCoreApplication::translate("EntryTexts", label) + value + kLineEnd;
    };
    // Zero is taken to mean unknown, so a track or year of 0 prints no line.
    auto number = [](std::int64_t value) { return value == 0 ? QString() : QString::number(value); };
    if (archivePath)
        line(QT_TRANSLATE_NOOP("EntryTexts", "Inside Archive: "), *archivePath);
    // Without media details, the archive line is the only one that can appear.
    if (!details)
        return text;
    const MediaDetails& d = *details;
    line(QT_TRANSLATE_NOOP("EntryTexts", "Artist: "), d.artist);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Album: "), d.album);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Title: "), d.title);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Track: "), number(d.track));
    line(QT_TRANSLATE_NOOP("EntryTexts", "Year: "), number(d.year));
    line(QT_TRANSLATE_NOOP("EntryTexts", "Genre: "), d.genre);
    // A duration of 205000 ms prints as "3:25", and a duration of zero or less prints no line.
    line(QT_TRANSLATE_NOOP("EntryTexts", "Duration: "), d.durationMs > 0 ? durationText(d.durationMs) : QString());
    line(QT_TRANSLATE_NOOP("EntryTexts", "Bitrate: "), d.bitrateKbps > 0 ? locale.toString(d.bitrateKbps) + QStringLiteral(" kbit/s") : QString());
    line(QT_TRANSLATE_NOOP("EntryTexts", "Camera: "), d.camera);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Taken: "), d.taken);
    // Both sides must be positive, as in "1920 × 1080".
    line(QT_TRANSLATE_NOOP("EntryTexts", "Dimensions: "), d.width > 0 && d.height > 0 ? QStringLiteral("%1 × %2").arg(d.width).arg(d.height) : QString());
    // A position is printed only when both coordinates are present, each with five decimals in the
    // locale's format.
    if (d.latitude && d.longitude)
        line(QT_TRANSLATE_NOOP("EntryTexts", "Position: "), locale.toString(*d.latitude, 'f', 5) + QStringLiteral(", ") +
                               locale.toString(*d.longitude, 'f', 5));
    line(QT_TRANSLATE_NOOP("EntryTexts", "Video: "), d.videoCodec);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Audio: "), d.audioCodec);
    return text;
}

QString insideInformationLines(Catalogue& catalogue, std::int64_t id, const QLocale& locale)
{
    return insideInformationLines(archiveHolding(catalogue, id), storedDetails(catalogue, id),
                                  locale);
}

QString pathTextOf(const QString& informationText)
{
    const QString kAddress = QCoreApplication::translate("EntryTexts", "Address: ");
    const QString kSerial = QCoreApplication::translate("EntryTexts", "Archive Serial: ");
    const qsizetype start = informationText.indexOf(kAddress);
    // A text without an address yields "X:" alone.
    if (start < 0)
        return QStringLiteral("X:");
    const qsizetype from = start + kAddress.size();
    qsizetype end = informationText.size();
    // Whichever stop label comes first after the address ends it. For example, "Address:
    // \a\b.txt\r\nArchive Serial: 7" gives "X:\a\b.txt\r\n".
    for (const QString& stop : {kSerial, kAddress}) {
        const qsizetype at = informationText.indexOf(stop, from);
        if (at >= 0)
            end = std::min(end, at);
    }
    return QStringLiteral("X:") + informationText.mid(from, end - from);
}

} // namespace orvandel
