#pragma once

#include "ui/kit/Prompter.h"

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace orvandel::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);

// Runs work `runs` times and returns the median wall time in seconds.
double medianSeconds(int runs, const std::function<void()>& work);

// Answers every question with No and prints messages to standard error.
class SilentPrompter : public Prompter {
public:
    void inform(QWidget*, const QString& text, Icon) override;
    bool askYesNo(QWidget*, const QString&, Icon) override { return false; }
    QString askOpenFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString askSaveFile(QWidget*, const QString&, const QString&) override { return {}; }
};

// A memory figure of this process from /proc/self/status ("VmRSS:",
// "VmHWM:") in KiB; -1 when it cannot be read.
long residentKiB(const char* field);

// Resets the kernel's peak-RSS mark so that the next VmHWM is the peak of
// what runs from now on.
void resetPeakResident();

// One printed figure: name, value, unit and the bar it is held to.
void report(const QString& name, double value, const QString& unit, const QString& target = {});

} // namespace orvandel::bench
