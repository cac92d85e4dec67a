/*
 * Builds a two-column list in which every row carries a DBProperty in its tag, and the paint,
 * click and edit handlers go by that property's Type rather than by row numbers. LoadProperties
 * empties the list and fills it again from the connection, and a change of a setting ends there
 * too, so the rows are not patched one by one. Long work (a VACUUM, the space reading of a big
 * file) holds the connection on a thread of the page and hands its result back through WhenFree,
 * after the hold has ended. Code that runs after a wait tests PageLife first, because the page may
 * be gone by then.
 */
#include "pages/DatabaseInfoScreen.h"

#include "db/FileSpace.h"
#include "pages/PageLife.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>

// Editable false settles it whatever ReqEmptyDB says. With both set, the schema is asked anew on
// each call, so the answer turns false once the first table exists; without a connection it is
// false too.
bool DBProperty::EditableNow() const {
    if (!Editable)
        return false;
    if (!ReqEmptyDB)
        return true;
    return IsSchemaEmpty(mDBController);
}

DatabaseInfoScreen::DatabaseInfoScreen() {
    SetBounds(0, 0, 432, 390);
    LockLeft = LockTop = LockRight = LockBottom = true;
    mPropertyList = std::make_shared<Listbox>();
    mPropertyList->Name = "PropertyList";
    mPropertyList->SetAccessibleName("Database Properties");
    mPropertyList->SetColumnCount(2);
    mPropertyList->SetHasHeading(false);
    mPropertyList->LockLeft = mPropertyList->LockTop = true;
    mPropertyList->LockRight = mPropertyList->LockBottom = true;
    AddControl(mPropertyList);
    mPropertyList->SetBounds(0, 0, 432, 390);
    // The handlers are virtual methods reached through small lambdas, so a subclass can override
    // them without wiring the list again.
    mPropertyList->CellBackgroundPaint = [this](Graphics& g, int64_t row, int column) {
        return PropertyList_CellBackgroundPaint(*mPropertyList, g, row, column);
    };
    mPropertyList->CellClick = [this](int64_t row, int column, int x, int y) {
        return PropertyList_CellClick(*mPropertyList, row, column, x, y);
    };
    mPropertyList->CellAction = [this](int64_t row, int column) {
        PropertyList_CellAction(*mPropertyList, row, column);
    };
}

// The threads' functions capture the page's bare pointer, so both threads are ended before its
// members go.
DatabaseInfoScreen::~DatabaseInfoScreen() {
    if (mApplyThread)
        mApplyThread->Kill();
    if (mSpaceThread)
        mSpaceThread->Kill();
}

// The pragmas that are settings (PragmaSettings::All) are not here: each
// shows once, among the settings, where it can be changed.
const std::vector<std::pair<const char*, bool>>& DatabaseInfoScreen::PragmaList() {
    // The flag tells AddPragma to show 0 and 1 as OFF and ON. It must stay false for counts and
    // sizes: a freelist_count of 1 has to read 1, not ON.
    static const std::vector<std::pair<const char*, bool>> list = {
        {"automatic_index", true},
        {"checkpoint_fullfsync", true},
        {"collation_list", false},
        {"default_cache_size", false},
        {"empty_result_callbacks", true},
        {"encoding", false},
        {"freelist_count", false},
        {"full_column_names", true},
        {"fullfsync", true},
        {"ignore_check_constraints", true},
        {"journal_size_limit", false},
        {"locking_mode", false},
        {"max_page_count", false},
        {"page_count", false},
        {"read_uncommitted", true},
        {"reverse_unordered_selects", true},
        {"short_column_names", true},
        {"temp_store", false},
        {"schema_version", false},
        {"vdbe_trace", true},
        {"vdbe_listing", true},
        {"wal_autocheckpoint", false},
        {"writable_schema", true},
    };
    return list;
}

