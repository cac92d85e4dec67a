#pragma once
// DatabaseWindow: what the application shell needs of the main window, the
// document window of one open database. The main window implements it; the
// shell finds main windows among the open windows by this interface.
#include "platform/FolderItem.h"

class DatabaseWindow {
public:
    virtual ~DatabaseWindow() = default;
    // Opens the database file in this window (nothing for an invalid file).
    // False when the file could not be opened: the window has shown why and
    // stays blank; the caller closes a window it made for the file.
    virtual bool OpenDatabase(const FolderItem& file) = 0;
    // Fills the newly opened, empty database from the sample script.
    virtual void CreateSampleDatabase() = 0;
    // True while no database has been opened in the window.
    virtual bool Blank() const = 0;
};
