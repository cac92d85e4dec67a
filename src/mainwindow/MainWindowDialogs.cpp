/*
 * Supplies the default dialog set: three overrides pass their arguments unchanged to
 * SchemaDialogs, while the CSV import and export dialogs come from the bodies in the base class.
 */
#include "mainwindow/MainWindowDialogs.h"

namespace {

class LibraryDialogs : public MainWindowDialogs {
public:
    std::optional<std::string> RenameTable(Window& parent, const std::string& oldName) override {
        return SchemaDialogs::RenameTable(parent, oldName);
    }
    TableDesignerResult TableDesigner(Window& parent, const DatabaseControllerPtr& controller,
                                      const DBObjectPtr& table) override {
        return SchemaDialogs::TableDesigner(parent, controller, table);
    }
    bool ViewEditor(Window& parent, const DatabaseControllerPtr& controller,
                    const DBObjectPtr& view, const std::string& sql) override {
        return SchemaDialogs::ViewEditor(parent, controller, view, sql);
    }
};

} // namespace

std::shared_ptr<MainWindowDialogs> MainWindowDialogs::Library() {
    // Built on the first call and shared by every later caller, so LibraryDialogs should hold no
    // per-window state.
    static const auto library = std::make_shared<LibraryDialogs>();
    return library;
}
