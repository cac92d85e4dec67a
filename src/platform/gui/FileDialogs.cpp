#include "platform/gui/FileDialogs.h"

#include "platform/gui/QtSupport.h"
#include "platform/gui/Window.h"

#include <QApplication>
#include <QFileDialog>

#include <deque>

namespace FileDialogs {
namespace {
bool gScripted = false;
std::deque<FolderItem> gAnswers;
std::vector<Shown> gShown;

FolderItem Answer(Shown s) {
    gShown.push_back(std::move(s));
    if (gAnswers.empty())
        return FolderItem();
    FolderItem f = gAnswers.front();
    gAnswers.pop_front();
    return f;
}

FolderItem Run(Shown::Kind kind, const std::string& title, const std::string& suggested,
               const FolderItem& folder, Window* parent) {
    if (gScripted || !QApplication::instance())
        return Answer({kind, title, suggested, parent});
    QFileDialog dialog(parent ? parent->NativeWidget() : nullptr, QtSupport::ToQ(title));
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (folder.IsValid())
        dialog.setDirectory(QtSupport::ToQ(folder.NativePath()));
    if (kind == Shown::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!suggested.empty())
            dialog.selectFile(QtSupport::ToQ(suggested));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FolderItem();
    return FolderItem::FromPath(QtSupport::FromQ(dialog.selectedFiles().first()));
}
} // namespace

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
const std::vector<Shown>& ShownDialogs() {
    return gShown;
}
} // namespace FileDialogs

using FileDialogs::Shown;

FolderItem OpenDialog::ShowModal() {
    return ShowModalWithin(nullptr);
}

FolderItem OpenDialog::ShowModalWithin(Window* parent) {
    return FileDialogs::Run(Shown::Kind::Open, Title, "", InitialFolder, parent);
}

FolderItem SaveAsDialog::ShowModal() {
    return ShowModalWithin(nullptr);
}

FolderItem SaveAsDialog::ShowModalWithin(Window* parent) {
    return FileDialogs::Run(Shown::Kind::Save, Title, SuggestedFileName, InitialFolder, parent);
}
