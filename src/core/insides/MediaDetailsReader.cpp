#include "core/insides/MediaDetailsReader.h"

#include "core/insides/InsideContent.h"
#include "core/walk/NameEndings.h"

#include <QByteArray>
#include <QRegularExpression>

#include <MediaInfo/MediaInfo.h>
#include <exiv2/exiv2.hpp>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tiostream.h>

#include <array>
#include <mutex>
#include <utility>
#include <sys/stat.h>

namespace orvandel {

namespace {

// The most any library is let read of one file. Tags and stream headers sit
// at the start (ID3v2, FLAC and Vorbis comments, EXIF in a JPEG's first
// segments, an MP4's moov when written for streaming) or in a small block
// at the end (ID3v1, APE); a file whose details lie elsewhere keeps what
// was found within the budget.
constexpr std::int64_t kReadBudget = 384 * 1024;

// A file stream that hands TagLib at most the budget, so a tag holding a
// large picture (or a damaged size field) cannot make the walk read the
// whole file; beyond the budget reads come back cut short, as at an end.
// A part of the budget is kept for small reads: after a large tag TagLib
// still finds the first audio frame and the tags at the end with them.
// TagLib asks for a kilobyte at a time; the file's first and last blocks,
// where nearly all of them fall, are read once each.
class BudgetStream : public TagLib::IOStream {
public:
    BudgetStream(ContentFile& file, std::int64_t size, QByteArray name)
        : m_file(file), m_size(size), m_name(std::move(name))
    {
    }

