/*
 * Turns byte counts and millisecond durations into short display strings. totalSizeText catches a
 * saturated sum before passing any other value to sizeText, and durationText works on its own.
 */
#include "core/text/SizeText.h"

#include "core/text/SaturatingSum.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace orvandel {

QString sizeText(double bytes, const QLocale& locale)
{
    // A count below 1024 is rounded to a whole number only after the unit is chosen, so 1023.6
    // gives "1,024 b" in an English locale.
    if (bytes < 1024)
        return locale.toString(static_cast<qlonglong>(std::llround(bytes))) + QLatin1String(" b");
    const double kilobytes = bytes / 1024;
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
    if (isSaturated(bytes))
        return QCoreApplication::translate("EntryTexts", "more than 8 EiB");
    return sizeText(static_cast<double>(bytes), locale);
}

QString durationText(std::int64_t milliseconds)
{
    // A negative duration counts as zero, and adding 500 rounds half up: 1499 ms gives 1 s and
    // 1500 ms gives 2 s.
    const std::int64_t seconds = (std::max<std::int64_t>(0, milliseconds) + 500) / 1000;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char(':') + secondsText;
    // For example, 3723000 ms is 3723 s, which is 1 h, 2 min and 3 s, and prints as "1:02:03".
    return QStringLiteral("%1:%2:").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')) + secondsText;
}

} // namespace orvandel
