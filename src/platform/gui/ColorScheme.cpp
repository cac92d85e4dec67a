/*
 * Keeps one shared state, which holds the user's choice, whether the scheme is dark, and the
 * listeners, and answers colours from two fixed palettes by it. SetChoice and the desktop's
 * palette change both update that state and end in Announce, which calls the listeners before the
 * canvases are refreshed. The first use after the application exists installs the desktop watcher.
 * The application's palette and style are changed only by SetChoice, and the order there matters,
 * because the desktop's brightness is read back from the application's palette.
 */
#include "platform/gui/ColorScheme.h"

#include "platform/Text.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/Window.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <map>

namespace ColorScheme {

namespace {

constexpr Color Rgb(uint32_t rgb) {
    return Color::FromRGB(rgb);
}

// Runs once, for Light(). A colour added to Palette needs a value here and in MakeDark; one left
// out of either keeps Color's default in that scheme.
Palette MakeLight() {
    Palette p;
    p.dark = false;
    p.window = Rgb(0xEFEFEF);
    p.text = Rgb(0x000000);
    p.dimText = Rgb(0x808080);
    p.border = Rgb(0x888888);
    p.selection = Rgb(0x3366CC);
    p.selectedText = Rgb(0xFFFFFF);

    p.barTop = Rgb(0xFBFBFB);
    p.barBottom = Rgb(0xE6E5E5);
    p.barLight = Rgb(0xF2F3F2);
    p.barOutline = Rgb(0xA5A4A5);
    p.barGlyph = Rgb(0x222222);
    p.pressedTop = Rgb(0x969696);
    p.pressedBottom = Rgb(0x888888);
    p.pressedInner = Rgb(0x999999);
    p.pressedFrame = Rgb(0x707070);
    // These run from dark to light while MakeDark's run from light to dark, so drawing code can
    // pick a shade by its index but not assume which end is brighter.
    const uint32_t gear[8] = {0x323131, 0x393838, 0x3F3E3F, 0x494844,
                              0x545454, 0x828284, 0xB6B6B6, 0xEEEEEE};
    for (int i = 0; i < 8; ++i)
        p.gear[i] = Rgb(gear[i]);
    p.gearPressed[0] = Rgb(0x606060);
    p.gearPressed[1] = Rgb(0x808080);
    p.gearPressed[2] = Rgb(0x888888);
    p.statusRules[0] = Rgb(0x969696);
    p.statusRules[1] = Rgb(0xBEBEBE);
    p.statusRules[2] = Rgb(0xE6E6E6);
    p.statusText = Rgb(0x000000);
    p.smallButtonFill = Rgb(0xEEEEEE);
    p.smallButtonRing = Rgb(0xBBBBBB);

    p.listBack = Rgb(0xE6EDF5);
    p.listBackInactive = Rgb(0xE8E8E8);
    p.listRule = Rgb(0xA5A5A5);
    p.listTriangle = Rgb(0x939BA4);
    p.listTitle = Rgb(0x718299);
    p.listTitleShadow = Rgb(0xFFFFFF);
    p.listText = Rgb(0x000000);
    p.listNote = Rgb(0xFF0000);
    p.listSelectedNote = Rgb(0xFF6666);
    p.listSelectionTop = Rgb(0x6993CD);
    p.listSelectionBottom = Rgb(0x2755A0);
    p.listSelectionTopInactive = Rgb(0xB5B5B5);
    p.listSelectionBottomInactive = Rgb(0x8A8A8A);
    p.escape = Rgb(0xC0007A);
    p.selectedEscape = Rgb(0xFFC8E8);

    p.tabFace = Rgb(0xFFFFFF);
    p.tabText = Rgb(0x000000);
    p.tabRule = Rgb(0xAAAAAA);

    p.editorBack = Rgb(0xFFFFFF);
    p.editorText = Rgb(0x000000);
    p.editorBorder = Rgb(0x888888);
    p.gutterBack = Rgb(0xEEEEEE);
    p.gutterRule = Rgb(0x888888);
    p.lineNumbers = Rgb(0x888888);
    p.caret = Rgb(0x000000);
    p.caretLine = Rgb(0xFFFEE4);
    p.caretLineRule = Rgb(0xCCCCCC);
    p.bracket = Rgb(0xFFFF00);
    p.errorUnderline = Rgb(0xE00000);
    p.cannotTell = Rgb(0x9A9A9A);
    p.findMatch = Rgb(0xFFE27A);
    p.runMark = Rgb(0xCCE4FF);
    p.suggestionText = Rgb(0xAAAAAA);
    p.bracketOval = Rgb(0x4444FF);
    p.syntaxText = Rgb(0x000000);
    p.keyword = Rgb(0x0000C0);
    // A shade darker than the definition file's green, grey and brown: 4.5:1
    // on the editor's bands too (the run's, the find matches').
    p.string = Rgb(0x007400);
    p.comment = Rgb(0x646464);
    p.number = Rgb(0xC00000);
    p.identifier = Rgb(0x800000);
    p.blob = Rgb(0x964B00);
    p.parameter = Rgb(0xA000A0);
    p.function = Rgb(0x8000C0);
    p.dataType = Rgb(0x007070);
    p.placeholderBack = Rgb(0xD8E4F8);

    p.gridBack = Rgb(0xFFFFFF);
    p.gridText = Rgb(0x000000);
    p.nullText = Rgb(0x808080);
    p.gridSelection = Rgb(0x3366CC);
    p.gridSelectedText = Rgb(0xFFFFFF);
    p.alternateRow = Rgb(0xEDF3FE);
    p.gridBevel = Rgb(0xA0A0A0);
    p.gridOuterLine = Rgb(0x808080);
    p.gridMiddleLine = Rgb(0x000000);
    p.gridRedLine = Rgb(0xFF0000);
    p.gridGreenLine = Rgb(0x008000);
    p.checkFill = Rgb(0xFFFFFF);
    p.checkFrame = Rgb(0x707070);
    p.checkMark = Rgb(0x202020);
    p.onlyHere = Rgb(0xFFE0E0);
    p.onlyThere = Rgb(0xDEF6DE);
    p.changed = Rgb(0xFFF0B4);
    p.planCost = Rgb(0xFFE4DE);
    p.groupHeader = Rgb(0x999999);

    p.diagramBack = Rgb(0xFFFFFF);
    p.diagramFrame = Rgb(0x7F8C9A);
    p.diagramTableHeading = Rgb(0x4A6FA5);
    p.diagramViewHeading = Rgb(0x7A5AA5);
    p.diagramHeadingText = Rgb(0xFFFFFF);
    p.diagramLine = Rgb(0x5A6B7D);
    p.diagramText = Rgb(0x000000);
    p.diagramType = Rgb(0x6E6E6E);
    p.diagramPrimaryMark = Rgb(0x8B6508);
    p.diagramForeignMark = Rgb(0x2E7D32);
    p.diagramSelection = Rgb(0x1E78E6);
    p.chartBack = Rgb(0xFFFFFF);
    p.chartText = Rgb(0x333333);
    p.chartMessage = Rgb(0x6E6E6E);
    p.chartGrid = Rgb(0xE3E6EA);
    p.chartAxis = Rgb(0x5A6470);
    p.hoverFill = Rgb(0xFFFFF0);
    p.hoverFrame = Rgb(0x5A6470);
    p.hoverText = Rgb(0x1E1E1E);
    return p;
}

// The counterpart of MakeLight, run once for Dark(). The window, text and selection colours here
// equal the window, text and highlight roles in QtPalette's dark list; nothing links the two, so a
// change to one needs the other changed by hand.
Palette MakeDark() {
    Palette p;
    p.dark = true;
    p.window = Rgb(0x2D2D2D);
    p.text = Rgb(0xE8E8E8);
    p.dimText = Rgb(0xA8A8A8);
    p.border = Rgb(0x5A5A5A);
    p.selection = Rgb(0x2F65CA);
    p.selectedText = Rgb(0xFFFFFF);

    p.barTop = Rgb(0x3C3C3C);
    p.barBottom = Rgb(0x333333);
    p.barLight = Rgb(0x474747);
    p.barOutline = Rgb(0x5C5C5C);
    p.barGlyph = Rgb(0xE0E0E0);
    p.pressedTop = Rgb(0x575757);
    p.pressedBottom = Rgb(0x4D4D4D);
    p.pressedInner = Rgb(0x5E5E5E);
    p.pressedFrame = Rgb(0x6E6E6E);
    // The gear drawn light on the dark band: its outline light, its body
    // and hub dark.
    const uint32_t gear[8] = {0xE6E6E6, 0xDCDCDC, 0xD2D2D2, 0xC8C8C8,
                              0xBEBEBE, 0x9A9A9A, 0x5C5C5C, 0x333333};
    for (int i = 0; i < 8; ++i)
        p.gear[i] = Rgb(gear[i]);
    p.gearPressed[0] = Rgb(0xB0B0B0);
    p.gearPressed[1] = Rgb(0x7A7A7A);
    p.gearPressed[2] = Rgb(0x5C5C5C);
    p.statusRules[0] = Rgb(0x1A1A1A);
    p.statusRules[1] = Rgb(0x222222);
    p.statusRules[2] = Rgb(0x3A3A3A);
    p.statusText = Rgb(0xE8E8E8);
    p.smallButtonFill = Rgb(0x3A3A3A);
    p.smallButtonRing = Rgb(0x6A6A6A);

    p.listBack = Rgb(0x252A31);
    p.listBackInactive = Rgb(0x2A2A2A);
    p.listRule = Rgb(0x454B53);
    p.listTriangle = Rgb(0x8C96A3);
    p.listTitle = Rgb(0x9FB0C8);
    p.listTitleShadow = Rgb(0x15181C);
    p.listText = Rgb(0xE8E8E8);
    p.listNote = Rgb(0xFF7B72);
    p.listSelectedNote = Rgb(0xFFB3AD);
    p.listSelectionTop = Rgb(0x3D6FB4);
    p.listSelectionBottom = Rgb(0x264A85);
    p.listSelectionTopInactive = Rgb(0x5A5A5A);
    p.listSelectionBottomInactive = Rgb(0x454545);
    p.escape = Rgb(0xFF6EC7);
    p.selectedEscape = Rgb(0xFFC8E8);

    p.tabFace = Rgb(0x3A3A3A);
    p.tabText = Rgb(0xE8E8E8);
    p.tabRule = Rgb(0x5A5A5A);

    p.editorBack = Rgb(0x1E1E1E);
    p.editorText = Rgb(0xDCDCDC);
    p.editorBorder = Rgb(0x5A5A5A);
    p.gutterBack = Rgb(0x262626);
    p.gutterRule = Rgb(0x4A4A4A);
    p.lineNumbers = Rgb(0x9A9A9A);
    p.caret = Rgb(0xFFFFFF);
    p.caretLine = Rgb(0x2A2D33);
    p.caretLineRule = Rgb(0x3A3A3A);
    p.bracket = Rgb(0x6B5B00);
    p.errorUnderline = Rgb(0xFF6B6B);
    p.cannotTell = Rgb(0x8A8A8A);
    p.findMatch = Rgb(0x4A3A00);
    p.runMark = Rgb(0x1A2F4A);
    p.suggestionText = Rgb(0x8A8A8A);
    p.bracketOval = Rgb(0x8C9CFF);
    p.syntaxText = Rgb(0xDCDCDC);
    p.keyword = Rgb(0x6CB6FF);
    p.string = Rgb(0x8FD18F);
    p.comment = Rgb(0xA8A8A8);
    p.number = Rgb(0xF29B93);
    p.identifier = Rgb(0xE8A87C);
    p.blob = Rgb(0xE0A860);
    p.parameter = Rgb(0xE89BE8);
    p.function = Rgb(0xC5A5FF);
    p.dataType = Rgb(0x5FD7D7);
    p.placeholderBack = Rgb(0x2F4466);

    p.gridBack = Rgb(0x1E1E1E);
    p.gridText = Rgb(0xE8E8E8);
    p.nullText = Rgb(0x9A9A9A);
    p.gridSelection = Rgb(0x2F65CA);
    p.gridSelectedText = Rgb(0xFFFFFF);
    p.alternateRow = Rgb(0x252A31);
    p.gridBevel = Rgb(0x4A4A4A);
    p.gridOuterLine = Rgb(0x8A8A8A);
    p.gridMiddleLine = Rgb(0xE8E8E8);
    p.gridRedLine = Rgb(0xFF7B72);
    p.gridGreenLine = Rgb(0x7BD88F);
    p.checkFill = Rgb(0x1E1E1E);
    p.checkFrame = Rgb(0x9A9A9A);
    p.checkMark = Rgb(0xE8E8E8);
    p.onlyHere = Rgb(0x4A2326);
    p.onlyThere = Rgb(0x1E4023);
    p.changed = Rgb(0x4A3F14);
    p.planCost = Rgb(0x4A2A24);
    p.groupHeader = Rgb(0xA0A0A0);

    p.diagramBack = Rgb(0x1E1E1E);
    p.diagramFrame = Rgb(0x6A7785);
    p.diagramTableHeading = Rgb(0x34588C);
    p.diagramViewHeading = Rgb(0x5E4488);
    p.diagramHeadingText = Rgb(0xFFFFFF);
    p.diagramLine = Rgb(0x8A9BAD);
    p.diagramText = Rgb(0xE8E8E8);
    p.diagramType = Rgb(0xA8A8A8);
    p.diagramPrimaryMark = Rgb(0xE0B040);
    p.diagramForeignMark = Rgb(0x7BD88F);
    p.diagramSelection = Rgb(0x4D9BFF);
    p.chartBack = Rgb(0x1E1E1E);
    p.chartText = Rgb(0xDCDCDC);
    p.chartMessage = Rgb(0xA8A8A8);
    p.chartGrid = Rgb(0x333740);
    p.chartAxis = Rgb(0x8A9BAD);
    p.hoverFill = Rgb(0x333333);
    p.hoverFrame = Rgb(0x8A9BAD);
    p.hoverText = Rgb(0xE8E8E8);
    return p;
}

// The standard controls' palette of a scheme (Fusion reads every role).
QPalette QtPalette(bool dark) {
    // fromRgb ignores the top byte and makes the colour opaque, so the six-digit values need no
    // alpha.
    auto q = [](uint32_t rgb) { return QColor::fromRgb(rgb); };
    // Both lists below fill this by position, so a role added or moved here must be added or moved
    // at the same place in each of them.
    struct Roles {
        uint32_t window, windowText, base, alternate, text, button, buttonText, highlight,
            highlighted, tipBase, tipText, placeholder, link, light, midlight, mid, darker, shadow,
            disabledText;
    };
    // The window value also decides how SchemeStyle behaves, which takes a lightness below 128 as
    // dark: 0x2D2D2D has 45 and 0xEFEFEF has 239.
    const Roles r =
        dark ? Roles{0x2D2D2D, 0xE8E8E8, 0x1E1E1E, 0x262626, 0xE8E8E8, 0x3A3A3A, 0xE8E8E8,
                     0x2F65CA, 0xFFFFFF, 0x3A3A3A, 0xE8E8E8, 0xA0A0A0, 0x7FB4FF, 0x505050,
                     0x444444, 0x333333, 0x202020, 0x101010, 0x808080}
             : Roles{0xEFEFEF, 0x000000, 0xFFFFFF, 0xF7F7F7, 0x000000, 0xEFEFEF, 0x000000,
                     0x308CC6, 0xFFFFFF, 0xFFFFDC, 0x000000, 0x707070, 0x0000FF, 0xFFFFFF,
                     0xCACACA, 0xB8B8B8, 0x9F9F9F, 0x767676, 0xBEBEBE};
    QPalette p;
    // setColor without a group sets the active, inactive and disabled colours alike.
    p.setColor(QPalette::Window, q(r.window));
    p.setColor(QPalette::WindowText, q(r.windowText));
    p.setColor(QPalette::Base, q(r.base));
    p.setColor(QPalette::AlternateBase, q(r.alternate));
    p.setColor(QPalette::Text, q(r.text));
    p.setColor(QPalette::Button, q(r.button));
    p.setColor(QPalette::ButtonText, q(r.buttonText));
    p.setColor(QPalette::BrightText, q(0xFFFFFF));
    p.setColor(QPalette::Highlight, q(r.highlight));
    p.setColor(QPalette::HighlightedText, q(r.highlighted));
    p.setColor(QPalette::ToolTipBase, q(r.tipBase));
    p.setColor(QPalette::ToolTipText, q(r.tipText));
    p.setColor(QPalette::PlaceholderText, q(r.placeholder));
    p.setColor(QPalette::Link, q(r.link));
    p.setColor(QPalette::Light, q(r.light));
    p.setColor(QPalette::Midlight, q(r.midlight));
    p.setColor(QPalette::Mid, q(r.mid));
    p.setColor(QPalette::Dark, q(r.darker));
    p.setColor(QPalette::Shadow, q(r.shadow));
    // This must follow the calls above, which would otherwise overwrite the disabled text colours
    // with the normal ones.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, q(r.disabledText));
    return p;
}

// The standard controls' style, with one correction: Fusion frames a check
// box in a shade of the window's colour, which on a dark palette is all but
// the box's own fill, so the box cannot be seen. On a dark palette the
// frame is drawn again in the scheme's check box frame colour (a frame that
// shows the keyboard focus keeps its highlight).
class SchemeStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // The base style draws the whole element first, tick included, and the frame then goes over
    // its edge. Other elements return right after the base has drawn them.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // Darkness is judged by the palette the control is drawn with, not by the scheme in force,
        // so a control that has a light palette of its own keeps the frame Fusion gave it.
        if (element != PE_IndicatorCheckBox || !option || !painter ||
            option->palette.color(QPalette::Window).lightness() >= 128)
            return;
        if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
            return;
        // The painter belongs to the caller, so the shift, pen, brush and render hint are undone
        // by the restore below.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // Half a pixel puts the one-pixel pen on pixel centres; without it, antialiasing would
        // smear each line over two pixels.
        painter->translate(0.5, 0.5);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QtSupport::ToQ(Dark().checkFrame));
        // An outline reaches one pixel past its rectangle's width and height, so a 13 by 13 box is
        // outlined as 12 by 12 to stay inside its own area.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// Puts SchemeStyle over the application's style when that is Fusion (a
// desktop's own style frames its boxes itself), once.
void UseSchemeStyle() {
    // The pointer turns null when the style is destroyed, for example after another style replaces
    // it, and a later call may then install a new one.
    static QPointer<QStyle> installed;
    // The cast also fails for an application object without widgets, which has no widget style to
    // replace.
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QStyle* current = QApplication::style();
    if (!current || current->name().compare("fusion", Qt::CaseInsensitive) != 0)
        return;
    // A new Fusion is made instead of wrapping the current style, because the proxy takes
    // ownership of its base while setStyle disposes of the style it replaces.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) {
        installed = new SchemeStyle(fusion);
        QApplication::setStyle(installed);
    }
}

