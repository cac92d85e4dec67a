/*
 * Stamps a run's start on two clocks, then combines them with the run's text and outcome into a
 * history entry.
 */
#include "pages/SqlRunHistory.h"

void SqlRunHistory::Begin() {
    mStartedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    mClock = std::chrono::steady_clock::now();
}

SqlHistoryEntry SqlRunHistory::Entry(std::string sql, const std::string& databasePath,
                                     const std::string& outcome, bool failed, int64_t rows) const {
    SqlHistoryEntry run;
    run.DatabasePath = databasePath;
    run.SQL = std::move(sql);
    run.StartedAt = mStartedAt;
    // Measured from Begin on the steady clock, so setting the system time during a run can't
    // distort it.
    run.DurationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - mClock)
                         .count();
    run.Rows = rows;
    run.Outcome = outcome;
    run.Failed = failed;
    return run;
}
