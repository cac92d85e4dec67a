/*
 * Grows the field by the thickness of each visible bar, right and down from a fixed top-left
 * corner.
 */
#include "dialogs/ViewSQLField.h"

void ViewSQLField::SetScrollbars(const std::shared_ptr<ScrollBar>& horizontal,
                                 const std::shared_ptr<ScrollBar>& vertical) {
    int width = Width(), height = Height();
    // A null or already hidden bar adds nothing, so repeating the call with the same bars keeps
    // the size.
    if (vertical && vertical->Visible()) {
        width += vertical->Width();
        vertical->SetVisible(false);
    }
    if (horizontal && horizontal->Visible()) {
        height += horizontal->Height();
        horizontal->SetVisible(false);
    }
    SetBounds(Left(), Top(), width, height);
}
