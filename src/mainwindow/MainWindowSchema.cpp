// The commands on the whole database or one schema object that need no
// page: vacuum, analyze, integrity check, drop, rename, the schema export
// and the sample database's script.
#include "mainwindow/MainWindow.h"

#include "app/DialogFolders.h"
#include "app/Resources.h"
#include "db/ChangeHistory.h"
#include "db/GlobalHelpers.h"
#include "db/SchemaHelpers.h"
#include "dialogs/ReportWindow.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The script's piece from start to the next ";" and line feed, trimmed (it
// may be empty); start moves past it, beyond the script's end after the last.
std::string NextScriptPiece(const std::string& script, size_t& start) {
    const size_t end = script.find(";\n", start);
    std::string piece =
        Trimmed(script.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? script.size() + 1 : end + 2;
    return piece;
}

} // namespace

void MainWindow::RunTool(const std::string& what, const std::string& status,
                         std::function<std::function<void()>()> work) {
    if (!mDBController || RefusedWhileHeld("done"))
        return;
    DatabaseController::HoldingPtr holding = mDBController->Hold(what, [this] {
        if (mToolThread) {
            mToolThread->Kill();
            mToolThread.reset();
        }
    });
    if (!holding)
        return;
    UpdateStatus(status);
    // The statement yields from inside its step, so the window answers all
    // along; the report waits for the hold to end and runs on the main
    // thread, where message boxes belong.
    mToolThread = std::make_shared<Thread>();
    mToolThread->RunEvent = [this, holding, work]() mutable {
        DatabaseController::HoldingPtr held = std::move(holding);
        std::function<void()> report = work();
        if (auto self = weak_from_this().lock())
            if (report)
                mDBController->WhenFree(self, "ToolReport", std::move(report));
    };
    mToolThread->Run();
}

bool MainWindow::_DatabaseVacuumDatabase_Action() {
    if (RefusedWhileReadOnly())
        return true;
    RunTool("a vacuum", "Vacuuming the database\u2026", [this]() -> std::function<void()> {
        mDBController->Vacuum();
        std::string outcome = mDBController->OutcomeText();
        return [this, outcome] { UpdateStatus(outcome); };
    });
    return true;
}

void MainWindow::AnalyzeDatabase() {
    RunTool("an analysis", "Analyzing the database\u2026", [this]() -> std::function<void()> {
        mDBController->SQLExecute("ANALYZE");
        bool failed = mDBController->Error();
        std::string outcome = mDBController->OutcomeText();
        // The outcome goes to the status bar as vacuum's does; the note that
        // the tables were analyzed only follows a success.
        return [this, failed, outcome] {
            UpdateStatus(outcome);
            if (!failed)
                MessageBox::Show("The tables and indices in the database have been analyzed to "
                                 "optimize performance.");
        };
    });
}

std::optional<std::vector<std::string>> MainWindow::IntegrityRows() {
    if (!mDBController || !mDBController->IsASQLiteDatabase())
        return std::nullopt;
    RecordSetPtr rs = mDBController->SQLSelect("PRAGMA INTEGRITY_CHECK");
    if (!rs)
        return std::nullopt;
    std::vector<std::string> rows;
    for (; !rs->IsEOF(); rs->MoveNext())
        rows.push_back(rs->IdxField(1).StringValue());
    rs->Close();
    return rows;
}

void MainWindow::IntegrityCheck() {
    RunTool("an integrity check", "Checking the database\u2026", [this]() -> std::function<void()> {
        std::optional<std::vector<std::string>> rows = IntegrityRows();
        std::string outcome = mDBController->OutcomeText();
        return [this, rows, outcome] {
            UpdateStatus(rows ? std::string() : outcome);
            ShowIntegrityRows(rows);
        };
    });
}

void MainWindow::ShowIntegrityRows(const std::optional<std::vector<std::string>>& rows) {
    if (!rows)
        return;
    std::vector<std::string> problems;
    for (const std::string& row : *rows) {
        if (Text::EqualsIgnoreCase(row, "ok")) {
            MessageBox::Show("The database is OK.");
            break;
        }
        problems.push_back(row);
    }
    if (problems.empty())
        return;
    std::string text = "The database has errors: ";
    for (const std::string& p : problems) {
        text += '\n';
        text += p;
    }
    // Up to a hundred lines: a long list scrolls in a window of its own.
    ReportWindow::Show(this, "Integrity Check", text);
}

