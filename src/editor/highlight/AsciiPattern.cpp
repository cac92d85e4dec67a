/*
 * Matches a subset of regular expressions against pure ASCII text with a small backtracking
 * machine, falling back on the regex engine when a match takes too many steps. Compile parses a
 * pattern into a node tree, refuses what the machine does not handle, then generates instructions,
 * sets of possible first and preceding characters and, for keyword lists, a hash table. MatchAt
 * answers for one position from the hash table, the machine or the engine. AsciiAlternation scans
 * text with up to 64 patterns, using those sets as bit masks. Text must hold only characters below
 * 128, because they index the sets directly.
 */
#include "editor/highlight/AsciiPattern.h"

#include <algorithm>
#include <cstring>

namespace {

using CharSet = AsciiPattern::CharSet;

// Both ends are included, so Range(9, 13) sets five bits. Both codes must lie below 128.
CharSet Range(int from, int to) {
    CharSet s;
    for (int c = from; c <= to; ++c)
        s.set(size_t(c));
    return s;
}
CharSet One(int c) {
    CharSet s;
    s.set(size_t(c));
    return s;
}
const CharSet kDigits = Range('0', '9');
const CharSet kWord = Range('0', '9') | Range('A', 'Z') | Range('a', 'z') | One('_');
// \s: space, tab, LF, VT, FF, CR.
const CharSet kSpace = One(' ') | Range(9, 13);
const CharSet kVertical = Range(10, 13);
const CharSet kHorizontal = One(' ') | One('\t');

// Compile and WordAt must hash the same bytes, so a caseless list is hashed in lower case on both
// sides. The multiplication and shift bring well-mixed upper bits down to where the callers' slot
// masks read them.
size_t WordHash(const char* w, size_t n) {
    size_t h = n;
    for (size_t i = 0; i < n; ++i)
        h = (h * 33) ^ static_cast<unsigned char>(w[i]);
    return h * 0x9E3779B97F4A7C15ull >> 20;
}

bool IsWord(char32_t c) {
    return c < 128 && kWord.test(size_t(c));
}

// Adds the other case of each letter present: {'K'} becomes {'K', 'k'}. Characters other than
// letters stay as they are.
CharSet Folded(CharSet s) {
    for (int c = 'a'; c <= 'z'; ++c)
        if (s.test(size_t(c)) || s.test(size_t(c - 32))) {
            s.set(size_t(c));
            s.set(size_t(c - 32));
        }
    return s;
}

// One node of the parsed pattern; which fields count depends on the kind. Only kSet reads set,
// only kRepeat reads min, max and lazy, only kLook reads ahead and negative, and only kCapture
// reads group, which counts from 1. Capture, repeat, atomic and look nodes have exactly one kid,
// which later passes read as kids[0] without a check.
struct Node {
    enum Kind {
        kSet,
        kAny,
        kSeq,
        kAlt,
        kCapture,
        kRepeat,
        kAtomic,
        kLook,
        kWordB,
        kNotWordB,
        kBegin
    };
    Kind kind = kSeq;
    CharSet set;
    std::vector<Node> kids;
    // A max of -1 means no upper bound.
    int min = 0, max = -1;
    bool lazy = false;
    bool ahead = true, negative = false;
    int group = 0;
};

// Recursive descent over the pattern: Alternation calls Sequence, which reads an Atom and its
// Quantifier, and a group's Atom leads back to Alternation. Each step moves mI past what it took.
// A false result means the whole pattern is refused, so the half-built tree and mI are of no use
// after it.
class Parser {
public:
    Parser(std::string_view p, bool caseless) : mP(p), mCaseless(caseless) {}
    // Sequence stops at a ")" that no group claims, so a pattern such as "a)b" leaves mI short of
    // the end and is refused here.
    bool Parse(Node& out) {
        if (!Alternation(out, mCaseless) || mI != mP.size())
            return false;
        return true;
    }
    int Groups() const { return mGroups; }

private:
    bool More() const { return mI < mP.size(); }
    // Gives '\0' past the end, which a NUL in the pattern also gives; loops that must tell the two
    // apart ask More() first.
    char Peek(size_t ahead = 0) const { return mI + ahead < mP.size() ? mP[mI + ahead] : '\0'; }

    // The node is a kAlt even for a single branch, and Compile relies on that shape when it looks
    // for keyword lists. caseless is a copy for this group but is shared by its branches: in
    // "(a(?i)b|c)d" the "c" is caseless too, while "d" is not.
    bool Alternation(Node& out, bool caseless) {
        out.kind = Node::kAlt;
        for (;;) {
            Node seq;
            seq.kind = Node::kSeq;
            if (!Sequence(seq, caseless))
                return false;
            out.kids.push_back(std::move(seq));
            // A ")" or the end of the pattern is left unread for the caller to judge.
            if (Peek() != '|')
                return true;
            ++mI;
        }
    }

    // Items up to "|" or ")"; (?i) and (?-i) change the case rule for the
    // rest of the enclosing group.
    bool Sequence(Node& seq, bool& caseless) {
        while (More() && Peek() != '|' && Peek() != ')') {
            if (Peek() == '(' && Peek(1) == '?' &&
                (mP.substr(mI, 4) == "(?i)" || mP.substr(mI, 5) == "(?-i)")) {
                // The third character tells the two forms apart: 'i' in "(?i)", '-' in "(?-i)".
                caseless = Peek(2) == 'i';
                mI += caseless ? 4 : 5;
                continue;
            }
            Node atom;
            bool quantifiable = true;
            if (!Atom(atom, caseless, quantifiable))
                return false;
            if (!Quantifier(atom, quantifiable))
                return false;
            seq.kids.push_back(std::move(atom));
        }
        return true;
    }

    // A quantifier's bounds at mI ("{n}", "{n,}", "{n,m}"); false when the
    // text there is not one (a literal "{").
    bool Bounds(size_t& at, int& min, int& max) const {
        // Works on a copy of the position, so that a failed attempt leaves at where it was. min
        // and max may have been overwritten by then and must not be used.
        size_t i = at;
        if (i >= mP.size() || mP[i] != '{')
            return false;
        ++i;
        // Reads one or more digits. The test on v stops the loop before int can overflow: the last
        // step starts from at most 99999 and gives at most 999999.
        auto number = [&](int& v) {
            const size_t start = i;
            v = 0;
            while (i < mP.size() && mP[i] >= '0' && mP[i] <= '9' && v < 100000)
                v = v * 10 + (mP[i++] - '0');
            return i > start;
        };
        if (!number(min))
            return false;
        // "{2}" ends with min and max both 2, "{2,5}" with 2 and 5, and "{2,}" with max -1. "{,5}"
        // has already failed for want of a first number.
        max = min;
        if (i < mP.size() && mP[i] == ',') {
            ++i;
            if (!number(max))
                max = -1;
        }
        if (i >= mP.size() || mP[i] != '}')
            return false;
        at = i + 1;
        return true;
    }

