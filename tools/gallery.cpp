// A gallery of the canvas widgets in one window, laid out like the main
// window: a list area with its action bar on the left, the tab strip over a
// page panel on the right, the status bar along the foot. Clicking the
// bar's plus appends a tab; the strip's close boxes close tabs; every event
// is reported in the status bar.
#include "app/Resources.h"
#include "editor/control/CodeEditField.h"
#include "editor/highlight/HighlightDefinition.h"
#include "platform/NamedResources.h"
#include "platform/gui/Application.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/PagePanel.h"
#include "platform/gui/Window.h"
#include "widgets/ActionBar.h"
#include "widgets/CustomTabPanelTabs.h"
#include "widgets/SourceList.h"
#include "widgets/SourceListFolder.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListScroller.h"
#include "widgets/SourceListTitle.h"
#include "widgets/StatusBar.h"

#include <memory>
#include <string>

namespace {
// A page that names itself, so the page panel's switching shows.
std::shared_ptr<Canvas> NamedPage(const std::string& name) {
    // The page is only built here; the tab strip's PanelPageAdded handler embeds it and gives it
    // its size.
    auto page = std::make_shared<Canvas>();
    page->LockRight = page->LockBottom = true;
    // The name is captured by value because the handler paints long after the parameter's
    // reference has ended. Width and height are read at every paint, so the 8-pixel margin holds
    // after a resize.
    page->Paint = [name](Graphics& g, const std::vector<Rect>&) {
        g.ForeColor = Color(0xFF, 0xFF, 0xFF);
        g.FillRect(8, 8, int(g.Width()) - 16, int(g.Height()) - 16);
        g.ForeColor = Color(0xC8, 0xC8, 0xC8);
        g.DrawRect(8, 8, int(g.Width()) - 16, int(g.Height()) - 16);
        g.ForeColor = Color(0x30, 0x30, 0x30);
        g.TextSize = 14;
        g.DrawString("Page: " + name, 24, 40);
        g.TextSize = 0;
        g.DrawString("Drawn by a canvas on the page panel.", 24, 64);
    };
    return page;
}

const char* const kSampleScript =
    "-- Customers and what they spent, by country\n"
    "CREATE TABLE IF NOT EXISTS customer_totals (\n"
    "    country TEXT NOT NULL,\n"
    "    total REAL DEFAULT 0.0\n"
    ");\n"
    "\n"
    "/* One row per country,\n"
    "   biggest spenders first. */\n"
    "INSERT INTO customer_totals (country, total)\n"
    "SELECT c.Country, SUM(i.Total) AS total\n"
    "  FROM Customer c\n"
    "  JOIN Invoice i ON i.CustomerId = c.CustomerId\n"
    " WHERE c.Country <> 'Unknown' AND i.Total > 1.5\n"
    " GROUP BY c.Country\n"
    " ORDER BY total DESC\n"
    " LIMIT 10;\n"
    "\n"
    "UPDATE customer_totals SET total = round(total, 2) WHERE country LIKE 'U%';\n"
    "SELECT * FROM customer_totals; -- done\n";

// Puts the block marks of the syntax definition on the editor's lines, as
// its indentation does, so that the fold strip has blocks to show.
void MarkBlocks(CodeEditField& editor, const HighlightDefinitionPtr& definition) {
    LineManagerPtr table = editor.lines();
    // Carries the state from one line to the next: each line gets what the line before it left, so
    // the loop has to run from the first line down without skipping any.
    std::string state;
    for (int64_t i = 0; i < table->Count(); ++i) {
        TextLinePtr line = table->getLine(i);
        std::string text = editor.Text(line->Offset(), line->Length());
        // Indentation is cut off before the line is matched. For a line of nothing but spaces and
        // tabs the search returns npos, and erase then empties the whole text.
        text.erase(0, text.find_first_not_of(" \t"));
        line->UpdateIndentationState(definition.get(), state, text);
        state = line->IndentationStateOut();
    }
    editor.InvalidateAllLines();
    editor.Redraw(false);
}

// An editor in the SQL page's style holding a highlighted script.
std::shared_ptr<CodeEditField> SqlEditor(const std::string& text, Color background) {
    auto editor = std::make_shared<CodeEditField>();
    editor->SetIgnoreRepaint(false);
    editor->SetTextFont("Monospace");
    editor->SetTextSize(12);
    editor->SetBackColor(background);
    editor->SetTextColor(Color::FromRGB(0x000000));
    editor->SetCaretColor(Color::FromRGB(0x000000));
    editor->SetTextSelectionColor(Color::FromRGB(0xB5D5FF));
    editor->SetGutterBackgroundColor(Color::FromRGB(0xF0F0F0));
    editor->SetGutterSeparationLineColor(Color::FromRGB(0xC8C8C8));
    editor->SetLineNumbersColor(Color::FromRGB(0x888888));
    editor->SetDisplayLineNumbers(true);
    editor->SetLeftMarginOffset(4);
    editor->SetEnableLineFoldings(true);
    // The handler is stored in the editor itself, so capturing the shared pointer would form a
    // cycle and the editor would never be freed.
    std::weak_ptr<CodeEditField> weak = editor;
    editor->Open = [weak] {
        auto e = weak.lock();
        auto definition = std::make_shared<HighlightDefinition>();
        // The definition is attached and the blocks are marked only once the XML has loaded; if
        // loading fails the editor keeps its text without highlighting or block marks.
        if (e && definition->LoadFromXml(NamedResources::LoadText("SQL.xmldata"))) {
            e->SetSyntaxDefinition(definition);
            MarkBlocks(*e, definition);
        }
    };
    // The text goes in before the editor is handed to a page, so the lines already exist when the
    // Open handler marks their blocks.
    editor->SetText(text);
    return editor;
}

// An SQL editor page: the script's editor, with the focus and its caret, a
// bookmark and a folded block, over a second editor showing a selection.
std::shared_ptr<Canvas> SqlEditorPage() {
    auto page = std::make_shared<Canvas>();
    page->LockRight = page->LockBottom = true;
    // This background shows wherever the editors don't cover the page, such as the 4-pixel gap
    // between the upper one, which ends at 330, and the lower one, which starts at 334.
    page->Paint = [](Graphics& g, const std::vector<Rect>&) {
        g.ForeColor = Color::FromRGB(0xE8E8E8);
        g.FillRect(0, 0, int(g.Width()), int(g.Height()));
    };
    auto script = SqlEditor(kSampleScript, Color::FromRGB(0xFFFFFF));
    script->SetBounds(0, 0, 557, 330);
    script->LockRight = true;
    script->AddBookmark(8);
    script->SetCaretPos(script->CharPosAtLineNum(13) + 6);
    auto view = SqlEditor("CREATE VIEW top_customers AS\n"
                          "SELECT country, total\n"
                          "  FROM customer_totals\n"
                          " WHERE total > 100;\n",
                          Color::FromRGB(0xFFFFFF));
    // 334 + 116 = 450, the height the page panel starts with. Only this lower editor is locked to
    // the bottom edge; the script above is locked to the right alone.
    view->SetBounds(0, 334, 557, 116);
    view->LockRight = view->LockBottom = true;
    view->SetSelStart(view->CharPosAtLineNum(1) + 7);
    view->SetSelLength(14);
    std::weak_ptr<CodeEditField> weakScript = script;
    // Folding waits for Open because it needs the block marks, and those are made in the editor's
    // own Open handler, not while the page is being built.
    page->Open = [weakScript] {
        if (auto s = weakScript.lock()) {
            s->SetFocus();
            s->ToggleLineFold(1);
            s->Redraw(false);
        }
    };
    page->AddControl(script);
    page->AddControl(view);
    return page;
}

// Owns the window and its controls and joins them through event handlers. Those handlers capture
// this, so the object must stay at one address and outlive the events; copying or moving it would
// leave them pointing at the old one.
struct Gallery {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<SourceList> list = std::make_shared<SourceList>();
    std::shared_ptr<SourceListScroller> scroller = std::make_shared<SourceListScroller>();
    std::shared_ptr<ActionBar> bar = std::make_shared<ActionBar>();
    std::shared_ptr<CustomTabPanelTabs> tabs = std::make_shared<CustomTabPanelTabs>();
    std::shared_ptr<PagePanel> pages = std::make_shared<PagePanel>();
    std::shared_ptr<StatusBar> status = std::make_shared<StatusBar>();
    // Number of the latest SQL editor tab, not of the open ones: closing a tab doesn't lower it,
    // so a caption isn't given out twice.
    int editors = 0;

