#pragma once
// The look and the editing settings that the program's SQL editors share
// (the SQL editor page and the view editor): border, gutter with line
// numbers, fonts and colours, indentation and bracket matching. Each editor
// then sets what is its own (tab width, completion, the colour and mode of
// the bracket highlight).
class CodeEditField;

void ApplySqlEditorStyle(CodeEditField& field);
