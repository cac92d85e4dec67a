#include "pages/SqlEditorSetUp.h"

#include "editor/control/CodeEditField.h"
#include "editor/control/SqlEditorStyle.h"
#include "platform/gui/Layout.h"
#include "prefs/PreferencesModule.h"

#include <memory>
#include <vector>

namespace SqlEditorSetUp {

namespace {

// What of a field's role the preferences keep as Apply set it: whether it
// shows tabs at all (a stored statement's has none) and offers completion.
struct Kept {
    bool tabs = true;
    bool completion = false;
};

// Every field Apply set up, for ReapplyPreferences; those gone are dropped
// as the list is walked.
std::vector<std::pair<std::weak_ptr<Object>, Kept>>& Fields() {
    static std::vector<std::pair<std::weak_ptr<Object>, Kept>> fields;
    return fields;
}

void ApplyPreferences(CodeEditField& field, const Kept& kept) {
    const std::string font = PreferencesModule::EditorFontName();
    field.SetTextFont(font.empty() ? "System" : font);
    field.SetTextSize(PreferencesModule::EditorFontSize());
    if (kept.tabs)
        field.SetTabWidth(PreferencesModule::EditorTabWidth());
    field.Options().TabInsertsSpaces = kept.tabs && PreferencesModule::EditorSpacesForTab();
    field.SetDisplayLineNumbers(PreferencesModule::EditorLineNumbers());
    field.Options().AutocompleteAfterDot =
        kept.completion && PreferencesModule::AutocompleteAfterDot();
}

} // namespace

Role ScriptEditor() {
    Role role;
    role.completion = true;
    role.bracketMode = 1;
    return role;
}

Role ViewEditor() {
    return Role();
}

Role StoredStatement() {
    Role role;
    role.editable = false;
    role.tabWidth = 0;
    return role;
}

void Apply(CodeEditField& field, const Role& role) {
    ApplySqlEditorStyle(field);
    field.SetReadOnly(!role.editable);
    // A tab four columns wide, with four columns of spaces a level of
    // indentation, as in the scripts people write elsewhere.
    field.SetTabWidth(role.tabWidth);
    field.SetTextHeight(0);
    field.Options().EnableAutocomplete = role.completion;
    const Kept kept{role.tabWidth > 0, role.completion};
    if (std::weak_ptr<Object> self = field.weak_from_this(); !self.expired())
        Fields().emplace_back(self, kept);
    ApplyPreferences(field, kept);
    field.Options().HighlightMatchingBracketsMode = role.bracketMode;
    field.SetBracketHighlightColor(role.bracketColor);
    if (!role.editable)
        Layout::Apply(field, {{"AllowFocus", Layout::Bool(false)},
                              {"AllowFocusRing", Layout::Bool(false)},
                              {"AllowTabs", Layout::Bool(false)},
                              {"DoubleBuffer", Layout::Bool(false)}});
}

namespace {
// Calls apply on every field still open, dropping those gone.
template <class Apply> void ForEachField(Apply&& apply) {
    std::erase_if(Fields(), [&](const std::pair<std::weak_ptr<Object>, Kept>& entry) {
        auto field = std::dynamic_pointer_cast<CodeEditField>(entry.first.lock());
        if (field)
            apply(*field, entry.second);
        return !field;
    });
}
} // namespace

void ReapplyPreferences() {
    ForEachField([](CodeEditField& field, const Kept& kept) { ApplyPreferences(field, kept); });
}

void ReapplyColors() {
    ForEachField([](CodeEditField& field, const Kept&) {
        ApplySqlEditorColors(field);
        field.Redraw(false);
    });
}

} // namespace SqlEditorSetUp
