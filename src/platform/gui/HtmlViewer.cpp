/*
 * Shows web pages in a read-only rich-text widget and keeps the visited addresses as a list with a
 * current position. LoadURL, GoBack and GoForward first set the position and then ask the HTTP
 * client for the page. The answer comes in through one of the client's two callbacks, which draw
 * the page or a failure page and raise DocumentComplete. A clicked link goes to FollowLink, which
 * scrolls, loads or hands the address on. The callbacks read the current history entry, so the
 * position has to be right before a fetch starts.
 */
#include "platform/gui/HtmlViewer.h"

#include "platform/Guard.h"
#include "platform/HttpClient.h"
#include "platform/gui/QtSupport.h"
#include "platform/gui/ShowURL.h"

#include <QTextBrowser>
#include <QUrl>

namespace {

// Draws rich text only: every resource a page names (pictures, style
// sheets) is left out rather than read from a file or the network.
class Browser : public QTextBrowser {
public:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

Browser* Q(const Control& c) {
    return static_cast<Browser*>(c.NativeWidget());
}

// Addresses and error texts are joined into HTML, where a < or & in them would be read as markup.
QString Escaped(const std::string& s) {
    return QtSupport::ToQ(s).toHtmlEscaped();
}

} // namespace

struct HtmlViewer::Impl {
    HttpClient client;
    std::vector<std::string> history;
    size_t current = 0; // index into history, valid when it is not empty
    // The address of what is drawn now. While a fetch runs it can differ from history[current];
    // relative links resolve against it.
    std::string shownAddress;
    bool failurePage = false;
};

HtmlViewer::HtmlViewer() : Control(new Browser), mImpl(std::make_unique<Impl>()) {
    Browser* b = Q(*this);
    // With link opening off, the widget only reports a click through anchorClicked. Otherwise it
    // would navigate by itself, past FollowLink's tests of scheme and host.
    b->setOpenLinks(false);
    b->setOpenExternalLinks(false);
    b->setReadOnly(true);
    QObject::connect(b, &QTextBrowser::anchorClicked, b, [this](const QUrl& url) {
        Guard::RunGuarded([&] { FollowLink(QtSupport::FromQ(url.toString())); });
    });
    mImpl->client.FollowRedirects = true;
    mImpl->client.MaxRedirects = 5;
    mImpl->client.MaxBodyBytes = 8 * 1024 * 1024;
    mImpl->client.IdleTimeoutSeconds = 20;
    // The address and the failure flag are stored and the text is set before the event goes out,
    // so a DocumentComplete handler that asks ShowsFailurePage or PageText gets the new page's
    // answer.
    auto show = [this](const std::string& address, const QString& html, bool failure) {
        mImpl->shownAddress = address;
        mImpl->failurePage = failure;
        Q(*this)->setHtml(html);
        DocumentComplete.Raise(address);
    };
    mImpl->client.PageReceived = [this, show](const std::string& address, int64_t status,
                                              const std::string& body) {
        // Any status but 200 counts as a failure, 204 included. The history entry then keeps the
        // address that was asked for.
        if (status != 200) {
            show(address,
                 "<html><body><h2>The SQL reference could not be loaded</h2><p>" +
                     Escaped(address) + "</p><p>The server answered with status " +
                     QString::number(status) + ".</p></body></html>",
                 true);
            return;
        }
        // The final address after redirects is the base for relative links.
        if (!mImpl->history.empty())
            mImpl->history[mImpl->current] = address;
        std::string type;
        auto it = mImpl->client.LastHeaders().find("content-type");
        if (it != mImpl->client.LastHeaders().end())
            type = it->second;
        QString text = QString::fromUtf8(body.data(), qsizetype(body.size()));
        // Only a type that is given and lacks "html" is shown as preformatted text: "text/plain"
        // is escaped, while "text/html; charset=utf-8" and a page without a type are drawn as
        // HTML.
        if (type.find("html") == std::string::npos && !type.empty())
            show(address, "<pre>" + text.toHtmlEscaped() + "</pre>", false);
        else
            show(address, text, false);
    };
    mImpl->client.Error = [this, show](const std::string& why) {
        std::string address = mImpl->history.empty() ? "" : mImpl->history[mImpl->current];
        show(address,
             "<html><body><h2>The SQL reference could not be loaded</h2><p>" + Escaped(address) +
                 "</p><p>" + Escaped(why) +
                 "</p><p>The reference is read from the web: check the network "
                 "connection and try again.</p></body></html>",
             true);
    };
    BindMenuHandler("EditClear", [this] { return _EditClear_Action(); });
    BindMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
    BindMenuHandler("EditCut", [this] { return _EditCut_Action(); });
    BindMenuHandler("EditPaste", [this] { return _EditPaste_Action(); });
    BindMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
}

// Defined here because Impl is incomplete in the header, and unique_ptr needs the whole type to
// delete it.
HtmlViewer::~HtmlViewer() = default;

void HtmlViewer::LoadURL(const std::string& address) {
    // An empty list is left alone, as resize(0 + 1) would add an empty entry. With a, b, c and the
    // position at b, loading d gives a, b, d and position 2.
    if (!mImpl->history.empty())
        mImpl->history.resize(mImpl->current + 1);
    mImpl->history.push_back(address);
    mImpl->current = mImpl->history.size() - 1;
    // DocumentHost is a public field and may change between loads, so it is copied to the client
    // before the fetch.
    mImpl->client.AllowedHost = DocumentHost;
    mImpl->client.GetPage(address);
}

void HtmlViewer::GoBack() {
    if (!CanGoBack())
        return;
    --mImpl->current;
    mImpl->client.AllowedHost = DocumentHost;
    mImpl->client.GetPage(mImpl->history[mImpl->current]);
}

void HtmlViewer::GoForward() {
    if (!CanGoForward())
        return;
    ++mImpl->current;
    mImpl->client.AllowedHost = DocumentHost;
    mImpl->client.GetPage(mImpl->history[mImpl->current]);
}

bool HtmlViewer::CanGoBack() const {
    return !mImpl->history.empty() && mImpl->current > 0;
}
bool HtmlViewer::CanGoForward() const {
    // Written with + 1 on the left because size() is unsigned: for an empty list 1 < 0 is false,
    // while size() - 1 would wrap round to a huge number.
    return mImpl->current + 1 < mImpl->history.size();
}

std::string HtmlViewer::URL() const {
    return mImpl->history.empty() ? std::string() : mImpl->history[mImpl->current];
}

std::string HtmlViewer::PageText() const {
    return QtSupport::FromQ(Q(*this)->toPlainText());
}
bool HtmlViewer::ShowsFailurePage() const {
    return mImpl->failurePage;
}
bool HtmlViewer::IsLoading() const {
    return mImpl->client.IsBusy();
}

void HtmlViewer::FollowLink(const std::string& href) {
    QUrl base(QtSupport::ToQ(mImpl->shownAddress.empty() ? URL() : mImpl->shownAddress));
    QUrl target = base.resolved(QUrl(QtSupport::ToQ(href)));
    // The scheme is read from the resolved address, since a relative link has none of its own.
    QString scheme = target.scheme().toLower();
    std::string address = QtSupport::FromQ(target.toString());
    if (scheme != "http" && scheme != "https")
        return;
    bool ownHost =
        DocumentHost.empty() ||
        HttpClient::HostOf(address) == QtSupport::FromQ(QtSupport::ToQ(DocumentHost).toLower());
    // An http link to the viewer's own host still goes to the user's browser.
    if (scheme == "https" && ownHost) {
        // A link within the page shown needs no fetch.
        if (target.adjusted(QUrl::RemoveFragment) == base.adjusted(QUrl::RemoveFragment) &&
            target.hasFragment()) {
            // Scrolling adds no history entry and leaves the shown address as it was.
            Q(*this)->scrollToAnchor(target.fragment());
            return;
        }
        LoadURL(address);
        return;
    }
    ShowURL(address);
}

bool HtmlViewer::_EditClear_Action() {
    return false;
}

bool HtmlViewer::_EditCopy_Action() {
    Q(*this)->copy();
    return true;
}

bool HtmlViewer::_EditCut_Action() {
    Q(*this)->copy();
    return true;
}

bool HtmlViewer::_EditPaste_Action() {
    return true;
}

bool HtmlViewer::_EditSelectAll_Action() {
    Q(*this)->selectAll();
    return true;
}
