// Fuzzer-chosen edits applied to the editor's gap buffer and line table and,
// side by side, to a plain string of code points. After every edit the
// buffer's text must equal the string, and the table's lines must be the
// string's lines (start, length, delimiter: CR LF, lone CR, lone LF), each
// line's start mapping back to it. The sanitizers watch every access.
#include "editor/text/CodePoints.h"
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

const char32_t kAlphabet[] = {U'a', U'\r', U'\n', U' ', U'\t', 0xE9, 0x1F600, U'x'};

std::u32string Pick(FuzzedDataProvider& in, size_t maxLength) {
    std::u32string s;
    size_t n = in.ConsumeIntegralInRange<size_t>(0, maxLength);
    for (size_t i = 0; i < n && in.remaining_bytes(); ++i)
        s += kAlphabet[in.ConsumeIntegralInRange<size_t>(0, std::size(kAlphabet) - 1)];
    return s;
}

void Verify(const GapBuffer& storage, const LineManager& table, const std::u32string& model) {
    Check(storage.Length() == int64_t(model.size()));
    std::u32string scratch;
    int64_t count = 0;
    const char32_t* chars = storage.Chars(0, storage.Length(), scratch, count);
    Check(std::u32string_view(chars, size_t(count)) == model);
    int64_t start = 0, line = 0;
    auto expect = [&](int64_t end, int64_t delimiter) {
        TextLinePtr l = table.getLine(line);
        Check(l != nullptr);
        Check(l->Offset() == start && l->Length() == end - start &&
              l->delimiterLength == delimiter);
        Check(table.findLineNumberForOffset(start) == line);
        start = end;
        ++line;
    };
    for (size_t i = 0; i < model.size(); ++i) {
        int64_t delimiter = 0;
        if (model[i] == U'\r')
            delimiter = (i + 1 < model.size() && model[i + 1] == U'\n') ? 2 : 1;
        else if (model[i] == U'\n')
            delimiter = 1;
        if (!delimiter)
            continue;
        i += size_t(delimiter - 1);
        expect(int64_t(i) + 1, delimiter);
    }
    expect(int64_t(model.size()), 0);
    Check(table.Count() == line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    auto storage = std::make_shared<GapBuffer>();
    auto table = std::make_shared<LineManager>(storage, 4);
    std::u32string model = Pick(in, 64);
    storage->setText(CodePoints::Encode(model));
    table->setText(storage->Length());
    Verify(*storage, *table, model);
    for (int step = 0; step < 200 && in.remaining_bytes(); ++step) {
        const int64_t size = int64_t(model.size());
        int64_t offset = in.ConsumeIntegralInRange<int64_t>(0, size);
        int64_t length =
            in.ConsumeIntegralInRange<int64_t>(0, std::min<int64_t>(size - offset, 12));
        std::u32string text = Pick(in, 8);
        model.replace(size_t(offset), size_t(length), text);
        const std::string utf8 = CodePoints::Encode(text);
        storage->replace(offset, length, utf8);
        table->replace(offset, length, utf8, in.ConsumeBool());
        Verify(*storage, *table, model);
    }
    return 0;
}