// Rebuilds the whole list; without a connection it shows one placeholder row and stops. A space
// reading under way is ended first, since it writes its progress into rows that are about to be
// deleted.
void DatabaseInfoScreen::LoadProperties() {
    StopSpace();
    mPropertyList->DeleteAllRows();
    // The stamp is taken before the values are read. Adding rows yields, so a change can come in
    // during the load; it then differs from this older stamp and LoadIfChanged loads again. Taken
    // last, the stamp would hide that change.
    mShownStamp = DBController ? DBController->Changes() : std::nullopt;
    if (!DBController) {
        AddGroupHeader("General");
        AddGeneralProperty("Database Name", "<Please Add a Database>");
        return;
    }
    AddGroupHeader("General");
    const FolderItem file = DBController->DatabaseFile();
    AddGeneralProperty("Database Name", VisibleText::Of(file.Name()));
    // A file that does not exist counts as 0 bytes. The clamp below keeps a negative length from
    // turning into a huge number when it is cast to unsigned.
    int64_t length = file.Exists() ? file.Length() : 0;
    AddGeneralProperty("Database Size", FormatMegabytes(uint64_t(std::max<int64_t>(0, length))));
    AddGeneralProperty("SQLite Version", GetSQLiteVersion(DBController));
    AddGroupHeader("Database Pragmas");
    for (auto& [name, boolean] : PragmaList())
        AddPragma(name, boolean);
    AddGroupHeader(SettingsHeader);
    for (const PragmaSettings::Setting& setting : PragmaSettings::All())
        AddSetting(setting.Name);
    AddSpaceSection();
}

bool DatabaseInfoScreen::LoadIfChanged() {
    const PageLife::Hold keepAlive = PageLife::HoldOf(*this);
    // A held connection or work of the page's own puts the reload off rather than losing it:
    // mShownStamp stays as it was, so a later call still sees the difference.
    if (!DBController || DBController->IsHeld() || mApplyThread || mSpaceThread)
        return false;
    // No stamp means the state cannot be compared, and the page is left alone. A page loaded
    // without a stamp differs from any real one and loads.
    const std::optional<DatabaseController::ChangeStamp> now = DBController->Changes();
    if (!now || now == mShownStamp)
        return false;
    // The new list can be shorter, so the old position is cut to the last row: position 38 in a
    // list that now has 30 rows becomes 29, and an empty list gives 0.
    const int64_t scroll = mPropertyList->ScrollPosition();
    LoadProperties();
    mPropertyList->SetScrollPosition(
        std::min(scroll, std::max<int64_t>(0, mPropertyList->RowCount() - 1)));
    return true;
}

// The Name in the tag is what a click or an edit later passes to ChangeSetting. A setting that
// cannot be read shows "n/a" but keeps its row.
void DatabaseInfoScreen::AddSetting(const std::string& name) {
    auto p = std::make_shared<DBProperty>(DBController);
    p->Type = DBProperty::PropertyType::PragmaSetting;
    p->Editable = true;
    p->Name = name;
    std::vector<std::string> cells{name, DBController->ReadSetting(name).value_or("n/a")};
    AddRowOfCells(*mPropertyList, &cells);
    mPropertyList->SetRowTag(mPropertyList->LastIndex(), Variant(p));
}

// Applies most settings directly, and page_size and auto_vacuum on a thread that holds the
// connection. One such change runs at a time: while mApplyThread is set, further calls return
// without a word.
void DatabaseInfoScreen::ChangeSetting(const std::string& name, const std::string& value) {
    const PageLife::Hold keepAlive = PageLife::HoldOf(*this);
    if (!DBController || mApplyThread)
        return;
    // The page's own reading of the space gives way.
    StopSpace();
    if (DBController->IsHeld()) {
        MessageBox::Show(DBController->BusyMessage() + ". " + name +
                         " was not changed: wait for it to end, then try again.");
        // Loading again puts the value in force back into a cell the user has just edited.
        LoadProperties();
        return;
    }
    // Only a VACUUM takes long; the other settings apply at once.
    if (name != "page_size" && name != "auto_vacuum") {
        SettingApplied(name, DBController->ApplySetting(name, value));
        return;
    }
    const PageLife::Watch watch = PageLife::WatchOf(*this);
    // The function given to Hold ends the thread and also clears mApplyThread. Left set, it would
    // keep IsApplying true and make ChangeSetting ignore every later change.
    DatabaseController::HoldingPtr holding =
        DBController->Hold("a change of " + name, [this, watch] {
            if (!PageLife::Gone(watch) && mApplyThread) {
                mApplyThread->Kill();
                mApplyThread.reset();
            }
        });
    // Without the hold nothing has been changed yet, so the method can simply leave.
    if (!holding)
        return;
    DatabaseControllerPtr controller = DBController;
    mApplyThread = std::make_shared<Thread>();
    mApplyThread->RunEvent = [this, watch, holding, controller, name, value]() mutable {
        // The hold moves into a local so that it ends with this function. Left in the closure, it
        // would live as long as the thread object, which is dropped in the WhenFree function
        // below, and that one waits for the hold to end.
        DatabaseController::HoldingPtr held = std::move(holding);
        PragmaSettings::Result result = controller->ApplySetting(name, value, held);
        // From here on the page's members are used, so a page that went away during the VACUUM
        // ends the work here. The controller is a copy of the pointer and stays valid either way.
        if (PageLife::Gone(watch))
            return;
        // Reported on the main thread, once the hold is over.
        if (const PageLife::Hold self = PageLife::HoldOf(*this))
            controller->WhenFree(self, "SettingApplied", [this, name, result] {
                // The thread is dropped before the result is shown, so IsApplying is already false
                // while the message is up and the list loads.
                const PageLife::Hold keep = PageLife::HoldOf(*this);
                mApplyThread.reset();
                SettingApplied(name, result);
            });
    };
    mApplyThread->Run();
}

