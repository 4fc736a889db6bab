/*
 * Formats modification times as catalogue date text and caches the results at two levels. format
 * first looks the time up in a per-second cache, which is emptied all at once when it reaches 4096
 * entries. On a miss it calls formatAnew, which converts the time to local time, reuses or builds
 * that day's date text, and appends the time text unless the time is exactly midnight.
 */
#include "reader/EntryDate.h"

#include <QDate>
#include <QTime>

#include <ctime>

namespace orvandel {

namespace {

// Qt's long time formats carry the time zone ("t"), which the catalogue's
// date text never shows; drop it and the separator before it.
QString withoutTimeZone(QString format)
{
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        // Text between apostrophes is literal in Qt formats, so a quoted t stays.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    // trimmed removes a separator left at either end once the zone is gone, but not one inside the
    // text.
    return result.trimmed();
}

} // namespace

EntryDateFormatter::EntryDateFormatter(const QLocale& locale)
    : m_locale(locale), m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(withoutTimeZone(locale.timeFormat(QLocale::LongFormat)))
{
}

QString EntryDateFormatter::format(std::int64_t secondsSinceEpoch)
{
    constexpr qsizetype kTimesKept = 4096;
    if (const auto known = m_times.constFind(secondsSinceEpoch); known != m_times.constEnd())
        return *known;
    if (m_times.size() >= kTimesKept)
        m_times.clear();
    return *m_times.insert(secondsSinceEpoch, formatAnew(secondsSinceEpoch));
}

QString EntryDateFormatter::formatAnew(std::int64_t secondsSinceEpoch)
{
    const std::time_t when = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    // If the time cannot be converted, the result is empty text.
    if (!localtime_r(&when, &local))
        return {};
    // year*10000 + month*100 + day gives each calendar day its own key.
    const std::int64_t dayKey = (local.tm_year + 1900) * 10000LL + (local.tm_mon + 1) * 100 + local.tm_mday;
    auto day = m_days.find(dayKey);
    if (day == m_days.end()) {
        const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        day = m_days.insert(dayKey, m_locale.toString(date, m_dateFormat));
    }
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return *day;
    // tm_sec can reach 60 for a leap second, which QTime would reject.
    const QTime time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
    return *day + QLatin1Char(' ') + m_locale.toString(time, m_timeFormat);
}

} // namespace orvandel
