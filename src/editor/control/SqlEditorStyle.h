#pragma once
// The look and the editing settings that the program's SQL editors share
// (the SQL editor page and the view editor): border, gutter with line
// numbers, fonts and colours, indentation and bracket matching. Each editor
// then sets what is its own (tab width, completion, the colour and mode of
// the bracket highlight).
class CodeEditField;
class HighlightDefinition;

void ApplySqlEditorStyle(CodeEditField& field);
// The colours alone, from the colour scheme in force (ApplySqlEditorStyle
// sets them too); the editor repaints.
void ApplySqlEditorColors(CodeEditField& field);
// Gives the SQL definition's contexts (keywords, strings, comments, ...)
// the scheme's syntax colours; contexts of other names keep theirs.
void ApplySqlSyntaxColors(HighlightDefinition& definition);
