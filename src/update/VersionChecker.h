#pragma once
// VersionChecker: asks the update server for its description ("Querrin.xml"
// in the server's download folder), finds the application nodes whose
// AppName names this program (letter case ignored) and compares the build
// number given there with the running program's. A newer build opens the
// update window modally; an equal or older one says that this version is
// the most recent, unless the check is quiet.
//
// A check that fails (no reply, a time-out, an error status, a body that is
// not a well-formed description, or one without a node for this program)
// is not taken for "up to date": unless quiet it says "Unable to check for
// updates.". The quiet check at start-up shows nothing and waits at most
// its time-out in all; the one the user asks for waits at most 30 seconds.
#include "platform/HttpClient.h"
#include "platform/gui/Picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UpdaterWindow;

class VersionChecker : public HttpClient {
public:
    VersionChecker() = default;
    VersionChecker(const std::string& appName, const std::string& serverAddress,
                   const PicturePtr& logo);
    const char* ClassName() const override { return "VersionChecker"; }

    virtual void CheckForNewVersion(bool quiet);

    // Public settings handed to the update window; nothing sets them.
    FolderItem DownloadLocation;
    bool UseActualFilename = false;

    // The texts the check shows.
    static std::string UpToDateMessage(const std::string& appName);
    static std::string FailedMessage() { return "Unable to check for updates."; }
    // The description's numbers: a decimal number at the start of the text
    // (after blanks), truncated toward zero; 0 when the text starts with none.
    static int64_t ReadNumber(const std::string& text);

    // What the description offers for one application node.
    struct Offer {
        int64_t major = 0, minor = 0, bug = 0, build = 0;
        std::string downloadURL, changes;
    };
    // Reads a description (the server's reply, untrusted): one offer per
    // application node whose AppName is appName (letter case ignored), in
    // document order; a value a node leaves out is the one the node before
    // gave. False when the body is not well-formed XML.
    static bool ReadDescription(const std::string& body, const std::string& appName,
                                std::vector<Offer>& offers);

    // Test seam: while set, the update window is handed here instead of
    // being shown modally.
    static inline std::function<void(UpdaterWindow&)> ShowWindowForTesting;

private:
    std::string mAppName;
    PicturePtr mLogo;
    std::string mServerAddress;
};
