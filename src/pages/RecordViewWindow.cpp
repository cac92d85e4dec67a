/*
 * Shows one row of a table as a form and writes edited values back through the callbacks of its
 * Source. ShowRow saves the row on show, moves mRow and calls Reload, which reads the fields into
 * mFields and rebuilds the controls in mRows; the two vectors run in parallel, so one index names
 * a field in both. PlaceFields then lays the rows out for the window's size and scroll offset.
 * SaveChanges compares each control's text with the text it opened on, writes the differences and
 * reloads. Closing goes through the same save unless mDiscardOnClose is set.
 */
#include "pages/RecordViewWindow.h"

#include "platform/VisibleText.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>

namespace {

// The width and height are just the opening size; PlaceFields works from the window's current
// size, so the fields widen with the window.
constexpr int kRecordWindowWidth = 560;
constexpr int kRecordWindowHeight = 480;
constexpr int kRecordMargin = 12;
constexpr int kRecordNameWidth = 140;
constexpr int kRecordLineHeight = 24;
constexpr int kRecordAreaHeight = 72;
constexpr int kRecordGap = 6;
constexpr int kRecordReferenceWidth = 150;
constexpr int kRecordFollowWidth = 40;
// The strip kept free at the bottom for Previous, Next, Save and Close. The fields scroll in what
// is left above it, 480 - 44 = 436 high at the opening size.
constexpr int kRecordButtonsHeight = 44;
constexpr int kRecordScrollWidth = 16;
// The NULL button, or Load... beside a NULL value's field.
constexpr int kRecordSlotWidth = 64;
// A text longer than this shows in a multi-line field.
constexpr size_t kRecordLineChars = 80;

// The length is counted in bytes of the text the editor would open on: 80 bytes without a line
// break stay in a single-line field, 81 go to a multi-line one. Values of other kinds get a single
// line or the BLOB label, whatever their length.
bool RecordMultiline(const TableRows::StoredValue& stored, const CellEditing::EditorPlan& plan) {
    return stored.kind == TableRows::StoredValue::Kind::Text &&
           (plan.text.find('\n') != std::string::npos ||
            plan.text.find('\r') != std::string::npos || plan.text.size() > kRecordLineChars);
}

} // namespace

RecordViewWindow::RecordViewWindow(Source source)
    : Window(Kind::Document), mSource(std::move(source)) {}

void RecordViewWindow::Layout() {
    SetTitle("Record of " + VisibleText::Of(mSource.table));
    SetSize(kRecordWindowWidth, kRecordWindowHeight);
    SetMinimumSize(400, 240);
    SetMaximumSize(32000, 32000);
    SetFrameButtons(true, false, true);
    SetMenuBarVisible(false);
}

void RecordViewWindow::CreateControls() {
    mScroll = std::make_shared<ScrollBar>(true);
    mScroll->Name = "RecordScroll";
    AddControl(mScroll);
    mScroll->SetMinimum(0);
    mScroll->SetMaximum(0);
    mScroll->SetLineStep(kRecordLineHeight);
    // Scrolling moves no container: each step places every field again at its new offset.
    mScroll->ValueChanged = [this] { PlaceFields(); };
    auto button = [this](const char* name, const char* caption, int index) {
        auto b = std::make_shared<PushButton>();
        b->Name = name;
        AddControl(b);
        b->SetCaption(caption);
        // The fields' controls are numbered from 0 in MakeFieldControls, so starting at 1000 puts
        // these buttons after them in the tab order, for forms with fewer than 1000 such controls.
        b->SetTabIndex(1000 + index);
        return b;
    };
    mPrevious = button("PreviousButton", "Previous", 0);
    // No check is needed here: ShowRow refuses a row below 0 or past the last one and leaves the
    // form as it is.
    mPrevious->Action = [this] { ShowRow(mRow - 1); };
    mNext = button("NextButton", "Next", 1);
    mNext->Action = [this] { ShowRow(mRow + 1); };
    mSave = button("SaveButton", "Save", 2);
    mSave->Action = [this] { SaveChanges(); };
    mClose = button("CloseButton", "Close", 3);
    mClose->SetCancel(true);
    mClose->Action = [this] { CloseAsked(); };
    mPlace = std::make_shared<Label>();
    mPlace->Name = "PlaceLabel";
    AddControl(mPlace);
    // Set last, because PlaceFields uses the scroll bar, the four buttons and the place label
    // without checking that they exist.
    Resized = [this] { PlaceFields(); };
}

