#include "core/export/IsoDate.h"

#include "core/walk/EntryDate.h"

#include <QDate>
#include <QTime>

namespace orvandel {

namespace {

// Bounds the memory of texts that are not dates, which do not repeat.
constexpr qsizetype kKept = 100000;

} // namespace

IsoDate::IsoDate(const QLocale& locale)
    : m_locale(locale), m_dateFormat(locale.dateFormat(QLocale::ShortFormat)),
      m_timeFormat(entryTimeFormat(locale))
{
    m_spacesInDate = m_dateFormat.count(QLatin1Char(' '));
    m_twoDigitYear = !m_dateFormat.contains(QLatin1String("yyyy")) && m_dateFormat.contains(QLatin1String("yy"));
}

QString IsoDate::day(const QString& text)
{
    if (const auto known = m_days.constFind(text); known != m_days.constEnd())
        return *known;
    if (m_days.size() >= kKept)
        m_days.clear();
    QDate date = m_locale.toDate(text, m_dateFormat);
    // Qt reads "yy" as 19yy; files from 2000 on are far more likely.
    if (date.isValid() && m_twoDigitYear && date.year() < 1970)
        date = date.addYears(100);
    return *m_days.insert(text, date.isValid() ? date.toString(Qt::ISODate) : QString());
}

QString IsoDate::time(const QString& text)
{
    if (const auto known = m_times.constFind(text); known != m_times.constEnd())
        return *known;
    if (m_times.size() >= kKept)
        m_times.clear();
    const QTime read = m_locale.toTime(text, m_timeFormat);
    return *m_times.insert(text, read.isValid() ? read.toString(Qt::ISODate) : QString());
}

QString IsoDate::convert(const QString& stored)
{
    // The date part holds as many spaces as its format; the time follows.
    qsizetype split = -1;
    for (qsizetype i = 0, spaces = 0; i < stored.size(); ++i) {
        if (stored[i] == QLatin1Char(' ') && spaces++ == m_spacesInDate) {
            split = i;
            break;
        }
    }
    const QString dayText = day(split < 0 ? stored : stored.left(split));
    if (dayText.isEmpty())
        return stored;
    // The walk leaves out the time at exactly midnight; a reader of the
    // export gets every row in the same form.
    if (split < 0)
        return dayText + QLatin1String("T00:00:00");
    const QString timeText = time(stored.mid(split + 1));
    return timeText.isEmpty() ? stored : dayText + QLatin1Char('T') + timeText;
}

} // namespace orvandel
