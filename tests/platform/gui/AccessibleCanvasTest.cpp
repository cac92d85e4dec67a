// What assistive technology sees of a canvas that describes itself through
// a provider: its parts by key, kept as the same objects while the parts
// live and dropped when they go, their texts, states, places and actions,
// and the announcements; and the names of controls that describe nothing.
#include "platform/gui/Canvas.h"
#include "platform/gui/Label.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Window.h"
#include "testkit/AccessibleTree.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A row of the test provider: a name and the rows under it.
struct TreeRow {
    std::string name;
    bool selected = false;
    std::vector<std::shared_ptr<TreeRow>> rows{};
};
using TreeRowPtr = std::shared_ptr<TreeRow>;

struct RowsProvider : AccessibleProvider {
    std::vector<TreeRowPtr> rows;
    std::vector<std::string> done;
    const TreeRow* focus = nullptr;

    static const TreeRow& Of(const void* key) { return *static_cast<const TreeRow*>(key); }
    const TreeRowPtr* Find(const void* key, const std::vector<TreeRowPtr>& in,
                           const TreeRowPtr** up, const TreeRowPtr* parent) const {
        for (const TreeRowPtr& r : in) {
            if (r.get() == key) {
                *up = parent;
                return &r;
            }
            if (const TreeRowPtr* f = Find(key, r->rows, up, &r))
                return f;
        }
        return nullptr;
    }
    void AccessibleDescribe(const void* key, AccessibleInfo& info) override {
        if (!key) {
            info.role = AccessibleRole::Tree;
            info.name = "Rows";
            return;
        }
        const TreeRow& r = Of(key);
        info.role = AccessibleRole::TreeItem;
        info.name = r.name;
        info.state.selectable = true;
        info.state.selected = r.selected;
        info.state.expandable = !r.rows.empty();
        info.state.expanded = !r.rows.empty();
        info.bounds = Rect{0, 20.0 * double(&r == rows.front().get() ? 0 : 1), 100, 20};
        info.canPress = true;
    }
    void AccessibleChildren(const void* key, std::vector<AccessiblePart>& out) override {
        out.clear();
        for (const TreeRowPtr& r : key ? Of(key).rows : rows)
            out.emplace_back(r);
    }
    AccessiblePart AccessibleParent(const void* key) override {
        const TreeRowPtr* up = nullptr;
        Find(key, rows, &up, nullptr);
        return up ? AccessiblePart(*up) : AccessiblePart();
    }
    AccessiblePart AccessibleFocus() override {
        for (const TreeRowPtr& r : rows)
            if (r.get() == focus)
                return AccessiblePart(r);
        return {};
    }
    bool AccessibleDo(const void* key, AccessibleAction a) override {
        done.push_back(Of(key).name + (a == AccessibleAction::Press ? " press" : " toggle"));
        return true;
    }
};

struct ProvidedCanvas {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Canvas> canvas = std::make_shared<Canvas>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    std::shared_ptr<RowsProvider> provider = std::make_shared<RowsProvider>();