// MakeFieldControls gives each row exactly one of the three, so the first one found is the field's
// value control. The index must be below the number of rows; it is not checked.
ControlPtr RecordViewWindow::ValueControl(size_t field) const {
    const FieldRow& r = mRows[field];
    if (r.line)
        return r.line;
    if (r.area)
        return r.area;
    return r.blob;
}

// A BLOB has no text control, so its row answers with the plan's text. That makes it compare as
// unchanged unless it was set to NULL.
std::string RecordViewWindow::FieldText(const FieldRow& row) const {
    if (row.line)
        return row.line->Text();
    if (row.area)
        return row.area->Text();
    return row.plan.text;
}

// Without a rowCount callback just the lower bound is checked. The order matters: the row is saved
// while mRow still names it, and a failed save returns before mRow changes, so the form stays with
// what was typed.
bool RecordViewWindow::ShowRow(int64_t row) {
    if (row < 0 || (mSource.rowCount && row >= mSource.rowCount()))
        return false;
    if (mRow >= 0 && !SaveChanges())
        return false;
    mRow = row;
    Reload();
    // Comes after the reload, so the form already shows the new row when the source is told of it.
    if (mSource.select)
        mSource.select(mRow);
    return true;
}

// Drops every field control and makes new ones, so unsaved text is lost; callers save first or
// mean to discard it. When the row cannot be read, mFields stays empty and the form shows no
// fields.
void RecordViewWindow::Reload() {
    RemoveFieldControls();
    mFields.clear();
    if (mSource.read && mRow >= 0)
        if (std::optional<std::vector<Field>> fields = mSource.read(mRow))
            mFields = std::move(*fields);
    MakeFieldControls();
    const int64_t count = mSource.rowCount ? mSource.rowCount() : 0;
    // Rows count from 0 inside and from 1 on screen: mRow 4 in a table of 10 shows "Row 5 of 10".
    mPlace->SetText("Row " + std::to_string(mRow + 1) + " of " + std::to_string(count) +
                    (mSource.editable ? "" : " (read-only)"));
    EnableButtons();
}

// Answers true when there is nothing to write, a read-only source or no row yet included, so
// callers can take false to mean a failed write. It stops at the first field the source refuses.
bool RecordViewWindow::SaveChanges() {
    if (!mSource.editable || !mSource.write || mRow < 0)
        return true;
    bool written = false;
    for (size_t i = 0; i < mFields.size() && i < mRows.size(); ++i) {
        const FieldRow& r = mRows[i];
        // Only a field whose text changed (or that was set to NULL) is
        // written.
        if (!FieldChanged(i))
            continue;
        written = true;
        // An empty Variant stands for NULL. Other text is converted with the kind the field was
        // read with, which keeps the number or text nature of the stored value.
        const Variant value =
            SetToNull(r) ? Variant() : CellEditing::ValueFor(FieldText(r), mFields[i].stored.kind);
        if (!mSource.write(mRow, mFields[i], value)) {
            // The page said why. A value the file no longer holds (another
            // program changed it) shows as the file holds it now; otherwise
            // what was typed stays, to be saved again.
            if (FileChanged(i))
                Reload();
            return false;
        }
    }
    // The reload makes the written values the new starting point, so a second call finds no
    // changed field. It waits until after the loop because it replaces mFields and mRows, which
    // the loop is reading.
    if (written)
        Reload();
    return true;
}

// A single-line field loses its setNull mark in FieldTextChanged as soon as it holds text, so
// emptying it again means empty text, not NULL. A multi-line field has no such handler, hence the
// check of its text here.
bool RecordViewWindow::SetToNull(const FieldRow& row) const {
    // A multi-line field tells of no typing: text in it is what was typed
    // since.
    return row.setNull && (row.blob || FieldText(row).empty());
}

