#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace orvandel {

// A byte count as a short text in the locale's number format: "0 b",
// "1,023 b", "1.50 KB", "1,024.00 KB", "1.00 MB", "1.00 GB"; empty from
// 1024 GB on. The unit is chosen first (each test strict), then the value is
// rounded to two decimals.
QString sizeText(double bytes, const QLocale& locale = QLocale());
// The size text of a sum of sizes: "more than 8 EiB" for a sum that
// saturated (SaturatingSum.h), sizeText otherwise.
QString totalSizeText(std::int64_t bytes, const QLocale& locale = QLocale());

// A duration as the panel shows it: "0:07", "3:25", "1:02:03".
QString durationText(std::int64_t milliseconds);

} // namespace orvandel
