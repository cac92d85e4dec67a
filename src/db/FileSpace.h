#pragma once
// How a database file uses its space: each table and index with its pages
// and bytes, its share of the file and its rows (entries, for an index), and
// the file's free pages, read from the engine's dbstat table one b-tree at a
// time, so that a thread reports its progress between the reads; on a
// cooperative thread each read yields from inside its step. Read on the main
// thread it never yields (it turns no event loop), for a small file read
// as a page loads. The objects come sorted by size,
// biggest first. The pages that belong to no b-tree and are not free (the
// pointer-map pages of an auto-vacuum file, the lock-byte page of a file
// over 1 GiB) are counted as OtherPages, so that the objects, the free pages
// and those make up the whole file.
//
// Free bytes are what a VACUUM would give back, at most: its estimate.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DatabaseController;

namespace FileSpace {

struct Object {
    std::string name;
    std::string type;  // "table" or "index"
    std::string table; // an index's table; a table's own name
    int64_t pages = 0;
    int64_t bytes = 0;
    int64_t rows = 0;
    double share = 0; // of the file's bytes, 0 to 1
};

struct Report {
    bool ok = false;
    std::string error;
    std::vector<Object> objects;
    int64_t pageSize = 0;
    int64_t pageCount = 0;
    int64_t freePages = 0;
    int64_t otherPages = 0;
    int64_t FileBytes() const { return pageCount * pageSize; }
    int64_t VacuumEstimate() const { return freePages * pageSize; }
};

// Told the pages read so far and the file's page count; false stops the
// read (the report is then not ok, with the error "Stopped").
using Progress = std::function<bool(int64_t done, int64_t total)>;

// The report of the main database of the controller's connection. The
// caller holds the connection (on a thread, for a big file).
Report Read(DatabaseController& db, const Progress& progress = nullptr);

// "1.5 MB", "812 KB", "96 bytes": a size for the page.
std::string SizeText(int64_t bytes);

} // namespace FileSpace
