#pragma once
// The web addresses the program uses, in one place: the update server's
// download folder, the sites the Help menu opens and the documentation site
// the SQL reference window shows; and the key that update installers must be
// signed with. Every address is https.
#include <string>

namespace AppSettings {

inline const std::string ProductName = "Orvane";
// The version the About window and --version show.
inline constexpr int MajorVersion = 4;
inline constexpr int MinorVersion = 4;
inline constexpr int BugVersion = 1;
inline const std::string Version = "4.4.1";
// The update checker asks this folder for its description file.
inline const std::string UpdateServerAddress = "https://www.example.org/orvane/Download";
inline const std::string MakerWebSite = "https://www.example.org/orvane/";
inline const std::string SQLiteHomePage = "https://www.sqlite.org/";
inline const std::string SQLiteLanguagePage = "https://www.sqlite.org/lang.html";
inline const std::string SQLiteWebDomain = "SQLite.org";
// The SQL reference window loads pages of this host only, over https.
inline const std::string SQLiteDocumentationHost = "www.sqlite.org";
// The publisher's Ed25519 public key (hexadecimal): an update installer is
// started only with a valid detached signature made with its private key.
inline const std::string UpdatePublisherKey =
    "e17563471c3c7d563c26f24027900bab0e760ccde72673b930fbf98961be54b3";
inline const std::string ChinookWebSite = "https://www.example.com/chinook-database/";

} // namespace AppSettings
