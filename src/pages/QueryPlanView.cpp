/*
 * Explains one SQL statement and builds the indexes proposed for it, with the database work on a
 * thread that holds the connection. Explain and CreateProposedIndex follow the same path: take the
 * hold, start mThread, work on local copies, then hand the outcome to WhenFree, whose callback
 * updates the view. A non-null mThread means busy and lasts until that callback or StopWork clears
 * it. CreateControls has to run before Explain, which writes to the labels, and a shared pointer
 * must own the view by then, or its watch counts as gone and the results are dropped.
 */
#include "pages/QueryPlanView.h"

#include "db/DBColumn.h"
#include "pages/CreateIndexWindow.h"
#include "pages/PageLife.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/MessageBox.h"
#include "prefs/PreferencesModule.h"
#include "sql/SqlScript.h"

#include <algorithm>

namespace {

constexpr int kMargin = 8;
constexpr int kLineHeight = 20;
// The width of the column of advice on the right.
constexpr int kAdviceWidth = 340;
constexpr int kAdviceHeight = 90;
constexpr int kButtonHeight = 24;

std::shared_ptr<Label> AddPlanLabel(Control& view, const char* name, int top) {
    auto label = std::make_shared<Label>();
    label->Name = name;
    view.AddControl(label);
    label->SetBounds(kMargin, top, std::max(0, view.Width() - 2 * kMargin), kLineHeight);
    label->LockRight = true;
    return label;
}

std::shared_ptr<Listbox> AddPlanList(Control& view, const char* name, int left, int top, int width,
                                     int height) {
    auto list = std::make_shared<Listbox>();
    list->Name = name;
    view.AddControl(list);
    // In a view smaller than the fixed margins and columns the computed sizes turn negative; they
    // are cut to 0 here.
    list->SetBounds(left, top, std::max(0, width), std::max(0, height));
    list->SetHasHeading(true);
    return list;
}

} // namespace

QueryPlanView::~QueryPlanView() {
    if (mThread)
        mThread->Kill();
}

