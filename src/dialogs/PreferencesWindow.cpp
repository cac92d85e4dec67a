/*
 * Shows the program's preferences in a window of fixed size and writes the changed ones back. Open
 * makes the window, has ShowPreferences copy the current values from PreferencesModule into the
 * controls, and runs it modally. Nothing is stored while the user edits: OK calls
 * ApplyPreferences, which checks the numbers, sets what differs and saves, while Cancel just
 * closes. A refused number keeps the window open; otherwise OK sets Accepted, closes the window
 * and calls Applied, in that order.
 */
#include "dialogs/PreferencesWindow.h"

#include "platform/Text.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Layout.h"
#include "platform/gui/MessageBox.h"
#include "prefs/PreferencesModule.h"

#include <algorithm>
#include <optional>

namespace {

// Two columns: the databases, the look and the start-up on the left, the SQL
// editor on the right; short enough for a 450-pixel screen (a 900-pixel one
// at scale 2).
constexpr int kPrefsWidth = 680;
// The buttons are placed from the bottom edge, so the height must leave room under the last row:
// they start at 316 - 12 - 24 = 280, and the keyword menu ends at 242.
constexpr int kPrefsHeight = 316;
constexpr int kPrefsMargin = 20;
constexpr int kPrefsButtonWidth = 80;
constexpr int kPrefsButtonHeight = 24;
// A column: its heading's left, its rows' indent, its fields' left and its
// right edge.
struct PrefsColumn {
    int left, indent, field, right;
};
// Check boxes run from indent to right: 334 - 36 = 298 pixels here and 664 - 356 = 308 in the
// right column.
constexpr PrefsColumn kLeftColumn{kPrefsMargin, 36, 232, 334};
constexpr PrefsColumn kRightColumn{342, 356, 536, kPrefsWidth - 16};

// The font menu's first choice: the editor's own font, the desktop's
// fixed-pitch face.
constexpr const char* kPrefsDefaultFont = "(Default)";

// A whole number typed in a field, within its range; none otherwise.
std::optional<int64_t> PrefsWholeNumber(const std::string& typed, int64_t low, int64_t high) {
    const std::string text = Text::Trim(typed);
    // An empty text must be caught first: it would pass all_of and make std::stoll throw. At most
    // 12 digits can't overflow an int64_t. Digits alone are taken, so "-5" and "1.5" are refused,
    // while " 007 " is trimmed and read as 7.
    if (text.empty() || text.size() > 12 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int64_t n = std::stoll(text);
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

} // namespace

// The callback and the values are in place before the modal call. ShowPreferences writes into the
// controls, so they must exist once Window::New returns.
void PreferencesWindow::Open(Window* parent, const std::function<void()>& applied) {
    auto window = Window::New<PreferencesWindow>();
    window->Applied = applied;
    window->ShowPreferences();
    if (parent)
        window->ShowModalWithin(parent);
    else
        window->ShowModal();
}

void PreferencesWindow::Layout() {
    SetTitle("Preferences");
    SetBounds(100, 100, kPrefsWidth, kPrefsHeight);
    // Equal minimum and maximum sizes keep the window at the size its fixed positions are laid out
    // for.
    SetMinimumSize(kPrefsWidth, kPrefsHeight);
    SetMaximumSize(kPrefsWidth, kPrefsHeight);
    SetFrameButtons(true, false, false);
    SetMenuBarVisible(false);
}

std::shared_ptr<Label> PreferencesWindow::AddLabel(const std::string& name, const std::string& text,
                                                   int left, int top, int width, bool bold) {
    auto label = std::make_shared<Label>();
    label->Name = name;
    AddControl(label);
    label->SetBounds(left, top, width, 20);
    label->SetText(text);
    if (bold)
        Layout::Apply(*label, {{"Bold", Layout::Bool(true)}});
    return label;
}

std::shared_ptr<CheckBox> PreferencesWindow::AddCheck(const std::string& name,
                                                      const std::string& caption, int top,
                                                      int tabIndex, bool right) {
    const PrefsColumn& column = right ? kRightColumn : kLeftColumn;
    auto check = std::make_shared<CheckBox>();
    check->Name = name;
    AddControl(check);
    check->SetBounds(column.indent, top, column.right - column.indent, 20);
    check->SetCaption(caption);
    check->SetTabIndex(tabIndex);
    return check;
}

// Names the labels after the field: "TabWidthField" gets "TabWidthFieldLabel" and
// "TabWidthFieldNote". In the right column the field runs from 536 to 586 and the note from 592 to
// 664; an empty note makes no label.
std::shared_ptr<TextField> PreferencesWindow::AddNumber(const std::string& name,
                                                        const std::string& caption, int top,
                                                        int tabIndex, const std::string& note,
                                                        bool right) {
    const PrefsColumn& column = right ? kRightColumn : kLeftColumn;
    constexpr int kFieldWidth = 50;
    auto label =
        AddLabel(name + "Label", caption, column.indent, top + 1, column.field - column.indent - 8);
    auto field = std::make_shared<TextField>();
    field->Name = name;
    AddControl(field);
    label->SetBuddy(field);
    field->SetBounds(column.field, top, kFieldWidth, 22);
    field->SetTabIndex(tabIndex);
    if (!note.empty())
        AddLabel(name + "Note", note, column.field + kFieldWidth + 6, top + 1,
                 column.right - column.field - kFieldWidth - 6);
    return field;
}

// Builds the controls without their current values, which ShowPreferences fills in. Tab indexes
// are written out: 1 to 5 down the left column, 6 to 13 down the right, then 14 and 15 for Cancel
// and OK. A control added in between means renumbering those after it.
void PreferencesWindow::CreateControls() {
    const PrefsColumn& l = kLeftColumn;
    AddLabel("DatabaseHeading", "Databases", l.left, 14, 200, true);
    mAutoCommit = AddCheck("AutoCommitCheck", "Commit each change at once (AutoCommit)", 38, 1);
    mForeignKeys = AddCheck("ForeignKeysCheck", "Enforce foreign keys", 62, 2);
    mRowLimit = AddNumber("RowLimitField", "Rows a new table page shows:", 88, 3, "");

    AddLabel("AppearanceHeading", "Appearance", l.left, 124, 200, true);
    auto colorSchemeLabel = AddLabel("ColorSchemeLabel", "Colour scheme:", l.indent, 149, 120);
    // A choice among three, never typed.
    mColorScheme = std::make_shared<PopupMenu>();
    mColorScheme->Name = "ColorSchemeMenu";
    AddControl(mColorScheme);
    mColorScheme->SetBounds(l.indent + 124, 148, l.right - l.indent - 124, 22);
    mColorScheme->SetTabIndex(4);
    colorSchemeLabel->SetBuddy(mColorScheme);
    // ShowPreferences finds the current scheme by comparing its name with these rows, so they
    // carry the texts of ChoiceName unchanged.
    for (ColorScheme::Choice choice : {ColorScheme::Choice::FollowDesktop,
                                       ColorScheme::Choice::Light, ColorScheme::Choice::Dark})
        mColorScheme->AddRow(ColorScheme::ChoiceName(choice));

    AddLabel("StartHeading", "Start-up", l.left, 184, 200, true);
    mUpdates = AddCheck("UpdatesCheck", "Check for updates at start-up", 208, 5);

    const PrefsColumn& r = kRightColumn;
    AddLabel("EditorHeading", "SQL editor", r.left, 14, 200, true);
    auto fontLabel = AddLabel("FontLabel", "Font:", r.indent, 39, 60);
    // Gets its rows in ShowPreferences, not here.
    mFont = std::make_shared<ComboBox>();
    mFont->Name = "FontMenu";
    AddControl(mFont);
    mFont->SetBounds(r.indent + 64, 38, r.right - r.indent - 64, 22);
    mFont->SetTabIndex(6);
    fontLabel->SetBuddy(mFont);
    mFontSize = AddNumber("FontSizeField", "Font size (points):", 66, 7, "0: default", true);
    mTabWidth = AddNumber("TabWidthField", "Tab width (columns):", 94, 8, "1 to 16", true);
    mSpacesForTab = AddCheck("SpacesForTabCheck", "Tab types spaces", 122, 9, true);
    mLineNumbers = AddCheck("LineNumbersCheck", "Show line numbers", 146, 10, true);
    mCompleteAfterDot = AddCheck("CompleteAfterDotCheck",
                                 "Offer completions after a table name and a dot", 170, 11, true);
    mCheckWhileTyping = AddCheck("CheckWhileTypingCheck",
                                 "Mark statements that would fail while typing", 194, 12, true);
    auto keywordCaseLabel = AddLabel("KeywordCaseLabel", "Keywords in formatted SQL:", r.indent,
                                     221, r.field - r.indent - 8);
    mKeywordCase = std::make_shared<ComboBox>();
    mKeywordCase->Name = "KeywordCaseMenu";
    AddControl(mKeywordCase);
    mKeywordCase->SetBounds(r.field, 220, r.right - r.field, 22);
    mKeywordCase->SetTabIndex(13);
    keywordCaseLabel->SetBuddy(mKeywordCase);
    // ApplyPreferences compares these texts literally, so a new or changed one must be entered
    // there too.
    for (const char* choice : {"upper", "lower", "as typed"})
        mKeywordCase->AddRow(choice);

    auto button = [this](const std::string& name, const std::string& caption, int left,
                         int tabIndex) {
        auto b = std::make_shared<PushButton>();
        b->Name = name;
        AddControl(b);
        b->SetBounds(left, kPrefsHeight - 12 - kPrefsButtonHeight, kPrefsButtonWidth,
                     kPrefsButtonHeight);
        b->SetCaption(caption);
        b->SetTabIndex(tabIndex);
        return b;
    };
    // Cancel spans 490 to 570 and OK 580 to 660, which leaves 10 between them and the margin of 20
    // at the right.
    mCancel = button("CancelButton", "Cancel",
                     kPrefsWidth - kPrefsMargin - 2 * kPrefsButtonWidth - 10, 14);
    mCancel->SetCancel(true);
    mCancel->Action = [this] { CloseWindow(); };
    mOK = button("OKButton", "OK", kPrefsWidth - kPrefsMargin - kPrefsButtonWidth, 15);
    mOK->SetDefault(true);
    // Applied runs last, when ApplyPreferences is done and the window has been told to close, so
    // the callback comes after the new values are set.
    mOK->Action = [this] {
        if (!ApplyPreferences())
            return;
        Accepted = true;
        CloseWindow();
        if (Applied)
            Applied();
    };
}

void PreferencesWindow::ShowPreferences() {
    using namespace PreferencesModule;
    mAutoCommit->SetValue(AutoCommit());
    mForeignKeys->SetValue(EnforceForeignKeys());
    mRowLimit->SetText(std::to_string(DefaultRowLimit()));
    // Cleared first, so that a second call doesn't list the families twice.
    mFont->DeleteAllRows();
    mFont->AddRow(kPrefsDefaultFont);
    for (const std::string& family : Fonts::Families())
        mFont->AddRow(family);
    // An empty name stands for the default font and is shown as "(Default)"; ApplyPreferences
    // turns it back. The text is set instead of a row index, so a stored name need not be among
    // the families.
    const std::string font = EditorFontName();
    mFont->SetText(font.empty() ? std::string(kPrefsDefaultFont) : font);
    mFontSize->SetText(std::to_string(EditorFontSize()));
    mTabWidth->SetText(std::to_string(EditorTabWidth()));
    mSpacesForTab->SetValue(EditorSpacesForTab());
    // A stored name that equals none of the rows selects nothing here.
    const std::string scheme = ColorSchemeName();
    for (int i = 0; i < mColorScheme->ListCount(); ++i)
        if (mColorScheme->List(i) == scheme)
            mColorScheme->SetListIndex(i);
    mLineNumbers->SetValue(EditorLineNumbers());
    mCompleteAfterDot->SetValue(AutocompleteAfterDot());
    mUpdates->SetValue(CheckForUpdatesAtStart());
    mKeywordCase->SetText(SqlKeywordCase());
    mCheckWhileTyping->SetValue(CheckSqlWhileTyping());
}

// Returns false, with nothing set, when a number is refused.
bool PreferencesWindow::ApplyPreferences() {
    // The three numbers are checked before anything is set, so a bad tab width can't leave a new
    // row limit behind. The ranges are repeated in the messages below and, for the tab width, in
    // the note beside its field; they must agree.
    const std::optional<int64_t> rows = PrefsWholeNumber(mRowLimit->Text(), 1, 1000000000);
    const std::optional<int64_t> size = PrefsWholeNumber(mFontSize->Text(), 0, 72);
    const std::optional<int64_t> tab = PrefsWholeNumber(mTabWidth->Text(), 1, 16);
    // Names the first refused field: with a bad row count and a bad tab width, the user hears of
    // the rows.
    const char* wrong = !rows   ? "The number of rows must be a whole number from 1 to 1000000000."
                        : !size ? "The font size must be a whole number from 0 to 72."
                        : !tab  ? "The tab width must be a whole number from 1 to 16."
                                : nullptr;
    if (wrong) {
        MessageBox::ShowError(wrong);
        return false;
    }
    auto& prefs = PreferencesModule::AppPrefs;
    // Without a preferences object there is nothing to write to, and the window closes as it does
    // after a success.
    if (!prefs)
        return true;
    std::string font = Text::Trim(mFont->Text());
    if (font == kPrefsDefaultFont)
        font.clear();
    // Only what differs from the preference as it stands is set: another
    // window of the program may have saved its own choices meanwhile, and
    // the save keeps them unless this one changed them too.
    auto put = [&prefs](const char* name, const Variant& value, const Variant& now) {
        // The type counts as well as the text, so a number 1 and a string "1" differ. A size left
        // at 12 reads "12" on both sides and, with equal types, is not set.
        if (value.GetType() != now.GetType() || value.StringValue() != now.StringValue())
            prefs->Set(name, value);
    };
    using namespace PreferencesModule;
    put("AutoCommit", Variant(mAutoCommit->Value()), Variant(AutoCommit()));
    put("EnforceForeignKeys", Variant(mForeignKeys->Value()), Variant(EnforceForeignKeys()));
    // The three optionals hold a value from here on, since an empty one has returned above.
    put("DefaultRowLimit", Variant(*rows), Variant(DefaultRowLimit()));
    put("EditorFontName", Variant(font), Variant(EditorFontName()));
    put("EditorFontSize", Variant(*size), Variant(EditorFontSize()));
    put("EditorTabWidth", Variant(*tab), Variant(EditorTabWidth()));
    put("EditorSpacesForTab", Variant(mSpacesForTab->Value()), Variant(EditorSpacesForTab()));
    put("EditorLineNumbers", Variant(mLineNumbers->Value()), Variant(EditorLineNumbers()));
    put("AutocompleteAfterDot", Variant(mCompleteAfterDot->Value()),
        Variant(AutocompleteAfterDot()));
    put("CheckForUpdatesAtStart", Variant(mUpdates->Value()), Variant(CheckForUpdatesAtStart()));
    put("CheckSQLWhileTyping", Variant(mCheckWhileTyping->Value()), Variant(CheckSqlWhileTyping()));
    // The menu's text goes through ChoiceNamed and back, so what is stored is a name that
    // ChoiceName gives.
    put("ColorScheme",
        Variant(ColorScheme::ChoiceName(ColorScheme::ChoiceNamed(mColorScheme->Text()))),
        Variant(ColorSchemeName()));
    const std::string keywordCase = mKeywordCase->Text();
    // The comparison minds case: "lower" and "as typed" are kept, while "Lower" or an empty text
    // is stored as "upper".
    put("SQLKeywordCase",
        Variant(keywordCase == "lower" || keywordCase == "as typed" ? keywordCase
                                                                    : std::string("upper")),
        Variant(SqlKeywordCase()));
    // Kept at once: a crash later loses none of it.
    if (!prefs->Save())
        MessageBox::ShowError("The preferences could not be saved to \"" +
                              PreferencesModule::Prefs::PreferencesFile().NativePath() + "\".");
    // True even when the save failed: the changed values are set in prefs by then, the user has
    // seen the message, and the window closes.
    return true;
}
