// The items of the shared menu bar, in bar and menu order, as one table:
//   ORV_MENU(name, caption)                          a menu of the bar
//   ORV_ENTRY(menu, kind, name, caption, shortcut, autoEnable)
// An entry whose menu is another entry is in that entry's submenu (listed
// right after it).
// Include it after defining both macros (and app/AppSettings.h); it
// undefines them.

ORV_MENU(FileMenu, "&File")
ORV_ENTRY(FileMenu, MenuItem, FileNewDatabase, "New...", "Ctrl+N", true)
ORV_ENTRY(FileMenu, MenuItem, FileOpen, "&Open...", "Ctrl+O", true)
ORV_ENTRY(FileMenu, MenuItem, FileOpenSQL, "Open SQL...", "Ctrl+Shift+O", false)
ORV_ENTRY(FileMenu, MenuItem, FileOpenRecent, "Open &Recent", "", true)
ORV_ENTRY(FileMenu, MenuItem, FileCloseTab, "Close &Tab", "Ctrl+W", true)
ORV_ENTRY(FileMenu, MenuItem, FileCloseWindow, "Close &Window", "Ctrl+Shift+W", true)
ORV_ENTRY(FileMenu, MenuItem, UntitledSeparator0, "-", "", true)
ORV_ENTRY(FileMenu, MenuItem, FileSave, "&Save SQL...", "Ctrl+S", false)
ORV_ENTRY(FileMenu, MenuItem, UntitledSeparator, "-", "", true)
ORV_ENTRY(FileMenu, MenuItem, FileImport, "&Import", "", true)
ORV_ENTRY(FileImport, MenuItem, FileImportTableFromCSV, "Table from &CSV File...", "", true)
ORV_ENTRY(FileMenu, MenuItem, FileExport, "&Export", "", true)
ORV_ENTRY(FileExport, MenuItem, FileExportTablesAsCSV, "Table(s) as &CSV...", "", true)
ORV_ENTRY(FileExport, MenuItem, FileExportQueryAsCSV, "&Query result as CSV...", "", false)
ORV_ENTRY(FileExport, MenuItem, FileExportAsJSON, "As &JSON...", "", true)
ORV_ENTRY(FileExport, MenuItem, FileExportSQLDump, "Database as SQL &dump...", "", true)
ORV_ENTRY(FileMenu, MenuItem, FileExportData, "Export Data...", "", false)
ORV_ENTRY(FileMenu, MenuItem, FileExportSchemaasSQL, "Export Schema as SQL...", "", true)
ORV_ENTRY(FileMenu, MenuItem, FileSaveSeparator, "-", "", true)
ORV_ENTRY(FileMenu, MenuItem, FileCheckforUpdates, "Check for Updates...", "", true)
ORV_ENTRY(FileMenu, MenuItem, UntitledSeparator4, "-", "", true)
ORV_ENTRY(FileMenu, QuitMenuItem, FileQuit, "E&xit", "", true)

ORV_MENU(EditMenu, "&Edit")
ORV_ENTRY(EditMenu, MenuItem, EditUndo, "&Undo", "Ctrl+Z", true)
ORV_ENTRY(EditMenu, MenuItem, EditRedo, "&Redo", "Ctrl+Shift+Z", true)
ORV_ENTRY(EditMenu, MenuItem, UntitledMenu1, "-", "", true)
ORV_ENTRY(EditMenu, MenuItem, EditCut, "Cu&t", "Ctrl+X", true)
ORV_ENTRY(EditMenu, MenuItem, EditCopy, "&Copy", "Ctrl+C", true)
ORV_ENTRY(EditMenu, MenuItem, EditPaste, "&Paste", "Ctrl+V", true)
ORV_ENTRY(EditMenu, MenuItem, EditClear, "&Delete", "", true)
ORV_ENTRY(EditMenu, MenuItem, UntitledMenu0, "-", "", true)
ORV_ENTRY(EditMenu, MenuItem, EditSelectAll, "Select &All", "Ctrl+A", true)
ORV_ENTRY(EditMenu, MenuItem, UntitledMenu2, "-", "", true)
ORV_ENTRY(EditMenu, MenuItem, EditFind, "&Find...", "Ctrl+F", true)
ORV_ENTRY(EditMenu, MenuItem, EditFindNext, "Find &Next", "F3", true)
ORV_ENTRY(EditMenu, MenuItem, EditFindPrevious, "Find Pre&vious", "Shift+F3", true)
ORV_ENTRY(EditMenu, MenuItem, EditReplace, "&Replace...", "Ctrl+H", true)