    // The name only tells TagLib the kind of file by its extension, which
    // spares it trying every kind on the content.
    TagLib::FileName name() const override { return m_name.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override
    {
        constexpr std::int64_t kSmallRead = 8 * 1024;
        constexpr std::int64_t kSmallReadsBudget = 64 * 1024;
        const std::int64_t wanted =
            std::min<std::int64_t>(static_cast<std::int64_t>(length), std::max<std::int64_t>(0, m_size - m_position));
        if (const char* cached = fromCache(m_position, wanted)) {
            TagLib::ByteVector block(cached, static_cast<unsigned int>(wanted));
            m_position += wanted;
            return block;
        }
        const bool small = wanted <= kSmallRead && m_smallRead < kSmallReadsBudget;
        const std::int64_t left = small ? kSmallReadsBudget - m_smallRead : kReadBudget - kSmallReadsBudget - m_read;
        const std::int64_t allowed = std::min(wanted, std::max<std::int64_t>(0, left));
        TagLib::ByteVector block(static_cast<unsigned int>(allowed), '\0');
        const std::int64_t filled = readAt(m_position, block.data(), allowed);
        block.resize(static_cast<unsigned int>(filled));
        m_position += filled;
        (small ? m_smallRead : m_read) += filled;
        return block;
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position p) override
    {
        const std::int64_t base = p == Beginning ? 0 : p == Current ? m_position : m_size;
        m_position = std::max<std::int64_t>(0, base + offset);
    }
    void clear() override {}
    long tell() const override { return static_cast<long>(m_position); }
    long length() override { return static_cast<long>(m_size); }
    void truncate(long) override {}

private:
    static constexpr std::int64_t kHeadBytes = 8 * 1024;
    static constexpr std::int64_t kTailBytes = 4 * 1024;

    std::int64_t readAt(std::int64_t offset, char* buffer, std::int64_t length)
    {
        std::int64_t filled = 0;
        while (filled < length) {
            const std::int64_t got = m_file.read(offset + filled, buffer + filled, length - filled);
            if (got <= 0)
                break;
            filled += got;
        }
        return filled;
    }

    // The bytes at offset when they lie in the first or the last block,
    // which are read the first time they are asked for; null otherwise.
    const char* fromCache(std::int64_t offset, std::int64_t length)
    {
        if (offset + length <= kHeadBytes) {
            if (!m_headRead) {
                m_head.resize(static_cast<qsizetype>(std::min(kHeadBytes, m_size)));
                m_head.resize(static_cast<qsizetype>(readAt(0, m_head.data(), m_head.size())));
                m_headRead = true;
                m_smallRead += m_head.size();
            }
            return offset + length <= m_head.size() ? m_head.constData() + offset : nullptr;
        }
        const std::int64_t tailStart = std::max<std::int64_t>(kHeadBytes, m_size - kTailBytes);
        if (offset >= tailStart && offset + length <= m_size) {
            if (!m_tailRead) {
                m_tail.resize(static_cast<qsizetype>(m_size - tailStart));
                if (readAt(tailStart, m_tail.data(), m_tail.size()) != m_tail.size())
                    m_tail.clear();
                m_tailRead = true;
                m_smallRead += m_tail.size();
            }
            return m_tail.isEmpty() ? nullptr : m_tail.constData() + (offset - tailStart);
        }
        return nullptr;
    }

    ContentFile& m_file;
    std::int64_t m_size;
    QByteArray m_name;
    std::int64_t m_position = 0;
    std::int64_t m_read = 0;
    std::int64_t m_smallRead = 0;
    QByteArray m_head;
    bool m_headRead = false;
    QByteArray m_tail;
    bool m_tailRead = false;
};

// Read in place: toWString would copy the text first.
QString fromTagLib(const TagLib::String& text)
{
    return QString::fromWCharArray(text.toCWString(), static_cast<qsizetype>(text.size())).trimmed();
}

std::optional<MediaDetails> readAudio(ContentFile& content, std::int64_t fileSize, const QString& name)
{
    const QStringView extension = QStringView(name).mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    BudgetStream stream(content, fileSize, "file." + extension.toUtf8());
    TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Fast);
    // A file whose content is of another kind than its name says is tried
    // by its content.
    std::optional<BudgetStream> unnamed;
    if (file.isNull()) {
        unnamed.emplace(content, fileSize, QByteArray());
        file = TagLib::FileRef(&*unnamed, true, TagLib::AudioProperties::Fast);
    }
    if (file.isNull())
        return std::nullopt;
    MediaDetails details;
    if (const TagLib::Tag* tag = file.tag()) {
        details.artist = fromTagLib(tag->artist());
        details.album = fromTagLib(tag->album());
        details.title = fromTagLib(tag->title());
        details.genre = fromTagLib(tag->genre());
        details.track = static_cast<int>(tag->track());
        details.year = static_cast<int>(tag->year());
    }
    if (const TagLib::AudioProperties* audio = file.audioProperties()) {
        details.durationMs = audio->lengthInMilliseconds();
        details.bitrateKbps = audio->bitrate();
    }
    return details;
}

// The EXIF entries the details come from.
enum class ExifField {
    Make,
    Model,
    TakenOriginal,
    Changed,
    PixelWidth,
    PixelHeight,
    Latitude,
    LatitudeRef,
    Longitude,
    LongitudeRef,
};
constexpr std::size_t kExifFields = static_cast<std::size_t>(ExifField::LongitudeRef) + 1;

// The first entry of each field, as ExifData::findKey finds it. findKey
// makes the key text of every entry it passes, for each field asked for,
// which cost more than the rest of the photo's details; here the entries
// are matched by tag number and IFD, all fields in one pass.
class ExifFields {
public:
    explicit ExifFields(const Exiv2::ExifData& exif)
    {
        static const std::array<std::pair<std::uint16_t, int>, kExifFields> keys = [] {
            const std::array<const char*, kExifFields> names{
                "Exif.Image.Make",          "Exif.Image.Model",           "Exif.Photo.DateTimeOriginal",
                "Exif.Image.DateTime",      "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension",
                "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", "Exif.GPSInfo.GPSLongitude",
                "Exif.GPSInfo.GPSLongitudeRef"};
            std::array<std::pair<std::uint16_t, int>, kExifFields> made{};
            for (std::size_t i = 0; i < kExifFields; ++i) {
                const Exiv2::ExifKey key(names[i]);
                made[i] = {key.tag(), key.ifdId()};
            }
            return made;
        }();
        for (const Exiv2::Exifdatum& datum : exif) {
            const std::uint16_t tag = datum.tag();
            for (std::size_t i = 0; i < kExifFields; ++i) {
                if (!m_found[i] && keys[i].first == tag && keys[i].second == datum.ifdId())
                    m_found[i] = &datum;
            }
        }
    }

    const Exiv2::Exifdatum* find(ExifField field) const { return m_found[static_cast<std::size_t>(field)]; }

