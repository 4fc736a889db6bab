#pragma once

#include "core/insides/InsideWalk.h"

class QMenu;

namespace orvandel {

// Adds to menu what a walk reads inside files: a "Look inside archives"
// submenu (objectName mnuLookInside) with three exclusive choices, never,
// zip/7z/iso only (the default) and all up to a size, and a checkable "Read
// media details" (mnuReadDetails, on by default). Each choice is remembered.
void addInsideOptions(QMenu* menu);

// The choices as remembered; the defaults when none were made.
InsideOptions rememberedInsideOptions();

} // namespace orvandel