ORV_MENU(DatabaseMenu, "&Database")
ORV_ENTRY(DatabaseMenu, MenuItem, TablesOpenTableDetails, "&Show Details", "Ctrl+Shift+O", false)
ORV_ENTRY(DatabaseMenu, MenuItem, TablesAddTable, "&Add Table...", "", true)
ORV_ENTRY(DatabaseMenu, MenuItem, DatabaseAddView, "Add View...", "", true)
ORV_ENTRY(DatabaseMenu, MenuItem, UntitledSeparator1, "-", "", true)
ORV_ENTRY(DatabaseMenu, MenuItem, TablesRenameTable, "&Rename...", "", false)
ORV_ENTRY(DatabaseMenu, MenuItem, TablesAlterTable, "A&lter...", "", false)
ORV_ENTRY(DatabaseMenu, MenuItem, TablesDropTable, "&Drop...", "", false)
ORV_ENTRY(DatabaseMenu, MenuItem, TablesSeparator2, "-", "", true)
ORV_ENTRY(DatabaseMenu, MenuItem, DatabaseRefresh, "Re&fresh", "Ctrl+R", true)
ORV_ENTRY(DatabaseMenu, MenuItem, UntitledSeparator3, "-", "", true)
ORV_ENTRY(DatabaseMenu, MenuItem, SQLCommit, "&Commit", "Ctrl++", true)
ORV_ENTRY(DatabaseMenu, MenuItem, SQLRollback, "Roll&back", "Ctrl+-", true)

ORV_MENU(TablesMenu, "D&ata")
ORV_ENTRY(TablesMenu, MenuItem, TablesLoadData, "&Load Data", "Ctrl+L", false)
ORV_ENTRY(TablesMenu, MenuItem, TablesEditData, "&Edit Data", "Ctrl+E", false)

ORV_MENU(SQLMenu, "&SQL")
ORV_ENTRY(SQLMenu, MenuItem, SQLAddSQLEditor, "&New SQL Editor", "Ctrl+Shift+E", true)
ORV_ENTRY(SQLMenu, MenuItem, UntitledSeparator2, "-", "", true)
ORV_ENTRY(SQLMenu, MenuItem, SQLRunSQL, "&Run SQL", "Ctrl+R", false)
ORV_ENTRY(SQLMenu, MenuItem, SQLRunCurrentStatement, "Run Current Statement", "Ctrl+Shift+Return",
          false)
ORV_ENTRY(SQLMenu, MenuItem, SQLExplainSQL, "E&xplain SQL", "Ctrl+Shift+R", false)
ORV_ENTRY(SQLMenu, MenuItem, SQLHistory, "History...", "", true)
ORV_ENTRY(SQLMenu, MenuItem, UntitledSeparator5, "-", "", true)
ORV_ENTRY(SQLMenu, MenuItem, SQLCreateViewfromSQL, "Create View from SQL...", "", true)
ORV_ENTRY(SQLMenu, MenuItem, SQLToggleComment, "Toggle Comment", "Ctrl+/", false)

ORV_MENU(ToolsMenu, "&Tools")
ORV_ENTRY(ToolsMenu, MenuItem, DatabaseVacuumDatabase, "Vacuum...", "Ctrl+Shift+V", true)
ORV_ENTRY(ToolsMenu, MenuItem, DatabaseIntegrityCheck, "Integrity Check...", "", true)
ORV_ENTRY(ToolsMenu, MenuItem, DatabaseForeignKeyCheck, "Foreign Key Check...", "", true)
ORV_ENTRY(ToolsMenu, MenuItem, DatabaseAnalyze, "&Analyze...", "", true)

ORV_MENU(WindowMenu, "&Window")
ORV_ENTRY(WindowMenu, MenuItem, WindowMinimize, "Minimize", "", true)
ORV_ENTRY(WindowMenu, MenuItem, WindowZoom, "Maximize", "", true)
ORV_ENTRY(WindowMenu, MenuItem, UntitledSeparator6, "-", "", true)

ORV_MENU(HelpMenu, "&Help")
ORV_ENTRY(HelpMenu, MenuItem, HelpVisitCaldermontSoftware, "Visit Caldermont Software", "", true)
ORV_ENTRY(HelpMenu, MenuItem, HelpVisitSQLiteSite, "Visit " + AppSettings::SQLiteWebDomain, "",
          true)
ORV_ENTRY(HelpMenu, MenuItem, HelpVisitChinookDatabase, "Visit Chinook Database", "", true)
ORV_ENTRY(HelpMenu, MenuItem, HelpSQLiteSQLReference, "SQLite Help", "Ctrl+?", true)
ORV_ENTRY(HelpMenu, AppleMenuItem, HelpAboutTarnwick, "About Orvane", "", true)

#undef ORV_MENU
#undef ORV_ENTRY