    QString text(ExifField field) const
    {
        const Exiv2::Exifdatum* datum = find(field);
        return datum ? QString::fromStdString(datum->toString()).trimmed() : QString();
    }

private:
    std::array<const Exiv2::Exifdatum*, kExifFields> m_found{};
};

// Degrees from the three rationals of a GPS position and its reference letter.
std::optional<double> gpsDegrees(const ExifFields& exif, ExifField position, ExifField reference, char negative)
{
    const Exiv2::Exifdatum* found = exif.find(position);
    if (!found || found->count() != 3)
        return std::nullopt;
    double degrees = 0;
    double unit = 1;
    for (long i = 0; i < 3; ++i, unit *= 60) {
        const Exiv2::Rational part = found->toRational(i);
        if (part.second == 0)
            return std::nullopt;
        degrees += static_cast<double>(part.first) / part.second / unit;
    }
    if (exif.text(reference).startsWith(QLatin1Char(negative), Qt::CaseInsensitive))
        degrees = -degrees;
    return degrees;
}

std::optional<MediaDetails> readPhotoFrom(const QByteArray& head);

std::optional<MediaDetails> readPhoto(ContentFile& content, std::int64_t fileSize)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // Its first use sets up shared state; readers on several threads
        // must not race to do it.
        Exiv2::XmpParser::initialize();
    });
    // The frame header giving the size follows the EXIF block, which is
    // small unless it carries a preview: most photos are read with their
    // first 16 KiB, and only those whose size is not found there are read
    // further, up to the budget.
    // Each further part is read on from where the last one ended.
    std::optional<MediaDetails> details;
    QByteArray head;
    for (const std::int64_t part : {std::int64_t{16 * 1024}, std::int64_t{96 * 1024}, kReadBudget}) {
        const qsizetype had = head.size();
        head.resize(static_cast<qsizetype>(part));
        qsizetype filled = had;
        while (filled < head.size()) {
            const std::int64_t got = content.read(filled, head.data() + filled, head.size() - filled);
            if (got <= 0)
                break;
            filled += static_cast<qsizetype>(got);
        }
        head.truncate(filled);
        details = readPhotoFrom(head);
        if ((details && details->width > 0) || filled < part || filled >= fileSize)
            break;
    }
    return details;
}

std::optional<MediaDetails> readPhotoFrom(const QByteArray& head)
{
    if (head.isEmpty())
        return std::nullopt;
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(head.constData()),
                                               static_cast<long>(head.size()));
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        MediaDetails details;
        details.width = image->pixelWidth();
        details.height = image->pixelHeight();
        const ExifFields exif(image->exifData());
        const QString make = exif.text(ExifField::Make);
        QString model = exif.text(ExifField::Model);
        // Most models repeat the make ("Canon" / "Canon EOS 5D").
        details.camera =
            model.startsWith(make, Qt::CaseInsensitive) ? model : (make + QLatin1Char(' ') + model).trimmed();
        QString taken = exif.text(ExifField::TakenOriginal);
        if (taken.isEmpty())
            taken = exif.text(ExifField::Changed);
        // EXIF writes "2014:06:15 10:20:30".
        static const QRegularExpression exifDate(QStringLiteral("^(\\d{4}):(\\d{2}):(\\d{2})( \\d{2}:\\d{2}:\\d{2})?"));
        if (const QRegularExpressionMatch match = exifDate.match(taken); match.hasMatch()) {
            details.taken = match.captured(1) + QLatin1Char('-') + match.captured(2) + QLatin1Char('-') +
                            match.captured(3) + match.captured(4);
        }
        if (details.width == 0) {
            details.width = exif.text(ExifField::PixelWidth).toInt();
            details.height = exif.text(ExifField::PixelHeight).toInt();
        }
        details.latitude = gpsDegrees(exif, ExifField::Latitude, ExifField::LatitudeRef, 'S');
        details.longitude = gpsDegrees(exif, ExifField::Longitude, ExifField::LongitudeRef, 'W');
        if (!details.latitude || !details.longitude)
            details.latitude = details.longitude = std::nullopt;
        return details;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString fromMediaInfo(const MediaInfoLib::String& text)
{
    return QString::fromStdWString(text).trimmed();
}

