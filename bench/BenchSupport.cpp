/*
 * Shared helpers for the benchmarks: /proc readers for a memory figure and for resetting the
 * peak-RSS mark, a steady-clock timer with a median-of-runs helper, a prompter that never asks,
 * and a printer that writes each result as one aligned line.
 */
#include "BenchSupport.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvandel::bench {

long residentKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The field is matched as a line prefix, so callers include the colon, and the first
    // space-separated number after it is returned; "VmRSS:   1234 kB" gives 1234.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').front().toLong();
    return -1;
}

void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double medianSeconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(secondsSince(start));
    }
    std::sort(times.begin(), times.end());
    // After sorting this picks the middle element, or the upper of the two middle ones: 5 runs
    // give times[2], and so do 4.
    return times[times.size() / 2];
}

void SilentPrompter::inform(QWidget*, const QString& text, Icon)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void report(const QString& name, double value, const QString& unit, const QString& target)
{
    std::printf("%-48s %12.4f %-4s %s\n", qPrintable(name), value, qPrintable(unit),
                target.isEmpty() ? "" : qPrintable(QStringLiteral("(target: %1)").arg(target)));
    std::fflush(stdout);
}

} // namespace orvandel::bench
