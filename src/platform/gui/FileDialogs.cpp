/*
 * Turns the fields of the three dialog classes into one Shown record and passes it to Run, which
 * settles the starting folder and then either takes an answer from the script or builds, shows and
 * reads a QFileDialog. The script's flag, its queue of answers and the record of dialogs are
 * shared by open, save and folder dialogs alike, so answers are used up in the order the dialogs
 * come, whatever their kind. A default FolderItem stands for "nothing chosen" on each path.
 */
#include "platform/gui/FileDialogs.h"

#include "platform/Text.h"
#include "platform/gui/Application.h"
#include "platform/gui/FileType.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowPlacement.h"

#include <QApplication>
#include <QFileDialog>

#include <deque>

namespace FileDialogs {
namespace {
bool gScripted = false;
std::deque<FolderItem> gAnswers;
// Outlives EndScript, so a test can still look at it afterwards; the next BeginScript empties it.
std::vector<Shown> gShown;

// Records the dialog before looking for an answer, so it is recorded even when the queue has run
// out. With one answer queued, a second dialog gets an invalid item, as if cancelled.
FolderItem Answer(Shown s) {
    gShown.push_back(std::move(s));
    if (gAnswers.empty())
        return FolderItem();
    FolderItem f = gAnswers.front();
    gAnswers.pop_front();
    return f;
}

FolderItem Run(Shown s, const FolderItem& initial) {
    const FolderItem folder = StartFolder(initial);
    // The record holds the folder settled on, not the one asked for, as it does for a dialog shown
    // for real.
    s.initialFolder = folder;
    const Shown::Kind kind = s.kind;
    // Qt cannot make a widget without its application object, so such a run takes the scripted
    // path too; with no script the queue is empty and the dialog counts as cancelled.
    if (gScripted || !QApplication::instance())
        return Answer(std::move(s));
    // A quit that asks nothing is under way: nobody chooses a file.
    if (Application* app = Application::Instance(); app && app->QuitsUnasked())
        return FolderItem();
    Window* parent = s.parent;
    const std::string& title = s.title;
    const std::string& suggested = s.suggestedFileName;
    QFileDialog dialog(parent ? parent->NativeWidget() : nullptr, QtSupport::ToQ(title));
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    WindowPlacement::PlaceWhenShown(&dialog, dialog.parentWidget());
    // With no valid folder to give, the directory is left to Qt.
    if (folder.IsValid())
        dialog.setDirectory(QtSupport::ToQ(folder.NativePath()));
    if (kind == Shown::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        QStringList filters;
        for (const std::string& f : NameFilters(s.filter))
            filters << QtSupport::ToQ(f);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
    } else if (kind == Shown::Kind::Folder) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // A native dialog may ignore label texts, so a prompt forces Qt's own dialog; without a
        // prompt the platform's dialog may be used.
        if (!s.prompt.empty()) {
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setLabelText(QFileDialog::FileName, QtSupport::ToQ(s.prompt));
        }
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!suggested.empty())
            dialog.selectFile(QtSupport::ToQ(suggested));
        if (!s.prompt.empty()) {
            // The prompt stands in the dialog itself, not in a native one.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setLabelText(QFileDialog::FileName, QtSupport::ToQ(s.prompt));
        }
    }
    // exec runs its own event loop until the dialog closes. The test for an empty selection guards
    // the call of first() below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FolderItem();
    return FolderItem::FromPath(QtSupport::FromQ(dialog.selectedFiles().first()));
}
} // namespace

FolderItem StartFolder(const FolderItem& initial) {
    if (initial.IsDirectory())
        return initial;
    return SpecialFolder::Documents();
}

void BeginScript(std::vector<FolderItem> answers) {
    gScripted = true;
    gAnswers.assign(answers.begin(), answers.end());
    gShown.clear();
}

void EndScript() {
    gScripted = false;
    gAnswers.clear();
}

bool IsScripted() {
    return gScripted;
}

// Keeps the order of the filter, not of the registry. With SQL (".sql") and Text (".txt;.log")
// registered, "text; sql" gives "Text (*.txt *.log)" and "SQL (*.sql)".
std::vector<std::string> NameFilters(const std::string& filter) {
    std::vector<std::string> out;
    for (const std::string& raw : Text::Split(filter, ";")) {
        const std::string name = Text::Trim(raw);
        for (const FileTypePtr& type : FileType::Registered()) {
            // Without the test for an empty name, a stray ";" would match a registered type that
            // has no name.
            if (!type || name.empty() || !Text::EqualsIgnoreCase(type->Name, name))
                continue;
            std::string patterns;
            for (const std::string& ext : Text::Split(type->Extensions, ";")) {
                const std::string e = Text::Trim(ext);
                if (!e.empty())
                    patterns += (patterns.empty() ? "*" : " *") + e;
            }
            if (!patterns.empty())
                out.push_back(type->Name + " (" + patterns + ")");
            // The first type of a name settles it: a later one of the same name is not looked at,
            // even when the first has no extensions and so adds no filter.
            break;
        }
    }
    return out;
}
// Hands out the live list, not a copy: the next scripted dialog may move its elements.
const std::vector<Shown>& ShownDialogs() {
    return gShown;
}
} // namespace FileDialogs

using FileDialogs::Shown;

FolderItem OpenDialog::ShowModal() {
    return ShowModalWithin(nullptr);
}

FolderItem OpenDialog::ShowModalWithin(Window* parent) {
    // The values follow the order of Shown's fields; the last, the starting folder, is filled in
    // by Run.
    return FileDialogs::Run({Shown::Kind::Open, Title, "", Filter, "", parent, FolderItem()},
                            InitialFolder);
}

FolderItem SaveAsDialog::ShowModal() {
    return ShowModalWithin(nullptr);
}

FolderItem SaveAsDialog::ShowModalWithin(Window* parent) {
    return FileDialogs::Run(
        {Shown::Kind::Save, Title, SuggestedFileName, "", PromptText, parent, FolderItem()},
        InitialFolder);
}

FolderItem SelectFolderDialog::ShowModal() {
    return ShowModalWithin(nullptr);
}

FolderItem SelectFolderDialog::ShowModalWithin(Window* parent) {
    return FileDialogs::Run({Shown::Kind::Folder, Title, "", "", PromptText, parent, FolderItem()},
                            InitialFolder);
}
