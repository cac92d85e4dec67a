#pragma once
// The system beep: the short sound that tells the user an action was
// refused (nothing to select, a read-only text).
#include <cstdint>

namespace SystemSound {
void Beep();
// How many beeps were asked for since the program started. The headless
// platform makes no sound, so tests count instead of listening.
int64_t BeepCount();
} // namespace SystemSound
