/*
 * Fetches https addresses through Qt's network classes, one request per client at a time. The
 * three public ways to ask all enter Begin, which resets the state and checks the address; Send
 * then issues a reply whose signals drive ReadSome and Finished. Finished either sends the next
 * hop of a redirect or delivers the result, and Fail is the common end for errors. The busy flag
 * lets a request end only once, and the generation number tells late callbacks that their request
 * is gone.
 */
#include "platform/HttpClient.h"

#include "platform/Guard.h"
#include "platform/Ticks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString ToQ(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
std::string FromQ(const QString& q) {
    // Held in a local because constData points into it.
    QByteArray b = q.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// One list for all clients, read by Send for each request it issues.
QList<QSslCertificate>& ExtraCertificates() {
    static QList<QSslCertificate> certs;
    return certs;
}

// Other 3xx codes, such as 304, are not followed and reach the caller as ordinary results.
bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// One request at a time. A request is a chain of replies (one per redirect
// followed); each reply belongs to one generation, so that a reply dropped
// by Disconnect or replaced by a redirect can never reach the owner.
struct HttpClient::Impl {
    // Decides where the outcome goes: Sync wakes Get through finishedHook, while Page and File
    // raise events.
    enum class Mode { Sync, Page, File };

    HttpClient& owner;
    QNetworkAccessManager manager;
    QPointer<QNetworkReply> reply;
    QTimer idle;
    QTimer total;
    Mode mode = Mode::Sync;
    // Raised by Begin and Disconnect but not by a redirect, so one number covers a whole chain of
    // replies.
    uint64_t generation = 0;
    bool busy = false;
    int redirects = 0;
    std::string address;
    std::string body;
    std::unique_ptr<QFile> file;
    FolderItem fileRef;
    int64_t received = 0;
    int64_t startedMs = 0;
    std::function<void()> finishedHook;
    // Callbacks hold a weak_ptr to this; once it has expired, the Impl is gone and no member may
    // be touched.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    explicit Impl(HttpClient& o) : owner(o) {
        idle.setSingleShot(true);
        QObject::connect(&idle, &QTimer::timeout, &manager, [this] {
            Fail("The server sent nothing for " + std::to_string(owner.IdleTimeoutSeconds) +
                 " seconds.");
        });
        total.setSingleShot(true);
        QObject::connect(&total, &QTimer::timeout, &manager, [this] { FailTotal(); });
    }

    // Shared by the timer and by ReadSome, so both ways of noticing the limit give the same
    // message.
    void FailTotal() {
        Fail("The server did not finish within " + std::to_string(owner.TotalTimeoutSeconds) +
             " seconds.");
    }

    // The overall limit on the program's clock, checked as each piece
    // arrives (a server that keeps trickling is stopped there; the engine
    // timer stops one that goes quiet).
    bool PastTotal() const {
        // Widened to 64 bits before multiplying, so a large limit in seconds does not overflow
        // int.
        return owner.TotalTimeoutSeconds > 0 &&
               Ticks::Milliseconds() - startedMs >= int64_t(owner.TotalTimeoutSeconds) * 1000;
    }
    ~Impl() {
        *alive = false;
        DropReply();
    }

    // Lets go of the current reply without any of its signals reaching this object. The total
    // timer is left running on purpose, because a redirect also comes through here and the overall
    // limit spans the whole chain.
    void DropReply() {
        if (reply) {
            // The member is cleared and the signals are disconnected before abort, which can emit
            // finished at once and would otherwise re-enter Finished. Deletion is deferred because
            // this often runs inside one of the reply's own signals.
            QNetworkReply* r = reply;
            reply = nullptr;
            r->disconnect();
            r->abort();
            r->deleteLater();
        }
        idle.stop();
    }

    void TouchIdle() {
        // Starting a running timer restarts its countdown, so each sign of life buys a full new
        // interval.
        if (owner.IdleTimeoutSeconds > 0)
            idle.start(owner.IdleTimeoutSeconds * 1000);
    }

    int Status() const {
        // Also 0 while a reply exists but its status line has not arrived.
        return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    }

    bool FollowingRedirect() const { return owner.FollowRedirects && IsRedirect(Status()); }

    // Starts a request in any mode. A request still in flight is dropped without an event, and the
    // new generation number cancels a failure still queued for it.
    void Begin(Mode m, const std::string& url, const FolderItem& target) {
        DropReply();
        ++generation;
        mode = m;
        // Set before anything can fail, since Fail reports nothing when no request is busy.
        busy = true;
        redirects = 0;
        body.clear();
        file.reset();
        fileRef = target;
        received = 0;
        total.stop();
        startedMs = Ticks::Milliseconds();
        if (owner.TotalTimeoutSeconds > 0)
            total.start(owner.TotalTimeoutSeconds * 1000);
        owner.mLastStatus = 0;
        owner.mLastError.clear();
        owner.mLastHeaders.clear();
        owner.mLastAddress = url;
        std::string why;
        if (!owner.IsAllowedAddress(url, &why)) {
            // Reported from the event loop, as any other failure is.
            uint64_t gen = generation;
            std::weak_ptr<bool> weak = alive;
            QTimer::singleShot(0, &manager, [this, gen, weak, why] {
                if (!weak.expired() && gen == generation)
                    Fail(why);
            });
            return;
        }
        // The file is opened before connecting, so a refused path costs no network traffic;
        // OpenFile has already queued the failure.
        if (mode == Mode::File && !OpenFile())
            return;
        Send(url);
    }

    bool OpenFile() {
        // Made anew, never through a link nor over a file that is already
        // there (someone else's, in a shared folder), and private.
        const int fd = ::open(fileRef.Path().c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // With AutoCloseHandle the QFile owns the descriptor once open succeeds; if it fails,
            // the descriptor and the new empty file are removed by hand.
            file = std::make_unique<QFile>();
            if (file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
                return true;
            ::close(fd);
            ::unlink(fileRef.Path().c_str());
        }
        std::string why = "The file " + fileRef.NativePath() + " cannot be written.";
        file.reset();
        uint64_t gen = generation;
        std::weak_ptr<bool> weak = alive;
        QTimer::singleShot(0, &manager, [this, gen, weak, why] {
            if (!weak.expired() && gen == generation)
                Fail(why);
        });
        return false;
    }

    // Issues one hop of the chain, either the first address or a redirect target that has passed
    // IsAllowedAddress.
    void Send(const std::string& url) {
        address = url;
        owner.mLastAddress = url;
        QNetworkRequest request{QUrl(ToQ(url))};
        // Qt must not follow redirects itself, or their targets would skip the address check and
        // the count in Finished.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        // The extra certificates are added to a copy of the default configuration, so the system's
        // own stay in force.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!ExtraCertificates().isEmpty())
            tls.addCaCertificates(ExtraCertificates());
        request.setSslConfiguration(tls);
        reply = manager.get(request);
        QNetworkReply* r = reply;
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [this] { TouchIdle(); });
        QObject::connect(r, &QNetworkReply::readyRead, r, [this] { ReadSome(); });
        QObject::connect(r, &QNetworkReply::finished, r, [this] { Finished(); });
        // Started now rather than at the first byte, so time spent connecting counts as idle too.
        TouchIdle();
    }

    // Takes whatever has arrived, called on readyRead and once more from Finished. Any failure
    // here drops the reply, so callers must look at reply again afterwards.
    void ReadSome() {
        if (!reply)
            return;
        TouchIdle();
        QByteArray data = reply->readAll();
        if (PastTotal()) {
            FailTotal();
            return;
        }
        // The body of a redirect that will be followed is read and thrown away, so it never
        // reaches the file, the body or the size count.
        if (FollowingRedirect())
            return;
        // Checked before the piece is stored. With a limit of 100 and 90 received, a piece of 10
        // is accepted and one of 11 fails the request.
        if (received + data.size() > owner.MaxBodyBytes) {
            Fail("The reply is larger than " + std::to_string(owner.MaxBodyBytes) + " bytes.");
            return;
        }
        received += data.size();
        std::string piece(data.constData(), size_t(data.size()));
        if (mode == Mode::File) {
            if (file && file->write(data) != data.size()) {
                Fail("The file " + fileRef.NativePath() + " cannot be written.");
                return;
            }
            // 0 when the server announces no length, so progress handlers cannot count on a total.
            int64_t total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            uint64_t gen = generation;
            std::weak_ptr<bool> weak = alive;
            Guard::RunGuarded([&] { owner.ReceiveProgress.Raise(received, total, piece); });
            if (weak.expired() || gen != generation)
                return;
        } else {
            body += piece;
        }
    }

    void Finished() {
        if (!reply)
            return;
        // Collects bytes that arrived without a readyRead of their own. It can fail the request,
        // hence the test that follows.
        ReadSome();
        if (!reply || !busy)
            return;
        int status = Status();
        Headers headers;
        // Names are lowered so that lookups need one spelling; if a name occurs twice in the list,
        // the later value replaces the earlier.
        for (const auto& [name, value] : reply->rawHeaderPairs())
            headers[FromQ(QString::fromLatin1(name).toLower())] = FromQ(QString::fromUtf8(value));
        QNetworkReply::NetworkError error = reply->error();
        std::string errorText = FromQ(reply->errorString());

        if (FollowingRedirect()) {
            // The target may be relative: "/b" sent in answer to a request for "/a" resolves to
            // "/b" on the same host.
            QUrl next = reply->url().resolved(
                reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
            std::string target = FromQ(next.toString());
            std::string why;
            // Counted before comparing: with MaxRedirects at 5, the fifth redirect is followed and
            // the sixth fails.
            if (++redirects > owner.MaxRedirects)
                Fail("The server redirected more than " + std::to_string(owner.MaxRedirects) +
                     " times.");
            else if (!owner.IsAllowedAddress(target, &why))
                Fail("The server redirected to a refused address: " + why);
            else {
                // The next hop starts with an empty file, body and byte count, while the redirect
                // count and the total timer carry on.
                DropReply();
                if (mode == Mode::File && file) {
                    file->resize(0);
                    file->seek(0);
                }
                body.clear();
                received = 0;
                Send(target);
            }
            return;
        }

        // Errors below 200 are the transport's; above it the server answered.
        bool transportFailed = error != QNetworkReply::NoError && error < 200;
        // The status, headers and error were copied out above because the reply is given up here.
        // Busy stays set so that Fail can still report.
        DropReply();
        total.stop();
        owner.mLastStatus = status;
        owner.mLastHeaders = headers;
        // An HTTP error such as 404 is a Qt error of 200 or more, so it counts as an answer and is
        // delivered with its status. In File mode a transport error after the status line also
        // ends in DownloadComplete.
        if (status == 0 || (transportFailed && mode != Mode::File)) {
            Fail(errorText.empty() ? "No reply from the server." : errorText);
            return;
        }
        // Cleared before any event, and the mode and address are copied, because a handler may
        // start the next request on this client.
        busy = false;
        Mode m = mode;
        std::string at = address;
        if (m == Mode::File) {
            // Closed before the event, so buffered data is flushed by the time the handler opens
            // the file.
            if (file)
                file->close();
            file.reset();
            Guard::RunGuarded([&] { owner.DownloadComplete.Raise(at, status, headers, fileRef); });
        } else if (m == Mode::Page) {
            // Moved into a local so that a request begun by the handler cannot clear the page
            // being delivered.
            std::string page;
            page.swap(body);
            Guard::RunGuarded([&] { owner.PageReceived.Raise(at, status, page); });
        } else if (finishedHook) {
            finishedHook();
        }
    }

    // Ends the request with an error. A second call for the same request does nothing, as busy is
    // already false. What was written to a download file stays on disk; only the handle is closed.
    void Fail(const std::string& why) {
        DropReply();
        total.stop();
        if (!busy)
            return;
        busy = false;
        body.clear();
        if (file)
            file->close();
        file.reset();
        owner.mLastError = why;
        // A synchronous request raises no Error event; its caller reads LastError after Get
        // returns.
        if (mode == Mode::Sync) {
            if (finishedHook)
                finishedHook();
            return;
        }
        Guard::RunGuarded([&] { owner.Error.Raise(why); });
    }
};

HttpClient::HttpClient() : mImpl(std::make_unique<Impl>(*this)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
HttpClient::~HttpClient() = default;

std::string HttpClient::HostOf(const std::string& address) {
    return FromQ(QUrl(ToQ(address)).host().toLower());
}

// Tests form, then scheme, then host, and stores the first reason for refusal in why when one is
// given. The host must equal AllowedHost apart from letter case, so a subdomain is refused; the
// port is not compared.
bool HttpClient::IsAllowedAddress(const std::string& address, std::string* why) const {
    QUrl url(ToQ(address), QUrl::StrictMode);
    auto refuse = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!url.isValid() || url.host().isEmpty())
        return refuse("\"" + address + "\" is not a web address.");
    if (url.scheme().toLower() != "https")
        return refuse("Only https addresses are loaded: \"" + address + "\".");
    if (!AllowedHost.empty() && FromQ(url.host().toLower()) != FromQ(ToQ(AllowedHost).toLower()))
        return refuse("\"" + address + "\" is not on " + AllowedHost + ".");
    return true;
}

std::string HttpClient::Get(const std::string& address, int timeoutSeconds) {
    // The time-out is lent to the member that TouchIdle reads and put back after the wait.
    int saved = IdleTimeoutSeconds;
    IdleTimeoutSeconds = timeoutSeconds;
    bool done = false;
    // Set before Begin; Finished, Fail and Disconnect call it to end the wait below.
    mImpl->finishedHook = [&] { done = true; };
    mImpl->Begin(Impl::Mode::Sync, address, FolderItem());
    std::weak_ptr<bool> weak = mImpl->alive;
    // The events the request needs are handled, no user input: the window
    // does not answer while the request waits. (A nested QEventLoop would
    // return at once once the application has been asked to quit.)
    while (!done && !weak.expired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    // The client was destroyed while events were processed, so not even the saved time-out may be
    // restored.
    if (weak.expired())
        return std::string();
    // The hook refers to the local done and must not outlive this call.
    mImpl->finishedHook = nullptr;
    IdleTimeoutSeconds = saved;
    std::string body;
    // Fail has emptied the body, so a failed request returns an empty string; LastError tells it
    // from an empty reply.
    body.swap(mImpl->body);
    return body;
}

void HttpClient::GetPage(const std::string& address) {
    mImpl->finishedHook = nullptr;
    mImpl->Begin(Impl::Mode::Page, address, FolderItem());
}

void HttpClient::GetToFile(const std::string& address, const FolderItem& file) {
    mImpl->finishedHook = nullptr;
    mImpl->Begin(Impl::Mode::File, address, file);
}

void HttpClient::Disconnect() {
    mImpl->DropReply();
    mImpl->total.stop();
    // Cancels a failure that Begin or OpenFile has queued but not yet reported.
    ++mImpl->generation;
    mImpl->busy = false;
    if (mImpl->file)
        mImpl->file->close();
    mImpl->file.reset();
    // Releases a Get that is still waiting.
    if (mImpl->finishedHook)
        mImpl->finishedHook();
}

bool HttpClient::IsBusy() const {
    return mImpl->busy;
}

void HttpClient::SetExtraTrustedCertificatesForTesting(const std::string& pem) {
    ExtraCertificates() =
        pem.empty() ? QList<QSslCertificate>()
                    : QSslCertificate::fromData(QByteArray(pem.data(), qsizetype(pem.size())));
}
