#pragma once
// PopupMenu: a button that shows a list of texts and holds the one chosen.
// ListIndex is -1 while no item is chosen. Change is raised when the chosen
// item changes, by the user or by code.
#include "platform/gui/Control.h"

#include <cstdint>

class PopupMenu : public Control {
public:
    PopupMenu();
    const char* ClassName() const override { return "PopupMenu"; }

    void AddRow(const std::string& text);
    void DeleteAllRows();
    int ListCount() const;
    std::string List(int index) const;
    int ListIndex() const;
    void SetListIndex(int index);
    // The text of the chosen item; empty when none is chosen.
    std::string Text() const;

    Event<void()> Change;
    virtual void Event_Change() { Change.Raise(); }

    // InitialValue (items separated by line ends), ListIndex and the font
    // settings; others go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;
};
