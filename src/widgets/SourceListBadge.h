#pragma once
// SourceListBadge: a small capsule that a folder or item shows at the right
// end of its row, with a short value on a coloured background. It is a
// polygon only by descent: it holds no points and no polygon operation is
// used on it.
#include "platform/Variant.h"
#include "widgets/Polygon.h"

#include <string>

class SourceListBadge : public Polygon {
public:
    SourceListBadge(const std::string& name, Color badgeColor, const Variant& display);

    // The capsule's fill on a row that is not selected.
    Color badgeColor;
    // Shown as text, converted at every paint.
    Variant display;
    // What RemoveBadge and UpdateBadge look the badge up by (ignoring case).
    std::string name;
};