// A refusal shows as an error and a note from a successful change as a plain message. The list
// loads again in both cases, so a refused value does not stay in its cell.
void DatabaseInfoScreen::SettingApplied(const std::string& name,
                                        const PragmaSettings::Result& result) {
    if (!result.Ok)
        MessageBox::ShowError(name + " was not changed: " + result.Message);
    else if (!result.Message.empty())
        MessageBox::Show(result.Message);
    // The list is read again where the user was.
    const int64_t top = mPropertyList->ScrollPosition();
    // The settings stand above the space section, so a setting's row number still fits when the
    // space rows have changed in number. The check against RowCount covers a selected space row
    // that is no longer there.
    const int64_t selected = mPropertyList->ListIndex();
    LoadProperties();
    mPropertyList->SetScrollPosition(top);
    if (selected >= 0 && selected < mPropertyList->RowCount())
        mPropertyList->SetListIndex(selected);
}

void DatabaseInfoScreen::AddPragma(const std::string& name, bool boolean) {
    // The name comes from the fixed list above, never from outside. Values
    // are spelt as the settings spell theirs: a switch ON or OFF, a choice
    // by its name in upper case.
    static const std::vector<std::string> kTempStores = {"DEFAULT", "FILE", "MEMORY"};
    std::string text = "n/a";
    if (std::optional<Variant> value = DBController->PragmaValue(name)) {
        text = value->IsNil() ? "" : value->StringValue();
        // A switch with a value other than 0 or 1 shows it unchanged. For temp_store the length
        // and range tests guard the index into kTempStores: "2" gives MEMORY, while "3" or "10"
        // stays as it is.
        if (boolean && text == "0")
            text = "OFF";
        else if (boolean && text == "1")
            text = "ON";
        else if (name == "locking_mode")
            text = Text::Uppercase(text);
        else if (name == "temp_store" && text.size() == 1 && text[0] >= '0' && text[0] <= '2')
            text = kTempStores[size_t(text[0] - '0')];
    }
    AddPragmaValue(name, text);
}

// Name stays empty here: the click handler turns this row away by its Type.
void DatabaseInfoScreen::AddGeneralProperty(const std::string& label, const std::string& value) {
    auto p = std::make_shared<DBProperty>(DBController);
    p->Type = DBProperty::PropertyType::GeneralProperty;
    p->Editable = false;
    std::vector<std::string> cells{label, value};
    AddRowOfCells(*mPropertyList, &cells);
    mPropertyList->SetRowTag(mPropertyList->LastIndex(), Variant(p));
}

void DatabaseInfoScreen::AddPragmaValue(const std::string& name, const std::string& value) {
    auto p = std::make_shared<DBProperty>(DBController);
    p->Type = DBProperty::PropertyType::PragmaValue;
    p->Editable = false;
    std::vector<std::string> cells{name, value};
    AddRowOfCells(*mPropertyList, &cells);
    mPropertyList->SetRowTag(mPropertyList->LastIndex(), Variant(p));
}

// A header has a single cell. Its Type gives it the coloured band and makes a click on it do
// nothing; for the space section its text also serves SpaceStatusRow as the mark to look for.
void DatabaseInfoScreen::AddGroupHeader(const std::string& name) {
    auto p = std::make_shared<DBProperty>(DBController);
    p->Type = DBProperty::PropertyType::GroupHeader;
    std::vector<std::string> cells{name};
    AddRowOfCells(*mPropertyList, &cells);
    mPropertyList->SetRowTag(mPropertyList->LastIndex(), Variant(p));
}

