#pragma once
// Open and save dialogs, and the folder chooser. Each returns the chosen
// file (or folder), or an invalid reference when the user cancelled. The save dialog asks before it
// returns a file that exists, so a file it returns may be replaced.
//
// A dialog starts in InitialFolder; without one (or when it is gone) in the
// user's documents folder, never in the program's working folder.
//
// Test seam: while scripted, no dialog is shown; each one is recorded and
// answered with the next scripted file (an invalid reference: cancelled).
#include "platform/FolderItem.h"

#include <string>
#include <vector>

class Window;

class OpenDialog {
public:
    std::string Title;
    FolderItem InitialFolder;
    // The names of registered file types (see FileType.h), separated by ";":
    // the dialog lists the files of those types. Empty: every file.
    std::string Filter;
    // Modal to the whole application.
    FolderItem ShowModal();
    // Modal within the parent window (to the application when none).
    FolderItem ShowModalWithin(Window* parent);
};

class SaveAsDialog {
public:
    std::string Title;
    std::string SuggestedFileName;
    // The line the dialog shows beside the file name.
    std::string PromptText;
    FolderItem InitialFolder;
    FolderItem ShowModal();
    FolderItem ShowModalWithin(Window* parent);
};

// Chooses a folder (one that exists, or one the dialog makes); it lists
// folders only.
class SelectFolderDialog {
public:
    std::string Title;
    // The line the dialog shows beside the folder's name.
    std::string PromptText;
    FolderItem InitialFolder;
    FolderItem ShowModal();
    FolderItem ShowModalWithin(Window* parent);
};

namespace FileDialogs {
struct Shown {
    enum class Kind { Open, Save, Folder } kind;
    std::string title;
    std::string suggestedFileName;
    std::string filter;
    std::string prompt;
    // The window the dialog was modal within, or none.
    Window* parent = nullptr;
    // The folder the dialog started in.
    FolderItem initialFolder;
};
// The folder a dialog given this initial folder starts in.
FolderItem StartFolder(const FolderItem& initial);
void BeginScript(std::vector<FolderItem> answers = {});
void EndScript();
bool IsScripted();
// The dialog's name filters for a filter of file type names: one per
// registered type named ("SQL (*.sql)"); unknown names are left out.
std::vector<std::string> NameFilters(const std::string& filter);
const std::vector<Shown>& ShownDialogs();
} // namespace FileDialogs
