#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvandel {

// The time format of the catalogue's date texts: the locale's long time
// format without the time zone, which the texts never show.
QString entryTimeFormat(const QLocale& locale);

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

// Reads the catalogue's date text back, for sorting and comparing: the
// inverse of EntryDateFormatter for the same locale. Days and times repeat
// over a disk, so each distinct one is read once.
class EntryDateReader {
public:
    explicit EntryDateReader(const QLocale& locale = QLocale::system());

    // The local calendar time the text names, as seconds counted from the
    // Julian day 0 (not an instant: no time zone is applied, so ordering
    // follows what the text says); nullopt when the text is not in this
    // locale's form. A two-digit year is one of the hundred years ending ten
    // years from now.
    std::optional<std::int64_t> read(const QString& text);

private:
    std::optional<std::int64_t> readDay(const QString& text);
    std::optional<int> readTime(const QString& text);

    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    qsizetype m_spacesInDate = 0;
    bool m_twoDigitYear = false;
    QHash<QString, std::optional<std::int64_t>> m_days;
    QHash<QString, std::optional<int>> m_times;
};

} // namespace orvandel
