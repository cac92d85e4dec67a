#pragma once
// HtmlViewer: shows web pages by address, with a back and forward history.
// Pages are fetched by the platform's https client (HttpClient: https only,
// redirects to https only and at most 5, a size cap, an idle time-out) and
// drawn as rich text; no script runs and no picture or other resource of a
// page is fetched.
//
// Links: a link to an https page of the viewer's host (DocumentHost) loads
// in the viewer; other http and https links open in the user's browser
// (ShowURL); links of any other scheme are not followed. A page that
// cannot be loaded (no network, a refused address, an error status) is
// replaced by a short page of the viewer's own that names the address and
// the reason.
//
// The viewer serves the Edit menu's Copy and Select All for the page; Cut
// and Paste copy or do nothing (the page is read-only); Clear declines.
#include "platform/gui/Control.h"

#include <memory>
#include <string>
#include <vector>

class HtmlViewer : public Control {
public:
    HtmlViewer();
    ~HtmlViewer() override;
    const char* ClassName() const override { return "HtmlViewer"; }

    // The host whose pages load inside the viewer; empty: any https host.
    std::string DocumentHost;

    // Loads the address and makes it the current history entry (the
    // entries after the current one are dropped).
    void LoadURL(const std::string& address);
    // Goes back or forward one entry and loads it again; nothing when there
    // is no such entry.
    void GoBack();
    void GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;

    // The current entry's address ("" before the first load), the page's
    // plain text as shown, and whether the shown page is the viewer's own
    // failure page.
    std::string URL() const;
    std::string PageText() const;
    bool ShowsFailurePage() const;
    // Whether a page is being fetched.
    bool IsLoading() const;

    bool _EditClear_Action();
    bool _EditCopy_Action();
    bool _EditCut_Action();
    bool _EditPaste_Action();
    bool _EditSelectAll_Action();

    // For tests and the platform: follows a link as a click on it does
    // (relative addresses resolve against the current page).
    void FollowLink(const std::string& href);

    // Raised when a page (or the failure page) has been shown.
    Event<void(const std::string& address)> DocumentComplete;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};