// The state behind all the functions here. Current() reads only dark, so whatever changes the
// choice must bring dark up to date as well.
struct State {
    Choice choice = Choice::FollowDesktop;
    // Whether the scheme in force is dark (following: the desktop's).
    bool dark = false;
    // Up while SetChoice sets the application's palette, so that DesktopWatcher does not take that
    // change for the desktop's.
    bool settingPalette = false;
    bool watching = false;
    // Ids only count up, and the map is sorted by id, which is what makes the listeners run in the
    // order they were added.
    int nextId = 1;
    std::map<int, std::function<void()>> listeners;
};

// Built at the first call, so code that runs during static initialisation can add a listener or
// ask for a colour in any order.
State& SchemeState() {
    static State state;
    return state;
}

// Reads the application's palette, which is the desktop's only while no scheme palette has been
// set over it. SetChoice therefore puts the platform's palette back before it asks.
bool DesktopIsDark() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128;
}

// Hears the desktop's palette change while the program follows it.
class DesktopWatcher : public QObject {
public:
    using QObject::QObject;
    // A filter on the application sees the events of its other objects too, hence the test of the
    // object. The answer is false throughout, so the event still reaches the application and the
    // standard controls.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == qApp && event->type() == QEvent::ApplicationPaletteChange &&
            !SchemeState().settingPalette && SchemeState().choice == Choice::FollowDesktop)
            Guard::RunGuarded([] { DesktopChanged(); });
        return false;
    }
};