// MediaInfo is fed the file through its buffer interface, so this side
// decides what is read: the start, and whatever places MediaInfo asks to
// jump to (an MP4's moov at the end), until the budget is spent.
std::optional<MediaDetails> readVideo(ContentFile& content, std::int64_t fileSize)
{
    MediaInfoLib::MediaInfo info;
    info.Option(__T("ParseSpeed"), __T("0"));
    info.Option(__T("ReadByHuman"), __T("0"));
    info.Open_Buffer_Init(static_cast<ZenLib::int64u>(fileSize), 0);
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<unsigned char> chunk(kChunk);
    std::int64_t position = 0;
    std::int64_t spent = 0;
    while (spent < kReadBudget) {
        const std::int64_t got =
            content.read(position, reinterpret_cast<char*>(chunk.data()), static_cast<std::int64_t>(kChunk));
        if (got <= 0)
            break;
        spent += got;
        position += got;
        const std::size_t state = info.Open_Buffer_Continue(chunk.data(), static_cast<std::size_t>(got));
        // Bit 3: MediaInfo has what it wants.
        if (state & 0x08)
            break;
        const ZenLib::int64u jump = info.Open_Buffer_Continue_GoTo_Get();
        if (jump != static_cast<ZenLib::int64u>(-1)) {
            if (static_cast<std::int64_t>(jump) >= fileSize)
                break;
            position = static_cast<std::int64_t>(jump);
            info.Open_Buffer_Init(static_cast<ZenLib::int64u>(fileSize), jump);
        }
    }
    info.Open_Buffer_Finalize();
    MediaDetails details;
    details.durationMs =
        static_cast<std::int64_t>(fromMediaInfo(info.Get(MediaInfoLib::Stream_General, 0, __T("Duration"))).toDouble());
    details.width = fromMediaInfo(info.Get(MediaInfoLib::Stream_Video, 0, __T("Width"))).toInt();
    details.height = fromMediaInfo(info.Get(MediaInfoLib::Stream_Video, 0, __T("Height"))).toInt();
    details.videoCodec = fromMediaInfo(info.Get(MediaInfoLib::Stream_Video, 0, __T("Format")));
    details.audioCodec = fromMediaInfo(info.Get(MediaInfoLib::Stream_Audio, 0, __T("Format")));
    details.title = fromMediaInfo(info.Get(MediaInfoLib::Stream_General, 0, __T("Title")));
    details.bitrateKbps = static_cast<int>(
        fromMediaInfo(info.Get(MediaInfoLib::Stream_General, 0, __T("OverallBitRate"))).toDouble() / 1000);
    if (details.isEmpty())
        return std::nullopt;
    return details;
}

} // namespace

MediaKind mediaKindOfName(const QString& name)
{
    static const NameEndings audio{".mp3", ".flac", ".ogg", ".oga", ".opus", ".m4a", ".wav",
                                   ".wma", ".aiff", ".aif",  ".ape", ".wv",   ".mpc"};
    static const NameEndings photo{".jpg", ".jpeg", ".tif", ".tiff", ".heic", ".heif", ".png", ".webp", ".cr2",
                                   ".nef", ".arw",  ".dng", ".orf",  ".rw2",  ".pef",  ".raf", ".srw"};
    static const NameEndings video{".mp4", ".m4v", ".mkv", ".webm", ".avi", ".mov", ".wmv", ".mpg",
                                   ".mpeg", ".ts",  ".m2ts", ".mts", ".flv", ".3gp", ".vob", ".ogv"};
    if (audio.matches(name))
        return MediaKind::Audio;
    if (photo.matches(name))
        return MediaKind::Photo;
    if (video.matches(name))
        return MediaKind::Video;
    return MediaKind::None;
}

std::optional<MediaDetails> readMediaDetails(int fd, std::int64_t fileSize, const QString& name)
{
    DescriptorContent content(fd);
    return readMediaDetails(content, fileSize, name);
}

std::optional<MediaDetails> readMediaDetails(ContentFile& content, std::int64_t fileSize, const QString& name)
{
    const MediaKind kind = mediaKindOfName(name);
    std::optional<MediaDetails> details;
    switch (kind) {
    case MediaKind::None:
        break;
    case MediaKind::Audio:
        details = readAudio(content, fileSize, name);
        break;
    case MediaKind::Photo:
        details = readPhoto(content, fileSize);
        break;
    case MediaKind::Video:
        details = readVideo(content, fileSize);
        break;
    }
    if (details && details->isEmpty())
        details.reset();
    return details;
}

} // namespace orvandel
