#pragma once
// HttpTestServer: a small HTTPS server for tests, on 127.0.0.1 at a port the
// system picks. It uses a self-signed certificate made for tests only, which
// only clients that the test set up trust (Certificate() for
// HttpClient::SetExtraTrustedCertificatesForTesting). It answers from a
// table of routes by path and runs on the event loop of the thread that made
// it, so a client's synchronous request in the same thread is served while
// that request waits.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HttpTestServer {
public:
    struct Route {
        int Status = 200;
        std::string Body;
        // Extra header lines ("Location: https://...").
        std::vector<std::string> Headers;
        // Sends no Content-Length and ends the reply by closing.
        bool NoContentLength = false;
        // Announces Body's length but closes after this many bytes (>= 0).
        int64_t CloseAfter = -1;
        // Reads the request and never answers.
        bool Silent = false;
        // Sends the body in pieces of this size, one per event-loop turn.
        int64_t PieceSize = 0;
        // Called before each piece is sent (a test moves its clock here).
        std::function<void()> BeforePiece = nullptr;
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Starts listening; false when it cannot.
    bool Start();
    // Stops listening and serving: after it no reply goes on and no route's
    // BeforePiece runs.
    void Stop();
    int Port() const;
    // "https://127.0.0.1:<port>" (no trailing "/").
    std::string BaseAddress() const;
    void SetRoute(const std::string& path, Route route);
    // The paths requested so far, in order.
    std::vector<std::string> Requests() const;

    // The test certificate (PEM).
    static std::string Certificate();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};
