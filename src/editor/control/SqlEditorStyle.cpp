/*
 * Brings a code editor to the common look and behaviour of a SQL editor. ApplySqlEditorStyle sets
 * fonts, margins and editing options, then hands over to ApplySqlEditorColors, which reads the
 * current colour scheme and passes the field's syntax definition, if it has one, to
 * ApplySqlSyntaxColors. Nothing is kept between calls, so after a change of scheme the colour
 * functions can run again alone and leave the other settings as they are.
 */
#include "editor/control/SqlEditorStyle.h"

#include "editor/control/CodeEditField.h"
#include "editor/highlight/HighlightDefinition.h"
#include "platform/Text.h"
#include "platform/gui/ColorScheme.h"

// Call this before the editor's own settings: it overwrites what it touches, such as the read-only
// flag and the right scroll margin.
void ApplySqlEditorStyle(CodeEditField& field) {
    // A new editor holds its repaints back until its owner has set it up.
    field.SetIgnoreRepaint(false);
    field.SetBorder(true);
    field.SetTextFont("System");
    field.SetDisplayLineNumbers(true);
    field.SetLineNumbersTextFont("System");
    field.SetLineNumbersTextSize(9);
    field.SetLeftMarginOffset(4);
    field.SetIndentPixels(16);
    field.Options().AutoIndentNewLines = true;
    field.SetIndentVisually(false);
    field.SetKeepEntireTextIndented(false);
    field.Options().AutoCloseBrackets = false;
    field.Options().AutocompleteAppliesStandardCase = true;
    field.Options().HighlightMatchingBrackets = true;
    field.Options().HighlightBlocksOnMouseOverGutter = true;
    field.SetEnableLineFoldings(false);
    field.SetDisplayDirtyLines(false);
    field.SetDirtyLinesColor(Color::FromRGB(0xFF9999));
    field.SetDisplayInvisibleCharacters(false);
    field.SetDisplayRightMarginMarker(false);
    field.SetRightMarginAtPixel(0);
    field.SetRightScrollMargin(150);
    field.SetReadOnly(false);
    field.SetThickInsertionPoint(true);
    field.Options().ClearHighlightedRangesOnTextChange = true;
    ApplySqlEditorColors(field);
}

void ApplySqlEditorColors(CodeEditField& field) {
    const ColorScheme::Palette& scheme = ColorScheme::Current();
    field.SetBorderColor(scheme.editorBorder);
    field.SetBackColor(scheme.editorBack);
    field.SetTextColor(scheme.editorText);
    field.SetLineNumbersColor(scheme.lineNumbers);
    field.SetGutterBackgroundColor(scheme.gutterBack);
    field.SetGutterSeparationLineColor(scheme.gutterRule);
    field.SetCaretColor(scheme.caret);
    // 0: the selection colour of the platform's palette, which the scheme set.
    field.SetTextSelectionColor(Color::FromRGB(0));
    // The colours go into the definition, not the field, so the field is highlighted again after
    // they change. A field without a definition skips this; if it gets one later, the syntax
    // colours have to be applied then.
    if (const HighlightDefinitionPtr& definition = field.SyntaxDefinition()) {
        ApplySqlSyntaxColors(*definition);
        field.ReHighlight();
    }
}

void ApplySqlSyntaxColors(HighlightDefinition& definition) {
    const ColorScheme::Palette& scheme = ColorScheme::Current();
    // Context names paired with scheme colours, compared without regard to case: "KEYWORD" matches
    // "Keyword". Several names may share a colour, as the three quoted identifier forms do.
    const struct {
        const char* name;
        Color colour;
    } contexts[] = {
        {"BlockComment", scheme.comment},
        {"LineComment", scheme.comment},
        {"Blob", scheme.blob},
        {"String", scheme.string},
        {"QuotedIdentifier", scheme.identifier},
        {"BracketIdentifier", scheme.identifier},
        {"BacktickIdentifier", scheme.identifier},
        {"Number", scheme.number},
        {"Parameter", scheme.parameter},
        {"Function", scheme.function},
        {"Keyword", scheme.keyword},
        {"DataType", scheme.dataType},
    };
    definition.SetDefaultColor(scheme.syntaxText);
    for (const HighlightContextPtr& context : definition.Contexts()) {
        if (!context)
            continue;
        for (const auto& c : contexts)
            if (Text::EqualsIgnoreCase(context->Name(), c.name))
                context->SetHighlightColor(c.colour);
    }
    // The placeholder context is reached by its own accessor, and just its background is set here.
    if (const HighlightContextPtr& placeholder = definition.PlaceholderContextDef())
        placeholder->SetBackgroundColor(scheme.placeholderBack);
}
