#pragma once
// SnippetsWindow: SQL > Snippets..., the saved snippets of SQL (SqlSnippets,
// in the settings database, the same in every database's window). The list
// names them; the selected one's name and text are edited in the fields
// beside it and kept as they are edited (the name at once, the text a pause
// after typing, and whenever another snippet is chosen, a button is pressed
// or the window closes or goes to the back). Add makes a new snippet, Delete
// removes the selected one after one question, and Insert (or a double
// click, or Return in the list) hands its text to InsertSQL, which the main
// window sets to put it at the caret of its SQL editor in front. The list is
// read again whenever the window comes to the front, so a change made in
// another database's window shows.
#include "platform/gui/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CodeEditField;
class Label;
class Listbox;
class PushButton;
class ScrollBar;
class TextField;
class Timer;

class SnippetsWindow : public Window {
public:
    SnippetsWindow() : Window(Kind::Document) {}
    ~SnippetsWindow() override;
    const char* ClassName() const override { return "SnippetsWindow"; }

    void Layout() override;
    void CreateControls() override;

    // Reads the snippets again, keeping the selected one when it is still
    // there (else the first is selected).
    void Reload();
    // Keeps the text being edited, if it changed.
    void SaveEdits();
    // Adds a snippet and selects it, its name ready to be typed over.
    void AddSnippet();
    // Deletes the selected snippet after asking; false when none was.
    bool DeleteSelected();
    // Hands the selected snippet's text to InsertSQL; false when none is.
    bool InsertSelected();
    // The ID of the selected snippet, or 0.
    int64_t SelectedID() const;

    std::function<void(const std::string& sql)> InsertSQL;

    std::shared_ptr<Listbox> SnippetList() const { return mList; }
    std::shared_ptr<TextField> NameField() const { return mName; }
    std::shared_ptr<CodeEditField> TextEditor() const { return mText; }
    std::shared_ptr<PushButton> AddButton() const { return mAdd; }
    std::shared_ptr<PushButton> DeleteButton() const { return mDelete; }
    std::shared_ptr<PushButton> InsertButton() const { return mInsert; }

    void Event_Close() override;
    void Event_Deactivate() override;
    void Event_Activate() override;

private:
    struct Shown {
        int64_t id;
        std::string name;
        std::string text;
    };
    // Shows the selected snippet in the fields (empty and disabled when
    // none is).
    void ShowSelected();
    void NameChanged();
    void TextChanged();

    std::vector<Shown> mSnippets;
    // The snippet the fields show, and whether its text has edits not kept.
    int64_t mShownID = 0;
    bool mTextEdited = false;
    // Set while the fields are filled from a snippet, not typed into.
    bool mFilling = false;
    std::shared_ptr<Listbox> mList;
    std::shared_ptr<Label> mNameLabel;
    std::shared_ptr<TextField> mName;
    std::shared_ptr<CodeEditField> mText;
    std::shared_ptr<ScrollBar> mVertical;
    std::shared_ptr<ScrollBar> mHorizontal;
    std::shared_ptr<PushButton> mAdd;
    std::shared_ptr<PushButton> mDelete;
    std::shared_ptr<PushButton> mInsert;
    std::shared_ptr<Timer> mSaveTimer;
};
