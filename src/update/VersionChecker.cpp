/*
 * Fetches a small XML description from the update server, reads the releases offered for this
 * program and shows an UpdaterWindow for each one newer than the running build. CheckForNewVersion
 * drives this: Get brings the text, ReadDescription turns it into offers with the help of
 * ReadNumber, and the build number alone decides. The quiet flag silences the failure and
 * up-to-date messages but not the offer itself.
 */
#include "update/VersionChecker.h"

#include "app/AppShell.h"
#include "platform/Text.h"
#include "platform/Variant.h"
#include "platform/Xml.h"
#include "platform/gui/MessageBox.h"
#include "update/UpdaterWindow.h"

#include <cctype>
#include <cstdlib>

namespace {

// The description is small; anything larger is not one.
constexpr int64_t kMaxDescriptionBytes = 1024 * 1024;
constexpr int kTimeoutSeconds = 5;
// However steadily a server trickles, a check the user asked for ends here.
constexpr int kManualLimitSeconds = 30;

// An element's content: the value of its first child node.
std::string Content(const XmlNode& element) {
    return element.FirstChild().Value();
}

} // namespace

VersionChecker::VersionChecker(const std::string& appName, const std::string& serverAddress,
                               const PicturePtr& logo)
    : mAppName(appName), mLogo(logo), mServerAddress(serverAddress) {}

std::string VersionChecker::UpToDateMessage(const std::string& appName) {
    return "You have the most recent version of " + appName + ".";
}

// Reads the leading number and ignores what follows: " 12.9abc" passes 12.9 to the conversion, and
// text that does not begin with a number gives 0.
int64_t VersionChecker::ReadNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    // A digit on either side of the point will do, so "5." and ".5" count while "." alone does
    // not.
    bool any = i > digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        size_t fraction = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        any = any || i > fraction;
    }
    if (!any)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is taken only when a digit follows: in "3e+" the number ends after the 3.
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+'))
            ++e;
        if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
            i = e;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                ++i;
        }
    }
    double value = 0;
    if (!TextToDouble(text.substr(start, i - start), value))
        return 0;
    return ClampToInt64(value);
}

// False only when the text does not parse. A description without a node for this program gives
// true and an empty list, which CheckForNewVersion treats as a failure too.
bool VersionChecker::ReadDescription(const std::string& body, const std::string& appName,
                                     std::vector<Offer>& offers) {
    offers.clear();
    XmlDocument doc;
    if (!doc.LoadXml(body))
        return false;
    // A node that leaves a value out keeps the one an earlier node gave.
    Offer offer;
    XmlNode root = doc.DocumentElement();
    for (XmlNode node = root.FirstChild(); node; node = node.NextSibling()) {
        if (!Text::EqualsIgnoreCase(node.GetAttribute("AppName"), appName))
            continue;
        for (XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
            std::string name = child.Name();
            auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
            if (is("CurrentMajorVersion"))
                offer.major = ReadNumber(Content(child));
            else if (is("CurrentMinorVersion"))
                offer.minor = ReadNumber(Content(child));
            else if (is("CurrentBugVersion"))
                offer.bug = ReadNumber(Content(child));
            else if (is("CurrentBuildVersion"))
                offer.build = ReadNumber(Content(child));
            else if (is("OSXDownload"))
                continue;
            else if (is("WinDownload"))
                offer.downloadURL = Content(child);
            else if (is("Changes"))
                offer.changes = Content(child);
        }
        // Stores a copy, so later nodes cannot change it. If the first node gives major 3 and
        // build 51 and the second only build 52, the second offer still has major 3.
        offers.push_back(offer);
    }
    return true;
}

void VersionChecker::CheckForNewVersion(bool quiet) {
    auto failed = [&] {
        if (!quiet)
            MessageBox::ShowError(FailedMessage());
    };
    // These settings govern the Get below, so they have to come before it.
    FollowRedirects = true;
    MaxBodyBytes = kMaxDescriptionBytes;
    // At start-up the check may hold the program up by its time-out at most;
    // the one the user asked for (whose window waits) by its own limit.
    TotalTimeoutSeconds = quiet ? kTimeoutSeconds : kManualLimitSeconds;
    std::string body = Get(mServerAddress + "/Querrin.xml", kTimeoutSeconds);
    if (LastStatus() != 200 || !LastError().empty()) {
        failed();
        return;
    }
    std::vector<Offer> offers;
    if (!ReadDescription(body, mAppName, offers)) {
        failed();
        return;
    }
    const bool matched = !offers.empty();
    for (const Offer& offer : offers) {
        // Only the build counts: with build 40 running, 41 is offered and 40 is not, whatever the
        // other three numbers say; those serve the displayed version.
        if (int64_t(RunningApplication().NonReleaseVersion) < offer.build) {
            std::string version = std::to_string(offer.major) + "." + std::to_string(offer.minor) +
                                  "." + std::to_string(offer.bug) + "." +
                                  std::to_string(offer.build);
            auto window =
                std::make_shared<UpdaterWindow>(version, offer.changes, offer.downloadURL, mAppName,
                                                mLogo, DownloadLocation, UseActualFilename);
            // Set before the window is shown, so that a Download press is already held to the
            // update server's host.
            window->DownloadHost = HostOf(mServerAddress);
            window->Constructor();
            if (ShowWindowForTesting)
                ShowWindowForTesting(*window);
            else
                window->ShowModal();
        } else if (!quiet) {
            MessageBox::Show(UpToDateMessage(mAppName));
        }
    }
    if (!matched)
        failed();
}