bool DatabaseInfoScreen::PropertyList_CellBackgroundPaint(Listbox& list, Graphics& g, int64_t row,
                                                          int) {
    // Rows past the last one have no tag to read and are left to the list's own painting.
    if (row > list.RowCount() - 1)
        return false;
    auto p = std::dynamic_pointer_cast<DBProperty>(list.RowTag(row).ObjectValue());
    if (p && p->Type == DBProperty::PropertyType::GroupHeader) {
        g.ForeColor = ColorScheme::Current().groupHeader;
        g.FillRect(0, 0, int(g.Width()), int(g.Height()));
        return true;
    }
    return false;
}

// Sends a click on by the row's Type: a header takes it and does nothing, the space section's
// first row starts a reading, and a setting's value cell offers a change. The first column and the
// read-only rows return false.
bool DatabaseInfoScreen::PropertyList_CellClick(Listbox& list, int64_t row, int column, int, int) {
    auto p = std::dynamic_pointer_cast<DBProperty>(list.RowTag(row).ObjectValue());
    if (!p)
        return false;
    if (p->Type == DBProperty::PropertyType::GroupHeader)
        return true;
    if (p->Type == DBProperty::PropertyType::SpaceRow) {
        // The other space rows take the click without effect, and so does the first one while a
        // reading runs.
        if (row == SpaceStatusRow() && !mSpaceThread)
            ReadSpace();
        return true;
    }
    const PragmaSettings::Setting* setting = PragmaSettings::Find(p->Name);
    if (p->Type != DBProperty::PropertyType::PragmaSetting || column != 1 || !setting ||
        !DBController || mApplyThread)
        return false;
    list.SetListIndex(row);
    // A file open read-only offers no value to change: the click says why.
    if (DBController->IsReadOnly()) {
        MessageBox::Show(DBController->ReadOnlyReason());
        return true;
    }
    if (setting->SettingKind == PragmaSettings::Kind::Number) {
        // The method ends here with the cell open; the typed value arrives later through
        // PropertyList_CellAction.
        list.EditCell(row, 1);
        return true;
    }
    const std::vector<std::string> values = setting->SettingKind == PragmaSettings::Kind::Switch
                                                ? std::vector<std::string>{"ON", "OFF"}
                                                : setting->Choices;
    // The cell's text is compared with the menu's values as it stands, so a setting must be shown
    // in the same spelling as its choices for the tick to appear.
    const std::string current = list.Cell(row, 1);
    auto menu = std::make_shared<MenuItem>();
    for (const std::string& value : values) {
        auto item = std::make_shared<MenuItem>(value);
        item->Checked = value == current;
        menu->Append(item);
    }
    MenuItemPtr chosen = menu->PopUp();
    // Closing the menu or choosing the current value changes nothing, which spares a needless
    // VACUUM for auto_vacuum.
    if (chosen && chosen->Text != current)
        ChangeSetting(p->Name, chosen->Text);
    return true;
}

void DatabaseInfoScreen::PropertyList_CellAction(Listbox& list, int64_t row, int column) {
    auto p = std::dynamic_pointer_cast<DBProperty>(list.RowTag(row).ObjectValue());
    // An edit that left the text as it was is dropped here, so leaving the page_size cell
    // untouched starts no VACUUM.
    if (!p || p->Type != DBProperty::PropertyType::PragmaSetting || column != 1 ||
        !list.EditChangedCell())
        return;
    // ChangeSetting takes the name by reference and may delete this row while loading again; the
    // local p keeps the property, and with it the name, alive until the call returns.
    ChangeSetting(p->Name, list.Cell(row, 1));
}

// Yields after each cell, so other cooperative threads run while a list is being filled. A caller
// must expect the page's state to change during the call.
void AddRowOfCells(Listbox& list, const std::vector<std::string>* cells) {
    list.AddRow(std::string());
    int64_t row = list.LastIndex();
    if (!cells)
        return;
    for (size_t i = 0; i < cells->size(); ++i) {
        list.SetCell(row, int(i), (*cells)[i]);
        Cooperative::YieldPoint();
    }
}

// No connection counts as not empty, so a property that needs an empty database cannot be edited
// without one.
bool IsSchemaEmpty(const DatabaseControllerPtr& db) {
    return db && db->IsSchemaEmpty();
}

