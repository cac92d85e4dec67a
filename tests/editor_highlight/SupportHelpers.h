#pragma once
// Shared by the highlighting tests: the shipped SQL definition and a compact
// text form of the runs a line is split into.
#include "editor/highlight/HighlightDefinition.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>

inline std::u32string U32(const std::string& utf8) {
    return Text::Utf8ToUtf32(utf8);
}

inline std::string SqlDefinitionText() {
    std::string text;
    Files::ReadAll(FolderItem::FromPath(std::string(ORVANE_RESOURCE_DIR) + "/SQL.xmldata"), text);
    return text;
}

inline HighlightDefinitionPtr LoadSql() {
    auto def = std::make_shared<HighlightDefinition>();
    EXPECT_TRUE(def->LoadFromXml(SqlDefinitionText()));
    return def;
}

inline HighlightDefinitionPtr LoadDefinition(const std::string& xml) {
    auto def = std::make_shared<HighlightDefinition>();
    EXPECT_TRUE(def->LoadFromXml(xml)) << xml;
    return def;
}

// "text|colour" per run, space runs as "_" (a text run of one space as
// "~"), line ends as "/", joined by " ";
// the colour is the text colour in hex, placeholders shown as "<label>".
inline std::string Describe(const std::u32string& text, const HighlightRunList& runs,
                            bool withColours = true) {
    std::string out;
    for (const HighlightRun& r : runs.Segments) {
        if (!out.empty())
            out += ' ';
        switch (r.Type) {
        case HighlightRunKind::kTypeSpace:
            out += '_';
            break;
        case HighlightRunKind::kTypeTab:
            out += "\\t";
            break;
        case HighlightRunKind::kTypeLineEnd:
            out += '/';
            break;
        case HighlightRunKind::kTypePlaceholder:
            out += "<" +
                   Text::Utf32ToUtf8(text.substr(size_t(r.LabelOffset), size_t(r.LabelLength))) +
                   ">";
            break;
        default:
            if (text.substr(size_t(r.Offset), size_t(r.Length)) == U" ") {
                out += '~';
                break;
            }
            out += Text::Utf32ToUtf8(text.substr(size_t(r.Offset), size_t(r.Length)));
            if (withColours)
                out += "|" + HighlightPatterns::ColorToText(r.TextColor);
        }
    }
    return out;
}

// Runs must cover the text in order without gaps or overlaps.
inline void ExpectCovers(const std::u32string& text, const HighlightRunList& runs) {
    int64_t at = 0;
    for (const HighlightRun& r : runs.Segments) {
        EXPECT_EQ(r.Offset, at);
        EXPECT_GT(r.Length, 0);
        at = r.Offset + r.Length;
    }
    EXPECT_EQ(at, int64_t(text.size()));
}
