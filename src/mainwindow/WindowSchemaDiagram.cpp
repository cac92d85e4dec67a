// The schema diagram's tab: made on Database > Schema Diagram (or when its
// saved tab comes back), its box places kept per file in the settings
// database, its boxes tied to the source list and the table pages, and its
// export.
#include "mainwindow/MainWindow.h"

#include "app/DialogFolders.h"
#include "app/Resources.h"
#include "db/GlobalHelpers.h"
#include "platform/Text.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"
#include "settingsdb/DiagramPlaces.h"

namespace {
// Marks the diagram's tab: ShowSchemaDiagram looks for this type, not for the caption, to find a
// tab that is already open.
constexpr const char* kDiagramType = "Diagram";
constexpr const char* kDiagramCaption = "Schema Diagram";
} // namespace

bool MainWindow::_DatabaseSchemaDiagram_Action() {
    ShowSchemaDiagram();
    return true;
}

// Brings the open diagram tab to the front, or appends one when there is none, so repeated calls
// do not pile up tabs. Without a database controller it does nothing.
void MainWindow::ShowSchemaDiagram() {
    if (!mDBController)
        return;
    auto tabs = Tabs();
    for (int64_t i = 1; i < tabs->tabCount(); ++i)
        if (Text::EqualsIgnoreCase(tabs->type(i), kDiagramType)) {
            tabs->SetValue(i);
            return;
        }
    tabs->appendTab(kDiagramCaption, Resources::table_multiple(), true, kDiagramType);
}

// Finds the diagram by its page's class, in front or not; null when no tab holds one.
DiagramScreen* MainWindow::DiagramPage() const {
    auto tabs = Tabs();
    for (int64_t i = 1; i < tabs->tabCount(); ++i)
        if (auto* page = dynamic_cast<DiagramScreen*>(tabs->Screen(i).get()))
            return page;
    return nullptr;
}

// Null when the front tab shows another kind of page, which the callers use to do nothing.
DiagramScreen* MainWindow::SelectedDiagram() const {
    auto tabs = Tabs();
    return dynamic_cast<DiagramScreen*>(tabs->Screen(tabs->value()).get());
}

// With always, the diagram is loaded again wherever its tab is, even from the same schema.
// Otherwise it is loaded only when it is in front and mDBObjects is no longer the list it was last
// loaded from.
void MainWindow::ReloadDiagram(bool always) {
    DiagramScreen* page = always ? DiagramPage() : SelectedDiagram();
    if (!page || (!always && mDiagramObjects == mDBObjects))
        return;
    mDiagramObjects = mDBObjects;
    // This copy of the shared pointer keeps the object list alive until Load returns, even if
    // mDBObjects is replaced meanwhile.
    const DatabaseController::SharedSchemaObjectsPtr objects = mDBObjects;
    page->Load(*objects);
}

void MainWindow::MakeDiagramPage(CustomTabPanelTabs& tabs, const std::shared_ptr<PagePanel>& panel,
                                 int64_t index) {
    auto page = std::make_shared<DiagramScreen>();
    page->Constructor(mDBController);
    page->LockLeft = page->LockTop = page->LockRight = page->LockBottom = true;
    panel->EmbedInPage(page, int(index), 0, 0, panel->Width(), panel->Height());
    // The callbacks below capture this path by value, so box places stay with the file the page
    // was made for, whatever mDBController is later.
    const std::string path = mDBController ? mDBController->DatabaseFile().NativePath() : "";
    page->LoadPlaces = [path] {
        std::vector<DiagramScreen::Place> places;
        for (const DiagramPlaces::Entry& e : DiagramPlaces::Load(path))
            places.push_back({e.Table, e.X, e.Y, e.Hidden});
        return places;
    };
    page->SavePlaces = [path](const std::vector<DiagramScreen::Place>& places) {
        std::vector<DiagramPlaces::Entry> entries;
        entries.reserve(places.size());
        for (const DiagramScreen::Place& p : places)
            entries.push_back({p.table, p.x, p.y, p.hidden});
        DiagramPlaces::Save(path, entries);
    };
    // A box chosen selects its object in the list; a double click opens it.
    page->BoxSelected = [this](const std::string& name, bool isView) {
        SelectTableOrView(name, isView);
    };
    page->BoxOpened = [this](const std::string& name, bool isView) {
        SelectTableOrView(name, isView);
        // Cleared after the selection and before ShowTableDetails, so the flag is off for that
        // call whatever selecting the object did to it.
        mDisableAutoTabSelect = false;
        ShowTableDetails(false);
    };
    // From here on DiagramPage and SelectedDiagram can find the page, since both look through the
    // tabs' screens.
    tabs.SetScreen(index, page);
    // Noted so that the next ReloadDiagram(false) does not load the same list a second time. Load
    // comes last, when the callbacks are already in place.
    mDiagramObjects = mDBObjects;
    const DatabaseController::SharedSchemaObjectsPtr objects = mDBObjects;
    page->Load(*objects);
}

bool MainWindow::_DiagramZoomIn_Action() {
    if (DiagramScreen* page = SelectedDiagram())
        page->ZoomAboutMiddle(DiagramScreen::kZoomStep);
    return true;
}

bool MainWindow::_DiagramZoomOut_Action() {
    // The reciprocal of the zoom-in factor, so that one step out undoes one step in.
    if (DiagramScreen* page = SelectedDiagram())
        page->ZoomAboutMiddle(1 / DiagramScreen::kZoomStep);
    return true;
}

bool MainWindow::_DiagramZoomToFit_Action() {
    if (DiagramScreen* page = SelectedDiagram())
        page->ZoomToFit();
    return true;
}

bool MainWindow::_FileExportDiagram_Action() {
    DiagramScreen* page = SelectedDiagram();
    if (!page)
        return true;
    SaveAsDialog dialog;
    const FolderItem database = mDBController ? mDBController->DatabaseFile() : FolderItem();
    // A database named shop.db suggests "shop diagram.png".
    dialog.SuggestedFileName = GlobalHelpers::StripExtension(database.Name()) + " diagram.png";
    dialog.PromptText = "A name ending in .svg saves the diagram as SVG, any other as PNG.";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Export, database);
    const FolderItem file = dialog.ShowModalWithin(this);
    if (!file.IsValid())
        return true;
    // Only a chosen file is remembered, so cancelling keeps the earlier folder; it is remembered
    // before the export and so also when that fails.
    DialogFolders::Remember(DialogFolders::Kind::Export, file);
    // An empty string means the export succeeded; any other is the message to show.
    const std::string failure = page->Export(file);
    if (!failure.empty())
        MessageBox::ShowError(failure);
    return true;
}