void MainWindow::ForeignKeyCheck() {
    RunTool("a foreign key check", "Checking the foreign keys\u2026",
            [this]() -> std::function<void()> {
                auto violations = mDBController->ForeignKeyViolations();
                std::string reason = mDBController->ErrorMessage();
                return [this, violations, reason] {
                    UpdateStatus("");
                    if (!violations) {
                        MessageBox::ShowError("The foreign keys cannot be checked: " + reason);
                        return;
                    }
                    if (violations->empty()) {
                        MessageBox::Show("No row breaks a foreign key.");
                        return;
                    }
                    size_t n = violations->size();
                    std::string text = std::to_string(n) +
                                       (n == 1 ? " row breaks" : " rows break") + " a foreign key:";
                    // A list as long as a big table's is cut where nobody
                    // reads on; the count above tells the whole.
                    constexpr size_t kShown = 1000;
                    for (size_t i = 0; i < n && i < kShown; ++i) {
                        text += '\n';
                        text += VisibleText::Of(ForeignKeyCheck::Describe((*violations)[i]));
                    }
                    if (n > kShown) {
                        text += "\n\u2026 and ";
                        text += std::to_string(n - kShown);
                        text += " more";
                    }
                    ReportWindow::Show(this, "Foreign Key Check", text);
                };
            });
}

void MainWindow::DropTable() {
    if (!mCurrentObject || RefusedWhileHeld("dropped"))
        return;
    const std::string& type = mCurrentObject->Type;
    std::string explanation = "Dropping a " + type + " cannot be undone.";
    if (ChangeHistory* history = mDBController->History())
        if (const std::string ending = history->EndingText(); !ending.empty())
            explanation += " " + ending;
    MessageBox::Button answer = MessageBox::AskAction(
        "Would you like to drop " + type + " '" + VisibleText::Of(mCurrentObject->Name) + "'?",
        "Drop " + type, explanation);
    if (answer != MessageBox::Button::OK)
        return;
    if (mDBController->DropObject(*mCurrentObject)) {
        Reload();
        CloseTabsOfMissingObjects();
    }
}

int64_t MainWindow::RetitleObjectTab(const std::string& oldName, const std::string& newName) {
    auto tabs = Tabs();
    for (int64_t i = 1; i < tabs->tabCount(); ++i) {
        const std::string type = tabs->type(i);
        if ((Text::EqualsIgnoreCase(type, "Table") || Text::EqualsIgnoreCase(type, "View")) &&
            Text::EqualsIgnoreCase(tabs->caption(i), oldName)) {
            tabs->SetCaption(i, newName);
            return i;
        }
    }
    return -1;
}

void MainWindow::CloseTabsOfMissingObjects() {
    auto tabs = Tabs();
    for (int64_t i = tabs->tabCount() - 1; i >= 1; --i) {
        const std::string type = tabs->type(i);
        if (!Text::EqualsIgnoreCase(type, "Table") && !Text::EqualsIgnoreCase(type, "View"))
            continue;
        bool there = false;
        for (const DBObjectPtr& o : *mDBObjects)
            there = there || (Text::EqualsIgnoreCase(o->Name, tabs->caption(i)) &&
                              Text::EqualsIgnoreCase(o->Type, type));
        if (!there)
            tabs->removeTab(i);
    }
}

void MainWindow::RenameTable() {
    if (!mCurrentObject || !Text::EqualsIgnoreCase(mCurrentObject->Type, "table"))
        return;
    if (RefusedWhileHeld("renamed"))
        return;
    const std::string oldName = mCurrentObject->Name;
    std::optional<std::string> newName = mDialogs->RenameTable(*this, oldName);
    if (!newName || *newName == oldName)
        return;
    if (Trimmed(*newName).empty()) {
        MessageBox::Show("A table needs a name: \"" + VisibleText::Of(oldName) +
                         "\" keeps its name.");
        return;
    }
    if (!mDBController->RenameTable(oldName, *newName)) {
        // The table keeps its name; the user is told why.
        MessageBox::ShowError("The table \"" + VisibleText::Of(oldName) +
                              "\" could not be renamed to \"" + VisibleText::Of(*newName) +
                              "\": " + mDBController->ErrorMessage());
        return;
    }
    Reload();
    // The table's tab shows it under its new name, with what it now holds.
    int64_t tab = RetitleObjectTab(oldName, *newName);
    if (tab < 0)
        return;
    // Held here: the list stays whole while the page loads.
    const DatabaseController::SharedSchemaObjectsPtr objects = mDBObjects;
    for (const DBObjectPtr& o : *objects)
        if (Text::EqualsIgnoreCase(o->Type, "table") && o->Name == *newName)
            if (auto* page = dynamic_cast<TableTabCalls*>(Tabs()->Screen(tab).get()))
                page->Load(o, *objects);
}

