#pragma once
// QueryPlanView: SQL > Explain Query Plan, the "Query Plan" tab beside the
// SQL page's results. The plan of one statement as an indented tree (PlanList: each step, the table
// it reads, an alias resolved, and its index, and what a full scan or a temporary B-tree costs,
// those rows marked), the indexes that would change it (AdviceList, each as its CREATE INDEX
// statement) and the plan with them (AfterList). Create Index... opens the index window with the
// selected proposal filled in; the index it then makes is built on the window's thread, and the
// plan is explained again.
//
// The view fills its tab: the plan on the left takes the room the tab
// gives, the advice and the plan with it stand in a column on the right.
//
// The plan, the row counts and the advice are worked out on the view's
// thread, which holds the connection meanwhile (a count of a big table
// takes a while); a connection held by other work is reported in the
// status line and nothing is explained. The view stops its work when it
// goes (its page closed).
#include "db/DatabaseController.h"
#include "db/QueryInsight.h"
#include "platform/Thread.h"
#include "platform/gui/Control.h"
#include "platform/gui/Label.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/PushButton.h"

#include <functional>
#include <memory>
#include <string>

class QueryPlanView : public ContainerControl {
public:
    QueryPlanView() = default;
    ~QueryPlanView() override;
    const char* ClassName() const override { return "QueryPlanView"; }

    // Makes the view's controls for the size it has now; they follow its
    // size from then on.
    void CreateControls();

    // The statement the editor's text gives: its selection when there is
    // one (offsets in characters), else the statement at the caret.
    static std::string StatementToExplain(const std::string& text, int64_t selStart,
                                          int64_t selLength, int64_t caret);

    // Works the statement's plan and advice out on the view's thread.
    void Explain(DatabaseControllerPtr db, const std::string& statement);
    bool IsWorking() const { return mThread != nullptr; }

    const QueryInsight::Plan& CurrentPlan() const { return mPlan; }
    const QueryInsight::Advice& CurrentAdvice() const { return mAdvice; }
    // Opens the index window with proposal i (AdviceList's row) filled in
    // and makes the index it gives.
    void CreateProposedIndex(int64_t row);
    // Told after an index was made (the schema changed).
    std::function<void()> IndexCreated;

    std::shared_ptr<Label> StatementLabel() const { return mStatementLabel; }
    std::shared_ptr<Listbox> PlanList() const { return mPlanList; }
    std::shared_ptr<Listbox> AdviceList() const { return mAdviceList; }
    std::shared_ptr<Listbox> AfterList() const { return mAfterList; }
    std::shared_ptr<PushButton> CreateIndexButton() const { return mCreateIndex; }
    std::shared_ptr<Label> StatusLabel() const { return mStatus; }

private:
    void ShowResults();
    void FillPlan(Listbox& list, const QueryInsight::Plan& plan);
    void EnableButtons();

public:
    // Stops the work under way (the connection is free again).
    void StopWork();

private:
    DatabaseControllerPtr mDB;
    std::string mStatement;
    QueryInsight::Plan mPlan;
    QueryInsight::Advice mAdvice;
    ThreadPtr mThread;
    std::shared_ptr<Label> mStatementLabel;
    std::shared_ptr<Listbox> mPlanList;
    std::shared_ptr<Listbox> mAdviceList;
    std::shared_ptr<Listbox> mAfterList;
    std::shared_ptr<PushButton> mCreateIndex;
    std::shared_ptr<Label> mStatus;
};
using QueryPlanViewPtr = std::shared_ptr<QueryPlanView>;
