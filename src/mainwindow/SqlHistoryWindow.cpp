/*
 * Lists past SQL runs in a five-column grid under a filter field and passes a chosen run's SQL on.
 * ShowHistory sets the database path, and it and each change of the filter text go through Reload,
 * which refills mRuns and the grid together. A grid row is therefore also an index into mRuns,
 * which OpenRow depends on. CreateControls has to run first, since Reload uses the list without
 * testing for it.
 */
#include "mainwindow/SqlHistoryWindow.h"

#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "settingsdb/SettingsRecords.h"

#include <ctime>

namespace {

constexpr int kHistoryWidth = 720;
constexpr int kHistoryHeight = 420;
constexpr int kHistoryMargin = 12;
constexpr int kHistoryFilterHeight = 24;
// The longest SQL line the list shows of a run.
constexpr size_t kShownSQL = 200;

// Takes the first line of the trimmed SQL and marks what was left out: "SELECT *" with a second
// line below it is shown as "SELECT * …".
std::string HistorySQLLine(const std::string& sql) {
    const std::string trimmed = Text::Trim(sql);
    std::string line = trimmed.substr(0, trimmed.find_first_of("\r\n"));
    if (line.size() > kShownSQL) {
        size_t cut = kShownSQL;
        // Steps back over UTF-8 continuation bytes so that the cut falls between characters. With
        // a three-byte character at bytes 199 to 201, cut goes from 200 to 199 and the whole
        // character is left out.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line = line.substr(0, cut) + "\u2026";
    }
    if (line.size() < trimmed.size() && line.find("\u2026") == std::string::npos)
        line += " \u2026";
    return line;
}

} // namespace

void SqlHistoryWindow::Layout() {
    SetTitle("SQL History");
    SetBounds(120, 120, kHistoryWidth, kHistoryHeight);
    SetMinimumSize(360, 200);
    SetMaximumSize(32000, 32000);
    SetMenuBarVisible(false);
}

void SqlHistoryWindow::CreateControls() {
    mFilter = std::make_shared<TextField>();
    mFilter->Name = "FilterField";
    AddControl(mFilter);
    mFilter->SetBounds(kHistoryMargin, kHistoryMargin, kHistoryWidth - 2 * kHistoryMargin,
                       kHistoryFilterHeight);
    mFilter->LockRight = true;
    mFilter->SetTabIndex(0);
    // Named for a screen reader: no label stands by them.
    mFilter->SetAccessibleName("Filter");
    mFilter->TextChanged = [this] { Reload(); };

    mList = std::make_shared<Listbox>();
    mList->Name = "HistoryList";
    AddControl(mList);
    // 48 with these constants, which leaves the list 420 - 48 - 12 = 360 high.
    const int top = kHistoryMargin * 2 + kHistoryFilterHeight;
    mList->SetBounds(kHistoryMargin, top, kHistoryWidth - 2 * kHistoryMargin,
                     kHistoryHeight - top - kHistoryMargin);
    mList->LockRight = true;
    mList->LockBottom = true;
    mList->SetTabIndex(1);
    mList->SetAccessibleName("SQL History");
    mList->SetColumnCount(5);
    mList->SetHasHeading(true);
    mList->SetHeading(0, "Time");
    mList->SetHeading(1, "Duration");
    mList->SetHeading(2, "Rows");
    mList->SetHeading(3, "Outcome");
    mList->SetHeading(4, "SQL");
    mList->SetColumnWidths("140,70,60,160,*");
    mList->DoubleClick = [this] { OpenRow(mList->ListIndex()); };
    mList->CellKeyDown = [this](int64_t row, int, const std::string& key) {
        if (key != "\r" && key != "\x03")
            return false;
        return OpenRow(row);
    };
}

void SqlHistoryWindow::ShowHistory(const std::string& databasePath) {
    mDatabasePath = databasePath;
    SetTitle("SQL History \u2014 " + FolderItem(databasePath).Name());
    Reload();
}

void SqlHistoryWindow::Reload() {
    mRuns = SqlHistory::List(mDatabasePath, mFilter ? mFilter->Text() : std::string());
    mList->DeleteAllRows();
    for (const SqlHistoryEntry& run : mRuns)
        mList->AddRow({FormatTime(run.StartedAt), std::to_string(run.DurationMs) + " ms",
                       std::to_string(run.Rows), run.Outcome, HistorySQLLine(run.SQL)});
}

bool SqlHistoryWindow::OpenRow(int64_t row) {
    // A negative row is refused here, before the cast to size_t would make it a huge index.
    if (row < 0 || row >= int64_t(mRuns.size()))
        return false;
    // The result says that the row exists, so it is true even when OpenSQL is not set.
    if (OpenSQL)
        OpenSQL(mRuns[size_t(row)].SQL);
    return true;
}

std::string SqlHistoryWindow::FormatTime(int64_t millisecondsSince1970) {
    // Milliseconds are dropped, not rounded: 1999 gives second 1.
    const std::time_t seconds = std::time_t(millisecondsSince1970 / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
