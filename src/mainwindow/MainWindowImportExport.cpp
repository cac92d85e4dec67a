// The import of a CSV file into a table and the exports of tables, a query
// result or the whole database (CSV, JSON, SQL dump): the menu commands, the
// thread each runs on and what the user is told afterwards.
#include "mainwindow/MainWindow.h"

#include "app/DialogFolders.h"
#include "db/CsvImporter.h"
#include "db/DataExport.h"
#include "db/GlobalHelpers.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"
#include "prefs/PreferencesModule.h"

#include <algorithm>

namespace {

// The text starts with a space so that a caller can append it straight to a message; an unknown
// total of zero or less adds nothing.
std::string Percent(int64_t done, int64_t total) {
    if (total <= 0)
        return "";
    // Integer division rounds down, so 199 of 200 gives " 99%". The clamp holds the figure at 100
    // if done runs past total.
    return " " + std::to_string(std::clamp<int64_t>(done * 100 / total, 0, 100)) + "%";
}

std::string Rows(int64_t n) {
    return std::to_string(n) + (n == 1 ? " row" : " rows");
}

// A table's name as a file name: no folder separators, no NUL.
std::string FileNameFor(const std::string& table, const std::string& extension) {
    std::string name = table;
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    // The extension is added after this check, so an empty table name gives "table.csv" rather
    // than a bare ".csv". A name such as "a/b" has already become "a_b".
    if (name.empty() || name == "." || name == "..")
        name = "table";
    return name + extension;
}

} // namespace

// Keeps the order of mDBObjects and leaves out views, other object types and the "sqlite_" names
// that SQLite reserves for itself. ExportData also uses the size of this list to tell whether a
// dump covers all tables.
std::vector<std::string> MainWindow::TableNames() const {
    std::vector<std::string> names;
    for (const DBObjectPtr& o : *mDBObjects)
        if (Text::EqualsIgnoreCase(o->Type, "table") && !Text::StartsWith(o->Name, "sqlite_", true))
            names.push_back(o->Name);
    return names;
}

// Empty when nothing is selected or when the selection is something other than a table, such as a
// view.
std::string MainWindow::SelectedTableName() const {
    if (mCurrentObject && Text::EqualsIgnoreCase(mCurrentObject->Type, "table"))
        return mCurrentObject->Name;
    return {};
}

// The button is made on the first call and kept; later calls only switch its visibility.
void MainWindow::ShowTransferCancel(bool shown) {
    if (!mTransferCancelButton) {
        auto status = MainStatus();
        mTransferCancelButton = std::make_shared<PushButton>();
        mTransferCancelButton->Name = "TransferCancelButton";
        AddControl(mTransferCancelButton);
        // Covers the last 80 units of the status line: with a left edge of 10 and a width of 500,
        // the button runs from 430 to 510.
        mTransferCancelButton->SetBounds(status->Left() + status->Width() - 80, status->Top(), 80,
                                         status->Height());
        // Locked to the right and bottom only, the button keeps its size and follows the window's
        // lower right corner when the window is resized.
        mTransferCancelButton->LockLeft = false;
        mTransferCancelButton->LockTop = false;
        mTransferCancelButton->LockRight = true;
        mTransferCancelButton->LockBottom = true;
        mTransferCancelButton->SetCaption("Cancel");
        // Only raises a flag. The progress callbacks of the import and the export read it and
        // return false, so a transfer reacts at its next progress call, not at the click.
        mTransferCancelButton->Action = [this] { mTransferCancelled = true; };
    }
    mTransferCancelButton->SetVisible(shown);
}

