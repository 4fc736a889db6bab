#pragma once

#include "archive/Records.h"

#include <QString>

#include <cstdint>

namespace orvandel {

// A volume serial as the program writes it everywhere: plain decimal, with a
// leading "-" when negative, no grouping.
QString serialText(std::int32_t serial);

// The text of a disk's root node: the custom label when there is one, else the
// volume label, then the serial in square brackets ("BACKUP01 [-1234]").
QString diskNodeText(const DiskRecord& disk);

} // namespace orvandel
