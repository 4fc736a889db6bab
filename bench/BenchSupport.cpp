#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>

namespace orvandel::bench {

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
