#pragma once
// SqlSnippets: saved pieces of SQL, each a name and a text, shared by every
// database file, kept in the settings database's table SqlSnippet (made
// with the first snippet) on the Default connection, listed in the order
// they were made. Each change is committed at once. Names need not be
// unique: a snippet is known by its ID.
#include <cstdint>
#include <string>
#include <vector>

namespace SqlSnippets {

struct Snippet {
    int64_t ID = 0;
    std::string Name;
    std::string Text;
};

// Every snippet, oldest first; empty when there is no connection or table.
std::vector<Snippet> List();
// Adds a snippet; its ID, or 0 (nothing kept) when there is no connection
// or a step failed.
int64_t Add(const std::string& name, const std::string& text);
// False when there is no connection, no such snippet, or a step failed.
bool Rename(int64_t id, const std::string& name);
bool SetText(int64_t id, const std::string& text);
bool Delete(int64_t id);

} // namespace SqlSnippets
