#pragma once
// ImportCSVWindow: how to read a CSV file and where its rows go, with a live
// preview of the file's first records as the settings read them.
//
// Made for one file and the database's table names, it starts from what
// the file's first bytes suggest (CsvImporter::Detect): the encoding, the
// separator and whether the first row names the columns, and proposes a new
// table named after the file. Every change of a setting reads the preview
// again; a field longer than CsvImporter::PreviewFieldBytes shows its first
// part and "…" (the reader keeps no more of it), so a file with a field
// of many megabytes shows at once and costs no memory. Import closes it with Options set (Cancelled
// false) once the settings hold together; Cancel, Escape or the close box leave Cancelled set. The
// dialog writes nothing: the caller runs the import.
#include "db/CsvImporter.h"
#include "dialogs/SchemaDialog.h"
#include "platform/FolderItem.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/TextField.h"

#include <memory>
#include <string>
#include <vector>

class ImportCSVWindow : public SchemaDialog {
public:
    // How many records the preview shows, and how many of their columns.
    static constexpr size_t PreviewRecords = 20;
    static constexpr int PreviewColumns = 100;

    // Starts on the selected table (an existing one) when one is named.
    ImportCSVWindow(FolderItem file, std::vector<std::string> tables, std::string selected = {});
    const char* ClassName() const override { return "ImportCSVWindow"; }

    void Layout() override;
    void CreateControls() override;
    void OKCancelControl1_OKAction(OKCancelControl& sender) override;
    void OKCancelControl1_Open(OKCancelControl& sender) override;

    // The settings as the controls show them now.
    CsvImportOptions CurrentOptions() const;
    // The settings chosen, once Import closed the dialog.
    const CsvImportOptions& Options() const { return mOptions; }

    std::shared_ptr<PopupMenu> SeparatorMenu() const { return mSeparatorMenu; }
    std::shared_ptr<TextField> OtherSeparatorField() const { return mOtherSeparatorField; }
    std::shared_ptr<PopupMenu> QuoteMenu() const { return mQuoteMenu; }
    std::shared_ptr<PopupMenu> EncodingMenu() const { return mEncodingMenu; }
    std::shared_ptr<CheckBox> HeaderCheck() const { return mHeaderCheck; }
    std::shared_ptr<CheckBox> TrimCheck() const { return mTrimCheck; }
    std::shared_ptr<PopupMenu> EmptyMenu() const { return mEmptyMenu; }
    std::shared_ptr<PopupMenu> TargetMenu() const { return mTargetMenu; }
    std::shared_ptr<TextField> TableField() const { return mTableField; }
    std::shared_ptr<PopupMenu> TableMenu() const { return mTableMenu; }
    std::shared_ptr<PopupMenu> MatchMenu() const { return mMatchMenu; }
    std::shared_ptr<PopupMenu> RaggedMenu() const { return mRaggedMenu; }
    std::shared_ptr<Listbox> PreviewList() const { return mPreviewList; }
    std::shared_ptr<Label> PreviewNote() const { return mPreviewNote; }

    // Reads the preview again with the current settings.
    void RefreshPreview();

private:
    std::shared_ptr<Label> AddLabel(const std::string& text, int left, int top, int width);
    std::shared_ptr<PopupMenu> AddPopup(const std::string& name, int left, int top, int width,
                                        const std::vector<std::string>& rows);
    void ShowTarget();

    FolderItem mFile;
    std::vector<std::string> mTables;
    std::string mSelected;
    CsvImportOptions mDetected;
    CsvImportOptions mOptions;
    int mTabIndex = 1;
    std::shared_ptr<PopupMenu> mSeparatorMenu;
    std::shared_ptr<TextField> mOtherSeparatorField;
    std::shared_ptr<PopupMenu> mQuoteMenu;
    std::shared_ptr<PopupMenu> mEncodingMenu;
    std::shared_ptr<CheckBox> mHeaderCheck;
    std::shared_ptr<CheckBox> mTrimCheck;
    std::shared_ptr<PopupMenu> mEmptyMenu;
    std::shared_ptr<PopupMenu> mTargetMenu;
    std::shared_ptr<TextField> mTableField;
    std::shared_ptr<PopupMenu> mTableMenu;
    std::shared_ptr<PopupMenu> mMatchMenu;
    std::shared_ptr<PopupMenu> mRaggedMenu;
    std::shared_ptr<Listbox> mPreviewList;
    std::shared_ptr<Label> mPreviewNote;
};
