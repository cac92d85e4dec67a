/*
 * Keeps the results of a run in a tab panel that lies over the page's result grid. A run calls
 * Begin, then AddRowsTab or AddNoteTab for each statement in order, then End. The panel's pages
 * stand in a fixed order that the index sums rely on: the result grid's page at 0, the views from
 * 1 to mViews, then one page per entry of mTabs. UpdateShown moves the result grid between the
 * page and the panel as the number of tabs passes one.
 */
#include "pages/SqlResultTabs.h"

#include "pages/ListboxBase.h"
#include "pages/SqlResultGrid.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Label.h"
#include "platform/gui/TabPanel.h"
#include "sql/SqlScript.h"
#include "sql/SqlTokens.h"

#include <algorithm>

namespace {
const char* const kResultCaption = "Result";
// How many characters of a statement its caption shows.
constexpr size_t kCaptionChars = 30;
constexpr int kNoteMargin = 8;
} // namespace

// One statement's tab, with either grid and unit set or only note. The unit works on the grid by
// reference, so it is declared after it and is destroyed before the tab lets go of the grid.
struct SqlResultTabs::StatementTab {
    std::string caption;
    ListboxBasePtr grid;
    std::unique_ptr<SqlResultGrid> unit;
    std::shared_ptr<Label> note;
};

// Takes its bounds from the result grid, which must already exist and have its place on the page.
SqlResultTabs::SqlResultTabs(const Parts& parts) : mParts(parts) {
    ListboxBase& grid = *mParts.resultList;
    mPanel = std::make_shared<TabPanel>();
    PlaceControl(mParts.page, mPanel, "ResultTabs",
                 {grid.Left(), grid.Top(), grid.Width(), grid.Height()}, "LTRB", 0);
    mPanel->AppendPanel(kResultCaption);
    mPanel->SetVisible(false);
}

SqlResultTabs::~SqlResultTabs() {
    StopSorts();
}

void SqlResultTabs::StopSorts() {
    for (auto& tab : mTabs)
        if (tab->unit)
            tab->unit->StopSort();
}

// Builds the caption from tokens, not raw text, so comments drop out and runs of blanks shrink.
// For number 2 and "SELECT  a -- x", a line end, then "FROM t;" the result is "2 SELECT a FROM t".
std::string SqlResultTabs::CaptionOf(size_t number, std::string_view statement) {
    std::string words;
    SqlTokens::Result tokens = SqlTokens::Tokenize(statement);
    // An unterminated string, name or comment runs to the end as it is.
    if (!tokens.ok && tokens.errorAt < statement.size())
        tokens.tokens.push_back({SqlTokens::Kind::String, tokens.errorAt, statement.size(),
                                 std::string(statement.substr(tokens.errorAt))});
    size_t chars = 0;
    bool cut = false;
    for (const SqlTokens::Token& token : tokens.tokens) {
        if (token.kind == SqlTokens::Kind::Comment)
            continue;
        // Only a semicolon that is a token of its own ends the caption; one inside a string
        // belongs to the string's token.
        if (token.kind == SqlTokens::Kind::Punctuation && token.text == ";")
            break;
        // One space between tokens that had blanks between them.
        if (!words.empty() && token.begin > 0 && SqlTokens::IsBlank(statement[token.begin - 1]))
            words += ' ', ++chars;
        for (const char ch : token.text) {
            const unsigned char c = static_cast<unsigned char>(ch);
            // UTF-8 continuation bytes (10xxxxxx) start no character, so a two-byte letter such as
            // "é" counts once.
            const bool starts = (c & 0xC0) != 0x80;
            if (starts && chars == kCaptionChars) {
                cut = true;
                break;
            }
            // Line ends inside a string or name show as a space.
            words += (c == '\n' || c == '\r' || c == '\t') ? ' ' : char(c);
            chars += starts ? 1 : 0;
        }
        if (cut)
            break;
    }
    // A space can be left at the end when the cut falls just after it, or when an unterminated
    // string ends in a line end.
    while (!words.empty() && words.back() == ' ')
        words.pop_back();
    return std::to_string(number) + " " + words + (cut ? "\u2026" : "");
}

int SqlResultTabs::TopOfPages() const {
    return mPanel->TabHeight();
}

bool SqlResultTabs::IsShown() const {
    return mPanel->TabCount() > 1;
}

