#pragma once
// Shared by the layout and painting tests: an editor in the bundled
// monospace font, block marks put on its lines from the SQL definition (as
// indentation would), a window to paint in, and pixel helpers.
#include "EditorFixture.h"
#include "platform/gui/Window.h"
#include "testkit/SimulatedInput.h"

#include <cmath>
#include <string>

// Runs the block markers of the SQL definition over every line (without
// its leading blanks), carrying the indentation state from line to line.
inline void MarkBlocks(CodeEditField& e) {
    HighlightDefinitionPtr def = LoadSqlDefinition();
    LineManagerPtr table = e.lines();
    std::string state;
    for (int64_t i = 0; i < table->Count(); ++i) {
        TextLinePtr line = table->getLine(i);
        std::string text = e.TextStorage()->getText(line->Offset(), line->Length());
        text.erase(0, text.find_first_not_of(" \t")); // what indentation sees
        line->UpdateIndentationState(def.get(), state, text);
        state = line->IndentationStateOut();
    }
}

// An opened editor in the monospace face, sized in whole lines.
struct MonoEditor : OpenEditor {
    explicit MonoEditor(int width = 400, int rows = 10) : OpenEditor(width, 200) {
        editor->SetTextFont("Monospace");
        editor->SetTextSize(12);
        editor->SetBounds(0, 0, width, int(editor->TextHeight()) * rows);
    }
    double CharWidth() { return editor->tmpPicture()->GetGraphics().StringWidth("a"); }
    int LineHeight() { return int(editor->TextHeight()); }
};

// The editor inside a shown window, so that repaint requests lead to paints.
struct ShownEditor {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    OpenEditor e;
    explicit ShownEditor(int width = 300, int height = 150) : e(width, height) {
        window->SetBounds(40, 40, width + 20, height + 20);
        window->AddControl(e.editor);
        e->SetBounds(10, 10, width, height);
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~ShownEditor() {
        e->Event_Close();
        window->CloseWindow();
    }
    CodeEditField* operator->() const { return e.editor.get(); }
};

inline uint32_t Px(const PicturePtr& p, int x, int y) {
    return p->Pixel(x, y).RGB();
}

inline int CountColour(const PicturePtr& p, uint32_t rgb, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += Px(p, x, y) == rgb ? 1 : 0;
    return n;
}
