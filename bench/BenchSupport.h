#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace orvandel::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);

// Runs work `runs` times and returns the median wall time in seconds.
double medianSeconds(int runs, const std::function<void()>& work);

// One printed figure: name, value, unit and the bar it is held to.
void report(const QString& name, double value, const QString& unit, const QString& target = {});

} // namespace orvandel::bench