    ProvidedCanvas() {
        window->SetBounds(60, 60, 300, 200);
        window->AddControl(canvas);
        window->AddControl(field);
        canvas->SetBounds(10, 10, 200, 100);
        canvas->SetAcceptFocus(true);
        field->SetBounds(10, 120, 200, 24);
        auto a = std::make_shared<TreeRow>(TreeRow{"alpha"});
        a->rows.push_back(std::make_shared<TreeRow>(TreeRow{"inner"}));
        provider->rows = {a, std::make_shared<TreeRow>(TreeRow{"beta"})};
        canvas->SetAccessibility(provider);
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~ProvidedCanvas() {
        window->CloseWindow();
        SimulatedInput::ProcessEvents();
    }
};

using AccessibleTree::At;
using AccessibleTree::Children;

TEST(AccessibleCanvas, PartsAreDescribedByTheProviderAsATreeOfStableObjects) {
    ProvidedCanvas w;
    Control& c = *w.canvas;
    auto self = At(c);
    EXPECT_EQ(self.role, "Tree");
    EXPECT_EQ(self.name, "Rows");
    EXPECT_EQ(Children(c), (std::vector<std::string>{"TreeItem alpha", "TreeItem beta"}));
    EXPECT_EQ(Children(c, {0}), (std::vector<std::string>{"TreeItem inner"}));
    EXPECT_EQ(At(c, {0}).states, "selectable expandable expanded");
    EXPECT_EQ(At(c, {1}).states, "selectable");
    // Each part is one object, whichever way it is reached, with its parent.
    EXPECT_EQ(At(c, {0}).id, At(c, {0}).id);
    EXPECT_NE(At(c, {0}).id, At(c, {1}).id);
    EXPECT_TRUE(AccessibleTree::ParentIsUp(c, {0}));
    EXPECT_TRUE(AccessibleTree::ParentIsUp(c, {0, 0}));
    // Its place is the provider's, on the screen: the canvas's corner plus
    // the part's offset.
    auto top = At(c);
    auto beta = At(c, {1});
    EXPECT_EQ(beta.left, top.left);
    EXPECT_EQ(beta.top, top.top + 20);
    EXPECT_EQ(beta.width, 100);
    EXPECT_EQ(AccessibleTree::PathAt(c, beta.left + 5, beta.top + 5), std::vector<int>{1});
    // Actions reach the provider.
    EXPECT_EQ(At(c, {1}).actions, std::vector<std::string>{"Press"});
    EXPECT_TRUE(AccessibleTree::DoAction(c, {1}, "Press"));
    EXPECT_FALSE(AccessibleTree::DoAction(c, {1}, "Toggle"));
    EXPECT_EQ(w.provider->done, std::vector<std::string>{"beta press"});
}

TEST(AccessibleCanvas, APartThatGoesTakesItsObjectWithItAndANewOneGetsItsOwn) {
    ProvidedCanvas w;
    Control& c = *w.canvas;
    const unsigned betaId = At(c, {1}).id;
    ASSERT_NE(betaId, 0u);
    w.provider->rows.pop_back();
    EXPECT_EQ(Children(c), std::vector<std::string>{"TreeItem alpha"});
    EXPECT_FALSE(At(c, {1}).found);
    w.provider->rows.push_back(std::make_shared<TreeRow>(TreeRow{"gamma"}));
    auto gamma = At(c, {1});
    EXPECT_EQ(gamma.name, "gamma");
    EXPECT_NE(gamma.id, betaId);
    // Many parts come and go: the objects of those gone are let go, and
    // the ones alive stay what they were.
    const unsigned alphaId = At(c, {0}).id;
    for (int round = 0; round < 300; ++round) {
        w.provider->rows.back() = std::make_shared<TreeRow>(TreeRow{"r" + std::to_string(round)});
        ASSERT_EQ(At(c, {1}).name, "r" + std::to_string(round));
    }
    EXPECT_EQ(At(c, {0}).id, alphaId);
}

TEST(AccessibleCanvas, FocusInsideTheCanvasIsItsFocusedPartAndIsAnnouncedOnlyWhileFocused) {
    ProvidedCanvas w;
    w.field->SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return w.field->HasFocus(); }));
    AccessibleTree::EventLog log;
    w.provider->focus = w.provider->rows[1].get();
    w.canvas->NotifyAccessible(AccessibleChange::Focus, AccessiblePart(w.provider->rows[1]));
    EXPECT_TRUE(log.Matching("Focus").empty()) << "not focused: nothing to say";
    // Taking the focus, the canvas tells which of its parts has it.
    w.canvas->SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return w.canvas->HasFocus(); }));
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Focus TreeItem beta"});
    EXPECT_EQ(AccessibleTree::Focused().name, "beta");
    w.canvas->NotifyAccessible(AccessibleChange::Selection, AccessiblePart(w.provider->rows[0]));
    w.canvas->NotifyAccessible(AccessibleChange::State, AccessiblePart(w.provider->rows[0]));
    w.canvas->NotifyAccessible(AccessibleChange::Name);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"Selection TreeItem alpha", "StateChanged TreeItem alpha",
                                        "NameChanged Tree Rows"}));
    w.field->SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return w.field->HasFocus(); }));
    EXPECT_EQ(AccessibleTree::Focused().role, "EditableText");
}

