#pragma once
// One run of SQL from an editor as the history keeps it: its text and how
// it went, never any of the data it read or wrote.
#include <cstdint>
#include <string>

struct SqlHistoryEntry {
    // The database file it ran on (its full path).
    std::string DatabasePath;
    std::string SQL;
    // When it started, in milliseconds since 1970 (UTC).
    int64_t StartedAt = 0;
    int64_t DurationMs = 0;
    // The rows the grid showed at its end.
    int64_t Rows = 0;
    // The status text it ended with ("2 rows found", the error).
    std::string Outcome;
    bool Failed = false;
};