std::string GetSQLiteVersion(const DatabaseControllerPtr& db) {
    std::optional<std::string> version = db ? db->SQLiteVersion() : std::nullopt;
    return version ? *version : "<Unknown>";
}

// For example, 1,610,612,736 bytes are 1536 MB: the digits "1536.00" are cut at the point, "1536"
// becomes "1,536", and the result is "1,536.00 MB".
std::string FormatMegabytes(uint64_t bytes) {
    double mb = double(bytes) / 1024.0 / 1024.0;
    // Two decimals after a "." in every locale: the grouping below looks for it.
    std::string digits = NumberText::Format(mb, 2);
    // The point must be there: with none found, the substr(point) at the end would throw.
    size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three. The test for i > 0 keeps
        // "123" from becoming ",123".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    return grouped + digits.substr(point) + " MB";
}

// ---- the space section: how the file uses its pages

namespace {

// A label for the reader; code finds this row by its place under the header, not by this text.
constexpr const char* kSpaceStatus = "Space used";

// Groups in threes as FormatMegabytes does, but for whole numbers that may be negative: the test
// of the character before keeps a comma from following the sign, so -123456 gives "-123,456".
std::string SpaceGrouped(int64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && digits[i] != '-' && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-')
            out += ',';
        out += digits[i];
    }
    return out;
}

// The singular is for exactly 1: "1 page", but "0 pages" and "1,234 pages".
std::string SpaceCount(int64_t n, const char* one, const char* many) {
    return SpaceGrouped(n) + " " + (n == 1 ? one : many);
}

} // namespace

void DatabaseInfoScreen::AddSpaceRow(const std::string& label, const std::string& value) {
    auto p = std::make_shared<DBProperty>(DBController);
    p->Type = DBProperty::PropertyType::SpaceRow;
    std::vector<std::string> cells{label, value};
    AddRowOfCells(*mPropertyList, &cells);
    mPropertyList->SetRowTag(mPropertyList->LastIndex(), Variant(p));
}

// Gives the row right under the space header, or -1 when there is no header or nothing under it
// yet. It is looked up at each use because a reload can move or remove the row while a reading
// runs.
int64_t DatabaseInfoScreen::SpaceStatusRow() const {
    for (int64_t r = mPropertyList->RowCount() - 1; r >= 0; --r)
        if (mPropertyList->Cell(r, 0) == SpaceHeader)
            return r + 1 < mPropertyList->RowCount() ? r + 1 : -1;
    return -1;
}

// Expects a connection, which LoadProperties has checked. A file of exactly 16,777,216 bytes is
// still read at once; one byte more and the section waits for a click.
void DatabaseInfoScreen::AddSpaceSection() {
    AddGroupHeader(SpaceHeader);
    const FolderItem file = DBController->DatabaseFile();
    const int64_t length = file.Exists() ? file.Length() : 0;
    if (length > kSpaceAtOnceBytes) {
        AddSpaceRow(kSpaceStatus, "Click to read (" + FileSpace::SizeText(length) + ")");
        // Read once already: read again, as the small file's is.
        if (!mSpaceReadFor.expired() && mSpaceReadFor.lock() == DBController)
            ReadSpace();
        return;
    }
    // A small file is read at once, as the pragmas are: a few milliseconds.
    AddSpaceRow(kSpaceStatus, "");
    // The empty first row has to be in place before this call, since ShowSpace returns when it
    // finds no such row.
    ShowSpace(FileSpace::Read(*DBController));
}

void DatabaseInfoScreen::StopSpace() {
    if (!mSpaceThread)
        return;
    // The member is emptied before Kill, so IsReadingSpace is already false and a nested call
    // finds nothing to stop, while the local keeps the thread object alive until Kill returns.
    ThreadPtr thread = std::move(mSpaceThread);
    thread->Kill();
}