    // Wraps the atom just read in a repeat node, in place. With no quantifier at mI the atom stays
    // as it is and the result is still true; false is for a quantifier that is refused.
    bool Quantifier(Node& atom, bool quantifiable) {
        int min = 0, max = -1;
        const char c = Peek();
        if (c == '*') {
            ++mI;
        } else if (c == '+') {
            min = 1;
            ++mI;
        } else if (c == '?') {
            max = 1;
            ++mI;
        } else if (c == '{') {
            size_t at = mI;
            // The "{" is not a quantifier here; it stays unread, and the next Atom takes it as a
            // literal.
            if (!Bounds(at, min, max))
                return true;
            mI = at;
        } else {
            return true;
        }
        // Gen copies the body once per counted repetition, so the bounds of 1000 keep the
        // generated code small. Assertions and lookarounds arrive with quantifiable false.
        if (!quantifiable || (max >= 0 && max < min) || min > 1000 || max > 1000)
            return false;
        bool lazy = false, possessive = false;
        if (Peek() == '?') {
            lazy = true;
            ++mI;
        } else if (Peek() == '+') {
            possessive = true;
            ++mI;
        }
        // A second quantifier directly after the first, as in "a**" or "a+{2}", is refused. "a+{x"
        // passes, because Bounds finds no quantifier there.
        const char after = Peek();
        if (after == '*' || after == '+' || after == '?')
            return false;
        if (after == '{') {
            size_t at = mI;
            int a = 0, b = 0;
            if (Bounds(at, a, b))
                return false;
        }
        Node repeat;
        repeat.kind = Node::kRepeat;
        repeat.min = min;
        repeat.max = max;
        repeat.lazy = lazy;
        repeat.kids.push_back(std::move(atom));
        // A possessive repeat is an atomic group around a greedy one: "a*+" becomes "(?>a*)", and
        // the rules for atomic groups in Compile then apply to it.
        if (possessive) {
            Node atomic;
            atomic.kind = Node::kAtomic;
            atomic.kids.push_back(std::move(repeat));
            atom = std::move(atomic);
        } else {
            atom = std::move(repeat);
        }
        return true;
    }

    bool Group(Node& atom, bool caseless, bool& quantifiable) {
        ++mI; // "("
        // The parse and the match of lookarounds recurse per level: deep
        // nesting is left to the engine, on the small stacks of the
        // highlighter's thread too.
        if (++mDepth > kMaxDepth)
            return false;
        // Lowers the depth again on each way out, so mDepth counts the groups open at this moment
        // and not all groups seen.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{mDepth};
        bool inner = caseless;
        // Tells the group forms apart by their prefix and skips it. A form not listed, such as a
        // named group, is refused.
        if (Peek() == '?') {
            const std::string_view rest = mP.substr(mI);
            size_t skip = 0;
            if (rest.substr(0, 2) == "?:") {
                atom.kind = Node::kSeq;
                skip = 2;
            } else if (rest.substr(0, 3) == "?i:" || rest.substr(0, 4) == "?-i:") {
                atom.kind = Node::kSeq;
                // The case rule goes to the body alone; the caller's own caseless is untouched, so
                // it holds again after the ")".
                inner = rest[1] == 'i';
                skip = inner ? 3 : 4;
            } else if (rest.substr(0, 2) == "?>") {
                atom.kind = Node::kAtomic;
                skip = 2;
            } else if (rest.substr(0, 2) == "?=" || rest.substr(0, 2) == "?!") {
                atom.kind = Node::kLook;
                atom.negative = rest[1] == '!';
                skip = 2;
            } else if (rest.substr(0, 3) == "?<=" || rest.substr(0, 3) == "?<!") {
                atom.kind = Node::kLook;
                atom.ahead = false;
                atom.negative = rest[2] == '!';
                skip = 3;
            } else {
                return false;
            }
            mI += skip;
        } else {
            atom.kind = Node::kCapture;
            // The number is given before the body is parsed, so groups count by their opening
            // bracket: in "(a(b))" the outer one is 1 and the inner one 2.
            atom.group = ++mGroups;
        }
        Node body;
        // Alternation stops at ")" or at the end of the pattern; the second case is an unclosed
        // group.
        if (!Alternation(body, inner) || Peek() != ')')
            return false;
        ++mI;
        if (atom.kind == Node::kLook) {
            ++mLooks;
            quantifiable = false;
        }
        // A non-capturing group leaves no node of its own: its body, a kAlt, takes its place. The
        // other kinds keep the body as their single kid.
        if (atom.kind == Node::kSeq)
            atom = std::move(body);
        else
            atom.kids.push_back(std::move(body));
        return true;
    }

    // An escape's character or class at mI (after the backslash); false for
    // one not taken. word: \b or \B outside a class.
    bool Escape(CharSet& set, bool inClass, int& assertion) {
        // A backslash at the very end of the pattern escapes nothing and is refused.
        if (!More())
            return false;
        const char c = mP[mI++];
        assertion = 0;
        switch (c) {
        case 'd':
            set = kDigits;
            return true;
        case 'D':
            set = ~kDigits;
            return true;
        case 'w':
            set = kWord;
            return true;
        case 'W':
            set = ~kWord;
            return true;
        case 's':
            set = kSpace;
            return true;
        case 'S':
            set = ~kSpace;
            return true;
        case 'v':
            set = kVertical;
            return true;
        case 'V':
            set = ~kVertical;
            return true;
        case 'h':
            set = kHorizontal;
            return true;
        case 'H':
            set = ~kHorizontal;
            return true;
        case 't':
            set = One('\t');
            return true;
        case 'n':
            set = One('\n');
            return true;
        case 'r':
            set = One('\r');
            return true;
        case 'f':
            set = One('\f');
            return true;
        case 'e':
            set = One(0x1B);
            return true;
        case 'a':
            set = One(0x07);
            return true;
        case 'b':
        case 'B':
            if (inClass)
                return false;
            // The set stays empty for an assertion; callers outside a class must look at assertion
            // before they use the set.
            assertion = c == 'b' ? 1 : 2;
            return true;
        // Takes "\x41" or "\x{41}", both 4 * 16 + 1 = 65, the letter "A". The form without braces
        // reads at most two digits, and with none it stands for character 0.
        case 'x': {
            int value = 0, digits = 0;
            auto hex = [](char h) {
                if (h >= '0' && h <= '9')
                    return h - '0';
                if (h >= 'a' && h <= 'f')
                    return h - 'a' + 10;
                if (h >= 'A' && h <= 'F')
                    return h - 'A' + 10;
                return -1;
            };
            if (Peek() == '{') {
                ++mI;
                while (More() && hex(Peek()) >= 0 && digits < 8) {
                    value = value * 16 + hex(mP[mI++]);
                    ++digits;
                }
                // The braced form needs at least one digit and its closing brace.
                if (Peek() != '}' || digits == 0)
                    return false;
                ++mI;
            } else {
                while (digits < 2 && More() && hex(Peek()) >= 0) {
                    value = value * 16 + hex(mP[mI++]);
                    ++digits;
                }
            }
            if (value >= 128)
                return false;
            set = One(value);
            return true;
        }
        default:
            break;
        }
        // An escaped punctuation character stands for itself. Letters and digits not handled
        // above, back references such as "\1" among them, are refused so that they are not taken
        // for literals.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 128 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            return false;
        set = One(u);
        return true;
    }