// Starts listening to the desktop once the application exists (at the
// first question about the scheme), and takes the desktop's scheme while
// following it.
void Watch() {
    State& s = SchemeState();
    // Before the application exists this does nothing and leaves watching false, so a later call
    // tries again; after the first success it returns at once.
    if (s.watching || !qApp)
        return;
    s.watching = true;
    // The application is the watcher's parent and deletes it.
    qApp->installEventFilter(new DesktopWatcher(qApp));
    // With Light or Dark chosen earlier, dark was already set by SetChoice and must not be
    // replaced by the desktop's.
    if (s.choice == Choice::FollowDesktop)
        s.dark = DesktopIsDark();
}

// Walks the control tree from the top down. A canvas may hold controls of its own, so the walk
// goes on into its children after refreshing it.
void RefreshControls(Control& control) {
    if (auto* canvas = dynamic_cast<Canvas*>(&control))
        canvas->Refresh(true);
    for (const ControlPtr& child : control.Controls())
        if (child)
            RefreshControls(*child);
}

// Tells the listeners, then has every canvas draw again.
void Announce() {
    State& s = SchemeState();
    // The round runs over a copy, so a listener may add or remove listeners without upsetting the
    // loop. One added during the round is first called at the next change, and one removed during
    // it is still called in this round.
    const auto listeners = s.listeners;
    for (const auto& entry : listeners)
        if (entry.second)
            Guard::RunGuarded(entry.second);
    for (Window* w : Window::WindowList())
        if (w)
            RefreshControls(*w);
}

} // namespace

