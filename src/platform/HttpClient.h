#pragma once
// HttpClient: the program's HTTP client, for https addresses only.
//
// Every request it makes is held to one policy:
//  - the address must be https (anything else fails before a connection);
//  - redirects are followed only when FollowRedirects is set, only to https
//    addresses and at most MaxRedirects times; otherwise a redirect ends
//    the request with its own 3xx status;
//  - when AllowedHost is set, the address (and every redirect target) must
//    be on that host;
//  - a body longer than MaxBodyBytes is cut off and the request fails;
//  - a request during which no data arrives for the idle time-out fails,
//    and so does one that lasts longer than TotalTimeoutSeconds (if set).
//
// Three ways to ask:
//  - Get: synchronous; blocks (processing no user input) until the reply is
//    complete or the idle time-out passes, and returns the body, empty on
//    every failure;
//  - GetPage: asynchronous into memory; PageReceived follows once;
//  - GetToFile: asynchronous into a file, made anew with mode 0600 (a file
//    or link already bearing the name fails the request with Error: nothing
//    is written over or through it); ReceiveProgress follows each piece of the body, and
//    DownloadComplete comes once when the connection ends after a status
//    line arrived. Failures before any reply raise Error instead.
// Disconnect drops the request in flight; no event follows it.
//
// Events arrive through the event loop, guarded like every other event.
#include "platform/Event.h"
#include "platform/FolderItem.h"
#include "platform/Variant.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class HttpClient : public Object {
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    const char* ClassName() const override { return "HttpClient"; }

    // Response headers, names in lower case.
    using Headers = std::map<std::string, std::string>;

    bool FollowRedirects = true;
    int MaxRedirects = 5;
    int64_t MaxBodyBytes = 8 * 1024 * 1024;
    // Seconds without data after which a request fails; 0 waits forever.
    int IdleTimeoutSeconds = 30;
    // Seconds after which a request fails however steadily data arrives;
    // 0 sets no such limit.
    int TotalTimeoutSeconds = 0;
    // When not empty, the only host requests may go to (letter case ignored).
    std::string AllowedHost;

    // Synchronous GET with an idle time-out of the given seconds.
    std::string Get(const std::string& address, int timeoutSeconds);
    // The outcome of the last request: its HTTP status (0 when none came),
    // the final address after redirects, and why it failed (empty when it
    // did not).
    int64_t LastStatus() const { return mLastStatus; }
    const std::string& LastAddress() const { return mLastAddress; }
    const std::string& LastError() const { return mLastError; }
    const Headers& LastHeaders() const { return mLastHeaders; }

    // Asynchronous GET into memory.
    void GetPage(const std::string& address);
    // Asynchronous GET into a file.
    void GetToFile(const std::string& address, const FolderItem& file);
    // Drops the request in flight, if any.
    void Disconnect();
    bool IsBusy() const;

    // Address (final, after redirects), status, body; failures raise Error.
    Event<void(const std::string& address, int64_t status, const std::string& body)> PageReceived;
    Event<void(int64_t received, int64_t total, const std::string& data)> ReceiveProgress;
    Event<void(const std::string& address, int64_t status, const Headers& headers,
               const FolderItem& file)>
        DownloadComplete;
    Event<void(const std::string& message)> Error;

    // Whether the address is one this client may request: https, and on
    // the allowed host when one is set.
    bool IsAllowedAddress(const std::string& address, std::string* why = nullptr) const;
    // The host part of an address, lower case; empty when it has none.
    static std::string HostOf(const std::string& address);

    // Test seam: certificates (PEM) that every client trusts besides the
    // system's, so a test's own server can be reached; empty clears them.
    static void SetExtraTrustedCertificatesForTesting(const std::string& pem);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    int64_t mLastStatus = 0;
    std::string mLastAddress;
    std::string mLastError;
    Headers mLastHeaders;
};