TEST(AccessibleControls, ControlsThatTakeKeysAreNamedByTheirHelpTagsUnlessCaptioned) {
    ProvidedCanvas w;
    auto button = std::make_shared<PushButton>();
    w.window->AddControl(button);
    button->SetCaption("Run");
    button->SetHelpTag("Runs the statement");
    auto plain = std::make_shared<Canvas>();
    w.window->AddControl(plain);
    struct Case {
        Control* control;
        std::string helpTag;
        std::string explicitName;
        std::string name;
    };
    const std::vector<Case> cases = {
        {w.field.get(), "Filter", "", "Filter"},
        {w.field.get(), "Filter", "Row filter", "Row filter"},
        {button.get(), "Runs the statement", "", "Run"},
        {plain.get(), "Drawing", "", "Drawing"},
        {w.canvas.get(), "Ignored", "", "Rows"},
        {w.canvas.get(), "Ignored", "Tables", "Tables"},
    };
    for (const Case& c : cases) {
        c.control->SetAccessibleName("");
        c.control->SetHelpTag(c.helpTag);
        if (!c.explicitName.empty())
            c.control->SetAccessibleName(c.explicitName);
        EXPECT_EQ(At(*c.control).name, c.name) << c.control->ClassName() << " " << c.helpTag;
    }
    // A help tag given after an explicit name leaves the name.
    w.field->SetAccessibleName("Row filter");
    w.field->SetHelpTag("Other");
    EXPECT_EQ(At(*w.field).name, "Row filter");
}

// A window destroyed while a control that a label names has the focus: the
// control loses the focus as it goes, after the label has gone, and
// assistive technology asks for its object then. Nothing may read the
// deleted label.
TEST(AccessibleControls, AWindowDestroyedWithALabelledControlFocusedReadsNoDeletedLabel) {
    // The label and the field on a pane that outlives the window's frame,
    // as the program's objects outlive the frames a quit releases.
    auto window = std::make_shared<Window>();
    window->SetBounds(60, 60, 300, 120);
    auto pane = std::make_shared<ContainerControl>();
    window->AddControl(pane);
    pane->SetBounds(0, 0, 300, 120);
    auto label = std::make_shared<Label>();
    pane->AddControl(label);
    label->SetBounds(10, 10, 60, 24);
    label->SetText("Name:");
    // Deleted after the label and before the field, as a frame's children
    // go in the order they came.
    auto* between = new QObject(label->NativeWidget()->parentWidget());
    auto field = std::make_shared<TextField>();
    pane->AddControl(field);
    field->SetBounds(72, 10, 200, 24);
    window->Show();
    field->SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field->HasFocus(); }));
    // The question a screen reader's bridge asks as the focus leaves the
    // field, put at the moment the label is gone and the field is not.
    QWidget* fieldWidget = field->NativeWidget();
    ASSERT_EQ(fieldWidget->parent(), between->parent());
    bool asked = false;
    QObject::connect(between, &QObject::destroyed, [&] {
        asked = true;
        // Made afresh, as when the engine's cache has let the old one go.
        if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(fieldWidget))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
        QAccessible::queryAccessibleInterface(fieldWidget);
    });
    window->CloseWindow();
    window.reset();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field->NativeWidget() == nullptr; }));
    EXPECT_TRUE(asked);
}

} // namespace
