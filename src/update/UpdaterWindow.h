#pragma once
// UpdaterWindow: offers a newer release: the logo, a headline naming the
// program, the running and the offered version, the release notes, and the
// buttons Download and Cancel. Download fetches the installer (https, from
// the update server's host, no redirects, capped in size) into a private
// folder while a progress bar follows; the installer is started only when
// its detached Ed25519 signature verifies against the publisher's key, and
// then the program quits. A failed or short download (also one whose
// signature does not arrive within 30 seconds) says so, is deleted, and
// Download is offered again; an installer that does not verify is deleted
// and not started.
#include "platform/FolderItem.h"
#include "platform/HttpClient.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Label.h"
#include "platform/gui/Picture.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/TextArea.h"
#include "platform/gui/Window.h"
#include "widgets/OKCancelControl.h"

#include <functional>
#include <memory>
#include <string>

class UpdaterWindow : public Window {
public:
    UpdaterWindow(const std::string& newVersion, const std::string& changes,
                  const std::string& downloadURL, const std::string& appName,
                  const PicturePtr& logo, const FolderItem& downloadLocation,
                  bool useActualFilename);
    ~UpdaterWindow() override;
    const char* ClassName() const override { return "UpdaterWindow"; }

    // The construction steps, then the texts the arguments give.
    void Constructor() override;
    void Layout() override;
    void CreateControls() override;

    // The host the installer (and its signature) must come from; the
    // update check sets the update server's. Empty: the settings' server.
    std::string DownloadHost;

    std::shared_ptr<Label> InfoLabel() const;
    std::shared_ptr<TextArea> ChangesArea() const;
    std::shared_ptr<OKCancelControl> OKCancelControl1() const;
    std::shared_ptr<Label> UpdateLabel() const;
    std::shared_ptr<Label> StaticText2() const;
    std::shared_ptr<Label> StaticText3() const;
    std::shared_ptr<Label> CurrentVersionText() const;
    std::shared_ptr<Label> NewVersionText() const;
    std::shared_ptr<Canvas> AppIcon() const;
    HttpClient& DownloadSocket() { return *mDownloadSocket; }
    std::shared_ptr<ProgressBar> DownloadProgress() const;
    std::shared_ptr<Label> DownloadLabel() const;

    virtual void OKCancelControl1_CancelAction(OKCancelControl& sender);
    virtual void OKCancelControl1_OKAction(OKCancelControl& sender);
    virtual void OKCancelControl1_Open(OKCancelControl& sender);
    virtual void CurrentVersionText_Open(Label& label);
    virtual void AppIcon_Paint(Canvas& canvas, Graphics& g);
    virtual void DownloadSocket_ReceiveProgress(HttpClient& socket, int64_t received, int64_t total,
                                                const std::string& data);
    virtual void DownloadSocket_DownloadComplete(HttpClient& socket, const std::string& address,
                                                 int64_t status, const HttpClient::Headers& headers,
                                                 const FolderItem& file);
    // The client's failures before a reply (no connection, a time-out, a
    // refused address, an oversized reply).
    virtual void DownloadSocket_Error(HttpClient& socket, const std::string& message);

    // The folder the installer goes to (made when the download starts when
    // none was given) and the file it is written to.
    FolderItem DownloadLocation() const { return mDownloadLocation; }

    // A folder the window made is removed with what is in it when the window
    // closes, unless the installer in it was started (it may still read its
    // file); RemoveStaleDownloadFolders clears those at a later start.
    void Event_Close() override;
    // Removes, from the temporary folder, the download folders of earlier
    // runs ("orvane-update-" and six letters) that are the user's own, are
    // no links, and whose content last changed more than minimumAgeSeconds
    // ago. Returns how many it removed.
    static int RemoveStaleDownloadFolders(int64_t minimumAgeSeconds = 3600);

    static std::string kDownloadError(const std::string& language = "");
    static std::string kNewVersion(const std::string& language = "");
    static std::string kQuitUpdate(const std::string& language = "");
    static std::string kUpdateAgain(const std::string& language = "");
    static std::string kUpdateMessage(const std::string& language = "");
    static std::string kYourVersion(const std::string& language = "");
    static std::string kNotVerified() {
        return "The download could not be verified, so the installer was not started.";
    }
    static std::string kNotStarted() { return "The installer could not be started."; }

    // The largest installer accepted.
    static constexpr int64_t kMaxInstallerBytes = 512LL * 1024 * 1024;

    // Test seam: while set, a successful launch calls this instead of
    // asking the application to quit.
    static inline std::function<void()> QuitForTesting;

private:
    std::string FullVersion() const;
    bool LaunchInstaller(const FolderItem& file);
    // Says the download failed (deleting what it left) and offers it again.
    void DownloadFailed(const std::string& text);
    void DiscardDownload();
    void RemoveOwnDownloadFolder();
    std::string AllowedHost() const;

    std::string mNewVersion, mChanges, mAppName;
    FolderItem mDownloadLocation;
    FolderItem mDownloadFile;
    std::string mDownloadURL;
    PicturePtr mLogo;
    bool mUseActualFilename = false;
    // Whether the window made the download folder, and whether the
    // installer in it was started.
    bool mOwnsDownloadLocation = false;
    bool mInstallerStarted = false;
    std::unique_ptr<HttpClient> mDownloadSocket;
};
