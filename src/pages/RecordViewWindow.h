#pragma once
// RecordViewWindow: one row of a table page's grid as a form, a field per
// column of the grid: its name, then its value. A NULL shows as an empty
// field with NULL as its grey placeholder; a text with a line break or
// longer than a line shows in a multi-line field; a BLOB shows its size,
// with Save... and Load... (the grid's own Save to File... and Load from
// File...). A value opens as the grid's cell editor opens it (CellEditing):
// a long value or text that is not UTF-8 read-only on its first part. A
// foreign key's field shows beside it a short label of the row it
// references (its first text column) and a button that follows the key as
// Go to Referenced Row does.
//
// NULL: an editable field is set to NULL with its NULL button or Ctrl+Delete
// (it then shows empty, NULL its grey placeholder, until something is typed
// into it); clearing a text field's text stores the empty text. A NULL
// field offers Load... as a BLOB's field does. A foreign key's label
// follows the value typed into its field.
//
// Closing: the Close button, and Escape, close the window; when a field
// was changed they first ask whether to save the changes (Save, Don't Save,
// Cancel).
//
// Editing: on a table whose rows can be found (by rowid or key), the fields are editable. Save
// (also Previous, Next and closing the window, as leaving a row of the grid
// writes it) writes only the fields whose text changed from the one they
// opened with, each as the grid writes an edited cell: its storage class
// kept, written only while the file still holds the value the field opened
// on; a field not changed is never written. A write that fails is said by
// the grid's page, and the form shows the row as the file holds it.
//
// The window knows nothing of the database: what it shows and writes comes
// through its Source, the grid's page.
#include "db/TableRows.h"
#include "pages/CellEditing.h"
#include "platform/Variant.h"
#include "platform/gui/Label.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/TextArea.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One field of the form, as the source reads it.
struct RecordField {
    std::string column;
    int gridColumn = -1;
    TableRows::StoredValue stored;
    // A foreign key's column, and the label of the row it references
    // (empty when none).
    bool key = false;
    std::string reference;
};

class RecordViewWindow : public Window {
public:
    using Field = RecordField;
    struct Source {
        std::string table;
        bool editable = false;
        std::function<int64_t()> rowCount;
        // The fields of a grid row; none when it cannot be read.
        std::function<std::optional<std::vector<Field>>(int64_t row)> read;
        // Writes the value into the field's column of the row, compared
        // with what the field opened on; False when it was not written.
        std::function<bool(int64_t row, const Field& field, const Variant& value)> write;
        // Go to Referenced Row, Save to File..., Load from File... on the
        // field's cell.
        std::function<void(int64_t row, const Field&field)> follow, saveValue, loadValue;
        // The label of the row a key's field references with the value typed
        // into it (as Field::reference).
        std::function<std::string(int64_t row, const Field& field, const Variant& value)> reference;
        // The grid's cursor follows the row shown.
        std::function<void(int64_t row)> select;
    };

    explicit RecordViewWindow(Source source);
    const char* ClassName() const override { return "RecordViewWindow"; }
    void Layout() override;
    void CreateControls() override;

    // Shows the grid row, after the changes of the row shown were written
    // (False, staying, when one was not).
    bool ShowRow(int64_t row);
    // Writes the changed fields of the row shown, then shows it as the file
    // holds it; False when a write failed.
    bool SaveChanges();
    // Reads the row shown again (after a BLOB was loaded into it).
    void Reload();
    int64_t Row() const { return mRow; }

    // The controls, for tests: the value control of a field (a TextField,
    // a TextArea, or a Label for a BLOB), its reference label and buttons.
    const std::vector<Field>& Fields() const { return mFields; }
    ControlPtr ValueControl(size_t field) const;
    std::shared_ptr<Label> ReferenceLabel(size_t field) const { return mRows[field].reference; }
    std::shared_ptr<PushButton> FollowButton(size_t field) const { return mRows[field].follow; }
    std::shared_ptr<PushButton> PreviousButton() const { return mPrevious; }
    std::shared_ptr<PushButton> NextButton() const { return mNext; }
    std::shared_ptr<PushButton> SaveButton() const { return mSave; }
    std::shared_ptr<PushButton> CloseButton() const { return mClose; }
    // A field's NULL button (none for a read-only window or a NULL value),
    // and the Load... button of a BLOB's or a NULL value's field.
    std::shared_ptr<PushButton> NullButton(size_t field) const { return mRows[field].null; }
    std::shared_ptr<PushButton> LoadButton(size_t field) const { return mRows[field].load; }
    // Sets the field to NULL, to be written as the others are.
    void SetFieldToNull(size_t field);
    // Whether a field differs from what it opened on.
    bool FieldChanged(size_t field) const;
    std::shared_ptr<Label> PlaceLabel() const { return mPlace; }

    bool Event_CancelClose(bool appQuitting) override;
    bool Event_ShortcutKey(const std::string& shortcut) override;

private:
    // The controls of one field.
    struct FieldRow {
        std::shared_ptr<Label> name;
        std::shared_ptr<TextField> line;
        std::shared_ptr<TextArea> area;
        std::shared_ptr<Label> blob;
        std::shared_ptr<PushButton> save, load;
        std::shared_ptr<Label> reference;
        std::shared_ptr<PushButton> follow;
        std::shared_ptr<PushButton> null;
        // Set to NULL, nothing typed since.
        bool setNull = false;
        CellEditing::EditorPlan plan;
        int top = 0;
        int height = 0;
    };
    void MakeFieldControls();
    void RemoveFieldControls();
    // Places the fields under the scroll bar's offset.
    void PlaceFields();
    std::string FieldText(const FieldRow& row) const;
    // Whether the file holds another value in the field than it opened on.
    bool FileChanged(size_t field);
    void EnableButtons();
    // Whether the row stands for NULL: set to NULL, nothing typed since.
    bool SetToNull(const FieldRow& row) const;
    // The field's text was changed (by typing, or by code).
    void FieldTextChanged(size_t field);
    // Close and Escape: the question when a field was changed.
    void CloseAsked();
    // The field's Load... button.
    void LoadInto(size_t field);
    // Closing after Don't Save writes nothing.
    bool mDiscardOnClose = false;

    Source mSource;
    int64_t mRow = -1;
    std::vector<Field> mFields;
    std::vector<FieldRow> mRows;
    int mContentHeight = 0;
    std::shared_ptr<ScrollBar> mScroll;
    std::shared_ptr<PushButton> mPrevious, mNext, mSave, mClose;
    std::shared_ptr<Label> mPlace;
};
using RecordViewWindowPtr = std::shared_ptr<RecordViewWindow>;
