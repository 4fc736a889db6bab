// The catalogue's date texts, written in the user's locale, read back as
// ISO 8601 dates; texts that are no such date pass through unchanged.

#include "core/export/IsoDate.h"
#include "core/walk/EntryDate.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace orvandel;

TEST(IsoDate, ReadsBackWhatTheWalkWritesInEachLocale)
{
    const QDateTime times[] = {
        QDateTime(QDate(2003, 1, 2), QTime(0, 0, 0)),     QDateTime(QDate(2003, 1, 2), QTime(14, 5, 9)),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1)),
        QDateTime(QDate(2069, 7, 4), QTime(12, 0, 0)),    QDateTime(QDate(1980, 1, 1), QTime(1, 2, 3)),
    };
    for (const char* name : {"C", "en_US", "de_DE", "fr_FR", "ja_JP", "en_GB"}) {
        const QLocale locale{QLatin1String(name)};
        EntryDateFormatter formatter(locale);
        IsoDate iso(locale);
        for (const QDateTime& time : times) {
            const QString stored = formatter.format(time.toSecsSinceEpoch());
            const QString expected = time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
            EXPECT_EQ(iso.convert(stored), expected) << name << ": " << stored.toStdString();
            // A second time from what it keeps.
            EXPECT_EQ(iso.convert(stored), expected) << name;
        }
    }
}

TEST(IsoDate, KeepsTextsThatAreNoDate)
{
    IsoDate iso(QLocale(QLatin1String("en_US")));
    for (const QString& text : {QString(), QStringLiteral("yesterday"), QStringLiteral("13/45/2003"),
                                QStringLiteral("1/2/03 25:61:00 PM"), QStringLiteral("1/2/03 <b>")})
        EXPECT_EQ(iso.convert(text), text) << text.toStdString();
}