// Runs work on its own thread while the database is held under the name given in what. Work does
// the transfer and returns a closure, the report, which holds everything to be told to the user or
// changed in the window afterwards. Nothing starts without a controller, while another hold
// refuses it, or when Hold gives none.
void MainWindow::RunTransfer(
    const std::string& what,
    std::function<std::function<void()>(const DatabaseController::HoldingPtr&)> work) {
    if (!mDBController || RefusedWhileHeld("done"))
        return;
    // The callback lets the controller end the transfer from its side: it kills the thread and
    // drops it, and does nothing if no thread has been made yet.
    DatabaseController::HoldingPtr holding = mDBController->Hold(what, [this] {
        if (mTransferThread) {
            mTransferThread->Kill();
            mTransferThread.reset();
        }
    });
    if (!holding)
        return;
    // Cleared before the thread starts; a flag left over from an earlier cancelled transfer would
    // stop this one at its first progress call.
    mTransferCancelled = false;
    ShowTransferCancel(true);
    // The work yields at every row, so the window answers all along; the
    // report waits for the hold to end and runs on the main thread, where
    // message boxes belong.
    mTransferThread = std::make_shared<Thread>();
    mTransferThread->RunEvent = [this, holding, work]() mutable {
        // Moved out of the capture because RunEvent stays with the thread object, which
        // mTransferThread keeps after the work is done. A copy left in the closure would keep the
        // hold alive. The move is why the lambda is mutable.
        DatabaseController::HoldingPtr held = std::move(holding);
        std::function<void()> report = work(held);
        // The thread's reference to the hold goes before the report is queued, since the report
        // waits for the database to be free.
        held.reset();
        // If the window is already gone the lock fails and no report is queued, as the report
        // would work on a destroyed window.
        if (auto self = weak_from_this().lock())
            mDBController->WhenFree(self, "TransferReport", [this, report] {
                // Runs before the report and for every outcome, so the button also disappears
                // after a cancel or a failure.
                ShowTransferCancel(false);
                if (report)
                    report();
            });
    };
    mTransferThread->Run();
}

// The work given to RunTransfer does the import on the thread and only updates the status line;
// message boxes, commit and reload are left to the report. The display form of the file name is
// made once and used in all the messages.
void MainWindow::ImportCSV(const FolderItem& file, const CsvImportOptions& options) {
    const std::string name = VisibleText::Of(file.Name());
    RunTransfer("an import",
                [this, file, options,
                 name](const DatabaseController::HoldingPtr& held) -> std::function<void()> {
                    UpdateStatus("Importing \"" + name + "\"\u2026");
                    CsvImportResult result = mDBController->ImportCsv(
                        held, file, options, [this, name](int64_t done, int64_t total) {
                            UpdateStatus("Importing \"" + name + "\"\u2026" + Percent(done, total));
                            return !mTransferCancelled;
                        });
                    // Captures by value, because the local result is gone by the time the report
                    // runs.
                    return [this, result, options, name] {
                        // Tested before Done, so that a cancelled import gets a quiet status line
                        // instead of the error box.
                        if (result.Cancelled) {
                            UpdateStatus("The import was cancelled: the database is as it was");
                            return;
                        }
                        if (!result.Done) {
                            // Clears the "Importing" text, which would otherwise stay in the
                            // status line after the error.
                            UpdateStatus("");
                            MessageBox::ShowError("\"" + name + "\" could not be imported: " +
                                                  result.Error + ". The database is as it was.");
                            return;
                        }
                        if (PreferencesModule::AutoCommit())
                            Commit();
                        // The reload comes before the selection so that the table is picked from
                        // the refreshed window, and the status text comes last so that neither
                        // step can overwrite it.
                        Reload();
                        SelectTableOrView(options.Table, false);
                        UpdateStatus("Imported " + Rows(result.Rows) + " into \"" +
                                     VisibleText::Of(options.Table) + "\"");
                        if (result.SkippedRows > 0) {
                            std::string lines;
                            for (size_t i = 0; i < result.SkippedLines.size(); ++i)
                                lines += (i ? ", " : "") + std::to_string(result.SkippedLines[i]);
                            if (result.SkippedRows > int64_t(result.SkippedLines.size()))
                                lines += ", \u2026";
                            MessageBox::Show(
                                Rows(result.SkippedRows) +
                                " with another number of fields than the first were skipped "
                                "(lines " +
                                lines + ").");
                        }
                    };
                });
}

