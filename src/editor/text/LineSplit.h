#pragma once
// LineSplit: the lines of a text read in one or more pieces, split as the
// line table splits them. A line ends after each CR LF pair, lone CR or
// lone LF, and its length counts its delimiter (2 for CR LF, else 1); what
// follows the last delimiter is the last line (no delimiter, possibly
// empty), added by Finish.
//
// A CR at the end of a piece waits for the next piece (or Finish) to tell
// whether an LF follows it, so a CR LF pair cut between two pieces is still
// one delimiter: splitting a text in pieces gives what splitting it whole
// gives, wherever the cuts fall.
#include <cstddef>
#include <cstdint>
#include <vector>

class LineSplit {
public:
    static constexpr uint8_t kNone = 0, kCR = 1, kLF = 2, kCRLF = 3;

    // Empties the split (the vectors keep their room) for a new text.
    void Clear();
    // Adds the next n characters of the text: code points, or code points
    // below 256 one byte each.
    void Add(const char32_t* text, size_t n);
    void Add(const unsigned char* text, size_t n);
    // Adds the bytes at the start of text[0, n) that are below 0x80, as
    // Add does, and copies them to copy in the same pass: answers how many
    // it took (n, or the count before the first byte of 0x80 or more).
    size_t AddAscii(const unsigned char* text, size_t n, unsigned char* copy);
    // Ends the text: adds its last line.
    void Finish();

    // One entry per line: the length with the delimiter, and the delimiter
    // length.
    std::vector<int64_t> lengths;
    std::vector<uint8_t> delimiters;
    // The kind of the first delimiter met (kNone while none).
    uint8_t first = kNone;

private:
    template <typename Unit> void AddUnits(const Unit* text, size_t n);
    template <bool kAscii>
    size_t AddBytes(const unsigned char* text, size_t n, unsigned char* copy);
    void EndLine(int64_t length, uint8_t delimiter, uint8_t kind);

    // Characters of the unfinished line in the pieces added so far.
    int64_t mCarried = 0;
    // The last piece ended in a CR (counted in mCarried).
    bool mPendingCR = false;
};
