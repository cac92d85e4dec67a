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
