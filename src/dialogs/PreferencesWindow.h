#pragma once
// PreferencesWindow: Edit > Preferences..., on every window. It shows the
// preferences as they are (PreferencesModule's accessors, their defaults
// while unset) and, on OK, checks the numbers, writes every preference that
// the window shows into the preferences, saves the file and calls Applied,
// which makes every open window take them at once. Cancel and the close
// box change nothing.
//
// The preferences, by their names in the file: "AutoCommit",
// "EnforceForeignKeys" and "AutocompleteAfterDot" (booleans, as before),
// "DefaultRowLimit", "EditorFontName" (a family name, "" the system's),
// "EditorFontSize" (points, 0 the system's size), "EditorTabWidth",
// "EditorSpacesForTab", "EditorLineNumbers", "CheckSQLWhileTyping",
// "SQLKeywordCase" ("upper", "lower" or "as typed"), "ColorScheme"
// ("Follow the Desktop", "Light" or "Dark") and "CheckForUpdatesAtStart".
#include "platform/gui/CheckBox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Window.h"

#include <functional>
#include <memory>
#include <string>

class PreferencesWindow : public Window {
public:
    PreferencesWindow() : Window(Kind::Modal) {}
    const char* ClassName() const override { return "PreferencesWindow"; }

    // Makes the window and shows it modally (over the parent when there is one) and
    // returns once it has closed; applied tells the open windows.
    static void Open(Window* parent, const std::function<void()>& applied);

    void Layout() override;
    void CreateControls() override;

    // Fills the controls from the preferences.
    void ShowPreferences();
    // Checks and writes them: False (with a message, the window staying
    // open) when a number is out of its range.
    bool ApplyPreferences();

    std::function<void()> Applied;
    bool Accepted = false;

    std::shared_ptr<CheckBox> AutoCommitCheck() const { return mAutoCommit; }
    std::shared_ptr<CheckBox> ForeignKeysCheck() const { return mForeignKeys; }
    std::shared_ptr<TextField> RowLimitField() const { return mRowLimit; }
    std::shared_ptr<ComboBox> FontMenu() const { return mFont; }
    std::shared_ptr<TextField> FontSizeField() const { return mFontSize; }
    std::shared_ptr<TextField> TabWidthField() const { return mTabWidth; }
    std::shared_ptr<CheckBox> SpacesForTabCheck() const { return mSpacesForTab; }
    std::shared_ptr<CheckBox> LineNumbersCheck() const { return mLineNumbers; }
    std::shared_ptr<CheckBox> CompleteAfterDotCheck() const { return mCompleteAfterDot; }
    std::shared_ptr<CheckBox> UpdatesCheck() const { return mUpdates; }
    std::shared_ptr<CheckBox> CheckWhileTypingCheck() const { return mCheckWhileTyping; }
    std::shared_ptr<ComboBox> KeywordCaseMenu() const { return mKeywordCase; }
    std::shared_ptr<PopupMenu> ColorSchemeMenu() const { return mColorScheme; }
    std::shared_ptr<PushButton> OKButton() const { return mOK; }
    std::shared_ptr<PushButton> CancelButton() const { return mCancel; }

private:
    std::shared_ptr<CheckBox> mAutoCommit, mForeignKeys, mLineNumbers, mCompleteAfterDot, mUpdates,
        mCheckWhileTyping, mSpacesForTab;
    std::shared_ptr<TextField> mRowLimit, mFontSize, mTabWidth;
    std::shared_ptr<ComboBox> mFont, mKeywordCase;
    std::shared_ptr<PopupMenu> mColorScheme;
    std::shared_ptr<PushButton> mOK, mCancel;

    // A row in the left column, or with right in the right one.
    std::shared_ptr<CheckBox> AddCheck(const std::string& name, const std::string& caption, int top,
                                       int tabIndex, bool right = false);
    std::shared_ptr<TextField> AddNumber(const std::string& name, const std::string& caption,
                                         int top, int tabIndex, const std::string& note,
                                         bool right = false);
    // A label; SetBuddy on it names the field it labels.
    std::shared_ptr<Label> AddLabel(const std::string& name, const std::string& text, int left,
                                    int top, int width, bool bold = false);
};
