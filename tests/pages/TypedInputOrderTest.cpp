// Typed input reaches a SQL page's editor in order, however long one key's
// handling takes: the keys are real key events posted to the editor's
// widget, as the window system delivers them, with no event-loop turn
// between them, and every yield point is due (a slow machine's case: any
// yield that turned the event loop would handle the next key inside the one
// before).
#include "PagesTestSupport.h"

#include "db/DatabaseController.h"
#include "pages/SQLEditorScreen.h"
#include "platform/Timer.h"
#include "platform/Yield.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace PagesTest;

namespace {

struct FreshEditor {
    FolderItem file;
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    ShownPage<SQLEditorScreen> shown{600, 400};

    FreshEditor() {
        SQLiteDatabasePtr seed = NewDatabase("CREATE TABLE Invoice (InvoiceId INTEGER, Total);");
        file = seed->DatabaseFile;
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(file));
        shown.page->Constructor(controller);
    }
    ~FreshEditor() {
        Cooperative::SetEveryYieldDueForTesting(false);
        controller->Close();
    }
    CodeEditField& field() { return *shown.page->SQLField(); }
};

// Posts the key events of the text (a line feed is Return) to the widget.
void PostKeys(QWidget* w, const std::string& text) {
    for (char c : text) {
        int key = 0;
        QString t;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        if (c == '\n') {
            key = Qt::Key_Return;
            t = QStringLiteral("\r");
        } else {
            t = QString(QChar::fromLatin1(c));
            key = QChar::fromLatin1(c).toUpper().unicode();
            if (c >= 'A' && c <= 'Z')
                mods = Qt::ShiftModifier;
        }
        QApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, mods, t));
        QApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, mods, t));
    }
}

void Drain() {
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

std::string Lf(std::string s) {
    for (char& c : s)
        if (c == '\r')
            c = '\n';
    return s;
}

} // namespace

TEST(TypedInputOrder, ABurstOfKeysIntoAFreshEditorLandsExactlyInOrder) {
    const std::string typed =
        "SELECT 42 AS answer;\nSELECT * FROM Invoice ORDER BY Total LIMIT 20;";
    FreshEditor f;
    f.field().SetFocus();
    // The page has not painted yet, and its highlighter has work queued.
    Cooperative::SetEveryYieldDueForTesting(true);
    // Counts the yield points the keys' handling passes.
    static int yields = 0;
    yields = 0;
    Cooperative::gYieldHook = [] { ++yields; };
    PostKeys(f.field().NativeWidget(), typed);
    Drain();
    Cooperative::gYieldHook = nullptr;
    Cooperative::SetEveryYieldDueForTesting(false);
    EXPECT_EQ(Lf(f.shown.page->SQLCommand()), typed);
    EXPECT_EQ(f.field().CaretPos(), int64_t(typed.size()));
    EXPECT_EQ(f.field().CaretLine(), 1);
    EXPECT_GT(yields, 0) << "the keys' handling passed no yield point";
}

TEST(TypedInputOrder, AKeyQueuedDuringUndoLandsAfterTheWholeStepAndCanBeUndone) {
    FreshEditor f;
    f.field().SetFocus();
    Drain();
    PostKeys(f.field().NativeWidget(), "SELECT 1;\nSELECT 2;");
    Drain();
    const std::string before = Lf(f.shown.page->SQLCommand());
    ASSERT_EQ(before, "SELECT 1;\nSELECT 2;");
    ASSERT_TRUE(f.field().CanUndo());

    // A command handler (here a timer's action) undoes while a key waits.
    std::string undone;
    int64_t caret = -1;
    Timer command;
    command.Action = [&] {
        PostKeys(f.field().NativeWidget(), "x");
        Cooperative::SetEveryYieldDueForTesting(true);
        f.field().Undo();
        Cooperative::SetEveryYieldDueForTesting(false);
        undone = Lf(f.shown.page->SQLCommand());
        caret = f.field().CaretPos();
    };
    command.SetPeriod(0);
    command.SetMode(Timer::kModeSingle);
    Drain();
    ASSERT_GE(caret, 0);
    EXPECT_EQ(undone.find('x'), std::string::npos) << "the key ran inside the undo step";
    EXPECT_NE(undone, before);
    std::string expected = undone;
    expected.insert(size_t(caret), "x");
    EXPECT_EQ(Lf(f.shown.page->SQLCommand()), expected);

    // The key made its own undo record.
    f.field().Undo();
    Drain();
    EXPECT_EQ(Lf(f.shown.page->SQLCommand()), undone);
}