// NULL is tested before read-only, so a value whose text cannot be edited can still be set to
// NULL. A field that was NULL when read and is set to NULL again counts as unchanged.
bool RecordViewWindow::FieldChanged(size_t field) const {
    if (field >= mRows.size() || field >= mFields.size())
        return false;
    const FieldRow& r = mRows[field];
    if (SetToNull(r))
        return mFields[field].stored.kind != TableRows::StoredValue::Kind::Null;
    if (r.plan.readOnly || !(r.line || r.area))
        return false;
    return FieldText(r) != r.plan.text;
}

// Changes the form alone; the write waits for SaveChanges. The mark is set before the text is
// cleared, so a text change event raised by the clearing already finds the field marked.
void RecordViewWindow::SetFieldToNull(size_t field) {
    if (!mSource.editable || field >= mRows.size())
        return;
    FieldRow& r = mRows[field];
    r.setNull = true;
    if (r.line) {
        r.line->SetText("");
        r.line->SetPlaceholder("NULL");
    } else if (r.area) {
        r.area->SetText("");
    } else if (r.blob) {
        r.blob->SetText("NULL");
    }
    // The mark holds until something is typed.
    FieldTextChanged(field);
}

// Runs from a single-line field's TextChanged and from SetFieldToNull, which calls it directly
// because multi-line fields and BLOB labels have no handler of their own.
void RecordViewWindow::FieldTextChanged(size_t field) {
    if (field >= mRows.size() || field >= mFields.size())
        return;
    FieldRow& r = mRows[field];
    const std::string text = FieldText(r);
    if (!text.empty() && (r.line || r.area))
        r.setNull = false;
    // A key's label follows the value typed.
    if (r.reference && mSource.reference && mFields[field].key) {
        // Typing the original value back restores the label that was read with the row, without
        // asking the source. A key set to NULL references no row, so its label is blank.
        if (!FieldChanged(field))
            r.reference->SetText(mFields[field].reference);
        else
            r.reference->SetText(
                SetToNull(r)
                    ? std::string()
                    : mSource.reference(mRow, mFields[field],
                                        CellEditing::ValueFor(text, mFields[field].stored.kind)));
    }
}

// Takes the shortcut for the field that has the focus, provided it has a NULL button; fields of a
// read-only window and values already NULL have none. Other shortcuts go on to the base class.
bool RecordViewWindow::Event_ShortcutKey(const std::string& shortcut) {
    if (shortcut != "Ctrl+Del")
        return Window::Event_ShortcutKey(shortcut);
    for (size_t i = 0; i < mRows.size(); ++i) {
        const ControlPtr value = ValueControl(i);
        if (value && value->HasFocus() && mRows[i].null) {
            SetFieldToNull(i);
            return true;
        }
    }
    return false;
}

// Asks just when an editable field differs. After Save the form has been reloaded, so the save
// that Event_CancelClose tries again finds nothing to write.
void RecordViewWindow::CloseAsked() {
    bool changed = false;
    for (size_t i = 0; i < mRows.size(); ++i)
        changed = changed || FieldChanged(i);
    if (changed && mSource.editable) {
        switch (MessageBox::Ask(
            "Save the changes to the record?", "If you don't save them, what was typed is lost.",
            {MessageBox::Button::Save, MessageBox::Button::DontSave, MessageBox::Button::Cancel})) {
        case MessageBox::Button::Save:
            if (!SaveChanges())
                return;
            break;
        case MessageBox::Button::DontSave:
            // Read by Event_CancelClose, which would otherwise write the typed text on the way
            // out.
            mDiscardOnClose = true;
            break;
        default:
            return;
        }
    }
    // When the window stays open after all, the choice to discard is taken back, so that a later
    // close saves again.
    if (!CloseWindow())
        mDiscardOnClose = false;
}

// Typed changes are written before the file is loaded, because the Reload that shows the loaded
// value would wipe them out. If that save fails, nothing is loaded.
void RecordViewWindow::LoadInto(size_t field) {
    if (!mSource.loadValue || field >= mFields.size() || !SaveChanges())
        return;
    mSource.loadValue(mRow, mFields[field]);
    Reload();
}