    // Reads a bracketed class into one set, starting at the "[". Items are collected first; case
    // folding and negation are applied to the whole at the end.
    bool Class(CharSet& out, bool caseless) {
        ++mI; // "["
        bool negate = false;
        if (Peek() == '^') {
            negate = true;
            ++mI;
        }
        CharSet set;
        bool first = true;
        for (;;) {
            if (!More())
                return false;
            char c = mP[mI];
            // A "]" in first place is a literal, as in "[]a]" or "[^]a]"; a later one closes the
            // class.
            if (c == ']' && !first) {
                ++mI;
                break;
            }
            first = false;
            // POSIX items such as "[:alpha:]" are refused rather than read as plain characters.
            if (c == '[' && (Peek(1) == ':' || Peek(1) == '.' || Peek(1) == '='))
                return false;
            // low is the character that may open a range. It stays -1 for an escape that names
            // several, such as "\w".
            int low = -1;
            CharSet item;
            if (c == '\\') {
                ++mI;
                int assertion = 0;
                if (!Escape(item, true, assertion))
                    return false;
                if (item.count() == 1)
                    for (int k = 0; k < 128; ++k)
                        if (item.test(size_t(k)))
                            low = k;
            } else {
                if (static_cast<unsigned char>(c) >= 128)
                    return false;
                ++mI;
                low = static_cast<unsigned char>(c);
                item = One(low);
            }
            // A "-" forms a range only with something other than "]" after it; in "[a-]" it falls
            // through to the next round as a literal. The size test ensures there is a character
            // to read as the upper end.
            if (Peek() == '-' && Peek(1) != ']' && mI + 1 < mP.size()) {
                // "[\w-z]" has no single lower end, so it is refused.
                if (low < 0)
                    return false;
                ++mI;
                int high = -1;
                if (Peek() == '\\') {
                    ++mI;
                    CharSet h;
                    int assertion = 0;
                    if (!Escape(h, true, assertion) || h.count() != 1)
                        return false;
                    for (int k = 0; k < 128; ++k)
                        if (h.test(size_t(k)))
                            high = k;
                } else {
                    if (Peek() == '[' || static_cast<unsigned char>(Peek()) >= 128)
                        return false;
                    high = static_cast<unsigned char>(mP[mI++]);
                }
                if (high < low)
                    return false;
                item = Range(low, high);
            }
            set |= item;
        }
        // Folding has to come before negation. For a caseless "[^a]" the set {a} becomes {a, A}
        // and then its complement. The other way round, the complement would hold "A", folding
        // would add "a" again, and the class would match everything.
        if (caseless)
            set = Folded(set);
        out = negate ? ~set : set;
        return true;
    }

    // Reads one unquantified item. Sequence calls it only with a character left that is neither
    // "|" nor ")". quantifiable is cleared for items that take no characters, so that Quantifier
    // refuses to repeat them.
    bool Atom(Node& atom, bool caseless, bool& quantifiable) {
        const char c = Peek();
        switch (c) {
        case '(':
            return Group(atom, caseless, quantifiable);
        case '[':
            atom.kind = Node::kSet;
            return Class(atom.set, caseless);
        // The dot takes any character, line breaks included: kAny in Run tests only that text is
        // left.
        case '.':
            ++mI;
            atom.kind = Node::kAny;
            return true;
        case '^':
            ++mI;
            atom.kind = Node::kBegin;
            quantifiable = false;
            return true;
        case '\\': {
            ++mI;
            int assertion = 0;
            CharSet set;
            if (!Escape(set, false, assertion))
                return false;
            if (assertion != 0) {
                atom.kind = assertion == 1 ? Node::kWordB : Node::kNotWordB;
                quantifiable = false;
                return true;
            }
            atom.kind = Node::kSet;
            atom.set = caseless ? Folded(set) : set;
            return true;
        }
        // A quantifier with nothing before it is refused here, and so is "$", for which there is
        // no instruction.
        case '$':
        case '*':
        case '+':
        case '?':
        case ')':
            return false;
        case '{': {
            size_t at = mI;
            int a = 0, b = 0;
            // "{2}" with nothing to repeat is refused, while a brace that is no quantifier, as in
            // "{x", becomes a literal below.
            if (Bounds(at, a, b))
                return false;
            break;
        }
        default:
            break;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 128)
            return false;
        ++mI;
        atom.kind = Node::kSet;
        atom.set = caseless ? Folded(One(u)) : One(u);
        return true;
    }

