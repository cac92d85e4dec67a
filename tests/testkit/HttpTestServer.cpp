#include "testkit/HttpTestServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

namespace {

// Made for these tests only (valid for a century, for 127.0.0.1 and
// localhost); it protects nothing.
const char kCertificate[] = "-----BEGIN CERTIFICATE-----\n"
                            "MIIBnDCCAUGgAwIBAgIUevNX1IRS2EsJan6ZQuIlok4YjskwCgYIKoZIzj0EAwIw\n"
                            "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNjAxNDkxN1oYDzIxMjYxMTIy\n"
                            "MDE0OTE3WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
                            "PQMBBwNCAARolTHF7O8xAnhJFr/hZcXPhi4RJx2WLnbwtXK+FRwPhtvCaDXgGAsf\n"
                            "IkxAaV8+p4Pk7t72JNZOxkH5UebrJen2o28wbTAdBgNVHQ4EFgQUlECnwx7AujzJ\n"
                            "wRWf/E3hohbPD90wHwYDVR0jBBgwFoAUlECnwx7AujzJwRWf/E3hohbPD90wDwYD\n"
                            "VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZI\n"
                            "zj0EAwIDSQAwRgIhAMPRkgIngqG3ALGNuVK2t3V+DSGzFmSOT+RKI52Y2j3RAiEA\n"
                            "9sNJTtsczpwRuU39OAsr6oAJZxcKGbGWQobZ7nC9p/k=\n"
                            "-----END CERTIFICATE-----\n";
const char kPrivateKey[] = "-----BEGIN PRIVATE KEY-----\n"
                           "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgw6FCkRKIS3i7fv5J\n"
                           "yzdD8VRD4x3B1ME3SY7mjbkQgqyhRANCAARolTHF7O8xAnhJFr/hZcXPhi4RJx2W\n"
                           "LnbwtXK+FRwPhtvCaDXgGAsfIkxAaV8+p4Pk7t72JNZOxkH5UebrJen2\n"
                           "-----END PRIVATE KEY-----\n";

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

struct HttpTestServer::Impl {
    QSslServer server;
    std::map<std::string, Route> routes;
    std::vector<std::string> requests;
    // Set by Stop: no reply goes on, and no route's hook runs, after it (a
    // hook may touch the test's locals, which are gone by then).
    bool stopped = false;

    void Serve(QSslSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            std::string path = line.size() > 1 ? line[1].toStdString() : "/";
            requests.push_back(path);
            auto it = routes.find(path);
            Route route;
            if (it != routes.end())
                route = it->second;
            else {
                route.Status = 404;
                route.Body = "<html><body>Not here</body></html>";
            }
            Answer(socket, route);
        });
    }

    void Answer(QSslSocket* socket, const Route& route) {
        if (route.Silent)
            return;
        std::string head = "HTTP/1.1 " + std::to_string(route.Status) + " " + Reason(route.Status) +
                           "\r\nConnection: close\r\n";
        if (!route.NoContentLength)
            head += "Content-Length: " + std::to_string(route.Body.size()) + "\r\n";
        for (const std::string& h : route.Headers)
            head += h + "\r\n";
        head += "\r\n";
        std::string body = route.Body;
        if (route.CloseAfter >= 0 && route.CloseAfter < int64_t(body.size()))
            body.resize(size_t(route.CloseAfter));
        socket->write(head.data(), qint64(head.size()));
        if (route.PieceSize <= 0) {
            socket->write(body.data(), qint64(body.size()));
            Close(socket);
            return;
        }
        SendPieces(socket, std::make_shared<std::string>(body), 0, size_t(route.PieceSize),
                   route.BeforePiece);
    }

    void SendPieces(QSslSocket* socket, std::shared_ptr<std::string> body, size_t at, size_t piece,
                    std::function<void()> before) {
        QPointer<QSslSocket> guard(socket);
        if (stopped)
            return;
        if (at >= body->size()) {
            Close(socket);
            return;
        }
        if (before) {
            before();
            if (!guard)
                return;
        }
        size_t n = std::min(piece, body->size() - at);
        socket->write(body->data() + at, qint64(n));
        socket->flush();
        QTimer::singleShot(5, socket, [this, guard, body, at, n, piece, before] {
            if (guard)
                SendPieces(guard, body, at + n, piece, before);
        });
    }

    static void Close(QSslSocket* socket) {
        socket->flush();
        socket->disconnectFromHost();
    }
};

HttpTestServer::HttpTestServer() : mImpl(std::make_unique<Impl>()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
    tls.setPrivateKey(QSslKey(QByteArray(kPrivateKey), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    mImpl->server.setSslConfiguration(tls);
    QObject::connect(
        &mImpl->server, &QSslServer::pendingConnectionAvailable, &mImpl->server, [this] {
            while (mImpl->server.hasPendingConnections()) {
                auto* s = static_cast<QSslSocket*>(mImpl->server.nextPendingConnection());
                QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
                mImpl->Serve(s);
            }
        });
}

HttpTestServer::~HttpTestServer() {
    Stop();
}

bool HttpTestServer::Start() {
    mImpl->stopped = false;
    return mImpl->server.listen(QHostAddress::LocalHost, 0);
}

void HttpTestServer::Stop() {
    mImpl->stopped = true;
    mImpl->server.close();
    for (QSslSocket* s : mImpl->server.findChildren<QSslSocket*>())
        s->abort();
}

int HttpTestServer::Port() const {
    return int(mImpl->server.serverPort());
}

std::string HttpTestServer::BaseAddress() const {
    return "https://127.0.0.1:" + std::to_string(Port());
}

void HttpTestServer::SetRoute(const std::string& path, Route route) {
    mImpl->routes[path] = std::move(route);
}

std::vector<std::string> HttpTestServer::Requests() const {
    return mImpl->requests;
}

std::string HttpTestServer::Certificate() {
    return kCertificate;
}