// Reads the row afresh and compares it with what the form opened on. A row that cannot be read, or
// another column at this place, counts as changed, so SaveChanges reloads instead of keeping text
// for a value that is gone.
bool RecordViewWindow::FileChanged(size_t field) {
    if (!mSource.read)
        return true;
    const std::optional<std::vector<Field>> now = mSource.read(mRow);
    if (!now || field >= now->size() || (*now)[field].column != mFields[field].column)
        return true;
    const TableRows::StoredValue& was = mFields[field].stored;
    const TableRows::StoredValue& is = (*now)[field].stored;
    const auto bytes = [](const TableRows::StoredValue& v) {
        return v.kind == TableRows::StoredValue::Kind::Blob ? v.value.DataValue()
                                                            : v.value.StringValue();
    };
    // Kind and size are compared before the contents, so values of different kinds are told apart
    // without comparing their bytes.
    return was.kind != is.kind || was.size != is.size || bytes(was) != bytes(is);
}

// Returning true keeps the window open. The tests run left to right: a discarded record is not
// saved, a successful save asks nothing, and while the application quits a failed save does not
// hold it up with a question.
bool RecordViewWindow::Event_CancelClose(bool appQuitting) {
    // Closing writes what was typed, as leaving a row of the grid does
    // (unless the user chose not to save it).
    if (!mDiscardOnClose && !SaveChanges() && !appQuitting &&
        MessageBox::AskAction("The changes to the record could not be written.", "Close",
                              "If you close it, what was typed there is lost.") !=
            MessageBox::Button::OK)
        return true;
    return Window::Event_CancelClose(appQuitting);
}

// With 5 rows, mRow 4 gives 4 + 1 < 5, which is false, so Next is off on the last row. Without a
// rowCount callback the count is 0 and Next stays off.
void RecordViewWindow::EnableButtons() {
    const int64_t count = mSource.rowCount ? mSource.rowCount() : 0;
    mPrevious->SetEnabled(mRow > 0);
    mNext->SetEnabled(mRow + 1 < count);
    mSave->SetEnabled(mSource.editable);
}

// The controls must be taken off the window before mRows is cleared, since the rows hold the
// pointers needed to remove them. Which of them exist depends on the field, so the empty ones are
// skipped.
void RecordViewWindow::RemoveFieldControls() {
    for (FieldRow& r : mRows)
        for (const ControlPtr& c : std::initializer_list<ControlPtr>{
                 r.name, r.line, r.area, r.blob, r.save, r.load, r.reference, r.follow, r.null})
            if (c)
                RemoveControl(c);
    mRows.clear();
}

