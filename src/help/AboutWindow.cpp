/*
 * Builds and fills the small about window, whose controls stand at fixed places. Layout applies
 * the window's own properties, then CreateControls makes the controls and connects their handlers.
 * Two labels start with provisional text and get their final one when their Open handlers run: the
 * version from the running application, the year range from Clock or the current date. Instance
 * hands out the window and remembers it weakly, so remembering it does not keep a closed window
 * alive.
 */
#include "help/AboutWindow.h"

#include "app/AppShell.h"
#include "app/Resources.h"
#include "platform/Date.h"
#include "platform/Text.h"
#include "platform/gui/Bounds.h"

using namespace Layout;

namespace {

// The window last made by Instance. Being weak, the pointer expires by itself when the last owner
// lets go, so nothing has to clear it on closing.
std::weak_ptr<AboutWindow>& TheInstance() {
    static std::weak_ptr<AboutWindow> instance;
    return instance;
}

// The window's column, top to bottom: the icon, the name, the version, the
// copyright line and the Close button, centred in the window.
constexpr Bounds kAppIconBounds{118, 14, 64, 64};
// The three labels share one left edge and width: 20 + 261 = 281 leaves 20 of the window's 301 on
// the right, so their centred text lands in the middle of the window. A new Width in Layout needs
// new bounds here.
constexpr Bounds kAppNameLabelBounds{20, 90, 261, 20};
constexpr Bounds kVersionLabelBounds{20, 122, 261, 20};
constexpr Bounds kCopyrightLabelBounds{20, 168, 261, 20};
constexpr Bounds kOKButtonBounds{110, 200, 80, 20};

// The properties shared by the window's controls, as a block to which a caller adds its own with
// +. The name must be the one the control's accessor passes to FindControl.
Block Placed(const std::string& name, Bounds at, int64_t tabIndex) {
    return Block{{"Name", Str(name)}, {"Index", Int(kControlIndex)}} + Placement(at, "LT") +
           Block{{"TabIndex", Int(tabIndex)}, {"Enabled", Bool(true)}, {"Visible", Bool(true)}};
}

// A single centred line in a font ("System" at a size, or the small
// system font at its own size, 0).
Block CentredLabel(const std::string& text, const std::string& font, double size, bool bold) {
    return {{"Text", Str(text)},         {"Multiline", Bool(false)},
            {"Selectable", Bool(false)}, {"TextAlignment", Int(2)},
            {"FontName", Str(font)},     {"FontSize", Single(float(size))},
            {"Bold", Bool(bold)}};
}

} // namespace

void AboutWindow::Layout() {
    // Static, so the block is built once and applied again to each new window. The height must
    // hold the column above: the button ends at 200 + 20 = 220 of 240.
    static const Block block = {{"Title", Str("About Orvane")},
                                {"Type", Int(0)},
                                {"Width", Int(301)},
                                {"Height", Int(240)},
                                {"MinimumWidth", Int(64)},
                                {"MinimumHeight", Int(64)},
                                {"MaximumWidth", Int(32000)},
                                {"MaximumHeight", Int(32000)},
                                {"HasCloseButton", Bool(true)},
                                {"HasMinimizeButton", Bool(false)},
                                {"HasMaximizeButton", Bool(false)},
                                {"HasFullScreenButton", Bool(false)},
                                {"Resizeable", Bool(false)},
                                {"HasBackgroundColor", Bool(false)},
                                {"MenuBarVisible", Bool(false)}};
    Apply(*this, block);
}

void AboutWindow::CreateControls() {
    _CreateControls0();
}

