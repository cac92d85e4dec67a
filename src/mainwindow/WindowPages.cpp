/*
 * Adapts the page library's pages to what the main window expects and hands them out through one
 * shared factory. EditorPage is both the control placed in a tab and the SQLEditorPage the window
 * finds by a dynamic cast. Commands and questions go down from the interface to SQLEditorScreen,
 * while its callbacks come back up through the interface's callbacks of the same names.
 */
#include "mainwindow/WindowPages.h"

#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"

namespace {

// The page library's SQL editor page, seen through the window's interface;
// its TableDetailsScreen implements TableTabCalls itself.
class EditorPage : public SQLEditorScreen, public SQLEditorPage {
public:
    EditorPage() {
        // Both bases have a RunningChanged, so each use names its base. The interface's callback
        // is looked up when the event comes, not now, so the window can set it after the page is
        // made.
        SQLEditorScreen::RunningChanged = [this] {
            if (SQLEditorPage::RunningChanged)
                SQLEditorPage::RunningChanged();
        };
        SQLEditorScreen::RunRecorded = [this](const SqlHistoryEntry& run) {
            if (SQLEditorPage::RunRecorded)
                SQLEditorPage::RunRecorded(run);
        };
        SQLEditorScreen::FollowLink = [this](const TableView& target) {
            if (SQLEditorPage::FollowLink)
                SQLEditorPage::FollowLink(target);
        };
    }
    void ProcessCommand(const std::string& command) override {
        // The base's name is needed: without it the call would come back to this override and
        // never end.
        SQLEditorScreen::ProcessCommand(command);
    }
    void SetStatusText(const std::shared_ptr<StatusTextSink>& status) override {
        StatusText = status;
    }
    void SetSQLFieldFocus() override { SQLEditorScreen::SetSQLFieldFocus(); }
    std::string SQLCommand() const override { return SQLEditorScreen::SQLCommand(); }
    bool IsRunning() const override { return SQLEditorScreen::RunInProgress(); }
    bool HasUnsavedText() const override { return SQLEditorScreen::HasUnsavedText(); }
    bool SaveText() override { return SQLEditorScreen::SaveSQL(); }
    bool HasSelection() const override { return SQLEditorScreen::HasSelection(); }
    void SetUnsavedText(const std::string& text) override { SetSQLCommand(text); }
    void InsertAtCaret(const std::string& text) override { SQLEditorScreen::InsertAtCaret(text); }
    std::string ScriptFile() const override {
        const FolderItem file = SQLEditorScreen::ScriptFile();
        // An invalid FolderItem stands for no script file and becomes the empty path that the
        // interface promises.
        return file.IsValid() ? file.NativePath() : std::string();
    }
    void ReopenScript(const std::string& path, bool readText) override {
        if (!path.empty())
            SQLEditorScreen::ReopenScript(FolderItem::FromPath(path), readText);
    }
};

class LibraryPages : public WindowPages {
public:
    ControlPtr MakeTableDetailsScreen(const DatabaseControllerPtr& controller) override {
        auto page = std::make_shared<TableDetailsScreen>();
        page->Constructor(controller);
        return page;
    }
    ControlPtr MakeSQLEditorScreen(const DatabaseControllerPtr& controller) override {
        // Made as an EditorPage, not a plain SQLEditorScreen, since only the former can be cast to
        // SQLEditorPage.
        auto page = std::make_shared<EditorPage>();
        page->Constructor(controller);
        return page;
    }
};

} // namespace

std::shared_ptr<WindowPages> WindowPages::Library() {
    // Made at the first call and then shared by every caller, which works because LibraryPages
    // keeps no state.
    static const auto library = std::make_shared<LibraryPages>();
    return library;
}