// Sizes are worked out once, from the view's present size. At 1000 by 600 the lists run from 32 to
// 568, the right column starts at 652, and the plan list is 640 wide from 8, which leaves a gap of
// 4 between them.
void QueryPlanView::CreateControls() {
    const int width = Width(), height = Height();
    const int listsTop = kMargin + kLineHeight + kMargin / 2;
    const int listsBottom = height - kMargin - kLineHeight - kMargin / 2;
    const int right = std::max(kMargin, width - kMargin - kAdviceWidth);
    mStatementLabel = AddPlanLabel(*this, "StatementLabel", kMargin);

    mPlanList = AddPlanList(*this, "PlanList", kMargin, listsTop, right - kMargin - kMargin / 2,
                            listsBottom - listsTop);
    mPlanList->LockRight = mPlanList->LockBottom = true;
    mPlanList->SetColumnCount(3);
    mPlanList->SetHeading(0, "Plan");
    mPlanList->SetHeading(1, "Table and index");
    mPlanList->SetHeading(2, "Likely cost");
    mPlanList->SetColumnWidths("*,150,170");
    mPlanList->SetAccessibleName("Query plan");
    // A list row is used as an index into mPlan.nodes, which works because FillPlan adds one row
    // per node in the same order. The range check covers a paint that comes while the list and
    // mPlan differ in length.
    mPlanList->CellBackgroundPaint = [this](Graphics& g, int64_t row, int) {
        if (row < 0 || row >= int64_t(mPlan.nodes.size()) || !mPlan.nodes[size_t(row)].Costly())
            return false;
        g.ForeColor = ColorScheme::Current().planCost;
        g.FillRect(0, 0, int(g.Width()), int(g.Height()));
        return true;
    };

    // The column on the right keeps its width; the plan with the proposed
    // indexes takes its height.
    const auto pinRight = [](Control& c) {
        // Letting go of the left edge while holding the right one makes the control move with the
        // view's right side instead of stretching.
        c.LockLeft = false;
        c.LockRight = true;
    };
    mAdviceList = AddPlanList(*this, "AdviceList", right, listsTop, kAdviceWidth, kAdviceHeight);
    pinRight(*mAdviceList);
    mAdviceList->SetColumnCount(1);
    mAdviceList->SetHeading(0, "Indexes that would change the plan");
    // Named, as the plan's list is, by what its heading says.
    mAdviceList->SetAccessibleName("Indexes that would change the plan");
    mAdviceList->Change = [this] { EnableButtons(); };
    mAdviceList->DoubleClick = [this] { CreateProposedIndex(mAdviceList->ListIndex()); };

    const int buttonTop = listsTop + kAdviceHeight + kMargin / 2;
    mCreateIndex = std::make_shared<PushButton>();
    mCreateIndex->Name = "CreateIndexButton";
    AddControl(mCreateIndex);
    mCreateIndex->SetBounds(right, buttonTop, 140, kButtonHeight);
    pinRight(*mCreateIndex);
    mCreateIndex->SetCaption("Create Index...");
    mCreateIndex->Action = [this] { CreateProposedIndex(mAdviceList->ListIndex()); };

    const int afterTop = buttonTop + kButtonHeight + kMargin / 2;
    mAfterList =
        AddPlanList(*this, "AfterList", right, afterTop, kAdviceWidth, listsBottom - afterTop);
    pinRight(*mAfterList);
    mAfterList->LockBottom = true;
    mAfterList->SetColumnCount(1);
    mAfterList->SetHeading(0, "Plan with the proposed indexes");
    mAfterList->SetAccessibleName("Plan with the proposed indexes");

    mStatus = AddPlanLabel(*this, "StatusLabel", height - kMargin - kLineHeight);
    mStatus->LockTop = false;
    mStatus->LockBottom = true;
    EnableButtons();
}

// The editor counts characters and std::string counts bytes, so both ends of a selection are
// converted. The length is measured from the selection's own start: in UTF-8 "é ü", start 2 and
// length 1 give byte offset 3 and 2 bytes.
std::string QueryPlanView::StatementToExplain(const std::string& editorText, int64_t selStart,
                                              int64_t selLength, int64_t caret) {
    const std::string text = Text::LoneCRToLF(editorText);
    if (selLength > 0) {
        const size_t begin = SqlScript::ByteOffsetOfChar(text, selStart);
        const size_t length =
            SqlScript::ByteOffsetOfChar(std::string_view(text).substr(begin), selLength);
        return text.substr(begin, length);
    }
    const SqlScript::Range r =
        SqlScript::StatementAt(text, SqlScript::ByteOffsetOfChar(text, caret));
    return text.substr(r.begin, r.end - r.begin);
}

