#include "platform/gui/Fonts.h"

#include "platform/Text.h"
#include "platform/gui/QtSupport.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>

namespace Fonts {
namespace {
const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu/";
const char* const kFaces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                              "DejaVuSans-BoldOblique.ttf"};

struct Loaded {
    bool bundled = false;
    std::string family;
};

const Loaded& Load() {
    static Loaded loaded = [] {
        Loaded l;
        for (const char* face : kFaces) {
            int id = QFontDatabase::addApplicationFont(QString(kFontFolder) + face);
            if (id < 0)
                continue;
            QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty() && l.family.empty()) {
                l.family = QtSupport::FromQ(families.front());
                l.bundled = true;
            }
        }
        if (l.family.empty())
            l.family = QtSupport::FromQ(QGuiApplication::font().family());
        return l;
    }();
    return loaded;
}
} // namespace

std::string BundledFamily() {
    return Load().family;
}
bool HasBundledFont() {
    return Load().bundled;
}

std::string ResolveFamily(const std::string& name) {
    if (name.empty() || Text::EqualsIgnoreCase(name, "System") ||
        Text::EqualsIgnoreCase(name, "SmallSystem"))
        return BundledFamily();
    return name;
}

int PixelSize(const std::string& name, double points) {
    if (points <= 0)
        return Text::EqualsIgnoreCase(name, "SmallSystem") ? 11 : 12;
    return std::max(1, int(std::lround(points * 96.0 / 72.0)));
}
} // namespace Fonts
