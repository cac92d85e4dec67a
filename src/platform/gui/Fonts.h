#pragma once
// The program's text faces. The shipped program draws with the desktop's
// fonts and hinting. Test mode, for tests and benchmarks whose figures must
// not change from machine to machine, draws with the bundled DejaVu faces
// and unhinted outlines instead. Test mode is on when the environment names
// the font folder (ORVANE_TEST_FONT_DIR, as the test runner does) or when
// SetTestMode turned it on; it is settled before the first text is drawn.
#include <string>
#include <vector>

namespace Fonts {
// The font name that stands for the monospace face (the editor's): DejaVu
// Sans Mono in test mode, the desktop's fixed-pitch font otherwise.
inline constexpr const char* kMonospace = "Monospace";

// Turns test mode on or off; call before any text is measured or drawn.
void SetTestMode(bool on);
bool TestMode();
// Whether outlines are drawn unhinted (in test mode).
bool Unhinted();

// The default family: DejaVu Sans in test mode (loaded on the first call),
// the desktop's default otherwise. Needs the application object.
std::string BundledFamily();
// True when test mode could load the bundled face.
bool HasBundledFont();
// The monospace family (see kMonospace).
std::string MonospaceFamily();
// The family behind a font name as the program spells it: "System",
// "SmallSystem" and "" mean the default family, kMonospace the monospace one.
std::string ResolveFamily(const std::string& name);
// The font families the desktop has, sorted, for a choice of the editor's
// font. Needs the application object.
std::vector<std::string> Families();
// The pixel size for a text size in points (96 dots per inch); 0 gives the
// default size of the named font.
int PixelSize(const std::string& name, double points);
} // namespace Fonts
