#pragma once
// The program's one text face. Widths and pixels of text must not change from
// machine to machine, so every drawing context uses the bundled DejaVu Sans
// where it is installed, and the platform's default face otherwise.
#include <string>

namespace Fonts {
// Loads DejaVu Sans (regular, bold, oblique) on the first call and answers
// its family name; answers the application's default family when the files
// are missing. Needs the application object.
std::string BundledFamily();
// True when the bundled face could be loaded.
bool HasBundledFont();
// The family behind a font name as the program spells it: "System",
// "SmallSystem" and "" mean the bundled (default) family.
std::string ResolveFamily(const std::string& name);
// The pixel size for a text size in points (96 dots per inch); 0 gives the
// default size of the named font.
int PixelSize(const std::string& name, double points);
} // namespace Fonts
