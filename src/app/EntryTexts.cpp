/*
 * Builds the texts that the information panel and the search results show for a catalogue entry,
 * along with the small formatters they use. Both information texts share commonLines for their
 * first lines and differ only in their last line about the disk. insideInformationLines adds
 * optional lines about the archive holding an entry and its media details, read from the catalogue
 * by entry ID. pathTextOf reads the address back out of a finished information text by searching
 * for the same translated labels that commonLines writes.
 */
#include "app/EntryTexts.h"

#include "archive/NameSearch.h"

#include "app/NodeTexts.h"
#include "archive/InsideTables.h"
#include "archive/SaturatingSum.h"

#include <QCoreApplication>
#include <cmath>

namespace orvandel {

namespace {

// Every line ends in CR LF on every platform, and pathTextOf keeps this pair as part of the
// address it cuts out.
const QString kLineEnd = QStringLiteral("\r\n");

// Lines 1 to 8 are the same for tree nodes and search results.
QString commonLines(const EntryRecord& entry, const QString& diskKey, const QString& diskLabel,
                    const QLocale& locale)
{
    const bool isFile = entry.type == EntryType::File;
    QString text;
    // The reservation covers the fixed labels plus the name and path; a long date or disk text
    // only costs a reallocation.
    text.reserve(160 + entry.name.size() + entry.fullPath.size());
    text += QCoreApplication::translate("EntryTexts", "File Name: ") + entry.name + kLineEnd;
    text += QCoreApplication::translate("EntryTexts", "Date: ") + entry.date + kLineEnd;
    // Directories get no size line, so a directory's text has one line fewer than a file's.
    if (isFile)
        text += QCoreApplication::translate("EntryTexts", "File Size: ") +
                sizeText(static_cast<double>(entry.size), locale) + kLineEnd;
    text += (isFile ? QCoreApplication::translate("EntryTexts", "Type: File")
                    : QCoreApplication::translate("EntryTexts", "Type: Directory")) +
            kLineEnd;
    text += QCoreApplication::translate("EntryTexts", "Address: ") + entry.fullPath + kLineEnd;
    // The entry's catalogue id is what appears as its archive serial.
    text +=
        QCoreApplication::translate("EntryTexts", "Archive Serial: ") + QString::number(entry.id) + kLineEnd;
    text += QCoreApplication::translate("EntryTexts", "Disk ID: ") + diskKey + kLineEnd;
    text += QCoreApplication::translate("EntryTexts", "Disk Name: ") + diskLabel + kLineEnd;
    return text;
}

} // namespace

QString sizeText(double bytes, const QLocale& locale)
{
    // The unit is chosen before rounding, so 1023.6 passes this test, rounds to 1024 and prints as
    // "1,024 b".
    if (bytes < 1024)
        return locale.toString(static_cast<qlonglong>(std::llround(bytes))) + QLatin1String(" b");
    const double kilobytes = bytes / 1024;
    // Example: 1536 bytes is 1.5 kilobytes, printed "1.50 KB"; 1048575 bytes is 1023.999
    // kilobytes, which stays in KB and prints as "1,024.00 KB".
    if (kilobytes < 1024)
        return locale.toString(kilobytes, 'f', 2) + QLatin1String(" KB");
    const double megabytes = kilobytes / 1024;
    if (megabytes < 1024)
        return locale.toString(megabytes, 'f', 2) + QLatin1String(" MB");
    if (megabytes / 1024 < 1024)
        return locale.toString(megabytes / 1024, 'f', 2) + QLatin1String(" GB");
    return {};
}

QString totalSizeText(std::int64_t bytes, const QLocale& locale)
{
    // A saturated sum says nothing about the real total, so it gets a fixed bound text instead of
    // a number.
    if (isSaturated(bytes))
        return QCoreApplication::translate("EntryTexts", "more than 8 EiB");
    return sizeText(static_cast<double>(bytes), locale);
}

int compareNamesNoCase(const QString& left, const QString& right, qsizetype from)
{
    const qsizetype length = std::min(left.size(), right.size());
    // The UTF-16 units are read directly, so surrogate pairs are compared unit by unit, not as
    // code points.
    const char16_t* l = reinterpret_cast<const char16_t*>(left.constData());
    const char16_t* r = reinterpret_cast<const char16_t*>(right.constData());
    // A negative from counts as 0; characters before from are taken as equal and never checked.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < length; ++i) {
        char16_t a = l[i];
        char16_t b = r[i];
        // Only A to Z are folded, to lower case, so '_' (0x5F) sorts before both 'b' and 'B' (0x62
        // after folding), while É and é still differ.
        if (a >= u'A' && a <= u'Z')
            a = static_cast<char16_t>(a + (u'a' - u'A'));
        if (b >= u'A' && b <= u'Z')
            b = static_cast<char16_t>(b + (u'a' - u'A'));
        if (a != b)
            return a < b ? -1 : 1;
    }
    // When the shared part has no difference, the shorter name comes first, so "ab" sorts before
    // "ABC".
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

QString parentPath(const QString& path)
{
    const qsizetype first = path.indexOf(QLatin1Char('\\'));
    const qsizetype last = path.lastIndexOf(QLatin1Char('\\'));
    // Equal positions mean zero or one backslash, so "\Music" and "Music" come back unchanged;
    // otherwise the cut is at the last backslash, and "\Music\" gives "\Music".
    if (first == last)
        return path;
    return path.left(last);
}

QString entryInformationText(const EntryRecord& entry, const QString& diskKey, const QString& diskTag,
                             const QString& diskText, const QLocale& locale)
{
    // diskTag fills the Disk Name line, and diskText, the node's whole text, fills the last line
    // exactly as it stands.
    return commonLines(entry, diskKey, diskTag, locale) +
           QCoreApplication::translate("EntryTexts", "Custom Label [Serial]: ") + diskText + kLineEnd;
}

QString searchInformationText(const SearchHit& hit, const QLocale& locale)
{
    // The disk's cdid text takes the node key's place and its volume label the disk name. The last
    // line is built here from the serial, with the incomplete mark (translated in the NodeTexts
    // context) added only for a disk that is not complete.
    return commonLines(hit.entry, hit.disk.cdid.text(), hit.disk.label, locale) +
           QCoreApplication::translate("EntryTexts", "Custom Label [Serial]: ") +
           serialText(hit.disk.serial) +
           (hit.disk.complete ? QString() : QCoreApplication::translate("NodeTexts", kIncompleteMark)) +
           kLineEnd;
}

QString durationText(std::int64_t milliseconds)
{
    // Negatives are clamped to 0, then the value is rounded half up to whole seconds: 499 ms gives
    // "0:00", 500 ms gives "0:01", and 125499 ms becomes 125 s, which prints as "2:05".
    const std::int64_t seconds = (std::max<std::int64_t>(0, milliseconds) + 500) / 1000;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + secondsText;
    // Once there are hours, minutes get two digits: 3723000 ms is 3723 s, which prints as
    // "1:02:03".
    return QStringLiteral("%1:%2:").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')) + secondsText;
}

QString insideInformationLines(const std::optional<QString>& archivePath, const std::optional<MediaDetails>& details,
                               const QLocale& locale)
{
    QString text;
    // An empty value adds nothing, so an unknown detail leaves no line at all.
    auto line = [&text](const char* label, const QString& value) {
        if (!value.isEmpty())
            text += QCoreApplication::translate("EntryTexts", label) + value + kLineEnd;
    };
    // Zero means unknown for track and year, so it becomes an empty text and its line is dropped.
    auto number = [](std::int64_t value) { return value == 0 ? QString() : QString::number(value); };
    if (archivePath)
        line(QT_TRANSLATE_NOOP("EntryTexts", "Inside Archive: "), *archivePath);
    // Without details, only the archive line (if any) is returned.
    if (!details)
        return text;
    const MediaDetails& d = *details;
    line(QT_TRANSLATE_NOOP("EntryTexts", "Artist: "), d.artist);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Album: "), d.album);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Title: "), d.title);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Track: "), number(d.track));
    line(QT_TRANSLATE_NOOP("EntryTexts", "Year: "), number(d.year));
    line(QT_TRANSLATE_NOOP("EntryTexts", "Genre: "), d.genre);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Duration: "), d.durationMs > 0 ? durationText(d.durationMs) : QString());
    line(QT_TRANSLATE_NOOP("EntryTexts", "Bitrate: "), d.bitrateKbps > 0 ? locale.toString(d.bitrateKbps) + QStringLiteral(" kbit/s") : QString());
    line(QT_TRANSLATE_NOOP("EntryTexts", "Camera: "), d.camera);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Taken: "), d.taken);
    // Both sides must be positive, so a known width with a height of 0 gives no line.
    line(QT_TRANSLATE_NOOP("EntryTexts", "Dimensions: "), d.width > 0 && d.height > 0 ? QStringLiteral("%1 × %2").arg(d.width).arg(d.height) : QString());
    // Both coordinates must be present. A stored 0.0 still counts, since only whether each
    // optional is empty is tested.
    if (d.latitude && d.longitude)
        line(QT_TRANSLATE_NOOP("EntryTexts", "Position: "), locale.toString(*d.latitude, 'f', 5) + QStringLiteral(", ") +
                               locale.toString(*d.longitude, 'f', 5));
    line(QT_TRANSLATE_NOOP("EntryTexts", "Video: "), d.videoCodec);
    line(QT_TRANSLATE_NOOP("EntryTexts", "Audio: "), d.audioCodec);
    return text;
}

