#pragma once
// AboutWindow: names the program: its icon, its name in bold, its version
// and a notice line with the year range, above a Close button. At most one
// is open; closing it discards it, and the next request makes a new one.
#include "platform/Date.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Label.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/Window.h"

#include <functional>
#include <memory>

class AboutWindow : public Window {
public:
    AboutWindow() = default;
    const char* ClassName() const override { return "AboutWindow"; }

    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();

    std::shared_ptr<PushButton> OKButton() const;
    std::shared_ptr<Canvas> AppIcon() const;
    std::shared_ptr<Label> AppNameLabel() const;
    std::shared_ptr<Label> VersionLabel() const;
    std::shared_ptr<Label> CopyrightLabel() const;

    virtual void OKButton_Action(PushButton& button);
    virtual void OKButton_Open(PushButton& button);
    virtual void AppIcon_Paint(Canvas& canvas, Graphics& g);
    virtual void VersionLabel_Open(Label& label);
    virtual void CopyrightLabel_Open(Label& label);

    // The open about window, else a new one (not yet shown).
    static std::shared_ptr<AboutWindow> Instance();
    // The clock the year range is read from; tests set their own.
    static inline std::function<Date()> Clock;
};
