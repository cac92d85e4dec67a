#pragma once
// Colours of the desktop's palette that drawing code asks for by role.
#include "platform/Variant.h"

namespace SystemColors {
// The selection highlight colour (a fixed blue before the GUI exists).
Color Highlight();
} // namespace SystemColors
