/*
 * Classifies how two character ranges overlap and uses the answer to keep a list of coloured
 * ranges disjoint. AddSelection compares each stored range with the new one: a range of another
 * colour is trimmed, split or removed, while one of the same colour is absorbed into the new
 * range, which is appended last. Stored ranges and the new one are changed in place, so others
 * holding these shared objects see the new bounds.
 */
#include "editor/text/CharSelection.h"

#include "platform/Exceptions.h"

#include <algorithm>

CharSelection::CharSelection(int64_t offset, int64_t length, int64_t startLine, int64_t endLine,
                             Color color)
    : DataRange(offset, length), StartLine(startLine), EndLine(endLine), SelectionColor(color),
      LosesFocus(true) {}

bool CharSelection::IsLineIndexInRange(int64_t line) const {
    return StartLine <= line && line <= EndLine;
}

// The order of the tests matters, as equal ranges would also pass the test for 3. S 0..10 against
// O 3..6 gives 5; S 3..10 against O 3..6 shares the start but is longer, so it falls through to 4.
int64_t CharSelection::OverlapsSelection(const CharSelection& other) const {
    const int64_t s0 = Offset(), s1 = EndOffset();
    const int64_t o0 = other.Offset(), o1 = other.EndOffset();
    auto inS = [&](int64_t p) { return InRange(p); };
    auto inO = [&](int64_t p) { return other.InRange(p); };
    if (s0 == o0 && Length() == other.Length())
        return 7;
    if (inO(s0) && s1 == o1)
        return 3;
    if (s0 == o0 && inO(s1))
        return 6;
    if (inS(o0) && !inS(o1))
        return 1;
    if (inO(s0) && !inO(s1))
        return 4;
    if (inO(s0) && inO(s1))
        return 2;
    if (inS(o0) && inS(o1))
        return 5;
    return 0;
}

CharSelectionPtr CharSelectionManager::AddSelection(const CharSelectionPtr& selection) {
    if (!selection)
        throw NilObjectException();
    CharSelection& n = *selection;
    if (n.Length() == 0)
        return nullptr;
    for (size_t i = 0; i < Selections.size();) {
        CharSelectionPtr e = Selections[i];
        const int64_t c = e->OverlapsSelection(n);
        if (c == 0) {
            ++i;
            continue;
        }
        if (!(e->SelectionColor == n.SelectionColor)) {
            // The part from the new range's start onwards becomes a piece at the end of the list,
            // which this same loop reaches later. With a stored 0..10 and a new 3..6, the stored
            // range shrinks to 0..3, and the piece 3..10 is then classed 4 and cut to 6..10. A
            // piece lying wholly under the new range is erased instead.
            if (c == 1 || c == 5) {
                auto piece =
                    std::make_shared<CharSelection>(n.Offset(), e->EndOffset() - n.Offset(),
                                                    n.StartLine, e->EndLine, e->SelectionColor);
                piece->LosesFocus = e->LosesFocus;
                piece->Rounded = e->Rounded;
                Selections.push_back(piece);
                e->SetLength(n.Offset() - e->Offset());
                e->EndLine = n.StartLine;
                ++i;
            } else if (c == 4) {
                const int64_t t = n.EndOffset();
                e->SetLength(e->EndOffset() - t);
                e->SetOffset(t);
                e->StartLine = n.EndLine;
                ++i;
            } else {
                Selections.erase(Selections.begin() + std::ptrdiff_t(i));
            }
            continue;
        }
        // The new range grows to the union: 5..8 absorbing 2..6 becomes 2..8. Ranges already
        // passed need no second look, because the added part belonged to a stored range that
        // overlapped no other.
        const int64_t start = std::min(n.Offset(), e->Offset());
        const int64_t end = std::max(n.EndOffset(), e->EndOffset());
        n.StartLine = std::min(n.StartLine, e->StartLine);
        n.EndLine = std::max(n.EndLine, e->EndLine);
        n.SetOffset(start);
        n.SetLength(end - start);
        Selections.erase(Selections.begin() + std::ptrdiff_t(i));
    }
    Selections.push_back(selection);
    mSelectioncount = int64_t(Selections.size());
    return selection;
}

void CharSelectionManager::Clear() {
    Selections.clear();
    mSelectioncount = 0;
}

std::vector<CharSelectionPtr> CharSelectionManager::SelectionsForLine(int64_t line) const {
    std::vector<CharSelectionPtr> out;
    for (const CharSelectionPtr& s : Selections)
        if (s->IsLineIndexInRange(line))
            out.push_back(s);
    return out;
}
