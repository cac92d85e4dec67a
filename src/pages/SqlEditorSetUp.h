#pragma once
// How the program's SQL editors are set up, in one place: the SQL page's
// editor, the view editor (dialogs) and the table page's two views of a
// stored statement (its SQL and its triggers'). Each starts from the look
// and the editing settings they all share (ApplySqlEditorStyle), then gets
// what its role says:
// - ScriptEditor: an editor for scripts, with completion (its pop-up also
//   opening by itself after a full stop, unless the "AutocompleteAfterDot"
//   preference is off), four-column tabs and the matching bracket shown as
//   a band;
// - ViewEditor: the same without completion, the bracket in an oval;
// - StoredStatement: a read-only view, one-column tabs, the bracket in an
//   oval, its stored focus and buffering settings off.
// The band is the colour scheme's (yellow in Light).
// The editor makes itself focusable and picks its text size (12 for 0) and
// the system's selection colour (for 0) when it opens.
#include "platform/Variant.h"

#include <cstdint>

class CodeEditField;

namespace SqlEditorSetUp {

struct Role {
    bool editable = true;
    bool completion = false;
    // Raised to 1 by the editor.
    int64_t tabWidth = 4;
    int64_t bracketMode = 0;
    // Black: the colour scheme's band (yellow in Light).
    Color bracketColor = Color::FromRGB(0);
};

Role ScriptEditor();
Role ViewEditor();
Role StoredStatement();

void Apply(CodeEditField& field, const Role& role);

// Apply also sets the editor preferences (PreferencesModule: font, size,
// tab width and whether Tab types spaces, line numbers, completion after a
// dot); ReapplyPreferences sets
// them again on every field Apply set up that is still open, so that a
// change in the Preferences window shows at once.
void ReapplyPreferences();
// Sets the colour scheme's colours again on every such field still open
// (the text, the gutter, the syntax colours), after a change of scheme.
void ReapplyColors();

} // namespace SqlEditorSetUp
