#include "editor/control/SqlEditorStyle.h"

#include "editor/control/CodeEditField.h"

void ApplySqlEditorStyle(CodeEditField& field) {
    // A new editor holds its repaints back until its owner has set it up.
    field.SetIgnoreRepaint(false);
    field.SetBorder(true);
    field.SetBorderColor(Color::FromRGB(0x888888));
    field.SetBackColor(Color::FromRGB(0xFFFFFF));
    field.SetTextFont("System");
    field.SetTextColor(Color::FromRGB(0x000000));
    field.SetDisplayLineNumbers(true);
    field.SetLineNumbersTextFont("System");
    field.SetLineNumbersTextSize(9);
    field.SetLineNumbersColor(Color::FromRGB(0x888888));
    field.SetGutterBackgroundColor(Color::FromRGB(0xEEEEEE));
    field.SetGutterSeparationLineColor(Color::FromRGB(0x888888));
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
    field.SetCaretColor(Color::FromRGB(0x000000));
    // 0: the system's selection colour, picked when the editor opens.
    field.SetTextSelectionColor(Color::FromRGB(0));
}
