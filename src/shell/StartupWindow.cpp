/*
 * Shows the database chooser and carries out its buttons. The window and its controls are
 * described as blocks of named settings; _CreateControls0 builds a control from each block, adds
 * it under its name and then connects the buttons to their handlers. The controls have no members
 * of their own, so the names in the blocks are what ties the accessors, pictures and handlers
 * together. Both create buttons end in CreateDatabase, which writes the new file under a temporary
 * name, moves it into place and hands it to the application to open.
 */
#include "shell/StartupWindow.h"

#include "app/DatabaseWindow.h"
#include "app/DialogFolders.h"
#include "app/Resources.h"
#include "db/DatabaseController.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"
#include "shell/App.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

using namespace Layout;

namespace {

// Down the left the two picture buttons (new, sample) over the recent
// button; to their right a caption for each picture button; along the
// bottom the Open and Cancel buttons.
constexpr Bounds kNewDatabaseButtonBounds{20, 14, 128, 128};
// Begins 12 below the first picture button, which ends at 14 + 128 = 142.
constexpr Bounds kSampleDatabaseButtonBounds{20, 154, 128, 128};
constexpr Bounds kRecentDatabaseButtonBounds{20, 309, 128, 22};
constexpr Bounds kNewCaptionBounds{178, 70, 332, 20};
constexpr Bounds kSampleCaptionBounds{178, 207, 332, 20};
constexpr Bounds kOpenFileButtonBounds{178, 309, 186, 20};
// The right edge, 504 + 80 = 584, and the bottom edge, 309 + 20 = 329, each stay 20 inside the 604
// by 349 window of WindowBlock. A change of the window's size has to move this button too.
constexpr Bounds kCancelButtonBounds{504, 309, 80, 20};

// The settings all seven controls share, then the placement of one.
Block Placed(const std::string& name, Bounds at, int64_t tabIndex, bool lockedToBottom) {
    // The order of the entries matters: PictureButton moves the first two, Name and Index, by
    // their position. An entry put in front of them or between them would make it move the wrong
    // ones.
    return Block{{"Name", Str(name)}, {"Index", Int(kControlIndex)}} +
           Placement(at, lockedToBottom ? "LB" : "LT") +
           Block{{"TabIndex", Int(tabIndex)},
                 {"TabPanelIndex", Int(0)},
                 {"TabStop", Bool(true)},
                 {"InitialParent", Str("")},
                 {"Enabled", Bool(true)},
                 {"Visible", Bool(true)},
                 {"AllowAutoDeactivate", Bool(true)},
                 {"Tooltip", Str("")},
                 {"FontName", Str("System")},
                 {"FontSize", Single(0)},
                 {"FontUnit", Byte(0)},
                 {"Bold", Bool(false)},
                 {"Italic", Bool(false)},
                 {"Underline", Bool(false)}};
}

Block LabelSettings(const std::string& text) {
    return {
        {"Text", Str(text)},       {"Multiline", Bool(false)},      {"Selectable", Bool(false)},
        {"TextAlignment", Int(0)}, {"TextColor", Colour(0x000000)}, {"Transparent", Bool(false)},
        {"DataField", Str("")},    {"DataSource", Str("")}};
}

Block PushButtonSettings(const std::string& caption, bool cancel) {
    return {{"Caption", Str(caption)},
            {"Default", Bool(false)},
            {"Cancel", Bool(cancel)},
            {"Transparent", Bool(true)},
            {"MacButtonStyle", Int(0)}};
}

Block BevelButtonSettings(const std::string& caption) {
    return {{"Caption", Str(caption)},
            {"Transparent", Bool(true)},
            {"Value", Bool(false)},
            {"CaptionDelta", Int(0)},
            {"CaptionAlignment", Int(3)},
            {"CaptionPosition", Int(1)},
            {"IconAlignment", Int(0)},
            {"IconDeltaX", Int(0)},
            {"IconDeltaY", Int(0)},
            {"BevelStyle", Int(0)},
            {"ButtonStyle", Int(0)},
            {"MenuStyle", Int(0)},
            {"HasBackgroundColor", Bool(false)},
            {"BackgroundColor", Colour(0x000000)},
            {"TextColor", Colour(0x000000)},
            {"AllowFocus", Bool(true)}};
}

// The two picture buttons store their name and index after the geometry.
Block PictureButton(const std::string& name, Bounds at, int64_t tabIndex) {
    Block b = Placed(name, at, tabIndex, false);
    // Moves the first two entries behind the four that follow: Name, Index, a, b, c, d becomes a,
    // b, c, d, Name, Index. This counts on Placement giving at least four entries; the rest of the
    // block stays where it is.
    std::rotate(b.begin(), b.begin() + 2, b.begin() + 6);
    return b + BevelButtonSettings("");
}

// A name for the new database beside the chosen file that nothing uses.
FolderItem TemporarySibling(const FolderItem& target) {
    // Counts up until a name is free. The process number keeps two running copies of the program
    // apart: for "Untitled1.sqlite" in process 4211 the first try is
    // ".Untitled1.sqlite.new-4211-0". Staying in the target's own folder lets the later rename
    // replace the file without copying across file systems.
    for (int i = 0;; ++i) {
        FolderItem f = target.Parent().Child("." + target.Name() + ".new-" +
                                             std::to_string(getpid()) + "-" + std::to_string(i));
        if (!f.Exists())
            return f;
    }
}

} // namespace

