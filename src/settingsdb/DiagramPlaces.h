#pragma once
// Where the boxes of a database file's schema diagram stand, and which are
// hidden, kept per database file (its path) in the settings database's
// table DiagramPlace: one row per table or view whose box has a place.
#include <string>
#include <vector>

namespace DiagramPlaces {

struct Entry {
    std::string Table;
    double X = 0, Y = 0;
    bool Hidden = false;
};

// Replaces the file's places by these, in one transaction on the Default
// connection (the table made the first time): a failure keeps the old
// ones. False when there is no connection or file, or a step failed.
bool Save(const std::string& databasePath, const std::vector<Entry>& places);
// The file's places, in the order saved; empty when there are none, no
// table yet or no connection.
std::vector<Entry> Load(const std::string& databasePath);

} // namespace DiagramPlaces
