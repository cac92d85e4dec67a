#pragma once
// CreateIndexWindow: the modal window in which the table page's Indexing
// tab makes a new index of its table: the index's name, the columns it
// indexes (ticked, each ascending or descending, in the order the list
// shows them, which Move Up and Move Down change), UNIQUE, and the WHERE
// condition of a partial index.
//
// It runs nothing. Create checks what was given (a name, a column, a WHERE
// that is one expression and cannot reach outside its place in the
// statement); a problem is shown and the window stays open, otherwise the
// statement (every name quoted) is left in Statement and the window closes.
// Cancel, Escape and the close box leave Statement empty.
#include "platform/gui/CheckBox.h"
#include "platform/gui/CheckBoxListbox.h"
#include "platform/gui/Label.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Window.h"
#include "widgets/OKCancelControl.h"

#include <memory>
#include <string>
#include <vector>

class CreateIndexWindow : public Window {
public:
    CreateIndexWindow(std::string table, std::vector<std::string> columns);
    const char* ClassName() const override { return "CreateIndexWindow"; }

    // The columns of the column list.
    static constexpr int UseColumn = 0;
    static constexpr int NameColumn = 1;
    static constexpr int DescendingColumn = 2;

    void Layout() override;
    void CreateControls() override;

    // The CREATE INDEX statement once Create was pressed on a sound index;
    // empty otherwise.
    std::string Statement;
    // Starts from a proposed index: its name, and its columns, which come
    // ticked first, in their order.
    void Propose(const std::string& name, const std::vector<std::string>& columns);

    std::shared_ptr<TextField> IndexNameField() const { return mName; }
    std::shared_ptr<CheckBoxListbox> ColumnList() const { return mColumns; }
    std::shared_ptr<PushButton> MoveUpButton() const { return mMoveUp; }
    std::shared_ptr<PushButton> MoveDownButton() const { return mMoveDown; }
    std::shared_ptr<CheckBox> UniqueCheck() const { return mUnique; }
    std::shared_ptr<TextField> WhereField() const { return mWhere; }
    std::shared_ptr<OKCancelControl> Buttons() const { return mButtons; }

private:
    void Create();
    // The table's columns in the list, the proposed ones first and ticked.
    void FillColumns(const std::vector<std::string>& proposed);
    // Moves the selected column by one place (-1 up, 1 down).
    void MoveColumn(int by);
    std::shared_ptr<Label> AddLabel(const std::string& text, int left, int top, int width);

    std::string mTable;
    std::vector<std::string> mTableColumns;
    std::shared_ptr<TextField> mName;
    std::shared_ptr<CheckBoxListbox> mColumns;
    std::shared_ptr<PushButton> mMoveUp;
    std::shared_ptr<PushButton> mMoveDown;
    std::shared_ptr<CheckBox> mUnique;
    std::shared_ptr<TextField> mWhere;
    std::shared_ptr<OKCancelControl> mButtons;
};