// Starts the reading on a thread, or puts it off until the connection is free. It does nothing
// while a reading runs or when the list has no row to report in.
void DatabaseInfoScreen::ReadSpace() {
    const PageLife::Hold keepAlive = PageLife::HoldOf(*this);
    if (!DBController || mSpaceThread || SpaceStatusRow() < 0)
        return;
    const PageLife::Watch watch = PageLife::WatchOf(*this);
    DatabaseController::HoldingPtr holding =
        DBController->Hold("the reading of the space used", [this, watch] {
            if (!PageLife::Gone(watch))
                StopSpace();
        });
    if (!holding) {
        // Read once the work that holds the connection is over.
        mPropertyList->SetCell(SpaceStatusRow(), 1, "Waiting\u2026");
        if (keepAlive)
            DBController->WhenFree(keepAlive, "ReadSpace", [this] {
                // The new call goes through all the checks again, since by then the page may have
                // loaded another database or begun a reading; if the connection is held once more,
                // it waits once more.
                const PageLife::Hold keep = PageLife::HoldOf(*this);
                ReadSpace();
            });
        return;
    }
    mPropertyList->SetCell(SpaceStatusRow(), 1, "Reading\u2026");
    // Noted at the start, not at the end, so a reading cut short by a change of a setting begins
    // again when the page loads afterwards. The weak pointer does not keep a closed connection
    // alive.
    mSpaceReadFor = DBController;
    DatabaseControllerPtr controller = DBController;
    mSpaceThread = std::make_shared<Thread>();
    mSpaceThread->RunEvent = [this, watch, holding, controller]() mutable {
        // As in ChangeSetting, the local ends the hold with this function, which lets the WhenFree
        // function below run.
        DatabaseController::HoldingPtr held = std::move(holding);
        auto report = std::make_shared<FileSpace::Report>(
            FileSpace::Read(*controller, [this, watch](int64_t done, int64_t total) {
                // Returning false asks the reading to stop, as there is no page left to show it.
                if (PageLife::Gone(watch))
                    return false;
                const int64_t row = SpaceStatusRow();
                // A total of 0 would divide by zero, so no percentage shows until the total is
                // known. With 512 of 2048 done the row reads 25%.
                if (row >= 0 && total > 0)
                    mPropertyList->SetCell(
                        row, 1, "Reading\u2026 " + std::to_string(done * 100 / total) + "%");
                return true;
            }));
        if (PageLife::Gone(watch))
            return;
        if (const PageLife::Hold self = PageLife::HoldOf(*this))
            controller->WhenFree(self, "SpaceRead", [this, report] {
                // Until this runs mSpaceThread stays set, so between the end of the reading and
                // its display LoadIfChanged does not reload and a click starts no second reading.
                const PageLife::Hold keep = PageLife::HoldOf(*this);
                mSpaceThread.reset();
                ShowSpace(*report);
            });
    };
    mSpaceThread->Run();
}

// Puts the totals into the section's first row and adds the rows below it. A failed reading leaves
// that one row, with the reason.
void DatabaseInfoScreen::ShowSpace(const FileSpace::Report& report) {
    const int64_t status = SpaceStatusRow();
    if (status < 0)
        return;
    // Rows of an earlier reading go first, or the tables would be listed twice. It deletes
    // everything below the first row, so the space section must stay the last one on the page.
    while (mPropertyList->RowCount() > status + 1)
        mPropertyList->RemoveRow(mPropertyList->RowCount() - 1);
    if (!report.ok) {
        mPropertyList->SetCell(status, 1, "Could not be read: " + report.error);
        return;
    }
    mPropertyList->SetCell(status, 1,
                           FileSpace::SizeText(report.FileBytes()) + " in " +
                               SpaceCount(report.pageCount, "page", "pages") + " of " +
                               FileSpace::SizeText(report.pageSize));
    for (const FileSpace::Object& o : report.objects) {
        // An index is marked after its name and counts entries instead of rows. The share is a
        // fraction: 0.257 shows as 25.7%.
        const bool index = o.type == "index";
        AddSpaceRow(VisibleText::Of(o.name) + (index ? " (index)" : ""),
                    FileSpace::SizeText(o.bytes) + ", " + SpaceCount(o.pages, "page", "pages") +
                        ", " + NumberText::Format(o.share * 100.0, 1) + "%, " +
                        SpaceCount(o.rows, index ? "entry" : "row", index ? "entries" : "rows"));
    }
    // This row stays even with 0 free pages, while the row for other pages appears only when there
    // are some.
    AddSpaceRow("Free pages", SpaceCount(report.freePages, "page", "pages") + ", " +
                                  FileSpace::SizeText(report.VacuumEstimate()));
    if (report.otherPages > 0)
        AddSpaceRow("Other pages", SpaceCount(report.otherPages, "page", "pages"));
    AddSpaceRow("VACUUM estimate",
                report.freePages > 0
                    ? "would give back about " + FileSpace::SizeText(report.VacuumEstimate())
                    : "nothing to give back");
}