// Each kind adds one result per file written, paired with its target, and the report then goes
// through the pairs. For several tables, file only names the folder through its parent.
void MainWindow::ExportData(ExportDataWindow::Kind kind,
                            const ImportExportDialogs::ExportChoice& choice, const FolderItem& file,
                            const std::string& query) {
    RunTransfer(
        "an export",
        [this, kind, choice, file,
         query](const DatabaseController::HoldingPtr& held) -> std::function<void()> {
            const std::string name = VisibleText::Of(file.Name());
            // Shared by all kinds; returning false asks the running export to stop.
            auto progress = [this, name](int64_t rows) {
                UpdateStatus("Exporting to \"" + name + "\"\u2026 " + Rows(rows));
                return !mTransferCancelled;
            };
            UpdateStatus("Exporting to \"" + name + "\"\u2026");
            DatabaseController& db = *mDBController;
            std::vector<std::pair<FolderItem, ExportResult>> results;
            switch (kind) {
            case ExportDataWindow::Kind::QueryAsCSV:
                results.emplace_back(file, db.QueryAsCsv(held, query, file, choice.Csv, progress));
                break;
            case ExportDataWindow::Kind::TablesAsCSV:
                // One table goes to the file chosen; several go beside it, each
                // to a file named after its table.
                for (const std::string& table : choice.Tables) {
                    // With tables "a" and "b" and a file "a.csv", the targets are "a.csv" and
                    // "b.csv" in the same folder.
                    FolderItem target = choice.Tables.size() == 1
                                            ? file
                                            : file.Parent().Child(FileNameFor(table, ".csv"));
                    // Stored before the check below, so that the report also sees the result that
                    // ended the loop.
                    results.emplace_back(target,
                                         db.TableAsCsv(held, table, target, choice.Csv, progress));
                    if (!results.back().second.Done)
                        break;
                }
                break;
            case ExportDataWindow::Kind::JSON:
                results.emplace_back(file, db.TablesAsJson(held, choice.Tables, file, progress));
                break;
            case ExportDataWindow::Kind::SQLDump: {
                DumpOptions options;
                // Comparing counts is enough because the choice is made from the TableNames()
                // list. With three of five tables ticked the list is passed on; with all five,
                // options.Tables keeps its default.
                if (choice.Tables.size() != TableNames().size())
                    options.Tables = choice.Tables;
                options.SchemaOnly = choice.SchemaOnly;
                results.emplace_back(file, db.SqlDump(held, options, file, progress));
                break;
            }
            }
            return [this, results] {
                int64_t rows = 0;
                std::string warnings;
                // The first cancelled or failed file ends the report, so the totals and warnings
                // below appear only when every file was written.
                for (const auto& [target, r] : results) {
                    if (r.Cancelled) {
                        UpdateStatus("The export was cancelled: \"" +
                                     VisibleText::Of(target.Name()) + "\" was not written");
                        return;
                    }
                    if (!r.Done) {
                        UpdateStatus("");
                        MessageBox::ShowError("The export to \"" + target.NativePath() +
                                              "\" failed: " + r.Error +
                                              ". The file was not written.");
                        return;
                    }
                    rows += r.Rows;
                    // Warnings are joined one to a line and carry the file name only when there
                    // are several files to tell apart.
                    const std::string warning = DataExport::ReplacementWarning(r);
                    if (!warning.empty())
                        warnings += (warnings.empty() ? "" : "\n") +
                                    (results.size() > 1
                                         ? "\"" + VisibleText::Of(target.Name()) + "\": " + warning
                                         : warning);
                }
                // Rows are summed over the files: 3 and 4 rows in two files read "Exported 7 rows
                // to 2 files". The file name is read from the list only when it holds exactly one
                // result.
                UpdateStatus("Exported " + Rows(rows) +
                             (results.size() == 1
                                  ? " to \"" + VisibleText::Of(results.front().first.Name()) + "\""
                                  : " to " + std::to_string(results.size()) + " files"));
                if (!warnings.empty())
                    MessageBox::Show(warnings);
            };
        });
}

// Refused on a read-only database, unlike the exports, because it writes to it. Every path returns
// true, including a cancelled dialog.
bool MainWindow::_FileImportTableFromCSV_Action() {
    if (!mDBController || RefusedWhileReadOnly() || RefusedWhileHeld("imported"))
        return true;
    OpenDialog dialog;
    dialog.Title = "Import Table from CSV File";
    // Import and export use the same folder kind, so both start from and remember the same place.
    dialog.InitialFolder =
        DialogFolders::InitialFolder(DialogFolders::Kind::Export, mDBController->DatabaseFile());
    FolderItem file = dialog.ShowModalWithin(this);
    if (!file.IsValid())
        return true;
    // Remembered before the settings dialog, so the folder is kept even if the user cancels there.
    DialogFolders::Remember(DialogFolders::Kind::Export, file);
    std::optional<CsvImportOptions> options =
        mDialogs->ImportCSV(*this, file, TableNames(), SelectedTableName());
    if (options)
        ImportCSV(file, *options);
    return true;
}