// The palette is built at the first call and lives until the program ends. A change of scheme
// returns the other object and does not alter this one, so a reference kept from Current() goes on
// showing the old scheme.
const Palette& Light() {
    static const Palette light = MakeLight();
    return light;
}

const Palette& Dark() {
    static const Palette dark = MakeDark();
    return dark;
}

// Drawing code usually gets here first, so this is also where the desktop is first asked, through
// Watch.
const Palette& Current() {
    Watch();
    return SchemeState().dark ? Dark() : Light();
}

Choice CurrentChoice() {
    return SchemeState().choice;
}

void SetChoice(Choice choice) {
    State& s = SchemeState();
    const bool hasGui = QGuiApplication::instance() != nullptr;
    if (hasGui) {
        // Comes before wasDark is read, since the first Watch may itself set dark from the
        // desktop. The style goes in before the palette because changing the style can reset the
        // application's palette.
        Watch();
        UseSchemeStyle();
    }
    const bool wasDark = s.dark;
    const Choice was = s.choice;
    s.choice = choice;
    // With no application there is no palette to set and no desktop to ask, so following counts as
    // light until Watch can look. Listeners are not called.
    if (!hasGui) {
        s.dark = choice == Choice::Dark;
        return;
    }
    // Only following again after following is skipped. Light or Dark sets its palette even when it
    // was the choice already: Dark chosen before the GUI exists leaves was equal to choice at the
    // next call, yet the standard controls still need their palette. In that case dark was true
    // before and after, so nothing is announced.
    if (was != choice || choice != Choice::FollowDesktop) {
        // The choice is already the new one here, so without the flag a return to following could
        // be announced by the watcher and once more below.
        s.settingPalette = true;
        // An empty palette resolves to the platform's own.
        QApplication::setPalette(
            choice == Choice::FollowDesktop ? QPalette() : QtPalette(choice == Choice::Dark));
        s.settingPalette = false;
    }
    // Must come after setPalette. Going from Dark to following, an earlier look would still find
    // the dark window colour and answer dark on a light desktop.
    s.dark = choice == Choice::FollowDesktop ? DesktopIsDark() : choice == Choice::Dark;
    // A new choice is announced even when the brightness stays, as from Light to following a light
    // desktop.
    if (was != choice || wasDark != s.dark)
        Announce();
}