    // A view only: the pattern text must outlive the parser.
    std::string_view mP;
    size_t mI = 0;
    bool mCaseless;
    static constexpr int kMaxDepth = 32;
    int mGroups = 0;
    int mLooks = 0;
    int mDepth = 0;
};

// Whether the node can match without taking a character. Assertions and lookarounds count as such.
// Compile uses it to refuse patterns that can match nothing and repeats that could loop without
// moving on.
bool Nullable(const Node& n) {
    switch (n.kind) {
    case Node::kSet:
    case Node::kAny:
        return false;
    case Node::kSeq:
        return std::all_of(n.kids.begin(), n.kids.end(), Nullable);
    case Node::kAlt:
        return std::any_of(n.kids.begin(), n.kids.end(), Nullable);
    case Node::kCapture:
    case Node::kAtomic:
        return Nullable(n.kids[0]);
    case Node::kRepeat:
        return n.min == 0 || Nullable(n.kids[0]);
    default:
        return true;
    }
}

// The number of characters every match takes, or -1 when it varies.
int FixedLength(const Node& n) {
    switch (n.kind) {
    case Node::kSet:
    case Node::kAny:
        return 1;
    case Node::kSeq: {
        int total = 0;
        for (const Node& k : n.kids) {
            const int l = FixedLength(k);
            if (l < 0)
                return -1;
            total += l;
        }
        return total;
    }
    case Node::kAlt: {
        // -2 stands for no branch seen yet, so the first branch sets the length and the others
        // must agree: "ab|cd" gives 2, "ab|c" gives -1.
        int length = -2;
        for (const Node& k : n.kids) {
            const int l = FixedLength(k);
            if (l < 0 || (length != -2 && l != length))
                return -1;
            length = l;
        }
        return length < 0 ? -1 : length;
    }
    case Node::kCapture:
    case Node::kAtomic:
        return FixedLength(n.kids[0]);
    case Node::kRepeat: {
        // Only an exact count is fixed: "(?:ab){3}" gives 2 * 3 = 6. An unbounded repeat has max
        // -1 and always differs from min.
        if (n.max != n.min)
            return -1;
        const int l = FixedLength(n.kids[0]);
        return l < 0 ? -1 : l * n.min;
    }
    default:
        return 0;
    }
}

// The words a part of a pattern matches, where it is made of literal
// characters, groups, alternatives and "?" only (at most `cap` of them); a
// letter of a caseless part in lower case. False for any other part.
bool WordsOf(const Node& n, bool caseless, size_t cap, std::vector<std::string>& out) {
    switch (n.kind) {
    case Node::kSet: {
        if (n.set.count() == 0 || n.set.count() > 2)
            return false;
        int c = 0;
        while (!n.set[size_t(c)])
            ++c;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool pair = letter && n.set.count() == 2 && n.set[size_t(c | 0x20)];
        // In a caseless pattern a lone letter comes from a "(?-i)" part. The lookup lowers the
        // text's letters and would accept both cases, so such a part cannot go into the word list.
        if (n.set.count() == 2 ? !pair : (caseless && letter))
            return false;
        out.assign(1, std::string(1, char(pair ? (c | 0x20) : c)));
        return true;
    }
    case Node::kCapture:
        return WordsOf(n.kids[0], caseless, cap, out);
    case Node::kAlt: {
        out.clear();
        std::vector<std::string> part;
        for (const Node& k : n.kids) {
            if (!WordsOf(k, caseless, cap, part) || out.size() + part.size() > cap)
                return false;
            out.insert(out.end(), part.begin(), part.end());
        }
        return true;
    }
    // Joins each word so far with each word of the next part. "(un)?(do|set)" goes from {""} to
    // {"un", ""} and then to {"undo", "unset", "do", "set"}. The product is checked against cap
    // before the words are built.
    case Node::kSeq: {
        out.assign(1, std::string());
        std::vector<std::string> part, next;
        for (const Node& k : n.kids) {
            if (!WordsOf(k, caseless, cap, part) || out.size() * part.size() > cap)
                return false;
            next.clear();
            for (const std::string& a : out)
                for (const std::string& b : part)
                    next.push_back(a + b);
            out.swap(next);
        }
        return true;
    }
    case Node::kRepeat:
        if (n.min != 0 || n.max != 1 || !WordsOf(n.kids[0], caseless, cap, out))
            return false;
        // The empty word stands for the "?" part being left out.
        out.emplace_back();
        return true;
    default:
        return false;
    }
}

// Whether a real choice between branches occurs anywhere in the subtree; a kAlt with one branch,
// which each group yields, does not count.
bool HoldsAlternation(const Node& n) {
    if (n.kind == Node::kAlt && n.kids.size() > 1)
        return true;
    return std::any_of(n.kids.begin(), n.kids.end(), HoldsAlternation);
}

} // namespace

// The compiled pattern: instructions that Run steps through, with sets and branch tables they
// refer to by index. Gen must finish, and the closing kMatch must be emitted, before Guards and
// First walk the code, because jumps may point just past the last instruction generated so far.
struct AsciiPattern::Program {
    enum Op : uint8_t {
        kSet,
        kAny,
        kSplit,
        kJmp,
        kSave,
        kWordB,
        kNotWordB,
        kBegin,
        kLook,
        kAtomic,
        kMatch,
        kDispatch
    };
    // Where an alternation goes on by the next character (128: none left):
    // the one branch that can match, the branches in turn (kChain), or
    // nowhere (kNone).
    static constexpr int kChain = -2;
    static constexpr int kNone = -1;
    struct Dispatch {
        std::vector<int> branches;
        int table[129];
    };
    std::vector<Dispatch> dispatches;
    struct Inst {
        Op op = kMatch;
        bool negative = false;
        bool ahead = true;
        // Indices into code: the ways on from a split, the target of a jump, or the body and the
        // continuation of a group. In kSave x is a capture slot; in kMatch it is where an atomic
        // group goes on, or -1.
        int x = -1, y = -1;
        // kSet: the set; kLook behind: the length.
        int arg = 0;
        // kSplit: the first sets of x and y (sets index), whether each can
        // end the match without taking a character.
        int firstX = -1, firstY = -1;
        bool endX = true, endY = true;
    };
    std::vector<Inst> code;
    std::vector<CharSet> sets;
    bool captures = false;
    bool failed = false;

    // Appending may move the whole vector, so callers keep the returned index and patch through
    // code[...], never through a reference.
    int Emit(Inst inst) {
        code.push_back(inst);
        return int(code.size() - 1);
    }
    // Equal sets share one entry, and indices stay valid because entries are only appended.
    int AddSet(const CharSet& s) {
        for (size_t i = 0; i < sets.size(); ++i)
            if (sets[i] == s)
                return int(i);
        sets.push_back(s);
        return int(sets.size() - 1);
    }

