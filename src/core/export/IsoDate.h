#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

namespace orvandel {

// Reads the catalogue's date texts (the locale's short date, then a space
// and its long time unless the time is midnight, as the walk writes them)
// back as ISO 8601 date and time, "2003-01-02T14:05:09", a text without a
// time as midnight ("2003-01-02T00:00:00"). A text that does
// not read as such a date comes back unchanged, so nothing is lost. Two-digit
// years are read as 1970 to 2069. Keeps the day and time parts it has read,
// so a disk's many repeated dates cost one hash look-up each.
class IsoDate {
public:
    explicit IsoDate(const QLocale& locale = QLocale::system());

    QString convert(const QString& stored);

private:
    QString day(const QString& text);
    QString time(const QString& text);

    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    qsizetype m_spacesInDate = 0;
    bool m_twoDigitYear = false;
    QHash<QString, QString> m_days;  // empty value: not a date
    QHash<QString, QString> m_times; // empty value: not a time
};

} // namespace orvandel
