#pragma once
// The screens' geometry: each screen's full size and its available area,
// the part that windows may occupy (without task bars and panels).
#include <cstddef>
#include <vector>

class Screen {
public:
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int AvailableLeft = 0, AvailableTop = 0, AvailableWidth = 0, AvailableHeight = 0;

    static size_t Count();
    // Screen 0 is the first (primary) screen; an index out of range gives
    // screen 0.
    static Screen At(size_t index);

    // Test seam: fixed screens (an empty list goes back to the real ones).
    static void SetScreensForTesting(std::vector<Screen> screens);
};
