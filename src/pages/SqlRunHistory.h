#pragma once
// SqlRunHistory: what the SQL page tells the history of each run: the SQL
// that ran (the part of the editor's text the run covered), the database
// file, when the run began (milliseconds since the epoch), how long it took
// (on the steady clock), the rows it found and its outcome as the status
// bar showed it.
#include "db/SqlHistoryEntry.h"

#include <chrono>
#include <cstdint>
#include <string>

class SqlRunHistory {
public:
    // A run begins now.
    void Begin();
    // The entry of the run begun last, ending now, which ran the SQL.
    SqlHistoryEntry Entry(std::string sql, const std::string& databasePath,
                          const std::string& outcome, bool failed, int64_t rows) const;

private:
    int64_t mStartedAt = 0;
    std::chrono::steady_clock::time_point mClock;
};