    // Sets every handler before the controls join the window. The contents (list rows, custom
    // button, tabs) are left to the Open handlers, which run once main shows the window.
    Gallery() {
        window->SetTitle("Canvas widgets");
        window->SetBounds(40, 40, 773, 500);

        list->LockBottom = true;
        list->SetBounds(0, 0, 204, 460);
        list->SetRowHeight(20);
        list->AddControl(scroller);
        scroller->SetBounds(158, 20, 16, 420);
        list->Open = [this] { FillSourceList(); };
        list->ItemSelected = [this](const SourceListItemPtr& item) {
            // The event's item is checked first, so the status bar doesn't call an item selected
            // when it isn't.
            if (item->selected())
                status->SetText("Selected " + item->text());
        };
        list->FolderSelected = [this](const SourceListFolderPtr& folder) {
            status->SetText("Selected the folder " + folder->text());
        };
        list->ItemDoubleClicked = [this](const SourceListItemPtr& item) {
            status->SetText("Double-clicked " + item->text());
        };

        bar->hasAddButton = true;
        bar->hasActionMenu = true;
        bar->hasResizeThumb = true;
        bar->minimumWidth = 100;
        bar->maximumWidth = 600;
        // Tied to the bottom instead of the top, the bar stays at the foot of the list when the
        // window's height changes.
        bar->LockTop = false;
        bar->LockBottom = true;
        bar->SetBounds(0, 459, 204, 22);
        bar->Open = [this] {
            // The icon is drawn in code, so the button needs no image resource; the 10-pixel
            // circle at 1, 1 leaves a one-pixel margin in the 12-pixel picture.
            auto icon = std::make_shared<Picture>(12, 12);
            Graphics& g = icon->GetGraphics();
            g.ForeColor = Color(0x2A, 0x6E, 0xBB);
            g.FillOval(1, 1, 10, 10);
            bar->AddButton(
                std::make_shared<ActionBarButton>("Refresh", icon, nullptr, "A custom button"));
        };
        bar->AddButtonPressed = [this] {
            // Counted up before use: the strip's Open handler leaves the value at 1, so the first
            // press appends "SQL Editor 2". The type "SQLEditor" makes PanelPageAdded build an
            // editor page.
            ++editors;
            tabs->appendTab("SQL Editor " + std::to_string(editors), Resources::cog(), true,
                            "SQLEditor");
        };
        bar->ActionButtonAction = [this] { status->SetText("The action button was pressed"); };
        bar->CustomButtonPressed = [this](const std::string& id) {
            status->SetText("Custom button: " + id);
        };
        bar->Resized = [this](int64_t delta) {
            // The delta is a change, not a new width: at 204 pixels, a delta of 30 widens the list
            // to 234.
            list->SetWidth(list->Width() + int(delta));
            list->Refresh(false);
        };

        tabs->LockRight = true;
        tabs->SetBounds(216, 1, 557, 30);
        tabs->Open = [this] {
            // The panel is attached before the first tab is appended, so that the tabs find a
            // panel to get their pages in.
            tabs->attachPanel(pages);
            tabs->appendTab("Database", Resources::database(), false, "Database");
            for (const char* name : {"Customers", "Invoices", "Employees", "Playlist tracks"})
                tabs->appendTab(name, Resources::table(), true, "Table");
            tabs->appendTab("SQL Editor 1", Resources::cog(), true, "SQLEditor");
            editors = 1;
            // Tabs count from 0: Database is 0, the four tables are 1 to 4, and 5 is the SQL
            // editor just appended.
            tabs->SetValue(5);
        };
        tabs->PanelPageAdded = [this](const std::shared_ptr<PagePanel>& panel, int64_t index) {
            std::shared_ptr<Canvas> page;
            // The tab's type string picks the page, so it must match the one passed to appendTab
            // exactly. Any other type gets a named page, for instance "Page: Customers (Table)".
            if (tabs->type(index) == "SQLEditor")
                page = SqlEditorPage();
            else
                page = NamedPage(tabs->caption(index) + " (" + tabs->type(index) + ")");
            // The page gets the panel's current size, not a fixed one, so a tab added after a
            // resize fills the panel too; its right and bottom locks keep it filled from then on.
            panel->EmbedInPage(page, int(index), 0, 0, panel->Width(), panel->Height());
            tabs->SetScreen(index, page);
        };
        tabs->TabChanged = [this](int64_t index) {
            status->SetText("Selected tab " + std::to_string(index) + ": " + tabs->caption(index));
        };
        tabs->TabRemoved = [this](int64_t index) {
            status->SetText("Closed tab " + std::to_string(index) + "; " +
                            std::to_string(tabs->tabCount()) + " tabs left");
        };

        pages->LockRight = pages->LockBottom = true;
        // Starts at 31, where the tab strip ends (1 + 30), with the same left edge and width.
        pages->SetBounds(216, 31, 557, 450);

        status->LockTop = false;
        status->SetBounds(216, 481, 537, 20);

        // The explicit conversions give the braced list a single element type, which the loop
        // can't deduce from differing shared pointers. The scroller is left out because it is
        // already a child of the list.
        for (ControlPtr c : {ControlPtr(list), ControlPtr(bar), ControlPtr(tabs), ControlPtr(pages),
                             ControlPtr(status)})
            window->AddControl(c);
    }