const Block& StartupWindow::WindowBlock() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const Block block = {{"Width", Int(604)},
                                {"Height", Int(349)},
                                {"MinimumWidth", Int(64)},
                                {"MinimumHeight", Int(64)},
                                {"MaximumWidth", Int(32000)},
                                {"MaximumHeight", Int(32000)},
                                {"Type", Int(0)},
                                {"Title", Str("Orvane Database Chooser")},
                                {"HasCloseButton", Bool(true)},
                                {"HasMaximizeButton", Bool(false)},
                                {"HasMinimizeButton", Bool(true)},
                                {"HasFullScreenButton", Bool(false)},
                                {"Resizeable", Bool(false)},
                                {"Composite", Bool(false)},
                                {"MacProcID", Int(0)},
                                {"FullScreen", Bool(false)},
                                {"DefaultLocation", Int(0)},
                                {"Visible", Bool(true)},
                                {"HasBackgroundColor", Bool(false)},
                                {"BackgroundColor", Colour(0xFFFFFF)},
                                {"MenuBarVisible", Bool(true)},
                                {"LiveResize", Bool(false)}};
    return block;
}

const std::vector<StartupWindow::ControlSpec>& StartupWindow::ControlBlocks() {
    using K = ControlSpec::Kind;
    // The list's order is the order in which the controls are added; TabIndex is set apart from
    // it. Each name is also the key that the accessors below and _CreateControls0 search for, so a
    // control renamed here must be renamed there as well.
    static const std::vector<ControlSpec> specs = {
        {K::Label, Placed("Label1", kNewCaptionBounds, 3, false) +
                       LabelSettings("Create a new empty database")},
        {K::Label, Placed("Label2", kSampleCaptionBounds, 10, false) +
                       LabelSettings("Create a sample database")},
        {K::PushButton, Placed("CancelButton", kCancelButtonBounds, 16, false) +
                            PushButtonSettings("Cancel", true)},
        {K::PushButton, Placed("OpenFileButton", kOpenFileButtonBounds, 15, false) +
                            PushButtonSettings("Open an Existing File...", false)},
        {K::BevelButton, Placed("RecentDatabaseButton", kRecentDatabaseButtonBounds, 17, true) +
                             BevelButtonSettings("Open Recent")},
        {K::BevelButton, PictureButton("NewDatabaseButton", kNewDatabaseButtonBounds, 18)},
        {K::BevelButton, PictureButton("SampleDatabaseButton", kSampleDatabaseButtonBounds, 19)},
    };
    return specs;
}

void StartupWindow::Layout() {
    SetMenuBar(MainMenu::SharedInstance());
    // Before "::" the compiler looks only for namespaces and types, so this reaches the Layout
    // namespace although the method has the same name.
    Layout::Apply(*this, WindowBlock());
}

void StartupWindow::CreateControls() {
    _CreateControls0();
}

void StartupWindow::_CreateControls0() {
    using K = ControlSpec::Kind;
    for (const ControlSpec& spec : ControlBlocks()) {
        std::string name;
        for (const Entry& e : spec.block)
            if (e.Name == "Name")
                name = AsString(e.Setting);
        ControlPtr c;
        // A new Kind needs a case of its own here: without one, c stays null and the assignment to
        // its Name dereferences it.
        switch (spec.kind) {
        case K::Label:
            c = std::make_shared<::Label>();
            break;
        case K::PushButton:
            c = std::make_shared<PushButton>();
            break;
        case K::BevelButton:
            c = std::make_shared<BevelButton>();
            break;
        }
        // Set before the control is added, because the icon accessors and FindControl below look
        // it up by this name.
        c->Name = name;
        AddControl(c);
        // Pictures are not part of the stored settings.
        if (name == "NewDatabaseButton")
            NewDatabaseButton()->SetIcon(Resources::database_add_128());
        else if (name == "SampleDatabaseButton")
            SampleDatabaseButton()->SetIcon(Resources::database_info_128());
        Layout::Apply(*FindControl(name), spec.block);
    }
    // Each button's Action goes to the handler named after it. The handlers
    // get their button; the window owns its controls, so plain pointers do.
    PushButton* cancel = CancelButton().get();
    // Capturing the shared pointer instead would make the button's own Action keep the button
    // alive, a cycle that is never freed. The handlers are virtual, so a derived class's override
    // is the one called.
    cancel->Action = [this, cancel] { CancelButton_Action(*cancel); };
    PushButton* open = OpenFileButton().get();
    open->Action = [this, open] { OpenFileButton_Action(*open); };
    BevelButton* recent = RecentDatabaseButton().get();
    recent->Action = [this, recent] { RecentDatabaseButton_Action(*recent); };
    BevelButton* create = NewDatabaseButton().get();
    create->Action = [this, create] { NewDatabaseButton_Action(*create); };
    BevelButton* sample = SampleDatabaseButton().get();
    sample->Action = [this, sample] { SampleDatabaseButton_Action(*sample); };
    // Each picture button is named by the caption under it.
    FindControl("Label1")->SetBuddy(NewDatabaseButton());
    FindControl("Label2")->SetBuddy(SampleDatabaseButton());
}

