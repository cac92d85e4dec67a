#pragma once
// LinesLock: the scope guard over an editor's line table. Making it enters
// the table's critical section (made by the first guard); releasing it
// leaves exactly the section it entered, even when the editor has dropped
// that section meanwhile (it does so when it stops its highlighting
// thread, and the next guard makes a fresh one). The section is
// re-entrant, so guards nest on one thread; another thread's guard waits.
// A guard keeps its table alive, is never stored in a field and never
// handed to another thread.
//
// Who holds it: every edit, undo, indentation and paint on the main thread,
// the loading of a whole text, and the highlighting thread for its runs.
#include "editor/text/LineManager.h"
#include "platform/CriticalSection.h"

#include <memory>

// What a guard needs of an editor: its line table, made on first use.
class ILineTableOwner {
public:
    virtual ~ILineTableOwner() = default;
    virtual LineManagerPtr private_lines() = 0;
};

class LinesLock {
public:
    // A missing editor, or one without a line table, raises
    // NilObjectException before anything is entered.
    explicit LinesLock(ILineTableOwner* editor);
    explicit LinesLock(const LineManagerPtr& table);
    ~LinesLock();
    LinesLock(const LinesLock&) = delete;
    LinesLock& operator=(const LinesLock&) = delete;

    const LineManagerPtr& Table() const { return mLineMgr; }

private:
    void Enter(const LineManagerPtr& table);

    LineManagerPtr mLineMgr;
    CriticalSectionPtr mEntered;
};