// Each handler is stored in the control it serves, so it captures a raw pointer: a captured
// shared_ptr would make the control own itself and never be freed. The handlers also capture this,
// so they may run only while the window exists.
void AboutWindow::_CreateControls0() {
    auto ok = std::make_shared<PushButton>();
    Apply(*ok,
          Placed("OKButton", kOKButtonBounds, 0) +
              Block{{"Caption", Str("Close")}, {"Default", Bool(true)}, {"Cancel", Bool(false)}});
    AddControl(ok);
    PushButton* okp = ok.get();
    ok->Action = [this, okp] { OKButton_Action(*okp); };
    ok->Open = [this, okp] { OKButton_Open(*okp); };

    auto icon = std::make_shared<Canvas>();
    Apply(*icon, Placed("AppIcon", kAppIconBounds, 1));
    icon->Transparent = true;
    icon->EraseBackground = true;
    AddControl(icon);
    Canvas* iconp = icon.get();
    icon->Paint = [this, iconp](Graphics& g, const std::vector<Rect>&) {
        AppIcon_Paint(*iconp, g);
    };

    auto name = std::make_shared<Label>();
    Apply(*name, Placed("AppNameLabel", kAppNameLabelBounds, 2) +
                     CentredLabel("Orvane", "System", 14, true));
    AddControl(name);

    auto version = std::make_shared<Label>();
    Apply(*version, Placed("VersionLabel", kVersionLabelBounds, 3) +
                        CentredLabel("Version", "SmallSystem", 0, false));
    AddControl(version);
    Label* versionp = version.get();
    version->Open = [this, versionp] { VersionLabel_Open(*versionp); };

    auto notice = std::make_shared<Label>();
    Apply(*notice,
          Placed("CopyrightLabel", kCopyrightLabelBounds, 4) +
              CentredLabel("\xC2\xA9 %Year% Caldermont Software", "SmallSystem", 0, false));
    AddControl(notice);
    Label* noticep = notice.get();
    notice->Open = [this, noticep] { CopyrightLabel_Open(*noticep); };
}

// Like the accessors below, looks the control up by name at each call and answers null when the
// control found is of another type.
std::shared_ptr<PushButton> AboutWindow::OKButton() const {
    return std::dynamic_pointer_cast<PushButton>(FindControl("OKButton"));
}
std::shared_ptr<Canvas> AboutWindow::AppIcon() const {
    return std::dynamic_pointer_cast<Canvas>(FindControl("AppIcon"));
}
std::shared_ptr<Label> AboutWindow::AppNameLabel() const {
    return std::dynamic_pointer_cast<Label>(FindControl("AppNameLabel"));
}
std::shared_ptr<Label> AboutWindow::VersionLabel() const {
    return std::dynamic_pointer_cast<Label>(FindControl("VersionLabel"));
}
std::shared_ptr<Label> AboutWindow::CopyrightLabel() const {
    return std::dynamic_pointer_cast<Label>(FindControl("CopyrightLabel"));
}

void AboutWindow::OKButton_Action(PushButton&) {
    CloseWindow();
}

void AboutWindow::OKButton_Open(PushButton&) {}

// Scales the whole picture to the canvas, whatever the picture's own size; without a picture the
// canvas is left as it is.
void AboutWindow::AppIcon_Paint(Canvas& canvas, Graphics& g) {
    PicturePtr picture = Resources::data_transport_128();
    if (!picture)
        return;
    g.DrawPicture(picture, 0, 0, canvas.Width(), canvas.Height(), 0, 0, picture->Width(),
                  picture->Height());
}

// Replaces the provisional text whole, then appends to the text just set: version numbers 1, 2 and
// 3 give "Version 1.2.3 BETA".
void AboutWindow::VersionLabel_Open(Label& label) {
    Application& app = RunningApplication();
    label.SetText("Version " + std::to_string(app.MajorVersion) + "." +
                  std::to_string(app.MinorVersion) + "." + std::to_string(app.BugVersion));
    label.SetText(label.Text() + " BETA");
}

// Replaces the six characters of the mark in the label's own text: in the year 2024 it becomes
// "2009-2024". A text without the mark is set again unchanged, so a second run does no harm.
void AboutWindow::CopyrightLabel_Open(Label& label) {
    Date now = Clock ? Clock() : CurrentDate();
    std::string text = label.Text();
    size_t at = text.find("%Year%");
    if (at != std::string::npos)
        text.replace(at, 6, "2009-" + std::to_string(now.Year()));
    label.SetText(text);
}

// An unexpired pointer is not enough, because another owner may still hold a window that was
// closed; hence the IsOpen test. A new window replaces the remembered one.
std::shared_ptr<AboutWindow> AboutWindow::Instance() {
    std::shared_ptr<AboutWindow> open = TheInstance().lock();
    if (open && open->IsOpen())
        return open;
    auto w = Window::New<AboutWindow>();
    TheInstance() = w;
    return w;
}
