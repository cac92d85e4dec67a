#pragma once
// DragItem: what a drag and drop carries (text, and raw data by type name),
// and the drag itself.
//
// A program starts a drag by making an item for the control the drag comes
// from, with the rectangle (in that control's pixels) that the pointer
// grabbed and, optionally, a picture that follows the pointer; it fills in
// the data and calls Drag, which returns when the drag has ended (dropped
// anywhere, on this program or another, or abandoned). A drag never removes
// anything by itself: a drop target that moves text does so itself.
//
// Drop targets (see Canvas) receive the dragged data as a DragItem too,
// whether the drag comes from this program or from another one; DropLeft
// and DropTop then give the pointer's position in the target's pixels.
//
// A press that starts a drag ends with it: the control the drag came from
// gets no MouseUp for that press.
#include "platform/gui/Picture.h"

#include <functional>
#include <memory>
#include <string>

class Control;
class QMimeData;

class DragItem {
public:
    // The actions a drop target is offered (what the user's modifier keys ask).
    static constexpr int kActionDefault = 0;
    static constexpr int kActionCopy = 1;
    static constexpr int kActionMove = 2;

    // An item to be dragged from the control.
    DragItem(Control& source, int left, int top, int width, int height,
             const PicturePtr& picture = nullptr);
    // An item with no control of this program behind it (as another
    // program's drag arrives; tests use it to drop outside text).
    DragItem();
    ~DragItem();
    DragItem(const DragItem&) = delete;
    DragItem& operator=(const DragItem&) = delete;

    bool TextAvailable() const;
    std::string Text() const;
    void SetText(const std::string& text);
    // Raw data under a type name of the program's own choosing.
    bool RawDataAvailable(const std::string& type) const;
    std::string RawData(const std::string& type) const;
    void SetRawData(const std::string& type, const std::string& bytes);

    // The picture shown under the pointer while dragging (none: the
    // platform's default).
    PicturePtr DragPicture;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // Where the item was dropped (or is over), in the target control's pixels.
    int DropLeft = 0, DropTop = 0;

    // Starts the drag and returns when it has ended: the action the drop
    // target took (kActionCopy, kActionMove), or kActionDefault when nothing
    // took the item.
    int Drag();

    // Test seam: the engine's drag loop cannot run on the headless platform.
    // While a script is set, Drag calls it with the item instead; the script
    // moves the item over controls and drops it (SimulatedInput's drag
    // functions) and answers the action taken.
    static void SetDragScriptForTesting(std::function<int(DragItem& item)> script);
    // The drag that is under way now, or none.
    static DragItem* Current();

    // For the platform's implementation only.
    QMimeData* NativeData() const;
    // A view of data that a drag brings from anywhere; the item does not
    // own it.
    static std::unique_ptr<DragItem> Borrowing(const QMimeData* data);
    // The engine's format name for a raw data type.
    static std::string NativeFormat(const std::string& type);

private:
    struct Native;
    std::unique_ptr<Native> mNative;
    Control* mSource = nullptr;
};
