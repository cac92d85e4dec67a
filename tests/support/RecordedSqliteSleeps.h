#pragma once
// SQLite's waits without the wall clock. While a RecordedSqliteSleeps lives,
// connections opened use a file layer (VFS) that is the default one except
// for its sleep: each sleep SQLite asks for (the busy handler's waits, say)
// is added up and returns at once. A test reads how long SQLite waited, and
// does not wait for it. Connections opened under it must be closed before it
// ends.
#include <sqlite3.h>

#include <cstdint>

class RecordedSqliteSleeps {
public:
    RecordedSqliteSleeps() : mBase(sqlite3_vfs_find(nullptr)) {
        mVfs = *mBase;
        mVfs.zName = "orvane-test-recorded-sleeps";
        mVfs.pNext = nullptr;
        mVfs.xSleep = &Sleep;
        sMicroseconds = 0;
        sqlite3_vfs_register(&mVfs, 1);
    }
    ~RecordedSqliteSleeps() { sqlite3_vfs_unregister(&mVfs); }
    RecordedSqliteSleeps(const RecordedSqliteSleeps&) = delete;
    RecordedSqliteSleeps& operator=(const RecordedSqliteSleeps&) = delete;

    // The milliseconds SQLite has slept so far.
    int64_t Milliseconds() const { return sMicroseconds / 1000; }

private:
    static int Sleep(sqlite3_vfs*, int microseconds) {
        sMicroseconds += microseconds;
        return microseconds;
    }
    static inline int64_t sMicroseconds = 0;
    sqlite3_vfs* mBase;
    sqlite3_vfs mVfs;
};
