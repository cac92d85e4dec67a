// The CSV import alone, as a program of its own, for the import benchmark
// (db_importexport.cpp) to run beside the sqlite3 shell's .import: it links
// only the database library and what that needs, so that its peak resident
// size is the import's and not a benchmark program's.
//
// import_csv FILE.csv DATABASE ROWS: imports FILE into a new table t of a new
// DATABASE and commits; prints the resident size before the import and the
// peak after it (kB); exits 0 when ROWS rows went in.
#include "db/CsvImporter.h"
#include "platform/SQLiteDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long long StatusKB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atoll(line.c_str() + key.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE.csv DATABASE ROWS\n", argv[0]);
        return 2;
    }
    const long long before = StatusKB("VmRSS");
    SQLiteDatabase db;
    db.DatabaseFile = FolderItem(argv[2]);
    if (!db.CreateDatabaseFile()) {
        std::fprintf(stderr, "the database could not be made\n");
        return 1;
    }
    CsvImportOptions options;
    options.Table = "t";
    const CsvImportResult r = CsvImporter::Run(db, FolderItem(argv[1]), options);
    db.Commit();
    db.Close();
    std::printf("%lld %lld\n", before, StatusKB("VmHWM"));
    if (!r.Done || r.Rows != std::atoll(argv[3])) {
        std::fprintf(stderr, "the import failed: %s\n", r.Error.c_str());
        return 1;
    }
    return 0;
}
