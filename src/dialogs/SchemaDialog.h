#pragma once
// SchemaDialog: what the three schema dialogs (rename, table designer, view
// editor) share: a sheet window with the OK/Cancel pair in its bottom-right
// corner, the public Cancelled result, and the cancel handler that sets it
// and closes.
//
// Closing through the window's close box counts as Cancel: nothing the
// user typed is confirmed by it, so Cancelled is set then too. Only a close
// that a dialog makes itself from its handlers (CloseDialog) leaves it as
// it is.
#include "platform/gui/Window.h"
#include "widgets/OKCancelControl.h"

#include <memory>

class SchemaDialog : public Window {
public:
    SchemaDialog() : Window(Kind::Sheet) {}
    const char* ClassName() const override { return "SchemaDialog"; }

    // True once the user cancelled (the cancel button, Escape, the close box).
    bool Cancelled = false;

    std::shared_ptr<OKCancelControl> OKCancelControl1() const { return mOKCancelControl1; }

    virtual void OKCancelControl1_CancelAction(OKCancelControl& sender);
    virtual void OKCancelControl1_OKAction(OKCancelControl&) {}
    virtual void OKCancelControl1_Open(OKCancelControl&) {}

    bool Event_CancelClose(bool appQuitting) override;

    // Shows the dialog modally over the parent (centred over it, near its
    // top) and returns once it has closed.
    void ShowModalOver(Window& parent);

protected:
    // Creates OKCancelControl1 at the given place, flush in the window's
    // bottom-right corner and anchored there, and connects its handlers.
    void AddOKCancelControl(int left, int top, int tabIndex);
    // Closes the window from one of the dialog's own handlers.
    void CloseDialog();

private:
    std::shared_ptr<OKCancelControl> mOKCancelControl1;
    bool mClosingItself = false;
};
