#pragma once
// DatabaseWindow: what the application shell needs of the main window, the
// document window of one open database. The main window implements it; the
// shell finds main windows among the open windows by this interface.
#include "platform/FolderItem.h"

#include <string>

// What to do with a database beyond opening it: the command line's asks.
struct OpenRequest {
    // Opened read-only: nothing is written and no write lock is taken.
    bool ReadOnly = false;
    // A table's or view's page to open once the file is open.
    std::string Table;
    // A script to open in a new SQL editor.
    FolderItem Script;
    // A CSV file whose import window to start.
    FolderItem ImportCsv;
};

class DatabaseWindow {
public:
    virtual ~DatabaseWindow() = default;
    // Opens the database file in this window (nothing for an invalid file).
    // False when the file could not be opened: the window has shown why and
    // stays blank; the caller closes a window it made for the file. The
    // request's pages and windows follow once the window shows.
    virtual bool OpenDatabase(const FolderItem& file, const OpenRequest& request) = 0;
    bool OpenDatabase(const FolderItem& file) { return OpenDatabase(file, OpenRequest()); }
    // Fills the newly opened, empty database from the sample script.
    virtual void CreateSampleDatabase() = 0;
    // True while no database has been opened in the window.
    virtual bool Blank() const = 0;
    // The preferences changed (the Preferences window): the window takes
    // those it keeps for its database.
    virtual void PreferencesChanged() {}
};
