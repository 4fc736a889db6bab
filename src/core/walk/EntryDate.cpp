#include "core/walk/EntryDate.h"

#include <QDate>
#include <QTime>

#include <ctime>

namespace orvandel {

namespace {

// Qt's long time formats carry the time zone ("t"), which the catalogue's
// date text never shows; drop it and the separator before it.
QString withoutTimeZone(const QString& format)
{
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

QString entryTimeFormat(const QLocale& locale)
{
    return withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

EntryDateFormatter::EntryDateFormatter(const QLocale& locale)
    : m_locale(locale), m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(entryTimeFormat(locale))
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
    if (!localtime_r(&when, &local))
        return {};
    const std::int64_t dayKey = (local.tm_year + 1900) * 10000LL + (local.tm_mon + 1) * 100 + local.tm_mday;
    auto day = m_days.find(dayKey);
    if (day == m_days.end()) {
        const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        day = m_days.insert(dayKey, m_locale.toString(date, m_dateFormat));
    }
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return *day;
    const QTime time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
    return *day + QLatin1Char(' ') + m_locale.toString(time, m_timeFormat);
}

EntryDateReader::EntryDateReader(const QLocale& locale)
    : m_locale(locale), m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(entryTimeFormat(locale))
{
    // The date part ends where its own spaces end: a long time format may
    // hold spaces too ("h:mm:ss AP"), so the text cannot simply be split at
    // its first or last one.
    m_spacesInDate = m_locale.toString(QDate(2000, 12, 31), m_dateFormat).count(QLatin1Char(' '));
    m_twoDigitYear = m_dateFormat.contains(QLatin1String("yy")) && !m_dateFormat.contains(QLatin1String("yyyy"));
}

std::optional<std::int64_t> EntryDateReader::read(const QString& text)
{
    qsizetype split = -1;
    for (qsizetype spaces = 0; spaces <= m_spacesInDate; ++spaces) {
        split = text.indexOf(QLatin1Char(' '), split + 1);
        if (split < 0)
            break;
    }
    if (split < 0)
        return readDay(text);
    const std::optional<std::int64_t> day = readDay(text.left(split));
    const std::optional<int> time = readTime(text.mid(split + 1));
    if (!day || !time)
        return std::nullopt;
    return *day + *time;
}

std::optional<std::int64_t> EntryDateReader::readDay(const QString& text)
{
    if (const auto known = m_days.constFind(text); known != m_days.constEnd())
        return *known;
    QDate date = m_locale.toDate(text, m_dateFormat);
    // Qt reads "yy" as 19yy; the year meant is the one of the hundred years
    // ending ten years from now, as the search's date: filter reads it.
    if (date.isValid() && m_twoDigitYear) {
        const int latest = QDate::currentDate().year() + 10;
        const int year = (latest / 100) * 100 + date.year() % 100;
        date = date.addYears((year > latest ? year - 100 : year) - date.year());
    }
    std::optional<std::int64_t> seconds;
    if (date.isValid())
        seconds = date.toJulianDay() * 86400;
    m_days.insert(text, seconds);
    return seconds;
}

std::optional<int> EntryDateReader::readTime(const QString& text)
{
    if (const auto known = m_times.constFind(text); known != m_times.constEnd())
        return *known;
    const QTime time = m_locale.toTime(text, m_timeFormat);
    std::optional<int> seconds;
    if (time.isValid())
        seconds = time.msecsSinceStartOfDay() / 1000;
    m_times.insert(text, seconds);
    return seconds;
}

} // namespace orvandel
