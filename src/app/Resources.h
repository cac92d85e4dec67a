#pragma once
// Named accessors for the data files that ship beside the program. Each one
// loads its file by name on the first call, keeps it and hands the kept copy
// to every later caller.
#include <string>

namespace Resources {

// The folder the data files are loaded from.
std::string ResourceFolderPath();

// The whole text of the settings-database schema script "Tarnwick.sql".
// When the first load fails it raises IOException; later calls then return
// the empty text.
const std::string& SettingsSchemaSql();

} // namespace Resources
