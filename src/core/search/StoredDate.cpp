/*
 * Reads a day back from a stored date text. The constructor takes the order of day, month and year
 * from the locale's short date format, gathers every case-folded month name of that locale and of
 * US English, and sets the latest year a two-digit year may mean. day() reads the first three
 * digit runs or month names in the text and places them by that order. A text starting with four
 * digits is read as year, month, day, and QDate checks the result. monthNamed is day()'s lookup
 * for a word.
 */
#include "core/search/StoredDate.h"

#include <QDate>

namespace orvandel {

StoredDateReader::StoredDateReader(const QLocale& locale)
{
    // The order of the first d, M and y outside quotes in the short format.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    int filled = 0;
    bool quoted = false;
    bool seen[3] = {false, false, false};
    // Only the first d, M and y outside quotes count, and a repeat is ignored: "dd.MM.yy" gives
    // day, month, year, and "M/d/yy" gives month, day, year.
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || filled == 3)
            continue;
        const int field = c == QLatin1Char('d') ? 0 : c == QLatin1Char('M') ? 1 : c == QLatin1Char('y') ? 2 : -1;
        if (field >= 0 && !seen[field]) {
            seen[field] = true;
            m_order[filled++] = static_cast<Field>(field);
        }
    }
    // A format that lacks one of the three fields falls back to month, day, year.
    if (filled != 3) {
        m_order[0] = Field::Month;
        m_order[1] = Field::Day;
        m_order[2] = Field::Year;
    }
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int month = 1; month <= 12; ++month) {
        QStringList& names = m_monthNames[month - 1];
        for (const QLocale& named : {locale, english}) {
            for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                names << named.monthName(month, type).toCaseFolded()
                      << named.standaloneMonthName(month, type).toCaseFolded();
            }
        }
        // Empty names and repeats are dropped so that each month's list holds distinct forms only.
        names.removeAll(QString());
        names.removeDuplicates();
    }
    // In 2024 this is 2034, so two-digit years read as 1935 through 2034.
    m_latestTwoDigitYear = QDate::currentDate().year() + 10;
}

int StoredDateReader::monthNamed(QStringView word) const
{
    const QString folded = word.toString().toCaseFolded();
    for (int month = 0; month < 12; ++month) {
        for (const QString& name : m_monthNames[month]) {
            // Abbreviations may carry a dot the text lacks, or the other way round.
            if (folded == name || (name.endsWith(QLatin1Char('.')) && QStringView(name).chopped(1) == folded))
                return month + 1;
        }
    }
    // 0 means no month; day() relies on it being false.
    return 0;
}

std::optional<int> StoredDateReader::day(QStringView text) const
{
    // The first three fields: runs of digits, or a word naming a month.
    int values[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    bool named[3] = {false, false, false};
    int found = 0;
    qsizetype i = 0;
    while (found < 3 && i < text.size()) {
        const QChar c = text[i];
        // Only ASCII digits start a run, because the value is built from '0' to '9'.
        if (c.isDigit() && c.unicode() < 128) {
            qsizetype end = i;
            long long value = 0;
            while (end < text.size() && text[end].unicode() >= '0' && text[end].unicode() <= '9') {
                // Only the first six digits add to the value, so a long run cannot overflow;
                // digits still counts the whole run, so an eight-digit run never passes for a
                // four-digit year.
                if (end - i < 6)
                    value = value * 10 + (text[end].unicode() - '0');
                ++end;
            }
            values[found] = static_cast<int>(value);
            digits[found] = static_cast<int>(end - i);
            ++found;
            i = end;
        } else if (c.isLetter()) {
            qsizetype end = i;
            while (end < text.size() && (text[end].isLetter() || text[end].isMark()))
                ++end;
            // A word that names no month (a weekday, say) is skipped and fills no field; marks
            // stay inside a word so accented names read whole.
            if (const int month = monthNamed(text.sliced(i, end - i))) {
                values[found] = month;
                named[found] = true;
                // A named month counts as two digits, so it is never taken as a four-digit year.
                digits[found] = 2;
                ++found;
            }
            i = end;
        } else {
            ++i;
        }
    }
    if (found < 3)
        return std::nullopt;

    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    // "2023-07-14 10:00" gives 2023, 7, 14 in any locale; a month name in second place sends the
    // text to the locale order instead.
    if (digits[0] == 4 && !named[1]) {
        year = values[0];
        month = values[1];
        dayOfMonth = values[2];
    } else {
        for (int f = 0; f < 3; ++f) {
            switch (m_order[f]) {
            case Field::Day: dayOfMonth = values[f]; break;
            case Field::Month: month = values[f]; break;
            case Field::Year:
                year = values[f];
                // Example with 2034 as latest: "24" becomes 2024, while "35" becomes 2035, which
                // is past 2034, so it becomes 1935.
                if (digits[f] <= 2) {
                    year += (m_latestTwoDigitYear / 100) * 100;
                    if (year > m_latestTwoDigitYear)
                        year -= 100;
                }
                break;
            }
        }
    }
    // Out-of-range parts such as month 13 or 30 February give nullopt.
    if (!QDate::isValid(year, month, dayOfMonth))
        return std::nullopt;
    // 5 March 2024 becomes 20240305.
    return year * 10000 + month * 100 + dayOfMonth;
}

} // namespace orvandel