// This and the accessors after it search by name on each call. Both the name and the control type
// must agree with the entry in ControlBlocks.
std::shared_ptr<::Label> StartupWindow::Label1() const {
    return ControlNamed<::Label>("Label1");
}
std::shared_ptr<::Label> StartupWindow::Label2() const {
    return ControlNamed<::Label>("Label2");
}
std::shared_ptr<PushButton> StartupWindow::CancelButton() const {
    return ControlNamed<PushButton>("CancelButton");
}
std::shared_ptr<PushButton> StartupWindow::OpenFileButton() const {
    return ControlNamed<PushButton>("OpenFileButton");
}
std::shared_ptr<BevelButton> StartupWindow::RecentDatabaseButton() const {
    return ControlNamed<BevelButton>("RecentDatabaseButton");
}
std::shared_ptr<BevelButton> StartupWindow::NewDatabaseButton() const {
    return ControlNamed<BevelButton>("NewDatabaseButton");
}
std::shared_ptr<BevelButton> StartupWindow::SampleDatabaseButton() const {
    return ControlNamed<BevelButton>("SampleDatabaseButton");
}

void StartupWindow::CancelButton_Action(PushButton&) {
    CloseWindow();
}

void StartupWindow::OpenFileButton_Action(PushButton&) {
    App::Instance().OpenFile(this);
}

void StartupWindow::RecentDatabaseButton_Action(BevelButton& button) {
    MenuItemPtr recent = FileOpenRecent();
    // The pop-up is shown from a clone, so the original menu item is not the one popped up. The
    // button's position is relative to the window, hence the window's Left and Top are added; the
    // menu opens at the button's lower edge, 309 + 22 = 331 below the window's top.
    MenuItemPtr copy = recent->Clone();
    copy->PopUp(Left() + button.Left(), Top() + button.Top() + button.Height());
}

void StartupWindow::NewDatabaseButton_Action(BevelButton&) {
    CreateDatabase("Untitled#.sqlite", false);
}

void StartupWindow::SampleDatabaseButton_Action(BevelButton&) {
    CreateDatabase("ChinookSample#.sqlite", true);
}

// True refuses the close. Quitting is tested first, so that this window does not hold it up. A
// window count of 1 lets the close go ahead; with two or more, the window is hidden and stays
// available for later.
bool StartupWindow::Event_CancelClose(bool appQuitting) {
    if (appQuitting)
        return false;
    if (App::Instance().WindowCount() == 1)
        return false;
    Hide();
    return true;
}

int64_t StartupWindow::CountDatabaseWindows() const {
    // The application's window list also holds other kinds of window, such as this chooser, so its
    // plain count would be too high.
    int64_t count = 0;
    Application& app = App::Instance();
    for (size_t i = 0; i < app.WindowCount(); ++i)
        if (dynamic_cast<DatabaseWindow*>(app.WindowAt(i)))
            ++count;
    return count;
}

void StartupWindow::CreateDatabase(const std::string& fileNameTemplate, bool sample) {
    SaveAsDialog dialog;
    dialog.Title = "Create SQLite database";
    // With two database windows open, "Untitled#.sqlite" is suggested as "Untitled3.sqlite". It is
    // only a suggestion: the file used is the one the dialog returns.
    dialog.SuggestedFileName =
        Text::ReplaceAll(fileNameTemplate, "#", std::to_string(CountDatabaseWindows() + 1));
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Database);
    FolderItem file = dialog.ShowModalWithin(this);
    // Without a chosen file nothing is created and the remembered folder stays as it was.
    if (!file.IsValid())
        return;
    DialogFolders::Remember(DialogFolders::Kind::Database, file);

    // The save dialog has had the user confirm replacing an existing file.
    // The new database is made under a temporary name beside it and only
    // renamed over the old file once it exists, so a failure leaves the old
    // file as it was.
    FolderItem temp = TemporarySibling(file);
    bool created = DatabaseController::CreateDatabaseFile(temp);
    // Passing ec selects the filesystem calls that report failure through it instead of throwing.
    // It stays clear when the rename is skipped, which is why the check below tests created as
    // well.
    std::error_code ec;
    if (created)
        std::filesystem::rename(temp.Path(), file.Path(), ec);
    if (!created || ec) {
        // Runs after a failed creation too, since that may have left part of a file behind.
        temp.Delete();
        MessageBox::ShowError("There was a problem creating the SQLite database.");
        return;
    }
    // A journal left behind by the replaced file must not be played back
    // into the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(file.Path().string() + suffix, ec);

    // Opening comes last, as SQLite looks for a leftover journal when it first reads a database. A
    // sample goes through its own call, which gets the same empty file to fill.
    if (sample)
        App::Instance().OpenSampleDatabase(file);
    else
        App::Instance().RequestOpenDocument(file);
}
