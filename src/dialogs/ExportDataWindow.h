#pragma once
// ExportDataWindow: what an export writes. Made for one kind of export and
// the database's table names (those the caller names ticked), it shows
// what that kind needs:
//   TablesAsCSV  the tables, and the CSV settings;
//   QueryAsCSV   the CSV settings only (the query is the caller's);
//   JSON         the tables;
//   SQLDump      the tables (all of them ticked: the whole database, views
//                included) and "Schema only".
// CSV settings: separator, quote, header row, line end and encoding.
// Export closes it with the choice (Cancelled false) once at least one table
// is ticked where tables are asked for; Cancel, Escape or the close box
// leave Cancelled set. The dialog writes nothing.
#include "db/DataExport.h"
#include "dialogs/SchemaDialog.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/CheckBoxListbox.h"
#include "platform/gui/PopupMenu.h"

#include <memory>
#include <string>
#include <vector>

class ExportDataWindow : public SchemaDialog {
public:
    enum class Kind { TablesAsCSV, QueryAsCSV, JSON, SQLDump };

    ExportDataWindow(Kind kind, std::vector<std::string> tables, std::vector<std::string> ticked);
    const char* ClassName() const override { return "ExportDataWindow"; }

    void Layout() override;
    void CreateControls() override;
    void OKCancelControl1_OKAction(OKCancelControl& sender) override;
    void OKCancelControl1_Open(OKCancelControl& sender) override;

    // The tables ticked, in the database's order.
    std::vector<std::string> TickedTables() const;
    CsvExportOptions CsvOptions() const;
    bool SchemaOnly() const { return mSchemaOnly && mSchemaOnly->Value(); }

    std::shared_ptr<CheckBoxListbox> TableList() const { return mTableList; }
    std::shared_ptr<PopupMenu> SeparatorMenu() const { return mSeparatorMenu; }
    std::shared_ptr<PopupMenu> QuoteMenu() const { return mQuoteMenu; }
    std::shared_ptr<CheckBox> HeaderCheck() const { return mHeaderCheck; }
    std::shared_ptr<PopupMenu> LineEndMenu() const { return mLineEndMenu; }
    std::shared_ptr<PopupMenu> EncodingMenu() const { return mEncodingMenu; }
    std::shared_ptr<CheckBox> SchemaOnlyCheck() const { return mSchemaOnly; }

private:
    std::shared_ptr<PopupMenu> AddPopup(const std::string& label, const std::string& name, int top,
                                        const std::vector<std::string>& rows);
    bool AsksTables() const { return mKind != Kind::QueryAsCSV; }
    bool AsksCsv() const { return mKind == Kind::TablesAsCSV || mKind == Kind::QueryAsCSV; }

    Kind mKind;
    std::vector<std::string> mTables;
    std::vector<std::string> mTicked;
    int mTabIndex = 1;
    std::shared_ptr<CheckBoxListbox> mTableList;
    std::shared_ptr<PopupMenu> mSeparatorMenu;
    std::shared_ptr<PopupMenu> mQuoteMenu;
    std::shared_ptr<CheckBox> mHeaderCheck;
    std::shared_ptr<PopupMenu> mLineEndMenu;
    std::shared_ptr<PopupMenu> mEncodingMenu;
    std::shared_ptr<CheckBox> mSchemaOnly;
};
