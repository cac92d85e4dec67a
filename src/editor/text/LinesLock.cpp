/*
 * Enters a line table's critical section on construction and leaves it on destruction, with both
 * constructors ending in Enter.
 */
#include "editor/text/LinesLock.h"

#include "platform/Exceptions.h"

LinesLock::LinesLock(ILineTableOwner* editor) {
    if (!editor)
        throw NilObjectException();
    Enter(editor->private_lines());
}

LinesLock::LinesLock(const LineManagerPtr& table) {
    Enter(table);
}

void LinesLock::Enter(const LineManagerPtr& table) {
    if (!table)
        throw NilObjectException();
    if (!table->linesLock)
        table->linesLock = std::make_shared<CriticalSection>();
    // A reference of its own keeps the section alive even if the table's field is reset while
    // Enter waits.
    CriticalSectionPtr section = table->linesLock;
    section->Enter();
    mEntered = section;
    mLineMgr = table;
}

LinesLock::~LinesLock() {
    if (mEntered)
        mEntered->Leave();
}