int SqlResultTabs::AppendTab(const std::string& caption) {
    mPanel->AppendPanel(caption);
    const int index = mPanel->PanelCount() - 1;
    UpdateShown();
    return index;
}

// Safe to call after every change in the number of tabs: it compares the wanted state with the
// grid's actual parent and returns when they agree, so no separate flag can drift from the truth.
void SqlResultTabs::UpdateShown() {
    const ListboxBasePtr& grid = mParts.resultList;
    const bool shown = IsShown();
    const bool inPanel = grid->Parent() == mPanel->Page(0).get();
    if (shown == inPanel)
        return;
    if (shown) {
        // The grid goes on the first tab, below the tabs.
        mParts.page.RemoveControl(grid);
        mPanel->Page(0)->AddControl(grid);
        // Bounds are now relative to the first tab's page: a panel 300 high with tabs 24 high
        // leaves the grid 276.
        grid->SetBounds(0, TopOfPages(), mPanel->Width(), mPanel->Height() - TopOfPages());
        grid->SetVisible(true);
        mPanel->SetVisible(true);
    } else {
        // Back to its own place on the page, which the panel keeps.
        mPanel->Page(0)->RemoveControl(grid);
        mParts.page.AddControl(grid);
        grid->SetBounds(mPanel->Left(), mPanel->Top(), mPanel->Width(), mPanel->Height());
        grid->SetVisible(true);
        mPanel->SetVisible(false);
    }
}

void SqlResultTabs::Begin(bool statementTabs) {
    StopSorts();
    // With two views this is 3: pages 0 to 2 stay, and everything after them goes, the note tab
    // that End may have added included.
    const int firstStatement = 1 + mViews;
    while (mPanel->PanelCount() > firstStatement)
        mPanel->RemovePanel(mPanel->PanelCount() - 1);
    mTabs.clear();
    mPastNote.reset();
    mPastTabs = 0;
    mStatements = 0;
    mStatementTabs = statementTabs;
    mPanel->SetValue(0);
    // Must follow the removal: if only the first tab is left, the grid goes back to the page and
    // the panel hides.
    UpdateShown();
}

ListboxBase* SqlResultTabs::AddRowsTab(std::string_view statement) {
    // Counted even when no tab is made, so the numbers in captions match the statement's position
    // in the run.
    ++mStatements;
    if (!mStatementTabs)
        return nullptr;
    // Statement 51 gets no tab; the null returned tells the caller that there is no second grid to
    // load.
    if (mTabs.size() >= kMaxStatementTabs) {
        ++mPastTabs;
        return nullptr;
    }
    auto tab = std::make_unique<StatementTab>();
    tab->caption = CaptionOf(mStatements, statement);
    const int index = AppendTab(tab->caption);
    tab->grid = std::make_shared<ListboxBase>();
    tab->grid->Name = "StatementResult" + std::to_string(mStatements);
    SqlResultGrid::SetUp(*tab->grid);
    tab->grid->SetAccessibleName(tab->caption);
    tab->grid->LockLeft = tab->grid->LockTop = tab->grid->LockRight = tab->grid->LockBottom = true;
    mPanel->Page(index)->AddControl(tab->grid);
    tab->grid->SetBounds(0, TopOfPages(), mPanel->Width(), mPanel->Height() - TopOfPages());
    tab->unit = std::make_unique<SqlResultGrid>(*tab->grid, mParts.status);
    SqlResultGrid* unit = tab->unit.get();
    // The handlers keep a plain pointer to the unit. It stays valid when the tab moves into mTabs,
    // because the unit has its own heap allocation and the tab owns both it and the grid.
    tab->grid->HeadingClick = [this, unit](int column) {
        if (!mParts.running || !mParts.running())
            unit->HeadingClick(column);
    };
    tab->grid->ConstructContextualMenu = [unit](const MenuItemPtr& base, int, int) {
        return unit->ConstructContextualMenu(base);
    };
    tab->grid->ContextualMenuAction = [unit](const MenuItemPtr& item) {
        return unit->ContextualMenuAction(item);
    };
    // Taken before the move below, which leaves tab empty. The caller doesn't own the grid; the
    // next Begin or AddView drops the tab's hold on it.
    ListboxBase* grid = tab->grid.get();
    mTabs.push_back(std::move(tab));
    return grid;
}

