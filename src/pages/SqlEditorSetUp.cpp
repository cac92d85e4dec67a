#include "pages/SqlEditorSetUp.h"

#include "editor/control/CodeEditField.h"
#include "editor/control/SqlEditorStyle.h"
#include "platform/gui/Layout.h"
#include "prefs/PreferencesModule.h"

namespace SqlEditorSetUp {

Role ScriptEditor() {
    Role role;
    role.completion = true;
    role.bracketMode = 1;
    role.bracketColor = Color::FromRGB(0x000000);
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
    field.SetTextSize(0);
    field.SetTextHeight(0);
    field.Options().EnableAutocomplete = role.completion;
    field.Options().AutocompleteAfterDot =
        role.completion && PreferencesModule::AutocompleteAfterDot();
    field.Options().HighlightMatchingBracketsMode = role.bracketMode;
    field.SetBracketHighlightColor(role.bracketColor);
    if (!role.editable)
        Layout::Apply(field, {{"AllowFocus", Layout::Bool(false)},
                              {"AllowFocusRing", Layout::Bool(false)},
                              {"AllowTabs", Layout::Bool(false)},
                              {"DoubleBuffer", Layout::Bool(false)}});
}

} // namespace SqlEditorSetUp