    // Appends the code for a node, so that control falls out at its end. Jumps to that end are
    // patched once its index is known.
    void Gen(const Node& n) {
        // Nested counted repeats multiply: "(?:a{1000}){1000}" would need a million instructions.
        // Once past the limit each further call returns at once and Compile refuses the program.
        if (code.size() > 60000) {
            failed = true;
            return;
        }
        switch (n.kind) {
        case Node::kSet:
            Emit({kSet, false, true, -1, -1, AddSet(n.set)});
            break;
        case Node::kAny:
            Emit({kAny});
            break;
        case Node::kSeq:
            for (const Node& k : n.kids)
                Gen(k);
            break;
        // Each branch but the last gets a split before it and a jump to the end after it. "a|b"
        // becomes 0: split to 1 or 3, 1: a, 2: jump to 4, 3: b. Order matters, since the split
        // tries the earlier branch first.
        case Node::kAlt: {
            std::vector<int> jumps;
            // Most alternations (a prefix tree of words) have one branch per
            // first character: the branch is taken straight away.
            Dispatch dispatch;
            if (n.kids.size() > 2) {
                Emit({kDispatch, false, true, -1, -1, int(dispatches.size())});
                // The table's place is reserved before the branches are generated, as alternations
                // nested in them add tables too. The branch list is therefore gathered in a local
                // and moved to its slot at the end.
                dispatches.emplace_back();
            }
            const size_t slot = dispatches.size() - 1;
            for (size_t b = 0; b < n.kids.size(); ++b) {
                if (b + 1 < n.kids.size()) {
                    const int split = Emit({kSplit});
                    code[size_t(split)].x = split + 1;
                    // The entry recorded is the one behind the split, so a dispatched branch
                    // leaves no frame for its siblings.
                    dispatch.branches.push_back(split + 1);
                    Gen(n.kids[b]);
                    jumps.push_back(Emit({kJmp}));
                    code[size_t(split)].y = int(code.size());
                } else {
                    dispatch.branches.push_back(int(code.size()));
                    Gen(n.kids[b]);
                }
            }
            if (n.kids.size() > 2)
                dispatches[slot].branches = std::move(dispatch.branches);
            for (int j : jumps)
                code[size_t(j)].x = int(code.size());
            break;
        }
        case Node::kCapture:
            // Group g writes its start to slot 2 * (g - 1) and its end to the next one: group 3
            // uses slots 4 and 5. Copies of a repeated group share these slots, so the last
            // iteration's values remain.
            if (captures)
                Emit({kSave, false, true, 2 * (n.group - 1)});
            Gen(n.kids[0]);
            if (captures)
                Emit({kSave, false, true, 2 * (n.group - 1) + 1});
            break;
        case Node::kRepeat: {
            const Node& body = n.kids[0];
            // The required repetitions are plain copies. What follows is a loop when there is no
            // upper bound, or else one optional copy per further repetition. "a{1,3}" gives 0: a,
            // 1: split to 2 or 5, 2: a, 3: split to 4 or 5, 4: a.
            for (int k = 0; k < n.min; ++k)
                Gen(body);
            if (n.max < 0) {
                const int split = Emit({kSplit});
                Gen(body);
                Emit({kJmp, false, true, split});
                const int out = int(code.size());
                // x is tried first, so a greedy repeat puts the body there and a lazy one the way
                // out. The loop relies on a body that always takes a character, which Compile has
                // checked.
                code[size_t(split)].x = n.lazy ? out : split + 1;
                code[size_t(split)].y = n.lazy ? split + 1 : out;
            } else {
                std::vector<int> splits;
                for (int k = n.min; k < n.max; ++k) {
                    splits.push_back(Emit({kSplit}));
                    Gen(body);
                }
                const int out = int(code.size());
                for (int s : splits) {
                    code[size_t(s)].x = n.lazy ? out : s + 1;
                    code[size_t(s)].y = n.lazy ? s + 1 : out;
                }
            }
            break;
        }
        case Node::kAtomic:
        case Node::kLook: {
            // The body becomes a small program with its own kMatch, which Run executes in a nested
            // call. x of the head is the body's first instruction, y the one after its kMatch.
            const bool atomic = n.kind == Node::kAtomic;
            Inst head{atomic ? kAtomic : kLook, n.negative, n.ahead};
            const int at = Emit(head);
            code[size_t(at)].x = at + 1;
            // A lookbehind is matched forwards from a place a known distance back, so its body
            // must have one fixed length.
            if (!atomic && !n.ahead) {
                code[size_t(at)].arg = FixedLength(n.kids[0]);
                if (code[size_t(at)].arg < 0)
                    failed = true;
            }
            Gen(n.kids[0]);
            const int match = Emit({kMatch});
            code[size_t(at)].y = int(code.size());
            // An atomic group's end goes on after it (for the first sets).
            code[size_t(match)].x = atomic ? int(code.size()) : -1;
            break;
        }
        case Node::kWordB:
            Emit({kWordB});
            break;
        case Node::kNotWordB:
            Emit({kNotWordB});
            break;
        case Node::kBegin:
            Emit({kBegin});
            break;
        }
    }

    // The characters a match can take first from pc on; end: it can reach
    // the end of the match without taking one.
    void First(int pc, CharSet& out, bool& end, std::vector<uint8_t>& seen) const {
        while (pc >= 0 && size_t(pc) < code.size()) {
            // Loops lead back to instructions already visited; what they contribute has been
            // added, so the walk can stop.
            if (seen[size_t(pc)])
                return;
            seen[size_t(pc)] = 1;
            const Inst& in = code[size_t(pc)];
            switch (in.op) {
            case kSet:
                out |= sets[size_t(in.arg)];
                return;
            case kAny:
                out.set();
                return;
            case kSplit:
                First(in.x, out, end, seen);
                pc = in.y;
                break;
            case kJmp:
                pc = in.x;
                break;
            case kAtomic:
                pc = in.x;
                break;
            // The lookaround's body is skipped, not used to narrow the set. The result may hold
            // characters that cannot match in the end, but it does not lack one that can.
            case kLook:
                pc = in.y;
                break;
            case kDispatch:
                ++pc;
                break;
            case kMatch:
                // An atomic group's end: the match may go on after the
                // group, or, for a split inside the group, the group's own
                // search ends there, whatever follows.
                end = true;
                if (in.x < 0)
                    return;
                pc = in.x;
                break;
            default:
                ++pc;
            }
        }
        end = true;
    }