void SqlResultTabs::AddNoteTab(std::string_view statement, const std::string& note) {
    ++mStatements;
    if (!mStatementTabs)
        return;
    if (mTabs.size() >= kMaxStatementTabs) {
        ++mPastTabs;
        return;
    }
    auto tab = std::make_unique<StatementTab>();
    tab->caption = CaptionOf(mStatements, statement);
    const int index = AppendTab(tab->caption);
    tab->note = std::make_shared<Label>();
    tab->note->SetMultiline(true);
    tab->note->ApplySetting("Selectable", Layout::Bool(true));
    tab->note->SetText(note);
    tab->note->LockLeft = tab->note->LockTop = tab->note->LockRight = tab->note->LockBottom = true;
    mPanel->Page(index)->AddControl(tab->note);
    // The sizes stop at zero: a panel 10 wide less two margins of 8 would give -6.
    tab->note->SetBounds(kNoteMargin, TopOfPages() + kNoteMargin,
                         std::max(0, mPanel->Width() - 2 * kNoteMargin),
                         std::max(0, mPanel->Height() - TopOfPages() - 2 * kNoteMargin));
    mTabs.push_back(std::move(tab));
}

void SqlResultTabs::End() {
    if (!mStatementTabs || mTabs.empty())
        return;
    // A run of 53 statements ends with mPastTabs at 3. This extra page has no entry in mTabs, so
    // StatementTabCount stays at 50.
    if (mPastTabs > 0) {
        const int index = AppendTab("\u2026");
        mPastNote = std::make_shared<Label>();
        mPastNote->SetMultiline(true);
        mPastNote->SetText("Only the first " + std::to_string(kMaxStatementTabs) +
                           " results are kept as tabs; " + std::to_string(mPastTabs) +
                           (mPastTabs == 1 ? " more statement" : " more statements") +
                           " ran. The Result tab shows the last result.");
        mPastNote->LockLeft = mPastNote->LockTop = mPastNote->LockRight = mPastNote->LockBottom =
            true;
        mPanel->Page(index)->AddControl(mPastNote);
        mPastNote->SetBounds(kNoteMargin, TopOfPages() + kNoteMargin,
                             std::max(0, mPanel->Width() - 2 * kNoteMargin),
                             std::max(0, mPanel->Height() - TopOfPages() - 2 * kNoteMargin));
    }
    mPanel->SetValue(mPanel->PanelCount() - 1);
}

std::shared_ptr<ContainerControl> SqlResultTabs::AddView(const std::string& caption,
                                                         std::function<void()> shown) {
    // Views stand before the statement tabs: those of the last run go and
    // come back with the next run.
    Begin(false);
    // Entry i of mViewShown belongs to page i + 1, so the count, the callback and the page must be
    // added together.
    ++mViews;
    mViewShown.push_back(std::move(shown));
    if (!mPanel->Change.IsHandled())
        mPanel->Change = [this] {
            // The first tab gives -1 and statement tabs give mViews or more, so neither calls a
            // view.
            const int view = mPanel->Value() - 1;
            if (view >= 0 && view < mViews && mViewShown[size_t(view)])
                mViewShown[size_t(view)]();
        };
    return mPanel->Page(AppendTab(caption));
}

// Climbs from the control through its parents until it meets a view's page, so a deeply nested
// control works too. If none matches, the tab in front stays.
void SqlResultTabs::ShowView(const Control& control) {
    for (int i = 1; i <= mViews; ++i)
        for (const Control* c = &control; c; c = c->Parent())
            if (c == mPanel->Page(i).get()) {
                mPanel->SetValue(i);
                return;
            }
}

std::vector<std::string> SqlResultTabs::Captions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < mPanel->TabCount(); ++i)
        captions.push_back(mPanel->Caption(i));
    return captions;
}

ListboxBase* SqlResultTabs::StatementGrid(size_t i) const {
    return i < mTabs.size() ? mTabs[i]->grid.get() : nullptr;
}

std::string SqlResultTabs::StatementNote(size_t i) const {
    return i < mTabs.size() && mTabs[i]->note ? mTabs[i]->note->Text() : std::string();
}

// With two views, tab 4 gives statement 1, the second entry of mTabs. The first tab, views, note
// tabs and the page past mTabs all fall back to the result grid.
ListboxBase& SqlResultTabs::ShownGrid() const {
    const int statement = mPanel->Value() - 1 - mViews;
    if (statement >= 0 && size_t(statement) < mTabs.size() && mTabs[size_t(statement)]->grid)
        return *mTabs[size_t(statement)]->grid;
    return *mParts.resultList;
}
