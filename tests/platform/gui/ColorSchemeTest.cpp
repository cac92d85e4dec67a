// The colour schemes' palettes: every text colour against every background
// it is drawn on (WCAG contrast), the choices' names, and the scheme in
// force following the choice and the desktop's palette.
#include "platform/gui/ColorScheme.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Luminance(Color c) {
    auto linear = [](uint8_t v) {
        const double s = double(v) / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.Red) + 0.7152 * linear(c.Green) + 0.0722 * linear(c.Blue);
}

double Contrast(Color a, Color b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string Hex(Color c) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(c.RGB()));
    return text;
}

// A text colour on a background; given in Light where the colours are the
// program's own (the long-standing light colours of the controls, which
// their descriptions fix, are kept as they are).
struct Pair {
    const char* what;
    Color ColorScheme::Palette::*text;
    Color ColorScheme::Palette::*back;
    bool oursInLight;
};

using P = ColorScheme::Palette;
const Pair kPairs[] = {
    {"status text", &P::statusText, &P::window, false},
    {"action bar text", &P::text, &P::barTop, false},
    {"action bar text, lower band", &P::text, &P::barBottom, false},
    {"source list item", &P::listText, &P::listBack, false},
    {"source list item, inactive", &P::listText, &P::listBackInactive, false},
    {"source list title", &P::listTitle, &P::listBack, false},
    {"source list note", &P::listNote, &P::listBack, false},
    {"source list escape", &P::escape, &P::listBack, false},
    {"selected item", &P::selectedText, &P::listSelectionTop, false},
    {"selected item, lower", &P::selectedText, &P::listSelectionBottom, false},
    {"selected item, inactive", &P::selectedText, &P::listSelectionTopInactive, false},
    {"tab caption", &P::tabText, &P::window, false},
    {"editor text", &P::editorText, &P::editorBack, false},
    {"editor text, caret line", &P::editorText, &P::caretLine, false},
    {"editor text, bracket band", &P::syntaxText, &P::bracket, false},
    {"line numbers", &P::lineNumbers, &P::gutterBack, false},
    {"suggestion", &P::suggestionText, &P::editorBack, false},
    {"placeholder", &P::syntaxText, &P::placeholderBack, true},
    {"grid text", &P::gridText, &P::gridBack, false},
    {"grid text, other rows", &P::gridText, &P::alternateRow, false},
    {"NULL", &P::nullText, &P::gridBack, false},
    {"NULL, other rows", &P::nullText, &P::alternateRow, false},
    {"selected cell", &P::gridSelectedText, &P::gridSelection, false},
    {"grid lines", &P::gridMiddleLine, &P::gridBack, false},
    {"grid grey lines", &P::gridOuterLine, &P::gridBack, false},
    {"group heading", &P::groupHeader, &P::gridBack, false},
    {"only here", &P::gridText, &P::onlyHere, true},
    {"only there", &P::gridText, &P::onlyThere, true},
    {"changed", &P::gridText, &P::changed, true},
    {"costly step", &P::gridText, &P::planCost, true},
    {"diagram heading", &P::diagramHeadingText, &P::diagramTableHeading, true},
    {"diagram view heading", &P::diagramHeadingText, &P::diagramViewHeading, true},
    {"diagram column", &P::diagramText, &P::diagramBack, true},
    {"diagram type", &P::diagramType, &P::diagramBack, true},
    {"diagram key", &P::diagramPrimaryMark, &P::diagramBack, true},
    {"diagram foreign key", &P::diagramForeignMark, &P::diagramBack, true},
};

// The syntax colours, on every band of the editor they can lie on (a
// placeholder's label and the selected text are made readable on their
// bands as they are drawn).
const std::pair<const char*, Color P::*> kSyntax[] = {
    {"text", &P::syntaxText},    {"keyword", &P::keyword},     {"string", &P::string},
    {"comment", &P::comment},    {"number", &P::number},       {"identifier", &P::identifier},
    {"blob", &P::blob},          {"parameter", &P::parameter}, {"function", &P::function},
    {"data type", &P::dataType},
};
const std::pair<const char*, Color P::*> kEditorBands[] = {
    {"background", &P::editorBack},
    {"caret line", &P::caretLine},
    {"run mark", &P::runMark},
    {"find match", &P::findMatch},
};

