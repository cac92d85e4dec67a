// Find and replace over code points: plain, case, whole word and regular
// expression searches, the next and previous match with wrapping, and the
// replacement texts with their groups.
#include "editor/text/FindService.h"

#include "editor/text/CodePoints.h"

#include <gtest/gtest.h>

namespace {

using Matches = std::vector<FindService::Match>;

std::vector<std::string> Found(const std::string& text, const FindOptions& o) {
    const std::u32string u = CodePoints::Decode(text);
    std::vector<std::string> out;
    for (const FindService::Match& m : FindService::FindAll(u, o))
        out.push_back(
            CodePoints::Encode(std::u32string_view(u).substr(size_t(m.offset), size_t(m.length))) +
            "@" + std::to_string(m.offset));
    return out;
}

} // namespace

TEST(FindService, MatchesByTheOptions) {
    const std::string text = "SELECT id, Ident, \u00e4id FROM t WHERE id.x = 'a.b' -- id";
    struct Case {
        FindOptions options;
        std::vector<std::string> found;
    } cases[] = {
        {{"id"}, {"id@7", "Id@11", "id@19", "id@35", "id@51"}},
        {{"id", true}, {"id@7", "id@19", "id@35", "id@51"}},
        {{"id", false, true}, {"id@7", "id@35", "id@51"}}, // not in Ident nor in äid
        {{"a.b"}, {"a.b@43"}},                             // the dot is a dot
        {{"i.", false, false, true}, {"id@7", "Id@11", "id@19", "id@35", "id@51"}},
        {{"(\\w+)\\.(\\w+)", false, false, true}, {"id.x@35", "a.b@43"}},
        {{"x*", false, false, true}, {"x@38"}}, // empty matches are none
        {{"(", false, false, true}, {}},        // no valid pattern
        {{""}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(text, c.options), c.found) << c.options.text;
    std::string error;
    EXPECT_FALSE(FindService::IsValid({"(", false, false, true}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(FindService, NextAndPreviousWrap) {
    const std::u32string text = CodePoints::Decode("ab ab ab");
    const FindOptions o{"ab"};
    EXPECT_EQ(FindService::Next(text, o, 1, false), (FindService::Match{3, 2}));
    EXPECT_EQ(FindService::Next(text, o, 7, false), (FindService::Match{0, 2})) << "wraps";
    EXPECT_EQ(FindService::Next(text, o, 5, true), (FindService::Match{3, 2}));
    EXPECT_EQ(FindService::Next(text, o, 1, true), (FindService::Match{6, 2})) << "wraps";
    EXPECT_EQ(FindService::Next(text, {"zz"}, 0, false).length, -1);
}

TEST(FindService, ReplacementsPutInTheirGroups) {
    const std::u32string text = CodePoints::Decode("t.a = s.b, \u00fc.c");
    const FindOptions re{"(\\w+)\\.(\\w+)", false, false, true};
    size_t count = 0;
    FindService::Match span;
    EXPECT_EQ(FindService::ReplaceAll(text, re, "$2 of ${1} ($$)", span, count),
              "a of t ($) = b of s ($), c of \u00fc ($)");
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(span, (FindService::Match{0, int64_t(text.size())}));
    const FindOptions plain{"."};
    EXPECT_EQ(FindService::ReplaceAll(text, plain, "$1", span, count), "$1a = s$1b, \u00fc$1");
    EXPECT_EQ(span, (FindService::Match{1, 12})) << "from the first match to the last";
    EXPECT_EQ(FindService::Replacement(text, re, {6, 3}, "[$1]"), "[s]");
    EXPECT_EQ(FindService::ReplaceAll(text, {"zz"}, "x", span, count), "");
    EXPECT_EQ(count, 0u);
}

// A plain search over a document runs in its storage: it must find what the
// engine finds over the same text as one run of code points, wherever the
// storage's blocks and gaps fall and whatever width its blocks have.
namespace {

struct Layout {
    TextDocumentPtr document = TextDocument::Create();
    std::u32string text;
};

// The text in a document, then one edit (a character replaced by itself)
// at each of `gaps`, which leaves the gap of that block there.
Layout Laid(const std::u32string& text, std::vector<int64_t> gaps = {}) {
    Layout l;
    l.text = text;
    l.document->SetText(CodePoints::Encode(text));
    for (const int64_t at : gaps)
        l.document->Replace(at, 1, CodePoints::Encode(text.substr(size_t(at), 1)));
    EXPECT_EQ(l.document->Text(), CodePoints::Encode(text));
    return l;
}

void ExpectSameAsEngine(const Layout& l, const FindOptions& o, const std::string& what) {
    EXPECT_EQ(FindService::FindAll(*l.document, o), FindService::FindAll(l.text, o))
        << what << " needle " << o.text << " case " << o.matchCase << " word " << o.wholeWord;
}

// The text's characters on both sides of each place where its storage
// breaks (a block's end or its gap), and the same with their case swapped.
std::vector<std::u32string> AcrossBreaks(const Layout& l) {
    std::vector<std::u32string> out;
    const GapBufferPtr storage = l.document->Storage();
    storage->ForEachStored(0, [&](const GapBuffer::StoredRun& run) {
        const int64_t end = run.offset + run.count;
        if (end >= 2 && end + 3 <= int64_t(l.text.size())) {
            std::u32string around = l.text.substr(size_t(end - 2), 5);
            out.push_back(around);
            for (char32_t& c : around)
                c = c == U'\u03a3' ? U'\u03c3' : c == U'\u03c3' ? U'\u03a3' : c ^ 0x20;
            out.push_back(around);
        }
        return true;
    });
    return out;
}

} // namespace

TEST(FindService, PlainSearchInTheStorageFindsWhatTheEngineFinds) {
    const size_t third = 3 * size_t(GapBuffer::kBlock);
    // Words next to non-ASCII word and non-word characters, overlapping,
    // and on line ends; the storage's breaks fall in the filler, whose
    // characters differ so that a search across a break finds few places.
    std::u32string narrow;
    while (narrow.size() < 3 * third)
        narrow += U"Select sElEcT.select\u00e9 \u00aaselect,SELECT\u00b2 x\u00d7select "
                  U"selselectect aaaa a a a x\r\nselect\r\n" +
                  std::u32string(1, char32_t(U'a' + narrow.size() % 23));
    // The middle third with wide characters: blocks of both widths.
    std::u32string wide = narrow;
    for (size_t at = third; at + 40 < 2 * third; at += 80)
        wide.replace(at, 36, U"\u03a3ELECT \u212aey \u017felect \u0130select \u03c3xy\u4e2dselect");
    const struct {
        const char* name;
        std::u32string text;
        std::vector<int64_t> gaps;
    } layouts[] = {
        {"narrow", narrow, {}},
        {"narrow with gaps", narrow, {3, int64_t(2 * third + 5), int64_t(third + 7)}},
        {"mixed", wide, {}},
        {"mixed with gaps", wide, {int64_t(third + 86), int64_t(third + 4000), 3}},
    };
    for (const auto& layout : layouts) {
        const Layout l = Laid(layout.text, layout.gaps);
        const GapBufferPtr storage = l.document->Storage();
        ASSERT_GE(storage->BlockCount(), 4) << layout.name;
        EXPECT_EQ(storage->WideBlockCount() > 0, layout.text == wide) << layout.name;
        std::vector<std::u32string> needles = {
            U"select",   U"SELECT", U"s",           U"aa",      U"a a",
            U"ect",      U"ecte",   U"\r\n",        U"\u00e9",  U"\u00c9",
            U"\u212aey", U"key",    U"\u03c3elect", U"\u4e2ds", U"elect \u0130",
        };
        const std::vector<std::u32string> across = AcrossBreaks(l);
        EXPECT_GE(across.size(), 8u) << layout.name;
        needles.insert(needles.end(), across.begin(), across.end());
        for (const std::u32string& needle : needles)
            for (const bool matchCase : {false, true})
                for (const bool wholeWord : {false, true})
                    ExpectSameAsEngine(l, {CodePoints::Encode(needle), matchCase, wholeWord, false},
                                       layout.name);
    }
}

TEST(FindService, PlainSearchFoldsCaseAsTheEngineDoes) {
    // Every code point below 256 and the wide ones that are some narrow
    // character's other case, each between spaces, as text and as needle.
    std::u32string chars;
    for (char32_t c = 1; c < 256; ++c)
        chars += c;
    chars += U"\u212a\u212b\u017f\u0178\u039c\u03bc\u1e9e\u0130\u0131\u03a3\u03c3\u03c2";
    std::u32string text;
    for (const char32_t c : chars)
        text += std::u32string{U' ', c, c, U' '};
    const Layout narrowOnly = Laid(text.substr(0, 255 * 4));
    const Layout mixed = Laid(text, {int64_t(text.size() / 2)});
    for (const char32_t c : chars)
        for (const bool wholeWord : {false, true}) {
            const FindOptions o{CodePoints::Encode(std::u32string(1, c)), false, wholeWord};
            ExpectSameAsEngine(narrowOnly, o, "narrow");
            ExpectSameAsEngine(mixed, o, "mixed");
        }
}

TEST(FindService, DocumentNextAndReplacementsAgreeWithTheText) {
    const Layout l = Laid(U"ab Ab aB\u00e9 ab", {4});
    const FindOptions o{"ab"};
    for (int64_t from = 0; from <= int64_t(l.text.size()); ++from)
        for (const bool backwards : {false, true})
            EXPECT_EQ(FindService::Next(*l.document, o, from, backwards),
                      FindService::Next(l.text, o, from, backwards))
                << from << " " << backwards;
    EXPECT_EQ(FindService::Next(*l.document, {"zz"}, 0, false).length, -1);
    const auto edits = FindService::Replacements(*l.document, {"ab", false, true}, "$1");
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[2].match, (FindService::Match{10, 2}));
    EXPECT_EQ(edits[2].text, "$1") << "a plain replacement is taken as it is";
    EXPECT_TRUE(FindService::FindAll(*l.document, {""}).empty());
    EXPECT_EQ(FindService::FindAll(*l.document, {"ab"}, 2).size(), 2u);
}
