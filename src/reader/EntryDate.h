#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

#include <cstdint>

namespace orvandel {

// Turns a modification time into the catalogue's date text: the locale's
// short date, a space and its long time, or the date alone at exactly
// midnight. Not thread-safe; each thread keeps its own.
class EntryDateFormatter {
public:
    explicit EntryDateFormatter(const QLocale& locale = QLocale::system());

    // secondsSinceEpoch is interpreted in the local time zone.
    QString format(std::int64_t secondsSinceEpoch);

private:
    QString formatAnew(std::int64_t secondsSinceEpoch);

    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    // A disk holds few distinct days; formatting each day once keeps the walk fast.
    QHash<std::int64_t, QString> m_days;
    // Files written in one go share their times, and formatting a time costs
    // more than the rest of a row: each recent time is formatted once.
    QHash<std::int64_t, QString> m_times;
};

} // namespace orvandel
