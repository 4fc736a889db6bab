#pragma once

#include <QString>

namespace orvandel {

// The path text of the result item the pointer last moved onto; empty until
// then. Kept for the whole run.
extern QString hoverPath;

} // namespace orvandel
