#pragma once
// SqlLiveCheck: the SQL page's check of its statements as the user types.
// A short pause after an edit, or after the view moved, the statements
// around the lines in view are checked against the database's schema
// (the controller's StatementCheck: prepared on a read-only connection of
// its own, never run, the schema changes above them taken into account): a
// statement that would fail gets the run's red underline under the token
// the engine blames, and the message as the editor's tooltip while the
// mouse is over it; one whose outcome the check cannot tell gets a grey
// underline and says so. The check runs on a cooperative thread of its
// own, so typing never waits for it; an edit takes the marks away and
// makes a check that was under way count for nothing. The
// "CheckSQLWhileTyping" preference turns it off.
#include "db/DatabaseController.h"
#include "pages/SqlErrorMark.h"
#include "platform/Thread.h"

#include <memory>
#include <string>
#include <vector>

class CodeEditField;
class Control;
class Graphics;
class StatementCheck;
class Timer;

class SqlLiveCheck {
public:
    // The pause after the last edit before a check, in milliseconds.
    static constexpr int kPauseMs = 700;

    SqlLiveCheck(Control& page, CodeEditField& field);
    ~SqlLiveCheck();
    SqlLiveCheck(const SqlLiveCheck&) = delete;
    SqlLiveCheck& operator=(const SqlLiveCheck&) = delete;

    void SetController(DatabaseControllerPtr controller);
    // An edit: the marks go, and a check follows the pause.
    void TextChanged();
    // The lines in view changed: a check follows the pause.
    void ViewChanged();
    // Ends the timer and a check under way (the page is going).
    void Stop();
    // True while a check is due or under way.
    bool IsPending() const;

    struct Mark {
        SqlCharRange chars;
        std::string message;
        bool cannotTell = false;
    };
    const std::vector<Mark>& Marks() const { return mMarks; }
    // The underlines on the line being painted (x: the left edge of the
    // line's text area).
    void Paint(int64_t lineIndex, Graphics& g, int x);
    // The tooltip for the mouse at the editor's point: the message of the
    // mark under it, else none.
    void MouseMove(int x, int y);

private:
    void Schedule();
    void Start();

    Control& mPage;
    CodeEditField& mField;
    DatabaseControllerPtr mDBController;
    std::shared_ptr<StatementCheck> mCheck;
    std::shared_ptr<Timer> mTimer;
    ThreadPtr mThread;
    // Counts the edits, so a check of an older text is dropped.
    uint64_t mEdits = 0;
    std::vector<Mark> mMarks;
    std::string mShownTip;
};