// Expects mRows to be empty, as RemoveFieldControls leaves it, and adds one row for each field in
// order. The handlers capture the index i and not the row, because r is moved into mRows at the
// end of each pass and the vector may move its rows as it grows.
void RecordViewWindow::MakeFieldControls() {
    int top = kRecordMargin;
    int tab = 0;
    for (size_t i = 0; i < mFields.size(); ++i) {
        const Field& f = mFields[i];
        FieldRow r;
        r.plan = CellEditing::PlanFor(f.stored);
        r.name = std::make_shared<Label>();
        AddControl(r.name);
        r.name->SetText(VisibleText::Of(f.column) + ":");
        const std::string name = "RecordValue" + std::to_string(i);
        if (f.stored.kind == TableRows::StoredValue::Kind::Blob) {
            r.blob = std::make_shared<Label>();
            r.blob->Name = name;
            AddControl(r.blob);
            r.blob->SetText("BLOB (" + std::to_string(f.stored.size) + " bytes)");
            r.save = std::make_shared<PushButton>();
            AddControl(r.save);
            r.save->SetCaption("Save\xE2\x80\xA6");
            r.save->SetTabIndex(tab++);
            // Saving a BLOB to a file changes nothing in the table, so this button stays enabled
            // in a read-only window, unlike Load beside it.
            r.save->Action = [this, i] {
                if (mSource.saveValue && i < mFields.size())
                    mSource.saveValue(mRow, mFields[i]);
            };
            r.load = std::make_shared<PushButton>();
            AddControl(r.load);
            r.load->SetCaption("Load\xE2\x80\xA6");
            r.load->SetEnabled(mSource.editable);
            r.load->SetTabIndex(tab++);
            r.load->Action = [this, i] { LoadInto(i); };
            r.height = kRecordLineHeight;
        } else if (RecordMultiline(f.stored, r.plan)) {
            r.area = std::make_shared<TextArea>();
            r.area->Name = name;
            AddControl(r.area);
            r.area->SetText(r.plan.text);
            r.area->SetReadOnly(r.plan.readOnly || !mSource.editable);
            r.area->SetTabIndex(tab++);
            r.height = kRecordAreaHeight;
        } else {
            r.line = std::make_shared<TextField>();
            r.line->Name = name;
            AddControl(r.line);
            r.line->SetText(r.plan.text);
            r.line->SetPlaceholder(r.plan.placeholder);
            r.line->SetReadOnly(r.plan.readOnly || !mSource.editable);
            r.line->SetTabIndex(tab++);
            // Connected after the opening text is set, so filling the field does not count as
            // typing.
            r.line->TextChanged = [this, i] { FieldTextChanged(i); };
            // Ctrl+Delete pressed in the field does what its NULL button does. False leaves the
            // key to the field, as for a plain Delete or a field without that button.
            r.line->KeyDown = [this, i](const std::string& key) {
                if (key.size() != 1 || key[0] != Keys::Delete || !Keyboard::ControlKey() ||
                    !mRows[i].null)
                    return false;
                SetFieldToNull(i);
                return true;
            };
            r.height = kRecordLineHeight;
        }
        if (mSource.editable) {
            // A field gets one of the two: Load for a value that is NULL already, NULL for the
            // others. PlaceFields counts on this when it gives both the same slot.
            if (f.stored.kind == TableRows::StoredValue::Kind::Null) {
                // A NULL value takes a file, as a BLOB's field does.
                r.load = std::make_shared<PushButton>();
                r.load->Name = "RecordLoad" + std::to_string(i);
                AddControl(r.load);
                r.load->SetCaption("Load\xE2\x80\xA6");
                r.load->SetTabIndex(tab++);
                r.load->Action = [this, i] { LoadInto(i); };
            } else {
                r.null = std::make_shared<PushButton>();
                r.null->Name = "RecordNull" + std::to_string(i);
                AddControl(r.null);
                r.null->SetCaption("NULL");
                r.null->SetHelpTag("Set to NULL (Ctrl+Delete)");
                r.null->SetTabIndex(tab++);
                r.null->Action = [this, i] { SetFieldToNull(i); };
            }
        }
        // The column's name labels its field.
        if (r.line)
            r.name->SetBuddy(r.line);
        else if (r.area)
            r.name->SetBuddy(r.area);
        // The label and the Go button are made together, so PlaceFields can test follow alone
        // before it uses either.
        if (f.key) {
            r.reference = std::make_shared<Label>();
            AddControl(r.reference);
            r.reference->SetText(f.reference);
            r.follow = std::make_shared<PushButton>();
            r.follow->Name = "FollowButton" + std::to_string(i);
            AddControl(r.follow);
            r.follow->SetCaption("Go");
            r.follow->SetHelpTag("Go to Referenced Row");
            r.follow->SetTabIndex(tab++);
            r.follow->Action = [this, i] {
                if (mSource.follow && i < mFields.size())
                    mSource.follow(mRow, mFields[i]);
            };
        }
        // Tops are kept unscrolled; PlaceFields takes the offset away. Single-line fields are 24 +
        // 6 = 30 apart, so the first three start at 12, 42 and 72.
        r.top = top;
        top += r.height + kRecordGap;
        mRows.push_back(std::move(r));
    }
    mContentHeight = top;
    PlaceFields();
}

