/*
 * The constructor builds the editor, its two scroll bars and the find bar on one tab, and the text
 * arrives later through Show. Scrolling runs both ways: SQLField_Open hands the bars to the
 * editor, and the bars' ValueChanged handlers push their value back into it. Colouring is also set
 * up in SQLField_Open, so Show only replaces the text.
 */
#include "pages/TableSqlPanel.h"

#include "app/Resources.h"
#include "editor/control/SqlEditorStyle.h"
#include "editor/highlight/HighlightDefinition.h"
#include "pages/SqlEditorSetUp.h"
#include "pages/TablePanelSupport.h"
#include "platform/Exceptions.h"

TableSqlPanel::TableSqlPanel(TabPanel& tabs, int panel) {
    mSQLField =
        TablePanelSupport::Place<CodeEditField>(tabs, panel, "SQLField", {0, 43, 550, 269}, "LTRB");
    SqlEditorSetUp::Apply(*mSQLField, SqlEditorSetUp::StoredStatement());
    // This handler and the bars' handlers capture the panel itself, so the panel must live as long
    // as the controls can raise events.
    mSQLField->Open = [this] { SQLField_Open(*mSQLField); };

    // The editor's external bars, which the editor keeps in step once
    // SQLField_Open has handed them over.
    mHorizontalScroller = std::make_shared<ScrollBar>(false);
    mHorizontalScroller->Name = "HorizontalScroller";
    // The bars frame the editor: it ends at 43 + 269 = 312, where this bar starts, and at x 550,
    // where the vertical one starts.
    mHorizontalScroller->SetBounds(0, 312, 550, 16);
    mHorizontalScroller->LockTop = false;
    mHorizontalScroller->LockRight = mHorizontalScroller->LockBottom = true;
    tabs.AddToPanel(mHorizontalScroller, panel);
    mHorizontalScroller->ValueChanged = [this] {
        HorizontalScroller_ValueChanged(*mHorizontalScroller);
    };
    mVerticalScroller = std::make_shared<ScrollBar>(true);
    mVerticalScroller->Name = "VerticalScroller";
    mVerticalScroller->SetBounds(550, 43, 16, 269);
    mVerticalScroller->LockLeft = false;
    mVerticalScroller->LockRight = mVerticalScroller->LockBottom = true;
    tabs.AddToPanel(mVerticalScroller, panel);
    mVerticalScroller->ValueChanged = [this] { VerticalScroller_ValueChanged(*mVerticalScroller); };
    // With a range of 0 to 0 neither bar can move until its maximum is raised.
    for (ScrollBar* bar : {mHorizontalScroller.get(), mVerticalScroller.get()}) {
        bar->SetMinimum(0);
        bar->SetMaximum(0);
        bar->SetValue(0);
        bar->SetLineStep(1);
        bar->SetPageStep(20);
    }

    // Starts at the editor's top (43) and spans editor and vertical bar, 550 + 16 = 566, so those
    // two are the controls it shifts.
    mSQLFindBar = TablePanelSupport::Place<FindBar>(tabs, panel, "SQLFindBar",
                                                    {0, 43, 566, FindBar::kRowHeight}, "LTR");
    mSQLFindBar->SetEditor(mSQLField);
    mSQLFindBar->ShiftWhenOpen({mSQLField, mVerticalScroller});
    mSQLFindBar->TakeEditorEvents();
}

void TableSqlPanel::Show(const std::string& sql) {
    mSQLField->SetText(sql);
}

void TableSqlPanel::Close() {
    if (mSQLField && !mSQLField->IsClosing())
        mSQLField->Event_Close();
}

void TableSqlPanel::SQLField_Open(CodeEditField& editor) {
    // Comes before the definition is read, so the early return below still leaves the editor with
    // its bars.
    editor.SetScrollbars(mHorizontalScroller, mVerticalScroller);
    // A definition that cannot be read or does not load leaves the SQL
    // uncoloured; the page works all the same.
    std::string text;
    try {
        text = Resources::SQLSyntaxDefinition();
    } catch (const IOException&) {
        return;
    }
    auto definition = std::make_shared<HighlightDefinition>();
    if (definition->LoadFromXml(text)) {
        // The colours go into the definition before the editor receives it.
        ApplySqlSyntaxColors(*definition);
        editor.SetSyntaxDefinition(definition);
    }
}

void TableSqlPanel::HorizontalScroller_ValueChanged(ScrollBar& bar) {
    mSQLField->SetScrollPositionX(bar.Value());
}

void TableSqlPanel::VerticalScroller_ValueChanged(ScrollBar& bar) {
    mSQLField->SetScrollPosition(bar.Value());
}
