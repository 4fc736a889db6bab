#include "core/drives/VolumeIdentity.h"

#include "core/drives/IsoVolume.h"
#include "core/drives/UdfVolume.h"

namespace orvandel {

std::optional<VolumeIdentity> readVolumeIdentity(const SectorReader& read, std::uint32_t sessionStart)
{
    // A bridge disk carries both file systems; the desktop system mounts its
    // UDF side, so that side's serial is the one a catalogue knows it by.
    if (hasUdfRecognitionSequence(read, sessionStart)) {
        if (auto udf = readUdfVolume(read, sessionStart))
            return udf;
    }
    return readIsoVolume(read, sessionStart);
}

std::array<std::uint8_t, 4> laneSums(QByteArrayView bytes)
{
    std::array<unsigned, 4> sums{};
    for (qsizetype i = 0; i < bytes.size(); ++i)
        sums[static_cast<std::size_t>(i % 4)] += static_cast<std::uint8_t>(bytes[i]);
    return {static_cast<std::uint8_t>(sums[0]), static_cast<std::uint8_t>(sums[1]), static_cast<std::uint8_t>(sums[2]),
            static_cast<std::uint8_t>(sums[3])};
}

QString tidyVolumeLabel(const QString& label)
{
    qsizetype start = 0;
    while (start < label.size() && label[start] == QLatin1Char(' '))
        ++start;
    QString tidy = label.mid(start);
    tidy.remove(QChar(u'\0'));
    return tidy;
}

} // namespace orvandel
