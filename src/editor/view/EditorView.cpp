#include "editor/view/EditorView.h"

#include <cmath>
#include <string>

void EditorView::InvalidateLine(int64_t line) {
    mFullRefresh = mFullRefresh || line < 0;
    InvalidLines()->SetValue(Variant(line), Variant(true));
}

const DictionaryPtr& EditorView::InvalidLines() {
    if (!mInvalidLines)
        mInvalidLines = Dictionary::Create();
    return mInvalidLines;
}

void EditorView::PassPainted() {
    if (mInvalidLines && mInvalidLines->Count() > 0)
        mInvalidLines = Dictionary::Create();
    mFullRefresh = false;
}

const PicturePtr& EditorView::MetricsPicture() {
    if (!mMetrics)
        mMetrics = std::make_shared<Picture>(2, 2);
    Graphics& g = mMetrics->GetGraphics();
    g.TextFont = mStyle.TextFont;
    g.TextSize = double(mStyle.TextSize);
    g.Bold = g.Italic = g.Underline = false;
    return mMetrics;
}

double EditorView::LineHeight() {
    if (mTextHeight == 0)
        mTextHeight = int64_t(Metrics().TextHeight());
    return double(mTextHeight + 1);
}

int64_t EditorView::MeasureGutterWidth(int64_t lineCount, const PicturePtr& foldMarker,
                                       bool foldings) {
    Graphics& g = Metrics();
    g.TextFont = mStyle.LineNumbersTextFont;
    g.TextSize = double(mStyle.LineNumbersTextSize);
    g.Bold = true;
    const double w = g.StringWidth(std::to_string(lineCount));
    g.Bold = false;
    g.TextFont = mStyle.TextFont;
    g.TextSize = double(mStyle.TextSize);
    mGutterWidth = int64_t(w + 10.0);
    if (foldings)
        mGutterWidth += (foldMarker ? foldMarker->Width() : 0) + 2;
    return mGutterWidth;
}

double EditorView::XForOffset(const TextLinePtr& line, const GapBuffer& storage, int64_t offset,
                              const LineMapping::Setting& setting) {
    return mMapping.XForOffset(line, storage, Metrics(), setting, offset);
}

int64_t EditorView::OffsetForX(const TextLinePtr& line, const GapBuffer& storage, int x,
                               const LineMapping::Setting& setting, bool nearerEnd) {
    return mMapping.OffsetForX(line, storage, Metrics(), setting, x, nearerEnd);
}

int64_t EditorView::RowAt(int y) {
    const double height = LineHeight();
    return int64_t(std::floor((height * double(mScrollY) + double(y)) / height));
}
