#pragma once
// SqlResultTabs: the tabs under the SQL page's editor that keep every
// result of a run. The page's result grid (ResultList) always holds the
// run's last result, as a run of one statement shows it; a run of several
// statements also gives each statement a tab of its own, in order,
// captioned by its number and first words: its rows in a grid of its own
// (sorted by a heading click, copied and exported like the result grid), or
// a note ("3 rows changed", "Command completed successfully", the error
// with its line and column, a refusal). At most kMaxStatementTabs
// statements get a tab; a note tab after them says how many more ran.
//
// The tabs stand in a tab panel over the place of the result grid: its
// first tab, "Result", holds the result grid, then come the views that
// other units add (AddView: further views of a run's result, kept across
// runs), then the statement tabs of the last run. While the panel has only
// the "Result" tab it is hidden and the grid stands on the page itself, at
// its own place.
//
// A statement's rows are read once: its tab's grid and the result grid
// take them in the same pass (GridLoader's alsoInto), so a run of several
// statements holds its last result's rows twice.
#include "platform/StatusTextSink.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Control;
class ContainerControl;
class Label;
class ListboxBase;
class SqlResultGrid;
class TabPanel;

class SqlResultTabs {
public:
    static constexpr size_t kMaxStatementTabs = 50;

    struct Parts {
        ContainerControl& page;
        const std::shared_ptr<ListboxBase>& resultList;
        // The page's status sink (set after the page is made).
        const std::shared_ptr<StatusTextSink>& status;
        // True while the page's run goes on (no sort then).
        std::function<bool()> running;
    };
    explicit SqlResultTabs(const Parts& parts);
    ~SqlResultTabs();
    SqlResultTabs(const SqlResultTabs&) = delete;
    SqlResultTabs& operator=(const SqlResultTabs&) = delete;

    // A run begins: the last run's statement tabs go; with statementTabs
    // this run's statements get tabs.
    void Begin(bool statementTabs);
    // A statement that returns columns: the grid of its tab, which its rows
    // load into beside the result grid; none when this run has no statement
    // tabs or the tabs are all used.
    ListboxBase* AddRowsTab(std::string_view statement);
    // A statement whose outcome is a line of text.
    void AddNoteTab(std::string_view statement, const std::string& note);
    // The run ended: the note of the statements past the tabs, and the last
    // statement's tab shown.
    void End();

    // Adds a view of its own after "Result" (and before the statement
    // tabs): the container its controls go on, filling the panel below the
    // tabs (TopOfPages). The panel shows from then on. shown is called
    // whenever the view's tab comes to the front.
    std::shared_ptr<ContainerControl> AddView(const std::string& caption,
                                              std::function<void()> shown = {});
    // Brings forward the tab of the view that control stands in.
    void ShowView(const Control& control);

    // The tab a statement's text is captioned with: its number, then its
    // first words (comments left out, blanks made one space), cut with "…"
    // after some 30 characters.
    static std::string CaptionOf(size_t number, std::string_view statement);

    TabPanel& Panel() { return *mPanel; }
    int TopOfPages() const;
    bool IsShown() const;
    // The captions of the tabs, "Result" first.
    std::vector<std::string> Captions() const;
    // Of statement tab i (0-based, in run order): its grid (none for a
    // note) and its note (empty for rows).
    size_t StatementTabCount() const { return mTabs.size(); }
    ListboxBase* StatementGrid(size_t i) const;
    std::string StatementNote(size_t i) const;
    // The grid of the tab shown: a statement's, else the result grid.
    ListboxBase& ShownGrid() const;
    // Stops the sorts of the statement grids.
    void StopSorts();

private:
    struct StatementTab;
    int AppendTab(const std::string& caption);
    void UpdateShown();

    Parts mParts;
    std::shared_ptr<TabPanel> mPanel;
    int mViews = 0;
    // Each view's call for its tab coming to the front.
    std::vector<std::function<void()>> mViewShown;
    bool mStatementTabs = false;
    // Statements of the run that got no tab.
    size_t mPastTabs = 0;
    size_t mStatements = 0;
    std::vector<std::unique_ptr<StatementTab>> mTabs;
    std::shared_ptr<Label> mPastNote;
};