    // Works out which ways are worth trying for the next character, so that Run can drop hopeless
    // branches without a frame. A branch's first set runs on past the alternation when the branch
    // can be empty.
    void Guards() {
        for (Dispatch& d : dispatches) {
            std::vector<CharSet> firsts;
            bool anyEnd = false;
            for (int branch : d.branches) {
                CharSet first;
                bool end = false;
                std::vector<uint8_t> seen(code.size(), 0);
                First(branch, first, end, seen);
                firsts.push_back(first);
                anyEnd = anyEnd || end;
            }
            // For "int|if|for" the table sends "f" straight to the third branch, "i" to the chain
            // because two branches start with it, and "x" to kNone. If a branch can reach the
            // match without a character, the next character decides nothing and the chain is
            // always walked.
            for (int c = 0; c < 129; ++c) {
                int target = kNone;
                if (anyEnd) {
                    target = kChain;
                } else if (c < 128) {
                    for (size_t b = 0; b < firsts.size(); ++b)
                        if (firsts[b][size_t(c)])
                            target = target == kNone ? d.branches[b] : kChain;
                }
                d.table[c] = target;
            }
        }
        for (size_t pc = 0; pc < code.size(); ++pc) {
            Inst& in = code[pc];
            if (in.op != kSplit)
                continue;
            for (int side = 0; side < 2; ++side) {
                CharSet first;
                bool end = false;
                std::vector<uint8_t> seen(code.size(), 0);
                First(side == 0 ? in.x : in.y, first, end, seen);
                (side == 0 ? in.firstX : in.firstY) = AddSet(first);
                (side == 0 ? in.endX : in.endY) = end;
            }
        }
    }
};

// Defined here because destroying the owned Program needs its complete type.
AsciiPattern::AsciiPattern() = default;
AsciiPattern::~AsciiPattern() = default;

// True if the pattern was taken. After a false result mProgram is empty and MatchAt finds nothing.
// Patterns that can match the empty text are refused at the start, which lets callers count on
// each match taking at least one character.
bool AsciiPattern::Compile(std::string_view pattern, bool caseless, bool captures) {
    mProgram.reset();
    Parser parser(pattern, caseless);
    Node root;
    if (!parser.Parse(root) || Nullable(root))
        return false;
    // Parts the engine repeats with rules of its own for empty iterations,
    // and groups whose captures a lookaround or an atomic group would keep.
    bool refused = false;
    // inside is true within a lookaround or an atomic group. Run executes those bodies without
    // capture slots, so a wanted capture in there would be lost. A repeat of at most one round may
    // have an empty body, since it cannot loop.
    auto check = [&](auto&& self, const Node& n, bool inside) -> void {
        if (n.kind == Node::kRepeat && (n.max > 1 || n.max < 0) && Nullable(n.kids[0]))
            refused = true;
        if (captures && inside && n.kind == Node::kCapture)
            refused = true;
        // The engine's search of an atomic group with alternatives can find
        // a match where its anchored match at that place fails.
        if (n.kind == Node::kAtomic && HoldsAlternation(n.kids[0]))
            refused = true;
        const bool deeper = inside || n.kind == Node::kLook || n.kind == Node::kAtomic;
        for (const Node& k : n.kids)
            self(self, k, deeper);
    };
    check(check, root, false);
    if (refused)
        return false;
    auto program = std::make_unique<Program>();
    program->captures = captures;
    program->Gen(root);
    program->Emit({Program::kMatch});
    if (program->failed)
        return false;
    program->Guards();
    CharSet first;
    bool end = false;
    std::vector<uint8_t> seen(program->code.size(), 0);
    program->First(0, first, end, seen);
    // If the match can be reached without a character being seen, no first character may be ruled
    // out.
    mFirst = end ? ~CharSet() : first;
    // What may stand before a match, from its first item: a word boundary
    // before a word character, a one-character lookbehind, "^".
    mBefore.set();
    mAtStart = true;
    // Goes down to the item that each match begins with. It stops at an alternation with several
    // branches, because they may begin differently, and then mBefore keeps all characters.
    const Node* lead = &root;
    while ((lead->kind == Node::kAlt && lead->kids.size() == 1) ||
           (lead->kind == Node::kSeq && !lead->kids.empty()) || lead->kind == Node::kCapture)
        lead = &lead->kids[0];
    // If each possible first character is a word character, "\b" before it requires a non-word
    // character or the start of the text. mAtStart stays true for that reason.
    if (lead->kind == Node::kWordB && (mFirst & ~kWord).none()) {
        for (int c = 0; c < 128; ++c)
            mBefore.set(size_t(c), !kWord.test(size_t(c)));
    } else if (lead->kind == Node::kBegin) {
        mBefore.reset();
    } else if (lead->kind == Node::kLook && !lead->ahead) {
        const Node* body = &lead->kids[0];
        while ((body->kind == Node::kAlt || body->kind == Node::kSeq) && body->kids.size() == 1)
            body = &body->kids[0];
        if (body->kind == Node::kSet) {
            // "(?<=x)" allows only "x" before the match and rules out the start of the text.
            // "(?<!x)" allows everything but "x", and the start as well.
            for (int c = 0; c < 128; ++c)
                mBefore.set(size_t(c), body->set.test(size_t(c)) != lead->negative);
            mAtStart = lead->negative;
        }
    }
    // Whole words from a list between word boundaries (a keyword list):
    // the word at the place is looked up instead of walking the program.
    mWords.clear();
    mLongestWord = 0;
    // Looks for one branch of the form "\b", words, "\b", such as "\b(?:int|if)\b".
    if (root.kind == Node::kAlt && root.kids.size() == 1 && root.kids[0].kids.size() >= 3) {
        const std::vector<Node>& items = root.kids[0].kids;
        Node middle;
        middle.kind = Node::kSeq;
        middle.kids.assign(items.begin() + 1, items.end() - 1);
        std::vector<std::string> words;
        bool plain = items.front().kind == Node::kWordB && items.back().kind == Node::kWordB &&
                     WordsOf(middle, caseless, 4096, words);
        // The lookup compares a whole run of word characters, so a word that is empty or holds
        // another character, like "a-b", rules the list out.
        for (const std::string& w : words)
            plain = plain && !w.empty() &&
                    std::all_of(w.begin(), w.end(), [](char c) { return IsWord(char32_t(c)); });
        if (plain) {
            std::sort(words.begin(), words.end());
            words.erase(std::unique(words.begin(), words.end()), words.end());
            // A power of two, so that a mask can replace the remainder, and at least four times
            // the word count: 100 words get 512 slots. The empty slots are what ends a probe for
            // an unknown word.
            size_t slots = 16;
            while (slots < words.size() * 4)
                slots *= 2;
            mWordSlots.assign(slots, 0);
            for (std::string& w : words) {
                // WordAt copies the text's word into 64 characters, so a longer word drops the
                // whole list; an empty mWords sends MatchAt to the program.
                if (w.size() > 64) {
                    mWords.clear();
                    break;
                }
                mLongestWord = std::max(mLongestWord, w.size());
                size_t at = WordHash(w.data(), w.size()) & (slots - 1);
                while (mWordSlots[at] != 0)
                    at = (at + 1) & (slots - 1);
                mWords.push_back(std::move(w));
                // Slots hold the index plus one, with 0 for empty, so this has to follow the
                // push_back.
                mWordSlots[at] = uint32_t(mWords.size());
            }
            mWordsCaseless = caseless;
        }
    }
    mGroups = parser.Groups();
    mCaptures = captures;
    mProgram = std::move(program);
    // "\G" ties the match to the place the search starts from. The group around the pattern keeps
    // "|" from splitting off the "\G", and being non-capturing it leaves the group numbers
    // unchanged.
    mEngine = RegEx("\\G(?:" + std::string(pattern) + ")", RegExOptions{!caseless, true});
    return true;
}

