// Feeds arbitrary bytes to the streaming CSV reader. The first byte picks
// the separator, the quote, trimming and the encoding. Whatever it reads
// must not depend on how the input is cut into pieces, and records it read
// must come back the same after the CSV writer wrote them out.
#include "db/CsvReader.h"
#include "db/DataExport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives its bytes a few at a time.
class PieceSource : public CsvSource {
public:
    PieceSource(std::string bytes, size_t step) : mBytes(std::move(bytes)), mStep(step) {}
    bool Read(std::string& out, size_t max) override {
        if (mAt >= mBytes.size())
            return false;
        size_t n = std::min({mStep, max, mBytes.size() - mAt});
        out.append(mBytes, mAt, n);
        mAt += n;
        return true;
    }
    int64_t Position() const override { return int64_t(mAt); }

private:
    std::string mBytes;
    size_t mStep;
    size_t mAt = 0;
};

struct Outcome {
    std::vector<std::vector<std::string>> records;
    std::vector<int64_t> lines;
    std::string error;
};

Outcome ReadAll(std::unique_ptr<CsvSource> source, TextEncoding encoding, CsvFormat format) {
    CsvReader reader(std::move(source), encoding, format);
    Outcome out;
    while (reader.Next() && out.records.size() < 10000) {
        out.records.push_back(reader.Record());
        out.lines.push_back(reader.LineNumber());
    }
    out.error = reader.Error();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    static const char separators[] = {',', ';', '\t', '|'};
    static const TextEncoding encodings[] = {TextEncoding::UTF8, TextEncoding::UTF8BOM,
                                             TextEncoding::UTF16LE, TextEncoding::UTF16BE,
                                             TextEncoding::Latin1};
    CsvFormat format;
    format.Separator = separators[mode & 3];
    format.Quote = (mode & 4) ? '\0' : (mode & 8) ? '\'' : '"';
    format.Trim = (mode & 16) != 0;
    const TextEncoding encoding = encodings[(mode >> 5) % 5];

    Outcome whole = ReadAll(std::make_unique<CsvStringSource>(bytes), encoding, format);
    Outcome pieces =
        ReadAll(std::make_unique<PieceSource>(bytes, 1 + (mode % 7)), encoding, format);
    if (whole.records != pieces.records || whole.lines != pieces.lines ||
        whole.error != pieces.error)
        std::abort();
    for (size_t i = 1; i < whole.lines.size(); ++i)
        if (whole.lines[i] <= whole.lines[i - 1])
            std::abort();

    if (format.Quote == '\0' || !whole.error.empty())
        return 0;
    CsvExportOptions options;
    options.Separator = format.Separator;
    options.Quote = format.Quote;
    options.LineEnd = (mode & 1) ? "\r\n" : "\n";
    // Written with a byte-order mark, so a text that itself starts with
    // U+FEFF is not taken for one.
    std::string written = "\xEF\xBB\xBF";
    for (const auto& record : whole.records) {
        for (size_t i = 0; i < record.size(); ++i) {
            if (i)
                written.push_back(format.Separator);
            DataExport::AppendCsvField(written, record[i], options);
        }
        written += options.LineEnd;
    }
    Outcome again = ReadAll(std::make_unique<CsvStringSource>(written), TextEncoding::UTF8, format);
    if (again.records != whole.records || !again.error.empty())
        std::abort();
    return 0;
}
