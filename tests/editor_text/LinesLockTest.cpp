// The lines lock between the main thread and a cooperative thread.
#include "editor/text/LinesLock.h"
#include "platform/Exceptions.h"
#include "platform/Thread.h"
#include "platform/Yield.h"

#include <gtest/gtest.h>

namespace {
// Exercises a guard that locks an owner's line table, first nested on one thread, then contended
// between the main thread and a cooperative one. Editor makes its table on first request, so a
// guard may be the first thing to touch it, while NoTable has none to give. The contended tests
// run the thread for one turn so that it already holds the section, then build a guard on the main
// thread.
class Editor : public ILineTableOwner {
public:
    LineManagerPtr private_lines() override {
        if (!table)
            table = std::make_shared<LineManager>(std::make_shared<GapBuffer>(), 4);
        return table;
    }
    LineManagerPtr table;
};

class NoTable : public ILineTableOwner {
public:
    LineManagerPtr private_lines() override { return nullptr; }
};

class LinesLockTest : public ::testing::Test {
protected:
    // Every yield point must hand over control, or how far the thread loops get in one turn would
    // depend on timing.
    void SetUp() override { Cooperative::SetEveryYieldDueForTesting(true); }
};
} // namespace

TEST_F(LinesLockTest, AGuardMakesTheTableAndTheSectionAndNests) {
    Editor editor;
    {
        LinesLock outer(&editor);
        ASSERT_TRUE(editor.table);
        ASSERT_TRUE(editor.table->linesLock);
        {
            LinesLock inner(&editor);
            EXPECT_EQ(editor.table->linesLock->EntryCount(), 2);
        }
        EXPECT_EQ(editor.table->linesLock->EntryCount(), 1);
    }
    EXPECT_FALSE(editor.table->linesLock->IsHeld());
    // A null owner and an owner that returns a null table both raise from the constructor.
    EXPECT_THROW(LinesLock(static_cast<ILineTableOwner*>(nullptr)), NilObjectException);
    NoTable none;
    EXPECT_THROW(LinesLock{&none}, NilObjectException);
}

TEST_F(LinesLockTest, TheMainThreadWaitsForTheHighlightingThread) {
    Editor editor;
    editor.private_lines();
    int passes = 0;
    bool mainGotIt = false;
    auto thread = std::make_shared<Thread>();
    thread->RunEvent = [&] {
        LinesLock guard(&editor);
        for (; passes < 5; ++passes) {
            // mainGotIt is set only after the main guard is built, so true here would mean two
            // holders at once.
            EXPECT_FALSE(mainGotIt);
            Cooperative::YieldPoint();
        }
    };
    thread->Run();
    Cooperative::RunThreadsTurn();
    ASSERT_TRUE(editor.table->linesLock->IsHeld());
    {
        LinesLock guard(&editor); // runs the thread until it lets go
        mainGotIt = true;
        EXPECT_EQ(passes, 5);
    }
    EXPECT_EQ(thread->State(), Thread::ThreadStates::NotRunning);
}

TEST_F(LinesLockTest, ADroppedSectionIsNeverLeftByTheNextGuard) {
    Editor editor;
    editor.private_lines();
    bool stop = false;
    auto thread = std::make_shared<Thread>();
    thread->RunEvent = [&] {
        LinesLock guard(&editor);
        while (!stop)
            Cooperative::YieldPoint();
    };
    thread->Run();
    Cooperative::RunThreadsTurn();
    // This reference keeps the old section alive for the checks after the table lets go of it.
    CriticalSectionPtr old = editor.table->linesLock;
    ASSERT_TRUE(old->IsHeld());
    // The editor stops its highlighter: the section is dropped while held.
    editor.table->linesLock = nullptr;
    {
        LinesLock guard(&editor);
        // The guard makes a fresh section and does not wait for the old one, which the thread
        // still holds.
        EXPECT_NE(editor.table->linesLock, old);
        EXPECT_EQ(editor.table->linesLock->EntryCount(), 1);
        thread->Kill(); // the stopped thread's guard leaves the old section only
        EXPECT_FALSE(old->IsHeld());
        EXPECT_EQ(editor.table->linesLock->EntryCount(), 1);
    }
    EXPECT_FALSE(editor.table->linesLock->IsHeld());
}