QString insideInformationLines(Catalogue& catalogue, std::int64_t id, const QLocale& locale)
{
    // archiveHolding and storedDetails each read one part for the id, and an empty optional from
    // either one drops its lines.
    return insideInformationLines(archiveHolding(catalogue, id), storedDetails(catalogue, id),
                                  locale);
}

QString pathTextOf(const QString& informationText)
{
    // The labels are translated just as commonLines translates them, so they match a text built
    // under the same translator.
    const QString kAddress = QCoreApplication::translate("EntryTexts", "Address: ");
    const QString kSerial = QCoreApplication::translate("EntryTexts", "Archive Serial: ");
    const qsizetype start = informationText.indexOf(kAddress);
    // A text without an address label gives just "X:".
    if (start < 0)
        return QStringLiteral("X:");
    const qsizetype from = start + kAddress.size();
    qsizetype end = informationText.size();
    // The address ends at the first label that follows it. Searching from from keeps the label
    // just found from matching itself. Example: "Address: \Music\a.mp3\r\nArchive Serial: 12"
    // gives "X:\Music\a.mp3\r\n".
    for (const QString& stop : {kSerial, kAddress}) {
        const qsizetype at = informationText.indexOf(stop, from);
        if (at >= 0)
            end = std::min(end, at);
    }
    return QStringLiteral("X:") + informationText.mid(from, end - from);
}

} // namespace orvandel
