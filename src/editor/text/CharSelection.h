#pragma once
// CharSelection: a coloured range of characters (absolute offsets in the
// editor's text) with the first and last line it touches and two drawing
// flags. CharSelectionManager keeps the editor's highlighted ranges free of
// overlaps: a new range of another colour cuts what it covers out of the
// stored ones (splitting a range it lies inside), a new range of the same
// colour swallows the ranges it overlaps. Ranges may touch. The list stays
// in the order of addition; pieces split off during one addition come
// after the older ranges and before the one just added.
//
// Main thread only; no lock.
#include "editor/text/DataRange.h"

#include <memory>
#include <vector>

class CharSelection;
using CharSelectionPtr = std::shared_ptr<CharSelection>;

class CharSelection : public DataRange {
public:
    CharSelection() = default;
    CharSelection(int64_t offset, int64_t length) : DataRange(offset, length) {}
    // LosesFocus becomes true; Rounded stays false.
    CharSelection(int64_t offset, int64_t length, int64_t startLine, int64_t endLine, Color color);
    const char* ClassName() const override { return "CharSelection"; }

    // StartLine <= line <= EndLine.
    virtual bool IsLineIndexInRange(int64_t line) const;
    // How this range (S) lies against other (O), from S's side:
    // 7 the same range, 3 S a tail of O, 6 S a head of O shorter than O,
    // 1 O covers S's tail, 4 O covers S's head, 2 S within O ending before
    // O's end, 5 O splits S, 0 no overlap (touching gives 0).
    virtual int64_t OverlapsSelection(const CharSelection& other) const;

    int64_t StartLine = 0;
    int64_t EndLine = 0;
    Color SelectionColor;
    bool LosesFocus = false;
    bool Rounded = false;
};

class CharSelectionManager : public Object {
public:
    const char* ClassName() const override { return "CharSelectionManager"; }

    // Stores the range, reshaping the stored ones so none overlaps it.
    // Returns the range itself (grown when it swallowed ranges of its
    // colour), or null for a range of length 0.
    virtual CharSelectionPtr AddSelection(const CharSelectionPtr& selection);
    virtual void Clear();
    // The ranges that touch the line, in list order.
    virtual std::vector<CharSelectionPtr> SelectionsForLine(int64_t line) const;

    int64_t SelectionCount() const { return mSelectioncount; }

    std::vector<CharSelectionPtr> Selections;

private:
    int64_t mSelectioncount = 0;
};
using CharSelectionManagerPtr = std::shared_ptr<CharSelectionManager>;
