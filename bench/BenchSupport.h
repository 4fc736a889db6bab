#pragma once

#include "app/Prompter.h"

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

// One printed figure: name, value, unit and the bar it is held to.
void report(const QString& name, double value, const QString& unit, const QString& target = {});

} // namespace orvandel::bench
