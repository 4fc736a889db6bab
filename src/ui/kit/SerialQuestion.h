#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace orvandel {

class Prompter;

// Asks the user for the serial of folder, whose file system gives it none
// (reason says why), and says what the number is for. A number that cannot
// be a serial is refused with why, and the question comes again offering
// what was typed. Nothing when the user cancels.
std::optional<std::int32_t> askGivenSerial(Prompter& prompter, QWidget* parent, const QString& folder,
                                           const QString& reason);

} // namespace orvandel