TEST(ColorScheme, EveryTextColourHasAAContrastOnItsBackground) {
    for (bool dark : {false, true}) {
        const P& p = dark ? ColorScheme::Dark() : ColorScheme::Light();
        SCOPED_TRACE(dark ? "Dark" : "Light");
        EXPECT_EQ(p.dark, dark);
        for (const Pair& pair : kPairs) {
            if (!dark && !pair.oursInLight)
                continue;
            const double ratio = Contrast(p.*pair.text, p.*pair.back);
            EXPECT_GE(ratio, 4.5) << pair.what << ": " << Hex(p.*pair.text) << " on "
                                  << Hex(p.*pair.back);
        }
        // The syntax colours are the program's own in both schemes.
        for (const auto& [what, text] : kSyntax)
            for (const auto& [band, back] : kEditorBands) {
                const double ratio = Contrast(p.*text, p.*back);
                EXPECT_GE(ratio, 4.5)
                    << what << " on " << band << ": " << Hex(p.*text) << " on " << Hex(p.*back);
            }
    }
}

TEST(ColorScheme, ChoicesByTheirNames) {
    using C = ColorScheme::Choice;
    const std::pair<const char*, C> cases[] = {
        {"Light", C::Light}, {"Dark", C::Dark},      {"Follow the Desktop", C::FollowDesktop},
        {"dark", C::Dark},   {"", C::FollowDesktop}, {"Sepia", C::FollowDesktop},
    };
    for (const auto& [name, choice] : cases) {
        EXPECT_EQ(ColorScheme::ChoiceNamed(name), choice) << name;
        EXPECT_EQ(ColorScheme::ChoiceNamed(ColorScheme::ChoiceName(choice)), choice);
    }
}

// The choice puts its palette in force, the standard controls' palette too;
// following the desktop takes its palette back and hears it change.
TEST(ColorScheme, TheChoiceAndTheDesktopSetTheSchemeAndTellTheListeners) {
    const QColor desktopWindow = QApplication::palette().color(QPalette::Window);
    int told = 0;
    const int id = ColorScheme::AddListener([&] { ++told; });

    ColorScheme::SetChoice(ColorScheme::Choice::Dark);
    EXPECT_TRUE(ColorScheme::IsDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb() & 0xFFFFFF,
              ColorScheme::Dark().window.RGB());
    EXPECT_EQ(told, 1);
    ColorScheme::SetChoice(ColorScheme::Choice::Dark);
    EXPECT_EQ(told, 1) << "no change, no news";

    ColorScheme::SetChoice(ColorScheme::Choice::Light);
    EXPECT_FALSE(ColorScheme::IsDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, 0u);
    EXPECT_EQ(told, 2);

    ColorScheme::SetChoice(ColorScheme::Choice::FollowDesktop);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), desktopWindow);
    EXPECT_EQ(ColorScheme::IsDark(), desktopWindow.lightness() < 128);

    // The desktop turns dark while the program runs, then light again.
    const int before = told;
    QPalette night = QApplication::palette();
    night.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    night.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    QApplication::setPalette(night);
    EXPECT_TRUE(ColorScheme::IsDark());
    EXPECT_EQ(&ColorScheme::Current(), &ColorScheme::Dark());
    EXPECT_GT(told, before);
    QApplication::setPalette(QPalette());
    EXPECT_EQ(ColorScheme::IsDark(), desktopWindow.lightness() < 128);

    EXPECT_EQ(ColorScheme::CurrentChoice(), ColorScheme::Choice::FollowDesktop);
    ColorScheme::RemoveListener(id);
}

} // namespace
