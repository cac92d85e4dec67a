#pragma once
// What the panels of TableDetailsScreen share: how a control is placed on its
// tab, how a grid of the page is set up, and the row tags that carry
// objects of the schema model.
#include "platform/Variant.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Layout.h"
#include "platform/gui/Picture.h"
#include "platform/gui/TabPanel.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TablePanelSupport {

// The tabs of the page, in their order.
enum Tab : int { ColumnsTab = 0, DataTab = 1, SqlTab = 2, IndexesTab = 3, TriggersTab = 4 };

// Row tags hold objects of the schema model, which are not platform objects.
template <class T> struct Tagged : Object {
    explicit Tagged(std::shared_ptr<T> v) : value(std::move(v)) {}
    std::shared_ptr<T> value;
};

template <class T> Variant TagOf(std::shared_ptr<T> v) {
    return Variant(std::make_shared<Tagged<T>>(std::move(v)));
}

template <class T> std::shared_ptr<T> FromTag(const Variant& tag) {
    auto t = std::dynamic_pointer_cast<Tagged<T>>(tag.ObjectValue());
    return t ? t->value : nullptr;
}

inline void DrawCentred(Graphics& g, const PicturePtr& picture) {
    if (picture)
        g.DrawPicture(picture, (g.Width() - picture->Width()) / 2.0, 0);
}

// A new control of class C on the panel of the tab panel, at its place.
template <class C>
std::shared_ptr<C> Place(TabPanel& tabs, int panel, const char* name, const Bounds& at,
                         const char* locks) {
    auto c = std::make_shared<C>();
    c->Name = name;
    SetPlace(*c, at, locks);
    tabs.AddToPanel(c, panel);
    return c;
}

template <class Grid>
void SetUpGrid(Grid& grid, int columns, const std::string& widths,
               const std::vector<std::string>& headings, bool resizable, bool horizontalBar) {
    grid.SetColumnCount(columns);
    grid.SetHasHeading(true);
    if (!widths.empty())
        grid.SetColumnWidths(widths);
    for (size_t i = 0; i < headings.size(); ++i)
        grid.SetHeading(int(i), headings[i]);
    grid.SetColumnsResizable(resizable);
    grid.ApplySetting("ScrollBarHorizontal", Layout::Bool(horizontalBar));
    grid.AlternateHighlight = true;
    grid.HighlightSelectedCell = false;
    grid.MultilineRows = false;
}

} // namespace TablePanelSupport
