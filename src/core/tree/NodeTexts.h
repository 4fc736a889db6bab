#pragma once

#include "core/catalogue/Records.h"

#include <QString>

#include <cstdint>

namespace orvandel {

// A volume serial as the program writes it everywhere: plain decimal, with a
// leading "-" when negative, no grouping.
QString serialText(std::int32_t serial);

// Follows the serial of a disk whose reading did not run to its end.
inline constexpr const char* kIncompleteMark = QT_TRANSLATE_NOOP("NodeTexts", " (incomplete)");

// The text of a disk's root node: the custom label when there is one, else the
// volume label, then the serial in square brackets ("BACKUP01 [-1234]"), and
// kIncompleteMark when the disk is not complete ("BACKUP01 [-1234] (incomplete)").
QString diskNodeText(const DiskRecord& disk);

} // namespace orvandel