    // Titles of tables and views, a folder inside the tables, badges; more
    // rows than fit, so the scroll bar shows.
    void FillSourceList() {
        auto tables = std::make_shared<SourceListTitle>(list, "Tables", true);
        // Both titles and the folder are expanded so that their rows count: without the divider
        // that makes 24 rows, or 480 pixels at a row height of 20, against a list height of 460.
        tables->SetExpanded(true);
        for (const char* name : {"Album", "Artist", "Customer", "Employee", "Genre", "Invoice",
                                 "InvoiceLine", "Track", "sqlite_sequence"})
            tables->AddItem(name, Resources::table(), Variant());
        // Children are addressed in the order they were added, from 0: 2 is Customer and 5 is
        // Invoice. The folder joins after the items, so it doesn't shift these positions.
        tables->Child(2)->AddBadge("rows", Color(0x8C, 0x9A, 0xAD), Variant(59));
        tables->Child(5)->AddBadge("new", Color(0xD0, 0x50, 0x40), Variant("new"));
        auto folder = std::make_shared<SourceListFolder>(list, "media", nullptr, Variant());
        folder->SetExpanded(true);
        for (const char* name : {"media types", "playlists", "playlist tracks"})
            folder->AddItem(name, Resources::table(), Variant());
        // The cast isn't checked at run time, so the child at this position must really be an item
        // and not a folder. Here it is the one added as "playlists".
        static_cast<SourceListItem&>(*folder->Child(1)).SetText("Playlist|(2 columns)");
        tables->AddFolder(folder);
        auto views = std::make_shared<SourceListTitle>(list, "Views", true);
        views->SetExpanded(true);
        for (const char* name :
             {"invoice_totals", "top_artists", "sales_by_country", "sales_by_genre", "long_tracks",
              "employee_tree", "customer_invoices", "genre_counts"})
            views->AddItem(name, Resources::table_multiple(), Variant());
        list->AddTitle(tables);
        list->AddTitle(views);
        list->AddDivider();
        list->AddItem("scratch notes", nullptr, Variant());
        static_cast<SourceListItem&>(*tables->Child(1)).SetSelected(true);
    }
};
} // namespace

int main(int argc, char** argv) {
    Application app;
    app.Register();
    // Empty until the application opens, so no window or control is created before then. Being
    // declared after app, it is also destroyed before it.
    std::unique_ptr<Gallery> gallery;
    app.Open = [&] {
        gallery = std::make_unique<Gallery>();
        gallery->window->Show();
    };
    return app.Run(argc, argv);
}