std::string MainWindow::SchemaAsSQL() const {
    // Run back into an empty database, the text must create each object
    // after what it stands on: the tables first, then the indexes, views and
    // triggers, each group in the order the database created them.
    std::vector<DBObjectPtr> objects;
    if (mDBController)
        if (auto read = mDBController->SchemaObjects(true))
            objects = std::move(*read);
    // The tables a virtual table keeps its data in are made again by its own
    // CREATE VIRTUAL TABLE: written too, the replay would stop at them.
    std::vector<std::string> shadows;
    if (auto read = mDBController ? mDBController->ShadowTableNames() : std::nullopt)
        shadows = std::move(*read);
    std::string tables, others;
    for (const DBObjectPtr& o : objects) {
        if (Text::StartsWith(o->Name, "sqlite_", true))
            continue;
        if (Text::EqualsIgnoreCase(o->Type, "table") &&
            std::find(shadows.begin(), shadows.end(), o->Name) != shadows.end())
            continue;
        (Text::EqualsIgnoreCase(o->Type, "table") ? tables : others) +=
            SchemaHelpers::CompleteStatement(o->SQL) + "\n";
    }
    return tables + others + "\n";
}

void MainWindow::ExportSchemaAsSQL() {
    // The schema cannot be read in the middle of a run.
    if (RefusedWhileHeld("exported"))
        return;
    std::string text = SchemaAsSQL();
    SaveAsDialog dialog;
    const FolderItem database = mDBController ? mDBController->DatabaseFile() : FolderItem();
    std::string base = mDBController && mDBController->IsASQLiteDatabase() ? database.Name() : "";
    dialog.SuggestedFileName = GlobalHelpers::StripExtension(base) + ".sql";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Export, database);
    FolderItem file = dialog.ShowModalWithin(this);
    if (!file.IsValid())
        return;
    DialogFolders::Remember(DialogFolders::Kind::Export, file);
    if (!Files::WriteAtomically(file, text))
        MessageBox::ShowError("The schema could not be written to \"" + file.NativePath() + "\".");
}

void MainWindow::CreateSampleDatabase() {
    if (!mDBController || RefusedWhileHeld("written"))
        return;
    std::string script;
    try {
        script = Resources::SampleDatabaseSql();
    } catch (const IOException& e) {
        MessageBox::ShowError(std::string("The sample database script could not be read: ") +
                              e.what());
        return;
    }
    // The sample reaches the file whole and committed before the window
    // shows it, whatever AutoCommit says: another program then finds every
    // table, and nothing of it is left pending in a journal that a crash
    // would throw away. A statement that fails undoes all of it.
    std::string failure;
    {
        DatabaseController::Unit unit(*mDBController);
        if (!unit.IsActive())
            failure = mDBController->ErrorReason();
        for (size_t start = 0; failure.empty() && start <= script.size();) {
            std::string piece = NextScriptPiece(script, start);
            if (piece.empty())
                continue;
            mDBController->SQLExecute(piece);
            if (mDBController->Error()) {
                failure = "DB Error: " + mDBController->ErrorMessage() + "\nSQL: " + piece;
                unit.Undo();
            }
        }
        if (failure.empty())
            unit.Keep();
    }
    if (failure.empty()) {
        mDBController->Commit();
        if (mDBController->Error())
            MessageBox::Ask(mDBController->CommitFailureMessage(),
                            DatabaseController::CommitFailureExplanation, {MessageBox::Button::OK},
                            MessageBox::Kind::Caution);
    } else {
        MessageBox::ShowError("The sample database could not be created. " + failure);
    }
    Reload();
}

void MainWindow::RunScript(const std::string& script) {
    if (!mDBController)
        return;
    if (mScriptThread) {
        mScriptThread->Kill();
        mScriptThread.reset();
    }
    DatabaseController::HoldingPtr holding = mDBController->Hold("a script", [this] {
        if (mScriptThread) {
            mScriptThread->Kill();
            mScriptThread.reset();
        }
    });
    if (!holding) {
        RefusedWhileHeld("run");
        return;
    }
    // The window owns the thread and kills it before it goes. The script
    // holds the connection while it runs; the schema is read again after.
    mScriptThread = std::make_shared<Thread>();
    mScriptThread->RunEvent = [this, script, holding]() mutable {
        DatabaseController::HoldingPtr held = std::move(holding);
        RunScriptPieces(script);
    };
    mScriptThread->Run();
}

void MainWindow::RunScriptPieces(const std::string& script) {
    if (!mDBController)
        return;
    for (size_t start = 0; start <= script.size();) {
        std::string piece = NextScriptPiece(script, start);
        if (!piece.empty()) {
            mDBController->SQLExecute(piece);
            // A stopped script ends here, without a word.
            Cooperative::YieldPoint();
            if (mDBController->Error())
                MessageBox::ShowError("DB Error: " + mDBController->ErrorMessage() + "\n" +
                                      "SQL: " + piece);
        }
        Cooperative::YieldPoint();
    }
    // The schema is read again once the script has let go of the connection.
    if (auto self = weak_from_this().lock())
        mDBController->WhenFree(self, "ScriptReload", [this] { Reload(); });
}