// A call without a database or while work is under way is dropped without a message. The database
// and statement are stored before the hold is asked for, so they stay set even when the connection
// turns out to be busy.
void QueryPlanView::Explain(DatabaseControllerPtr db, const std::string& statement) {
    if (!db || mThread)
        return;
    mDB = std::move(db);
    // The index callback passes mStatement itself as the argument, so statement may refer to this
    // very member; clearing mStatement before this line would lose the text.
    mStatement = statement;
    std::string shown = Text::Trim(statement);
    // Shows the first line only; without a line break find gives npos and substr keeps the whole
    // text.
    shown = shown.substr(0, shown.find('\n'));
    mStatementLabel->SetText(VisibleText::Of(shown.substr(0, 300)));
    const PageLife::Watch watch = PageLife::WatchOf(*this);
    DatabaseController::HoldingPtr holding = mDB->Hold("the query plan", [this, watch] {
        if (!PageLife::Gone(watch))
            StopWork();
    });
    if (!holding) {
        mStatus->SetText(mDB->BusyMessage());
        return;
    }
    mStatus->SetText("Explaining\u2026");
    mThread = std::make_shared<Thread>();
    EnableButtons();
    DatabaseControllerPtr controller = mDB;
    mThread->RunEvent = [this, watch, holding, controller, statement]() mutable {
        // Moved out of the closure so that the hold ends when this function returns or unwinds.
        // Left in the closure it would last as long as the thread object, which mThread keeps
        // until the WhenFree callback, and that waits for the hold to end.
        DatabaseController::HoldingPtr held = std::move(holding);
        QueryInsight::Plan plan = QueryInsight::Explain(*controller, statement);
        QueryInsight::Advice advice;
        if (plan.ok) {
            QueryInsight::RowCounts(*controller, plan);
            advice = QueryInsight::Advise(*controller, statement);
        }
        // The view may have gone while the work yielded. Up to here only captured copies are used,
        // and no member may be touched before this check.
        if (PageLife::Gone(watch))
            return;
        if (const PageLife::Hold self = PageLife::HoldOf(*this))
            controller->WhenFree(self, "QueryPlanShown", [this, plan, advice] {
                const PageLife::Hold keep = PageLife::HoldOf(*this);
                // Cleared before ShowResults, because EnableButtons keeps the button disabled
                // while mThread is set.
                mThread.reset();
                mPlan = plan;
                mAdvice = advice;
                ShowResults();
            });
    };
    mThread->Run();
}

void QueryPlanView::StopWork() {
    if (!mThread)
        return;
    // Taken out of the member first, so code that runs during the kill finds the view idle, and
    // the local pointer keeps the thread object alive until Kill returns.
    ThreadPtr thread = std::move(mThread);
    thread->Kill();
    EnableButtons();
}

void QueryPlanView::FillPlan(Listbox& list, const QueryInsight::Plan& plan) {
    list.DeleteAllRows();
    for (const QueryInsight::PlanNode& node : plan.nodes) {
        // Depth is shown by four spaces a level, so a node at depth 2 starts after 8 spaces. A
        // list with a single column, such as AfterList, gets this text alone.
        std::vector<std::string> cells{std::string(size_t(node.depth) * 4, ' ') + node.detail};
        if (list.ColumnCount() > 1) {
            cells.push_back(VisibleText::Of(node.table) +
                            (node.index.empty() ? "" : " / " + VisibleText::Of(node.index)));
            cells.push_back(QueryInsight::CostText(node));
        }
        list.AddRow(cells);
    }
}

void QueryPlanView::ShowResults() {
    FillPlan(*mPlanList, mPlan);
    mAdviceList->DeleteAllRows();
    mAfterList->DeleteAllRows();
    // The order of the tests matters: advice is worked out only for a plan that could be read, so
    // after a failed plan mAdvice is just an empty default and its error says nothing.
    if (!mPlan.ok) {
        mStatus->SetText("The plan could not be read: " + mPlan.error);
    } else if (!mAdvice.ok) {
        mStatus->SetText("No index could be tried: " + mAdvice.error);
    } else if (mAdvice.indexes.empty()) {
        mStatus->SetText("No index would change this plan.");
    } else {
        for (const QueryInsight::IndexProposal& p : mAdvice.indexes)
            mAdviceList->AddRow(p.statement);
        // Selects the first proposal so that Create Index has a row to work on. Rows are added in
        // the order of mAdvice.indexes, since CreateProposedIndex uses the row as an index into
        // it.
        mAdviceList->SetListIndex(0);
        FillPlan(*mAfterList, mAdvice.after);
        mStatus->SetText(mAdvice.indexes.size() == 1 ? "One index would change the plan."
                                                     : std::to_string(mAdvice.indexes.size()) +
                                                           " indexes would change the plan.");
    }
    EnableButtons();
}