namespace {

// One entry of the backtracking stack, undone in reverse order. For a branch, at is the text
// position to return to; for a capture, it is the slot's former value.
struct Frame {
    int pc;
    // A branch to take (slot < 0) or a capture to put back.
    int slot;
    int64_t at;
};

// One stack per thread, shared by nested Run calls. Each call touches only the entries above the
// size it found on entry.
std::vector<Frame>& Stack() {
    thread_local std::vector<Frame> stack;
    return stack;
}

// Differs from -1, no match. Both are negative, so code that tests for r >= 0 must look for
// kGaveUp first.
constexpr int64_t kGaveUp = -2;

} // namespace

// Runs the code from entry at text position at and returns the end of the match, -1 for none, or
// kGaveUp. Alternatives wait on the explicit stack; only lookarounds and atomic groups recurse. An
// end of 0 or more accepts a match only if it stops exactly there. budget is shared with nested
// calls, so it limits the total number of steps.
int64_t AsciiPattern::Run(const Program& p, size_t entry, const char32_t* s, int64_t n, int64_t at,
                          int64_t end, std::vector<int64_t>* groups, int64_t& budget) const {
    std::vector<Frame>& stack = Stack();
    const size_t base = stack.size();
    int pc = int(entry);
    int64_t i = at;
    int64_t* slots = groups ? groups->data() : nullptr;
    // Whether a way can succeed with the next character. At the end of the text only a way that
    // needs no more characters passes.
    auto allowed = [&](int first, bool canEnd) {
        return canEnd || (i < n && p.sets[size_t(first)][size_t(s[i])]);
    };
    for (;;) {
        if (--budget < 0) {
            stack.resize(base);
            return kGaveUp;
        }
        const Program::Inst& in = p.code[size_t(pc)];
        bool ok = true;
        switch (in.op) {
        case Program::kSet:
            // i moves on even after a failure; this does no harm, since backtracking restores it
            // from the frame.
            ok = i < n && p.sets[size_t(in.arg)][size_t(s[i])];
            ++i;
            ++pc;
            break;
        case Program::kAny:
            ok = i < n;
            ++i;
            ++pc;
            break;
        case Program::kSplit:
            // The second way is kept only if it can start here. If the first cannot, ok is false
            // and the frame just pushed, or an older one, is taken up next.
            if (allowed(in.firstY, in.endY))
                stack.push_back({in.y, -1, i});
            ok = allowed(in.firstX, in.endX);
            pc = in.x;
            break;
        case Program::kJmp:
            pc = in.x;
            break;
        case Program::kDispatch: {
            // Entry 128 stands for the end of the text. For kNone pc becomes -1, but ok is false
            // then and a frame replaces it before use.
            const int target = p.dispatches[size_t(in.arg)].table[i < n ? size_t(s[i]) : 128];
            ok = target != Program::kNone;
            pc = target == Program::kChain ? pc + 1 : target;
            break;
        }
        case Program::kSave:
            if (slots) {
                // The old value goes on the stack first, so giving up this path restores the
                // capture as it was before.
                stack.push_back({0, in.x, slots[in.x]});
                slots[in.x] = i;
            }
            ++pc;
            break;
        case Program::kWordB:
        case Program::kNotWordB: {
            // A boundary lies where exactly one neighbour is a word character; the outside of the
            // text counts as a non-word one.
            const bool boundary = (i > 0 && IsWord(s[i - 1])) != (i < n && IsWord(s[i]));
            ok = boundary == (in.op == Program::kWordB);
            ++pc;
            break;
        }
        case Program::kBegin:
            ok = i == 0;
            ++pc;
            break;
        case Program::kLook: {
            int64_t r = -1;
            if (in.ahead)
                r = Run(p, size_t(in.x), s, n, i, -1, nullptr, budget);
            else if (i - in.arg >= 0)
                r = Run(p, size_t(in.x), s, n, i - in.arg, i, nullptr, budget);
            if (r == kGaveUp) {
                stack.resize(base);
                return kGaveUp;
            }
            // i is left alone: a lookaround tests the text but takes none of it.
            ok = (r >= 0) != in.negative;
            pc = in.y;
            break;
        }
        case Program::kAtomic: {
            // The nested call drops its frames when it returns, so later failures cannot reach
            // other ways through the group. That is what makes it atomic.
            const int64_t r = Run(p, size_t(in.x), s, n, i, -1, nullptr, budget);
            if (r == kGaveUp) {
                stack.resize(base);
                return kGaveUp;
            }
            ok = r >= 0;
            i = r;
            pc = in.y;
            break;
        }
        case Program::kMatch:
            // If the body ends somewhere other than the required end, this path counts as failed
            // and the next one is tried.
            if (end < 0 || i == end) {
                stack.resize(base);
                return i;
            }
            ok = false;
            break;
        }
        if (ok)
            continue;
        // Back to the last branch, putting captures back on the way.
        for (;;) {
            if (stack.size() == base)
                return -1;
            const Frame f = stack.back();
            stack.pop_back();
            if (f.slot >= 0) {
                slots[f.slot] = f.at;
                continue;
            }
            pc = f.pc;
            i = f.at;
            break;
        }
    }
}

// Looks up the whole word that starts at this position and returns its end, or -1. Requiring a
// non-word character before it and reading to the end of the run does the work of both "\b".
int64_t AsciiPattern::WordAt(const char32_t* s, int64_t n, int64_t at) const {
    if (at >= n || !IsWord(s[at]) || (at > 0 && IsWord(s[at - 1])))
        return -1;
    int64_t end = at;
    while (end < n && IsWord(s[end]))
        ++end;
    // A longer word cannot be in the list. The test also keeps the copy below within its 64
    // characters, as Compile lets no longer word in.
    if (size_t(end - at) > mLongestWord)
        return -1;
    char word[64];
    for (int64_t i = at; i < end; ++i) {
        const char c = char(s[i]);
        word[i - at] = mWordsCaseless && c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
    }
    const size_t length = size_t(end - at);
    const size_t mask = mWordSlots.size() - 1;
    // Linear probing, as in Compile: an empty slot proves that the word is not there.
    for (size_t slot = WordHash(word, length) & mask; mWordSlots[slot] != 0;
         slot = (slot + 1) & mask) {
        const std::string& w = mWords[mWordSlots[slot] - 1];
        if (w.size() == length && std::memcmp(w.data(), word, length) == 0)
            return end;
    }
    return -1;
}

