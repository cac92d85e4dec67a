#include "db/ChangeCaption.h"

#include "platform/NumberText.h"
#include "platform/Text.h"

#include <string_view>

namespace {

constexpr size_t kLongestCaption = 60;

// The text's first line, cut (at a character's start) to the longest a menu
// item should be, with "…" where it was cut.
std::string OneShortLine(std::string_view text) {
    text = text.substr(0, text.find_first_of("\r\n"));
    std::string line = Text::Trim(text);
    if (line.size() <= kLongestCaption)
        return line;
    size_t cut = kLongestCaption;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    line.resize(cut);
    return Text::Trim(line) + "\u2026";
}

// The tables as a run of SQL names them: "orders", "orders and items",
// "3 tables".
std::string TablesNamed(const ChangeEntry& entry) {
    const auto& t = entry.tables;
    if (t.size() == 1)
        return t[0].table;
    if (t.size() == 2)
        return t[0].table + " and " + t[1].table;
    return NumberText::Grouped(int64_t(t.size())) + " tables";
}

} // namespace

std::string RowCountText(int64_t rows) {
    return NumberText::Grouped(rows) + (rows == 1 ? " row" : " rows");
}

std::string ChangeCaption(const ChangeEntry& entry) {
    switch (entry.kind) {
    case ChangeKind::DeleteRows: {
        // The table the rows were deleted from (the description names it;
        // a cascade may have changed others, which the count leaves out).
        constexpr std::string_view kFrom = "Delete Rows from ";
        const std::string named =
            Text::StartsWith(entry.what, kFrom) ? entry.what.substr(kFrom.size()) : std::string();
        const ChangeTableCount* table = nullptr;
        for (const ChangeTableCount& t : entry.tables)
            if (t.table == named || (!table && t.deleted > 0))
                table = &t;
        if (!table)
            break;
        return OneShortLine("Delete " + RowCountText(table->deleted) + " of " + table->table);
    }
    case ChangeKind::SqlRun:
        if (entry.tables.empty())
            return "Run SQL";
        return OneShortLine("Run SQL on " + TablesNamed(entry));
    case ChangeKind::CellEdit:
    case ChangeKind::NewRow:
    case ChangeKind::Import:
    case ChangeKind::Paste:
    case ChangeKind::Pragma:
    case ChangeKind::Revert:
    case ChangeKind::Other:
        break;
    }
    std::string line = OneShortLine(entry.what);
    return line.empty() ? std::string(ChangeKindName(entry.kind)) : line;
}

std::string ChangeDoneText(const std::string& done, const ChangeEntry& entry, int64_t skipped) {
    const int64_t rows = entry.RowCount();
    std::string count = RowCountText(rows - skipped);
    if (skipped > 0)
        count += "; " + NumberText::Grouped(skipped) + " left as they were";
    return done + ": " + ChangeCaption(entry) + " (" + count + ")";
}
