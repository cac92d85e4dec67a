#pragma once
// The web addresses the program uses, in one place: the update server's
// download folder, and the three sites the Help menu opens.
#include <string>

namespace AppSettings {

inline const std::string ProductName = "Orvane";
// The update checker asks this folder for its description file.
inline const std::string UpdateServerAddress = "https://www.example.org/orvane/Download";
inline const std::string MakerWebSite = "https://www.example.org/orvane/";
inline const std::string SQLiteHomePage = "https://www.sqlite.org/";
inline const std::string SQLiteLanguagePage = "https://www.sqlite.org/lang.html";
inline const std::string SQLiteWebDomain = "SQLite.org";
inline const std::string ChinookWebSite = "https://www.example.com/chinook-database/";

} // namespace AppSettings