// Asks the regex engine for a match starting exactly at this position. groups, if given, must
// already have mGroups entries; a group that took no part gets an empty Span.
int64_t AsciiPattern::ByEngine(const char32_t* s, int64_t n, int64_t at,
                               std::vector<Span>* groups) const {
    if (!mEngine.Find(std::u32string_view(s, size_t(n)), at))
        return -1;
    const RegExMatchView& m = mEngine.Match();
    if (m.SubExpressionStartB(0) != at)
        return -1;
    if (groups)
        for (int g = 1; g <= mGroups; ++g)
            (*groups)[size_t(g - 1)] =
                m.SubExpressionMatched(g)
                    ? Span{m.SubExpressionStartB(g),
                           m.SubExpressionStartB(g) + m.SubExpressionLength(g)}
                    : Span{};
    return m.SubExpressionStartB(0) + m.SubExpressionLength(0);
}

// Returns the end of a match that starts at this position, or -1. The word list answers if there
// is one, else the program, and the engine only when the program gives up.
int64_t AsciiPattern::MatchAt(const char32_t* s, int64_t n, int64_t at,
                              std::vector<Span>* groups) const {
    if (!mProgram)
        return -1;
    // The word list knows no group positions, so a caller who wants captures gets the program
    // instead.
    if (!mWords.empty() && !(groups && mCaptures)) {
        if (groups)
            groups->assign(size_t(mGroups), Span{});
        return WordAt(s, n, at);
    }
    if (groups)
        groups->assign(size_t(mGroups), Span{});
    // The engine's own limits end a search as no match long before a line's
    // matching could run away; past this many steps it is asked itself.
    int64_t budget = 200000;
    int64_t r;
    if (groups && mCaptures) {
        thread_local std::vector<int64_t> slots;
        // -1 marks a slot not written. A group is reported below only if both its start and its
        // end were set on the path that matched.
        slots.assign(size_t(2 * mGroups), -1);
        r = Run(*mProgram, 0, s, n, at, -1, &slots, budget);
        if (r >= 0)
            for (int g = 0; g < mGroups; ++g)
                if (slots[size_t(2 * g)] >= 0 && slots[size_t(2 * g + 1)] >= 0)
                    (*groups)[size_t(g)] = Span{slots[size_t(2 * g)], slots[size_t(2 * g + 1)]};
    } else {
        r = Run(*mProgram, 0, s, n, at, -1, nullptr, budget);
    }
    // A very long line's backtracking room is not kept for the next line.
    if (Stack().capacity() > (size_t(1) << 16))
        std::vector<Frame>().swap(Stack());
    // Both a match and a plain -1 are final; only kGaveUp goes on to the engine.
    if (r != kGaveUp)
        return r;
    if (groups)
        groups->assign(size_t(mGroups), Span{});
    return ByEngine(s, n, at, groups);
}

// Compiles the patterns and records for each character, as a 64-bit mask, which of them may start
// with it and which may follow it. One pattern refused makes the whole build fail. Find is to be
// used only after a true result.
bool AsciiAlternation::Build(const std::vector<std::string>& patterns,
                             const std::vector<bool>& captures, bool caseless) {
    mAlternatives.clear();
    mCaptures.clear();
    std::fill(std::begin(mByFirst), std::end(mByFirst), 0);
    std::fill(std::begin(mByBefore), std::end(mByBefore), 0);
    if (patterns.empty() || patterns.size() > 64)
        return false;
    for (size_t k = 0; k < patterns.size(); ++k) {
        auto pattern = std::make_unique<AsciiPattern>();
        // A captures list shorter than the patterns counts as false for the rest.
        const bool want = k < captures.size() && captures[k];
        if (!pattern->Compile(patterns[k], caseless, want)) {
            mAlternatives.clear();
            return false;
        }
        for (int c = 0; c < 128; ++c)
            if (pattern->First().test(size_t(c)))
                mByFirst[c] |= uint64_t(1) << k;
        for (int c = 0; c < 128; ++c)
            if (pattern->Before().test(size_t(c)))
                mByBefore[c] |= uint64_t(1) << k;
        // Index 128 stands for the start of the text, where there is no character before.
        if (pattern->AtStart())
            mByBefore[128] |= uint64_t(1) << k;
        mAlternatives.push_back(std::move(pattern));
        mCaptures.push_back(want);
    }
    return true;
}

// Finds the leftmost match from a position on; at the same place the earlier pattern wins, as in
// "a|b". The end of the text is not tried, since no pattern matches nothing. The outputs are set
// only on success, and groups belongs to the match only if that pattern was built with captures.
bool AsciiAlternation::Find(const char32_t* s, int64_t n, int64_t from, int& alternative,
                            int64_t& start, int64_t& end,
                            std::vector<AsciiPattern::Span>* groups) const {
    for (int64_t p = from; p < n; ++p) {
        // With "\bif\b" as pattern 0 and "[0-9]+" as pattern 1, an "i" after a space leaves bit 0,
        // a "7" leaves bit 1, and an "i" after "x" leaves nothing to try.
        uint64_t m = mByFirst[s[p]] & mByBefore[p > 0 ? s[p - 1] : 128];
        while (m != 0) {
            // The lowest bit is the earliest pattern, and the next line clears it. The loop
            // condition matters here, as __builtin_ctzll is undefined for 0.
            const int k = __builtin_ctzll(m);
            m &= m - 1;
            const int64_t e =
                mAlternatives[size_t(k)]->MatchAt(s, n, p, mCaptures[size_t(k)] ? groups : nullptr);
            if (e >= 0) {
                alternative = k;
                start = p;
                end = e;
                return true;
            }
        }
    }
    return false;
}

// Gathers the bits of all characters and tests them once: a character of 0x80 or more leaves a bit
// that lifts the result over the limit. Empty text counts as ASCII.
bool IsAsciiText(std::u32string_view text) {
    char32_t any = 0;
    for (const char32_t c : text)
        any |= c;
    return any < 0x80;
}
