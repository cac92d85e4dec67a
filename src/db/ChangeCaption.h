#pragma once
// What an entry of the change history did, in the words of the Edit menu's
// Undo and Redo ("Undo Edit cell customers.city", "Redo Delete 10,000 rows of
// orders") and of the status bar after an undo or redo ("Undone: ... (1 row)").
// Built from the entry's kind, its description and its tables' counts; a run
// of SQL is named by the tables it changed, never by its text.
#include "db/ChangeHistory.h"

#include <cstdint>
#include <string>

// "Edit cell customers.city", "Delete 10,000 rows of orders", "Run SQL on
// orders", "Import sales.csv": one line, at most about 60 characters.
std::string ChangeCaption(const ChangeEntry& entry);

// "1 row", "10,000 rows".
std::string RowCountText(int64_t rows);

// The status bar's text once an entry was undone (redone, reverted):
// "Undone: Edit cell customers.city (1 row)"; with rows skipped as they
// were in conflict, "(9,990 rows; 10 left as they were)".
std::string ChangeDoneText(const std::string& done, const ChangeEntry& entry, int64_t skipped);