// Common path of the export commands: first what to export, then where to, then ExportData. The
// tables are those offered, ticked those marked at the start, and query is empty except for a
// query export. Cancelling either dialog starts nothing.
bool MainWindow::RunExportCommand(ExportDataWindow::Kind kind,
                                  const std::vector<std::string>& tables,
                                  const std::vector<std::string>& ticked,
                                  const std::string& suggested, const std::string& query) {
    MainWindow& w = *this;
    auto choice = mDialogs->ExportData(w, kind, tables, ticked);
    if (!choice)
        return true;
    const FolderItem initial = DialogFolders::InitialFolder(
        DialogFolders::Kind::Export,
        w.DBController() ? w.DBController()->DatabaseFile() : FolderItem());
    // Only a CSV export of several tables needs a folder; JSON and SQL dumps put all their tables
    // into one file.
    if (kind == ExportDataWindow::Kind::TablesAsCSV && choice->Tables.size() > 1) {
        // Several tables go to a folder, each to a file named after it.
        SelectFolderDialog folders;
        folders.Title = "Choose a Folder for the CSV Files";
        folders.PromptText = "Each table goes to a file of its own name in this folder.";
        folders.InitialFolder = initial;
        FolderItem folder = folders.ShowModalWithin(&w);
        if (!folder.IsValid())
            return true;
        // The files go beside the first table's.
        FolderItem first = folder.Child(FileNameFor(choice->Tables.front(), ".csv"));
        // Given a file inside the folder, not the folder itself, to match the single-file path
        // below.
        DialogFolders::Remember(DialogFolders::Kind::Export, first);
        w.ExportData(kind, *choice, first, query);
        return true;
    }
    SaveAsDialog dialog;
    dialog.SuggestedFileName = suggested;
    // The choice made in the dialog overrides the suggested name: ticking only "orders" proposes
    // "orders.csv" instead of "tables.csv".
    if (kind == ExportDataWindow::Kind::TablesAsCSV && choice->Tables.size() == 1)
        dialog.SuggestedFileName = FileNameFor(choice->Tables.front(), ".csv");
    dialog.InitialFolder = initial;
    FolderItem file = dialog.ShowModalWithin(&w);
    if (!file.IsValid())
        return true;
    DialogFolders::Remember(DialogFolders::Kind::Export, file);
    w.ExportData(kind, *choice, file, query);
    return true;
}

// Starts with just the selected table ticked, or none when no table is selected.
bool MainWindow::_FileExportTablesAsCSV_Action() {
    if (!mDBController || RefusedWhileHeld("exported"))
        return true;
    std::vector<std::string> ticked;
    if (mCurrentObject && Text::EqualsIgnoreCase(mCurrentObject->Type, "table"))
        ticked.push_back(mCurrentObject->Name);
    return RunExportCommand(ExportDataWindow::Kind::TablesAsCSV, TableNames(), ticked, "tables.csv",
                            "");
}

bool MainWindow::_FileExportQueryAsCSV_Action() {
    SQLEditorPage* page = SelectedSQLEditor();
    if (!mDBController || !page || RefusedWhileHeld("exported"))
        return true;
    // SQLite ends a "--" comment only at a line feed, so after a lone carriage return the rest of
    // the query would still count as comment.
    const std::string query = Text::LoneCRToLF(page->SQLCommand());
    // Trimmed for the test only; the query is passed on with its own whitespace.
    if (Text::Trim(query).empty()) {
        MessageBox::Show("The SQL editor holds no query to export.");
        return true;
    }
    return RunExportCommand(ExportDataWindow::Kind::QueryAsCSV, {}, {}, "query.csv", query);
}

bool MainWindow::_FileExportAsJSON_Action() {
    if (!mDBController || RefusedWhileHeld("exported"))
        return true;
    // Without a selected table every table is ticked, unlike the CSV command, which then ticks
    // none.
    std::vector<std::string> ticked;
    if (mCurrentObject && Text::EqualsIgnoreCase(mCurrentObject->Type, "table"))
        ticked.push_back(mCurrentObject->Name);
    else
        ticked = TableNames();
    const std::string base = GlobalHelpers::StripExtension(mDBController->DatabaseFile().Name());
    // The name follows the tables ticked at the start, not later changes in the dialog. For
    // "shop.db", one ticked table "orders" proposes "orders.json", several propose "shop.json".
    return RunExportCommand(
        ExportDataWindow::Kind::JSON, TableNames(), ticked,
        ticked.size() == 1 ? FileNameFor(ticked.front(), ".json") : base + ".json", "");
}

bool MainWindow::_FileExportSQLDump_Action() {
    if (!mDBController || RefusedWhileHeld("exported"))
        return true;
    const std::string base = GlobalHelpers::StripExtension(mDBController->DatabaseFile().Name());
    // Every table starts ticked whatever is selected; left that way, ExportData sets no table
    // list. "shop.db" proposes "shop-dump.sql".
    return RunExportCommand(ExportDataWindow::Kind::SQLDump, TableNames(), TableNames(),
                            base + "-dump.sql", "");
}