void QueryPlanView::EnableButtons() {
    // The advice list's Change handler is set before the button is made, so a call can come this
    // early.
    if (!mCreateIndex)
        return;
    // A file open read-only takes no index: the button says why.
    const bool readOnly = mDB && mDB->IsReadOnly();
    mCreateIndex->SetEnabled(!mThread && !readOnly && mAdviceList->ListIndex() >= 0);
    mCreateIndex->SetHelpTag(readOnly ? mDB->ReadOnlyReason() : std::string());
}

void QueryPlanView::CreateProposedIndex(int64_t row) {
    // The modal window below turns the event loop, and the tab may close meanwhile; the hold keeps
    // the members usable after it returns.
    const PageLife::Hold keepAlive = PageLife::HoldOf(*this);
    if (!mDB || mThread || row < 0 || row >= int64_t(mAdvice.indexes.size()))
        return;
    // Its database window may have closed meanwhile.
    if (!mDB->IsConnected()) {
        mStatus->SetText("The database is closed.");
        return;
    }
    if (mDB->IsReadOnly()) {
        mStatus->SetText(mDB->ReadOnlyReason());
        return;
    }
    if (mDB->IsHeld()) {
        mStatus->SetText(mDB->BusyMessage());
        return;
    }
    // A copy, because mAdvice may be replaced while the modal window is open.
    const QueryInsight::IndexProposal proposal = mAdvice.indexes[size_t(row)];
    std::vector<std::string> columns;
    for (const DBColumnPtr& column :
         mDB->TableColumns(proposal.table).value_or(std::vector<DBColumnPtr>()))
        columns.push_back(column->Name);
    auto window = Window::New<CreateIndexWindow>(proposal.table, columns);
    window->Propose(proposal.name, proposal.columns);
    window->ShowModalWithin(TrueWindow());
    if (window->Statement.empty() || !mDB)
        return;
    // An index of a big table takes a while to build: on the thread, which
    // holds the connection, and the outcome shown once the hold is over.
    const PageLife::Watch watch = PageLife::WatchOf(*this);
    // The IsHeld test above was made before the modal window opened, so the connection may have
    // been taken since; the result of Hold is what decides.
    DatabaseController::HoldingPtr holding = mDB->Hold("the creation of an index", [this, watch] {
        if (!PageLife::Gone(watch))
            StopWork();
    });
    if (!holding) {
        mStatus->SetText(mDB->BusyMessage());
        return;
    }
    mStatus->SetText("Creating the index\u2026");
    mThread = std::make_shared<Thread>();
    EnableButtons();
    DatabaseControllerPtr controller = mDB;
    const std::string statement = window->Statement;
    mThread->RunEvent = [this, watch, holding, controller, statement]() mutable {
        DatabaseController::HoldingPtr held = std::move(holding);
        const bool ok = controller->SQLExecuteOne(statement);
        // Read while the connection is still held, before other work on it can replace the
        // message.
        const std::string reason = controller->ErrorMessage();
        if (PageLife::Gone(watch))
            return;
        if (const PageLife::Hold self = PageLife::HoldOf(*this))
            controller->WhenFree(self, "QueryPlanIndexCreated", [this, ok, reason] {
                const PageLife::Hold keep = PageLife::HoldOf(*this);
                // Has to come before Explain below, which returns at once while mThread is set.
                // This callback runs after the hold is over, so Explain can take a new one.
                mThread.reset();
                if (!ok) {
                    EnableButtons();
                    mStatus->SetText("The index could not be created: " + reason);
                    return;
                }
                if (PreferencesModule::AutoCommit()) {
                    mDB->Commit();
                    if (mDB->Error())
                        MessageBox::Ask(mDB->CommitFailureMessage(),
                                        DatabaseController::CommitFailureExplanation,
                                        {MessageBox::Button::OK}, MessageBox::Kind::Caution);
                }
                if (IndexCreated)
                    IndexCreated();
                // The old plan and proposals were worked out without the new index, so the same
                // statement is explained again.
                Explain(mDB, mStatement);
            });
    };
    mThread->Run();
}
