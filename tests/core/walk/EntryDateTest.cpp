#include "core/walk/EntryDate.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

std::int64_t calendarSeconds(std::int64_t secondsSinceEpoch)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    return local.date().toJulianDay() * 86400 + local.time().msecsSinceStartOfDay() / 1000;
}

} // namespace

// Sorting results by date reads the stored text back; a misread day or time
// (a two-digit year taken as 19xx, "PM" lost, a day taken for a month) puts
// files in the wrong order.
TEST(EntryDateReader, ReadsBackWhatTheFormatterWroteInEveryLocale)
{
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates),  // M/d/yy h:mm:ss AP
        QLocale(QLocale::English, QLocale::UnitedKingdom), // dd/MM/yyyy HH:mm:ss
        QLocale(QLocale::German, QLocale::Germany),        // dd.MM.yy HH:mm:ss
        QLocale(QLocale::Japanese, QLocale::Japan),        // yyyy/MM/dd H:mm:ss
        QLocale(QLocale::Greek, QLocale::Greece),          // d/M/yy h:mm:ss AP, Greek day periods
    };
    const std::int64_t instants[] = {
        0 + 12 * 3600,          // 1970
        981173106,              // 2001-02-03, afternoon
        1412121600,             // 2014-10-01 around midnight UTC
        1418469000,             // 2014-12-13, 11:10 UTC
        1900000000,             // 2030
        -800000000,             // 1944: within the hundred years a two-digit year names
    };
    for (const QLocale& locale : locales) {
        EntryDateFormatter formatter(locale);
        EntryDateReader reader(locale);
        for (const std::int64_t instant : instants) {
            const QString text = formatter.format(instant);
            const std::optional<std::int64_t> read = reader.read(text);
            ASSERT_TRUE(read.has_value()) << locale.name().toStdString() << " " << text.toStdString();
            EXPECT_EQ(*read, calendarSeconds(instant)) << locale.name().toStdString() << " " << text.toStdString();
        }
    }
}

TEST(EntryDateReader, DateAloneIsMidnightAndForeignTextIsNoDate)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EntryDateReader reader(german);
    EXPECT_EQ(reader.read(QStringLiteral("03.02.01")), QDate(2001, 2, 3).toJulianDay() * 86400);
    for (const char* text : {"", "yesterday", "2/3/01 4:05:06 PM", "31.02.01", "03.02.01 25:00:00"})
        EXPECT_FALSE(reader.read(QString::fromLatin1(text)).has_value()) << text;
}
