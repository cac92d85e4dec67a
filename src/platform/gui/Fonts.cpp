/*
 * Chooses the default and monospace families once per process and turns the program's font names
 * and point sizes into families and pixel sizes for Qt. The first request for a family runs Load,
 * whose result is kept. SetTestMode therefore has to come before that request: later it still
 * changes what TestMode answers, but not the families already chosen.
 */
#include "platform/gui/Fonts.h"

#include "platform/Text.h"
#include "platform/gui/QtSupport.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace Fonts {
namespace {
const char* const kDefaultFontFolder = "/usr/share/fonts/truetype/dejavu";
const char* const kFaces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                              "DejaVuSans-BoldOblique.ttf"};
const char* const kMonoFaces[] = {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                  "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"};

std::optional<bool> gTestMode;

struct Loaded {
    bool bundled = false;
    std::string family;
    std::string monospace;
};

std::string FontFolder() {
    const char* dir = std::getenv("ORVANE_TEST_FONT_DIR");
    return dir && *dir ? dir : kDefaultFontFolder;
}

// Adds the faces from the folder and answers the family of the first.
template <size_t N> std::string AddFaces(const char* const (&faces)[N]) {
    std::string family;
    for (const char* face : faces) {
        QString path = QtSupport::ToQ(FontFolder() + "/" + face);
        int id = QFontDatabase::addApplicationFont(path);
        // A face that cannot be added is skipped, so the family comes from the first one that
        // loads, or stays empty when none does.
        if (id < 0)
            continue;
        QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty() && family.empty())
            family = QtSupport::FromQ(families.front());
    }
    return family;
}

const Loaded& Load() {
    static Loaded loaded = [] {
        Loaded l;
        if (TestMode()) {
            l.family = AddFaces(kFaces);
            l.bundled = !l.family.empty();
            l.monospace = AddFaces(kMonoFaces);
        }
        // Reached outside test mode and also when the bundled faces failed to load. The two
        // families fall back separately, so one may be bundled and the other the desktop's.
        if (l.family.empty())
            l.family = QtSupport::FromQ(QGuiApplication::font().family());
        if (l.monospace.empty())
            l.monospace =
                QtSupport::FromQ(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        return l;
    }();
    return loaded;
}
} // namespace

void SetTestMode(bool on) {
    gTestMode = on;
}

bool TestMode() {
    if (!gTestMode) {
        const char* dir = std::getenv("ORVANE_TEST_FONT_DIR");
        // The environment is read once, and only if SetTestMode has not spoken first; a variable
        // set to nothing counts as off.
        gTestMode = dir && *dir;
    }
    return *gTestMode;
}

bool Unhinted() {
    return TestMode();
}

std::string BundledFamily() {
    return Load().family;
}
bool HasBundledFont() {
    return Load().bundled;
}
std::string MonospaceFamily() {
    return Load().monospace;
}

std::string ResolveFamily(const std::string& name) {
    if (name.empty() || Text::EqualsIgnoreCase(name, "System") ||
        Text::EqualsIgnoreCase(name, "SmallSystem"))
        return BundledFamily();
    if (Text::EqualsIgnoreCase(name, kMonospace))
        return MonospaceFamily();
    // Other names pass unchanged, whether or not such a family is installed.
    return name;
}

int PixelSize(const std::string& name, double points) {
    if (points <= 0)
        return Text::EqualsIgnoreCase(name, "SmallSystem") ? 11 : 12;
    // 10 points give 13.33, so 13 pixels; 9 give 12. Tiny sizes are raised to 1, since Qt accepts
    // only pixel sizes above zero.
    return std::max(1, int(std::lround(points * 96.0 / 72.0)));
}
std::vector<std::string> Families() {
    std::vector<std::string> out;
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            out.push_back(QtSupport::FromQ(family));
    return out;
}

} // namespace Fonts
