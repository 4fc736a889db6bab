#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace orvandel {

// Reads the day back out of a catalogue's date text, which the walk wrote in
// the locale's short date format followed by the time. The locale only says
// in which order day, month and year stand and how months are named; any
// separators are accepted, and a text that begins with a four-digit number
// is read as year, month, day whatever the locale. A two-digit year means
// the one of the hundred years ending ten years from now.
class StoredDateReader {
public:
    explicit StoredDateReader(const QLocale& locale = QLocale::system());

    // The day as year * 10000 + month * 100 + day; nullopt when the text
    // holds no valid date in the expected order.
    std::optional<int> day(QStringView text) const;

private:
    enum class Field { Day, Month, Year };
    int monthNamed(QStringView word) const;

    Field m_order[3] = {Field::Month, Field::Day, Field::Year};
    QStringList m_monthNames[12]; // case folded, every form the locale (and English) writes
    int m_latestTwoDigitYear = 0;
};

} // namespace orvandel
