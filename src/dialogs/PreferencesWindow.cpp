#include "dialogs/PreferencesWindow.h"

#include "platform/Text.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Layout.h"
#include "platform/gui/MessageBox.h"
#include "prefs/PreferencesModule.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kPrefsWidth = 470;
constexpr int kPrefsHeight = 372;
constexpr int kPrefsMargin = 20;
constexpr int kPrefsIndent = 36;
constexpr int kPrefsFieldLeft = 250;
constexpr int kPrefsButtonWidth = 80;
constexpr int kPrefsButtonHeight = 24;

// The font menu's first choice: the editor's own font, the desktop's
// fixed-pitch face.
constexpr const char* kPrefsDefaultFont = "(Default)";

// A whole number typed in a field, within its range; none otherwise.
std::optional<int64_t> PrefsWholeNumber(const std::string& typed, int64_t low, int64_t high) {
    const std::string text = Text::Trim(typed);
    if (text.empty() || text.size() > 12 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int64_t n = std::stoll(text);
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

} // namespace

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
    SetMinimumSize(kPrefsWidth, kPrefsHeight);
    SetMaximumSize(kPrefsWidth, kPrefsHeight);
    SetFrameButtons(true, false, false);
    SetMenuBarVisible(false);
}

void PreferencesWindow::AddLabel(const std::string& name, const std::string& text, int left,
                                 int top, int width, bool bold) {
    auto label = std::make_shared<Label>();
    label->Name = name;
    AddControl(label);
    label->SetBounds(left, top, width, 20);
    label->SetText(text);
    if (bold)
        Layout::Apply(*label, {{"Bold", Layout::Bool(true)}});
}

std::shared_ptr<CheckBox> PreferencesWindow::AddCheck(const std::string& name,
                                                      const std::string& caption, int top,
                                                      int tabIndex) {
    auto check = std::make_shared<CheckBox>();
    check->Name = name;
    AddControl(check);
    check->SetBounds(kPrefsIndent, top, kPrefsWidth - kPrefsIndent - kPrefsMargin, 20);
    check->SetCaption(caption);
    check->SetTabIndex(tabIndex);
    return check;
}

std::shared_ptr<TextField> PreferencesWindow::AddNumber(const std::string& name,
                                                        const std::string& caption, int top,
                                                        int tabIndex, const std::string& note) {
    AddLabel(name + "Label", caption, kPrefsIndent, top + 1, kPrefsFieldLeft - kPrefsIndent - 8);
    auto field = std::make_shared<TextField>();
    field->Name = name;
    AddControl(field);
    field->SetBounds(kPrefsFieldLeft, top, 70, 22);
    field->SetTabIndex(tabIndex);
    if (!note.empty())
        AddLabel(name + "Note", note, kPrefsFieldLeft + 78, top + 1,
                 kPrefsWidth - kPrefsFieldLeft - 78 - kPrefsMargin);
    return field;
}

void PreferencesWindow::CreateControls() {
    AddLabel("DatabaseHeading", "Databases", kPrefsMargin, 14, 200, true);
    mAutoCommit = AddCheck("AutoCommitCheck", "Commit each change at once (AutoCommit)", 38, 1);
    mForeignKeys = AddCheck("ForeignKeysCheck", "Enforce foreign keys", 62, 2);
    mRowLimit = AddNumber("RowLimitField", "Rows a new table page shows:", 88, 3, "");

    AddLabel("EditorHeading", "SQL editor", kPrefsMargin, 124, 200, true);
    AddLabel("FontLabel", "Font:", kPrefsIndent, 149, kPrefsFieldLeft - kPrefsIndent - 8);
    mFont = std::make_shared<ComboBox>();
    mFont->Name = "FontMenu";
    AddControl(mFont);
    mFont->SetBounds(kPrefsFieldLeft, 148, kPrefsWidth - kPrefsFieldLeft - kPrefsMargin, 22);
    mFont->SetTabIndex(4);
    mFontSize = AddNumber("FontSizeField", "Font size (points):", 176, 5, "0: the default");
    mTabWidth = AddNumber("TabWidthField", "Tab width (columns):", 204, 6, "1 to 16");
    mLineNumbers = AddCheck("LineNumbersCheck", "Show line numbers", 232, 7);
    mCompleteAfterDot =
        AddCheck("CompleteAfterDotCheck", "Offer completions after a table name and a dot", 256, 8);

    AddLabel("StartHeading", "Start-up", kPrefsMargin, 286, 200, true);
    mUpdates = AddCheck("UpdatesCheck", "Check for updates at start-up", 308, 9);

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
    mCancel = button("CancelButton", "Cancel",
                     kPrefsWidth - kPrefsMargin - 2 * kPrefsButtonWidth - 10, 10);
    mCancel->SetCancel(true);
    mCancel->Action = [this] { CloseWindow(); };
    mOK = button("OKButton", "OK", kPrefsWidth - kPrefsMargin - kPrefsButtonWidth, 11);
    mOK->SetDefault(true);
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
    mFont->DeleteAllRows();
    mFont->AddRow(kPrefsDefaultFont);
    for (const std::string& family : Fonts::Families())
        mFont->AddRow(family);
    const std::string font = EditorFontName();
    mFont->SetText(font.empty() ? std::string(kPrefsDefaultFont) : font);
    mFontSize->SetText(std::to_string(EditorFontSize()));
    mTabWidth->SetText(std::to_string(EditorTabWidth()));
    mLineNumbers->SetValue(EditorLineNumbers());
    mCompleteAfterDot->SetValue(AutocompleteAfterDot());
    mUpdates->SetValue(CheckForUpdatesAtStart());
}

bool PreferencesWindow::ApplyPreferences() {
    const std::optional<int64_t> rows = PrefsWholeNumber(mRowLimit->Text(), 1, 1000000000);
    const std::optional<int64_t> size = PrefsWholeNumber(mFontSize->Text(), 0, 72);
    const std::optional<int64_t> tab = PrefsWholeNumber(mTabWidth->Text(), 1, 16);
    const char* wrong = !rows   ? "The number of rows must be a whole number from 1 to 1000000000."
                        : !size ? "The font size must be a whole number from 0 to 72."
                        : !tab  ? "The tab width must be a whole number from 1 to 16."
                                : nullptr;
    if (wrong) {
        MessageBox::ShowError(wrong);
        return false;
    }
    auto& prefs = PreferencesModule::AppPrefs;
    if (!prefs)
        return true;
    std::string font = Text::Trim(mFont->Text());
    if (font == kPrefsDefaultFont)
        font.clear();
    prefs->Set("AutoCommit", Variant(mAutoCommit->Value()));
    prefs->Set("EnforceForeignKeys", Variant(mForeignKeys->Value()));
    prefs->Set("DefaultRowLimit", Variant(*rows));
    prefs->Set("EditorFontName", Variant(font));
    prefs->Set("EditorFontSize", Variant(*size));
    prefs->Set("EditorTabWidth", Variant(*tab));
    prefs->Set("EditorLineNumbers", Variant(mLineNumbers->Value()));
    prefs->Set("AutocompleteAfterDot", Variant(mCompleteAfterDot->Value()));
    prefs->Set("CheckForUpdatesAtStart", Variant(mUpdates->Value()));
    // Kept at once: a crash later loses none of it.
    if (!prefs->Save())
        MessageBox::ShowError("The preferences could not be saved to \"" +
                              PreferencesModule::Prefs::PreferencesFile().NativePath() + "\".");
    return true;
}