// Runs on every resize, scroll step and rebuild, and works out all positions anew from the
// window's size, each row's top and height, and the scroll value.
void RecordViewWindow::PlaceFields() {
    const int width = Width();
    const int height = Height();
    const int areaBottom = height - kRecordButtonsHeight;
    // Fourteen single-line fields need 12 + 14 * 30 = 432, which fits the 436 of the opening size,
    // so the bar is hidden. Fifteen need 462 and leave 26 to scroll.
    const int overflow = std::max(0, mContentHeight - areaBottom);
    mScroll->SetBounds(width - kRecordScrollWidth, 0, kRecordScrollWidth, areaBottom);
    mScroll->SetVisible(overflow > 0);
    if (mScroll->Maximum() != overflow)
        mScroll->SetMaximum(overflow);
    mScroll->SetPageStep(std::max(kRecordLineHeight, areaBottom - kRecordLineHeight));
    // The scroll value can be larger than the overflow after the window has grown. With a value of
    // 100 and an overflow of 26 the fields move by 26, so no empty space opens below the last one.
    const int offset = int(std::min<int64_t>(mScroll->Value(), overflow));
    const int valueLeft = kRecordMargin + kRecordNameWidth + kRecordGap;
    // The scroll bar's width is left out even while the bar is hidden, so the fields do not change
    // width when it appears.
    const int right = width - kRecordScrollWidth - kRecordMargin;
    for (const FieldRow& r : mRows) {
        const int y = r.top - offset;
        // Fields scrolled out of the area are hidden, not drawn over the
        // buttons.
        const bool shown = y + r.height > 0 && y < areaBottom;
        const int slotRight =
            r.follow ? right - kRecordReferenceWidth - kRecordFollowWidth - 2 * kRecordGap : right;
        // A value's field leaves room for its NULL or Load... button; a
        // BLOB's buttons follow its size.
        const bool slot = !r.blob && (r.null || r.load);
        // At width 560 values start at 158 and right is 532. A plain field with its NULL button
        // ends at 532 - 64 - 6 = 462. A key's field first gives up 150 + 40 + 12 for its label and
        // Go button, so its slot ends at 330 and its value at 260.
        const int valueRight = slot ? slotRight - kRecordSlotWidth - kRecordGap : slotRight;
        if (slot) {
            const std::shared_ptr<PushButton>& b = r.null ? r.null : r.load;
            b->SetBounds(valueRight + kRecordGap, y, kRecordSlotWidth, r.height);
            b->SetVisible(shown);
        }
        r.name->SetBounds(kRecordMargin, y + 3, kRecordNameWidth, 20);
        r.name->SetVisible(shown);
        if (r.line)
            r.line->SetBounds(valueLeft, y, valueRight - valueLeft, r.height);
        if (r.area)
            r.area->SetBounds(valueLeft, y, valueRight - valueLeft, r.height);
        if (r.blob) {
            r.blob->SetBounds(valueLeft, y + 3, 150, 20);
            r.save->SetBounds(valueLeft + 156, y, 80, r.height);
            r.load->SetBounds(valueLeft + 242, y, 80, r.height);
            if (r.null) {
                r.null->SetBounds(valueLeft + 328, y, kRecordSlotWidth, r.height);
                r.null->SetVisible(shown);
            }
        }
        for (const ControlPtr& c :
             std::initializer_list<ControlPtr>{r.line, r.area, r.blob, r.save, r.load})
            if (c)
                c->SetVisible(shown);
        if (r.follow) {
            r.reference->SetBounds(slotRight + kRecordGap, y + 3, kRecordReferenceWidth, 20);
            r.follow->SetBounds(right - kRecordFollowWidth, y, kRecordFollowWidth, r.height);
            r.reference->SetVisible(shown);
            r.follow->SetVisible(shown);
        }
    }
    const int buttonsTop = height - kRecordButtonsHeight + 10;
    mPrevious->SetBounds(kRecordMargin, buttonsTop, 90, 26);
    mNext->SetBounds(kRecordMargin + 96, buttonsTop, 90, 26);
    mPlace->SetBounds(kRecordMargin + 200, buttonsTop + 4,
                      std::max(40, width - 426 - kRecordMargin), 20);
    mSave->SetBounds(width - kRecordMargin - 186, buttonsTop, 90, 26);
    mClose->SetBounds(width - kRecordMargin - 90, buttonsTop, 90, 26);
}
