/*
 * Copies the three constructor arguments into the badge, unchecked and unchanged.
 */
#include "widgets/SourceListBadge.h"

SourceListBadge::SourceListBadge(const std::string& name_, Color badgeColor_,
                                 const Variant& display_)
    : Polygon(), badgeColor(badgeColor_), display(display_), name(name_) {}