// An explicit choice is not touched by the desktop. A follower announces even if dark keeps its
// value, since other colours of the desktop may have changed.
void DesktopChanged() {
    State& s = SchemeState();
    if (s.choice != Choice::FollowDesktop || !QGuiApplication::instance())
        return;
    // The standard controls follow the desktop by themselves; the colours
    // drawn here follow it too (a new selection colour included).
    s.dark = DesktopIsDark();
    Announce();
}

// Each name given here is read back by ChoiceNamed as the same choice, so the two must be changed
// together.
std::string ChoiceName(Choice choice) {
    switch (choice) {
    case Choice::Light:
        return "Light";
    case Choice::Dark:
        return "Dark";
    default:
        return "Follow the Desktop";
    }
}

// Case does not matter, and an empty or unknown name gives FollowDesktop instead of an error.
Choice ChoiceNamed(const std::string& name) {
    if (Text::EqualsIgnoreCase(name, "Light"))
        return Choice::Light;
    if (Text::EqualsIgnoreCase(name, "Dark"))
        return Choice::Dark;
    return Choice::FollowDesktop;
}

// The listener is kept until its id is removed, so an owner whose data it captures must remove it
// before that data goes.
int AddListener(std::function<void()> listener) {
    State& s = SchemeState();
    const int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

// An id that is unknown or already removed is ignored.
void RemoveListener(int id) {
    SchemeState().listeners.erase(id);
}

} // namespace ColorScheme
