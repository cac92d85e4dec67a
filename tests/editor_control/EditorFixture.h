#pragma once
// Shared by the editor control tests: an opened editor of a given size
// (closed at the end, so the bus and timers let go of it), the shipped SQL
// definition, and running the highlighter to its end.
#include "editor/control/CodeEditField.h"
#include "editor/highlight/HighlightDefinition.h"
#include "platform/FolderItem.h"
#include "platform/Thread.h"
#include "testkit/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline HighlightDefinitionPtr LoadSqlDefinition() {
    static HighlightDefinitionPtr kept;
    if (!kept) {
        std::string text;
        Files::ReadAll(FolderItem::FromPath(std::string(ORVANE_RESOURCE_DIR) + "/SQL.xmldata"),
                       text);
        kept = std::make_shared<HighlightDefinition>();
        EXPECT_TRUE(kept->LoadFromXml(text));
    }
    return kept;
}

struct OpenEditor {
    CodeEditFieldPtr editor = std::make_shared<CodeEditField>();
    explicit OpenEditor(int width = 400, int height = 200) {
        editor->SetBounds(0, 0, width, height);
        editor->SetIgnoreRepaint(false); // as every stored layout does
        editor->SetBackColor(Color::FromRGB(0xFFFFFF));
        editor->Event_Open();
    }
    ~OpenEditor() {
        if (!editor->IsClosing())
            editor->Event_Close();
        if (MessageBus::Queue())
            MessageBus::Queue()->queue.clear();
    }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;
    CodeEditField* operator->() const { return editor.get(); }
    // Lets the highlighter finish and delivers what it queued.
    void FinishHighlighting() {
        Cooperative::RunThreadsUntilIdle();
        while (MessageBus::Queue() && !MessageBus::Queue()->queue.empty())
            MessageBus::Queue()->Event_Action();
    }
};
