/*
 * Shows an update offer and carries it from the Download press to a started installer.
 * Constructor() builds the controls and fills in the texts; OKCancelControl1_OKAction picks the
 * folder and file name and starts the transfer, whose outcome comes back through the socket
 * handlers. A complete file goes to LaunchInstaller, which fetches the signature, verifies the
 * file and starts it. mDownloadFile, mOwnsDownloadLocation and mInstallerStarted record what there
 * is to clean up, and the failure, cancel and close paths act on them.
 */
#include "update/UpdaterWindow.h"

#include "app/AppSettings.h"
#include "app/AppShell.h"
#include "platform/Text.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/LaunchFile.h"
#include "update/InstallerSignature.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Layout;

namespace {

std::string ReplaceFirst(std::string text, const std::string& what, const std::string& with) {
    size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// The icon at the top left, beside it the headline over the two versions
// (captions, then values); under them the changes, the note about updating
// later, and the download's note and progress bar.
constexpr Bounds kAppIconBounds{20, 14, 64, 64};
constexpr Bounds kUpdateLabelBounds{170, 14, 410, 20};
constexpr Bounds kYourVersionCaptionBounds{170, 40, 100, 20};
constexpr Bounds kNewVersionCaptionBounds{170, 63, 100, 20};
constexpr Bounds kCurrentVersionTextBounds{291, 40, 289, 20};
constexpr Bounds kNewVersionTextBounds{291, 63, 289, 20};
constexpr Bounds kChangesAreaBounds{20, 95, 560, 181};
constexpr Bounds kInfoLabelBounds{20, 281, 560, 18};
// The note and the bar end at 20 + 356 = 376, short of the button pair that CreateControls puts at
// 388.
constexpr Bounds kDownloadLabelBounds{20, 302, 356, 30};
constexpr Bounds kDownloadProgressBounds{20, 337, 356, 20};

Block Placed(const std::string& name, Bounds at) {
    return Block{{"Name", Str(name)}} + Placement(at, "LT") +
           Block{{"Enabled", Bool(true)}, {"Visible", Bool(true)}};
}

Block LabelText(const std::string& text, bool multiline, int alignment, bool bold = false) {
    return {{"Text", Str(text)},
            {"Multiline", Bool(multiline)},
            {"Selectable", Bool(false)},
            {"TextAlignment", Int(alignment)},
            {"Bold", Bool(bold)}};
}

// A folder of the program's own under the temporary folder, readable only
// by the user (mkdtemp makes it 0700 with a name nobody could foresee).
constexpr const char kDownloadFolderPrefix[] = "orvane-update-";
// The name mkdtemp is given: the prefix and the six letters it replaces.
constexpr const char kDownloadFolderPattern[] = "orvane-update-XXXXXX";
// Both sizes count the terminating zero, so they differ by just the six letters: 15 + 6 = 21.
// RemoveStaleDownloadFolders recognises folders by this length and prefix, so the two constants
// must change together.
static_assert(std::string_view(kDownloadFolderPattern).starts_with(kDownloadFolderPrefix) &&
              sizeof kDownloadFolderPattern == sizeof kDownloadFolderPrefix + 6);

FolderItem MakePrivateFolder() {
    std::string pattern = SpecialFolder::Temporary().Child(kDownloadFolderPattern).NativePath();
    // mkdtemp writes the final name over the six letters, so it needs a writable, zero-terminated
    // copy. On failure the invalid FolderItem tells the caller that no folder was made.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return FolderItem();
    return FolderItem::FromPath(buffer.data());
}

} // namespace

// Only stores the arguments and creates the client; the controls come later, in Constructor(). The
// client has to exist by then, because CreateControls attaches handlers to it.
UpdaterWindow::UpdaterWindow(const std::string& newVersion, const std::string& changes,
                             const std::string& downloadURL, const std::string& appName,
                             const PicturePtr& logo, const FolderItem& downloadLocation,
                             bool useActualFilename)
    : Window(Kind::Modal), mNewVersion(newVersion), mChanges(changes), mAppName(appName),
      mDownloadLocation(downloadLocation), mDownloadURL(downloadURL), mLogo(logo),
      mUseActualFilename(useActualFilename), mDownloadSocket(std::make_unique<HttpClient>()) {}

// Covers a window destroyed without having been closed. Once Event_Close has removed the folder,
// mOwnsDownloadLocation is false and this call does nothing.
UpdaterWindow::~UpdaterWindow() {
    RemoveOwnDownloadFolder();
}

// The transfer is stopped first, so that nothing is still writing into the folder when it is
// removed.
void UpdaterWindow::Event_Close() {
    if (DownloadSocket().IsBusy())
        DownloadSocket().Disconnect();
    RemoveOwnDownloadFolder();
    Window::Event_Close();
}

// A folder passed in by the caller is left alone, since mOwnsDownloadLocation is set only for one
// made by MakePrivateFolder.
void UpdaterWindow::RemoveOwnDownloadFolder() {
    if (!mOwnsDownloadLocation || mInstallerStarted || !mDownloadLocation.IsValid())
        return;
    // The folder holds what this window downloaded and nothing else; links
    // in it are removed, never followed.
    std::error_code ec;
    // The error_code form reports a filesystem error without throwing it, which matters because
    // the destructor comes through here.
    std::filesystem::remove_all(mDownloadLocation.Path(), ec);
    mOwnsDownloadLocation = false;
}

int UpdaterWindow::RemoveStaleDownloadFolders(int64_t minimumAgeSeconds) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    const time_t now = std::time(nullptr);
    const std::string prefix = kDownloadFolderPrefix;
    for (fs::directory_iterator it(SpecialFolder::Temporary().Path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path folder = it->path();
        const std::string name = folder.filename().string();
        // The prefix has 14 characters, so only names of exactly 20 that begin with it go on; the
        // prefix plus five letters is passed over.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat st;
        // lstat describes a link itself rather than its target, so a link to a folder fails
        // S_ISDIR. The owner test leaves other users' folders alone.
        if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            continue;
        // The newest change inside counts: a download in progress in
        // another run writes to its file.
        time_t newest = st.st_mtime;
        // Writing to an existing file does not change its folder's own time, so the entries
        // directly inside are looked at too. An entry that cannot be examined does not count.
        std::error_code inner;
        for (fs::directory_iterator f(folder, inner), fend; !inner && f != fend;
             f.increment(inner)) {
            struct stat fs_;
            if (lstat(f->path().c_str(), &fs_) == 0)
                newest = std::max(newest, fs_.st_mtime);
        }
        // With the default of 3600, a folder last changed 3600 seconds ago stays and one of 3601
        // goes. A time in the future gives a negative age and stays as well.
        if (int64_t(now) - int64_t(newest) <= minimumAgeSeconds)
            continue;
        std::error_code gone;
        // On failure remove_all returns the largest uintmax_t, which is above zero, so the error
        // code has to be tested as well.
        if (fs::remove_all(folder, gone) > 0 && !gone)
            ++removed;
    }
    return removed;
}

std::string UpdaterWindow::kDownloadError(const std::string&) {
    return "The download file was not found.  Be sure it is located in the location specified "
           "in the XML file on the server.";
}
std::string UpdaterWindow::kNewVersion(const std::string&) {
    return "New Version:";
}
// Constructor() puts the program's name in place of %AppName%, here and in kUpdateMessage.
std::string UpdaterWindow::kQuitUpdate(const std::string&) {
    return "%AppName% will quit and automatically start the installer when the download is "
           "complete.";
}
std::string UpdaterWindow::kUpdateAgain(const std::string&) {
    return "If you are not ready to update now, you can check again later using File->Check for "
           "Updates.";
}
std::string UpdaterWindow::kUpdateMessage(const std::string&) {
    return "There is an update available for %AppName%.";
}
std::string UpdaterWindow::kYourVersion(const std::string&) {
    return "Your Version:";
}

void UpdaterWindow::Layout() {
    static const Block block = {{"Title", Str("Update Information")},
                                {"Width", Int(600)},
                                {"Height", Int(366)},
                                {"Resizeable", Bool(false)},
                                {"HasCloseButton", Bool(true)},
                                {"HasMinimizeButton", Bool(true)},
                                {"HasMaximizeButton", Bool(false)},
                                {"HasFullScreenButton", Bool(false)},
                                {"MenuBarVisible", Bool(false)}};
    Apply(*this, block);
}

// The Name given to a control is the key by which its accessor further down finds it, so a rename
// must be made in both places.
void UpdaterWindow::CreateControls() {
    auto info = std::make_shared<Label>();
    Apply(*info, Placed("InfoLabel", kInfoLabelBounds) + LabelText(kUpdateAgain(""), true, 0));
    AddControl(info);

    auto changes = std::make_shared<TextArea>();
    Apply(*changes, Placed("ChangesArea", kChangesAreaBounds) + Block{{"ReadOnly", Bool(true)}});
    AddControl(changes);
    // The line above says what the changes are.
    info->SetBuddy(changes);

    auto buttons = std::make_shared<OKCancelControl>();
    Apply(*buttons, {{"Name", Str("OKCancelControl1")},
                     {"Left", Int(388)},
                     {"Top", Int(311)},
                     {"Width", Int(212)},
                     {"Height", Int(55)},
                     {"LockLeft", Bool(false)},
                     {"LockTop", Bool(false)},
                     {"Transparent", Bool(true)},
                     {"ActionButtonEnabled", Bool(false)},
                     {"ActionButtonText", Str("OK")},
                     {"CancelButtonText", Str("Cancel")}});
    AddControl(buttons);
    // The handlers capture a plain pointer: a shared_ptr held by a handler stored in the control
    // itself would keep the control alive for good.
    OKCancelControl* b = buttons.get();
    buttons->CancelAction = [this, b] { OKCancelControl1_CancelAction(*b); };
    buttons->OKAction = [this, b] { OKCancelControl1_OKAction(*b); };
    buttons->Open = [this, b] { OKCancelControl1_Open(*b); };

    auto headline = std::make_shared<Label>();
    Apply(*headline, Placed("UpdateLabel", kUpdateLabelBounds) +
                         LabelText(kUpdateMessage(""), false, 0, true));
    AddControl(headline);
    auto yours = std::make_shared<Label>();
    Apply(*yours,
          Placed("StaticText2", kYourVersionCaptionBounds) + LabelText(kYourVersion(""), false, 3));
    AddControl(yours);
    auto offered = std::make_shared<Label>();
    Apply(*offered,
          Placed("StaticText3", kNewVersionCaptionBounds) + LabelText(kNewVersion(""), false, 3));
    AddControl(offered);
    auto current = std::make_shared<Label>();
    Apply(*current, Placed("CurrentVersionText", kCurrentVersionTextBounds) +
                        LabelText("Current Version", false, 0));
    AddControl(current);
    Label* c = current.get();
    current->Open = [this, c] { CurrentVersionText_Open(*c); };
    auto newer = std::make_shared<Label>();
    Apply(*newer,
          Placed("NewVersionText", kNewVersionTextBounds) + LabelText("NewVersion", false, 0));
    AddControl(newer);

    auto icon = std::make_shared<Canvas>();
    Apply(*icon, Placed("AppIcon", kAppIconBounds));
    icon->Transparent = true;
    AddControl(icon);
    Canvas* ic = icon.get();
    icon->Paint = [this, ic](Graphics& g, const std::vector<Rect>&) { AppIcon_Paint(*ic, g); };

    // The window owns the client, so the handlers can hold plain pointers to both.
    HttpClient* socket = mDownloadSocket.get();
    socket->ReceiveProgress = [this, socket](int64_t received, int64_t total,
                                             const std::string& data) {
        DownloadSocket_ReceiveProgress(*socket, received, total, data);
    };
    socket->DownloadComplete = [this, socket](const std::string& address, int64_t status,
                                              const HttpClient::Headers& headers,
                                              const FolderItem& file) {
        DownloadSocket_DownloadComplete(*socket, address, status, headers, file);
    };
    socket->Error = [this, socket](const std::string& message) {
        DownloadSocket_Error(*socket, message);
    };

    auto progress = std::make_shared<ProgressBar>();
    Apply(*progress, Placed("DownloadProgress", kDownloadProgressBounds) +
                         Block{{"Maximum", Int(100)}, {"Value", Double(0)}});
    progress->SetVisible(false);
    AddControl(progress);

    auto note = std::make_shared<Label>();
    Apply(*note,
          Placed("DownloadLabel", kDownloadLabelBounds) + LabelText(kQuitUpdate(""), true, 0));
    note->SetVisible(false);
    AddControl(note);
}

void UpdaterWindow::Constructor() {
    // The base step must come first: the lines after it look controls up by name and use the
    // result without a null test.
    Window::Constructor();
    NewVersionText()->SetText(mNewVersion);
    ChangesArea()->SetText(mChanges);
    UpdateLabel()->SetText(ReplaceFirst(UpdateLabel()->Text(), "%AppName%", mAppName));
    DownloadLabel()->SetText(ReplaceFirst(DownloadLabel()->Text(), "%AppName%", mAppName));
}

template <class T> static std::shared_ptr<T> Named(const Window& w, const char* name) {
    return std::dynamic_pointer_cast<T>(w.FindControl(name));
}

std::shared_ptr<Label> UpdaterWindow::InfoLabel() const {
    return Named<Label>(*this, "InfoLabel");
}
std::shared_ptr<TextArea> UpdaterWindow::ChangesArea() const {
    return Named<TextArea>(*this, "ChangesArea");
}
std::shared_ptr<OKCancelControl> UpdaterWindow::OKCancelControl1() const {
    return Named<OKCancelControl>(*this, "OKCancelControl1");
}
std::shared_ptr<Label> UpdaterWindow::UpdateLabel() const {
    return Named<Label>(*this, "UpdateLabel");
}
std::shared_ptr<Label> UpdaterWindow::StaticText2() const {
    return Named<Label>(*this, "StaticText2");
}
std::shared_ptr<Label> UpdaterWindow::StaticText3() const {
    return Named<Label>(*this, "StaticText3");
}
std::shared_ptr<Label> UpdaterWindow::CurrentVersionText() const {
    return Named<Label>(*this, "CurrentVersionText");
}
std::shared_ptr<Label> UpdaterWindow::NewVersionText() const {
    return Named<Label>(*this, "NewVersionText");
}
std::shared_ptr<Canvas> UpdaterWindow::AppIcon() const {
    return Named<Canvas>(*this, "AppIcon");
}
std::shared_ptr<ProgressBar> UpdaterWindow::DownloadProgress() const {
    return Named<ProgressBar>(*this, "DownloadProgress");
}
std::shared_ptr<Label> UpdaterWindow::DownloadLabel() const {
    return Named<Label>(*this, "DownloadLabel");
}

std::string UpdaterWindow::FullVersion() const {
    Application& app = RunningApplication();
    return std::to_string(app.MajorVersion) + "." + std::to_string(app.MinorVersion) + "." +
           std::to_string(app.BugVersion) + "." + std::to_string(app.NonReleaseVersion);
}

void UpdaterWindow::CurrentVersionText_Open(Label& label) {
    label.SetText(FullVersion());
}

void UpdaterWindow::OKCancelControl1_Open(OKCancelControl& sender) {
    sender.SetActionButtonText("Download");
}

void UpdaterWindow::AppIcon_Paint(Canvas& canvas, Graphics& g) {
    if (mLogo)
        g.DrawPicture(mLogo, 0, 0, canvas.Width(), canvas.Height(), 0, 0, mLogo->Width(),
                      mLogo->Height());
}

std::string UpdaterWindow::AllowedHost() const {
    return DownloadHost.empty() ? HttpClient::HostOf(AppSettings::UpdateServerAddress)
                                : DownloadHost;
}

void UpdaterWindow::OKCancelControl1_OKAction(OKCancelControl& sender) {
    DownloadProgress()->SetVisible(true);
    DownloadLabel()->SetVisible(true);
    std::string name = "WindowsInstaller.exe";
    if (mUseActualFilename) {
        // A URL ending in "/files/setup.exe" gives "setup.exe"; one without a slash is used whole,
        // and one ending in a slash gives an empty name and falls back to the fixed one.
        size_t slash = mDownloadURL.rfind('/');
        name = slash == std::string::npos ? mDownloadURL : mDownloadURL.substr(slash + 1);
        // The name must stay inside the download folder.
        if (name.empty() || name == "." || name == "..")
            name = "WindowsInstaller.exe";
    }
    // After a failed attempt the folder is still valid and is used again; a new one is made only
    // when there is none.
    if (!mDownloadLocation.IsValid()) {
        mDownloadLocation = MakePrivateFolder();
        mOwnsDownloadLocation = mDownloadLocation.IsValid();
    }
    // Keeps a second press from starting another transfer over this one; DownloadFailed enables
    // the button again.
    sender.SetActionButtonEnabled(false);
    HttpClient& socket = DownloadSocket();
    socket.FollowRedirects = false;
    socket.AllowedHost = AllowedHost();
    socket.MaxBodyBytes = kMaxInstallerBytes;
    socket.IdleTimeoutSeconds = 30;
    // A folder that could not be made fails like a file that cannot be
    // written: the client reports it.
    mDownloadFile = mDownloadLocation.IsValid() ? mDownloadLocation.Child(name)
                                                : FolderItem::FromPath("/nonexistent/" + name);
    // The result arrives through the handlers attached in CreateControls. mDownloadFile is set
    // beforehand so that they can delete what was written.
    socket.GetToFile(mDownloadURL, mDownloadFile);
}

void UpdaterWindow::OKCancelControl1_CancelAction(OKCancelControl&) {
    // A download dropped part-way leaves only a partial file.
    if (DownloadSocket().IsBusy()) {
        // Disconnecting comes before deleting, so that the file is no longer being written when it
        // goes.
        DownloadSocket().Disconnect();
        DiscardDownload();
    }
    CloseWindow();
}

void UpdaterWindow::DownloadSocket_ReceiveProgress(HttpClient&, int64_t received, int64_t total,
                                                   const std::string&) {
    // With a total of 0 there is no ratio to show and the bar stays empty. Otherwise 50 of 200
    // bytes gives 25, on the bar's scale of 100.
    if (total != 0)
        DownloadProgress()->SetValue(double(received) / double(total) * 100.0);
    else
        DownloadProgress()->SetValue(0);
}

// The partial file goes but the folder stays, ready for the next press of Download.
void UpdaterWindow::DownloadFailed(const std::string& text) {
    DiscardDownload();
    DownloadLabel()->SetText(text);
    OKCancelControl1()->SetActionButtonEnabled(true);
}

void UpdaterWindow::DiscardDownload() {
    // What a failed, cut-off or unverified download left is no installer.
    if (mDownloadFile.IsValid() && mDownloadFile.Exists())
        mDownloadFile.Delete();
}

void UpdaterWindow::DownloadSocket_Error(HttpClient&, const std::string&) {
    DownloadFailed(kDownloadError(""));
}

// The tests run from cheap to costly: status, then length, then the signature in LaunchInstaller.
// A failed step ends the method, so the program quits only after the installer was started.
void UpdaterWindow::DownloadSocket_DownloadComplete(HttpClient&, const std::string&, int64_t status,
                                                    const HttpClient::Headers& headers,
                                                    const FolderItem& file) {
    if (status != 200) {
        DownloadFailed(kDownloadError(""));
        return;
    }
    if (!file.IsValid())
        return;
    // A connection that ended before the announced length left a short file.
    auto length = headers.find("content-length");
    // -1 means no usable length, because the header is missing or unreadable; the length test is
    // then skipped and the signature alone decides whether the file is whole. With 1000 announced
    // and 998 on disk the download fails.
    int64_t announced = -1;
    if (length != headers.end() && !TextToInt64(length->second, announced))
        announced = -1;
    if (announced >= 0 && file.Length() != announced) {
        DownloadFailed(kDownloadError(""));
        return;
    }
    // LaunchInstaller has already shown its own failure text when it returns false, so nothing is
    // left to do in that case.
    if (LaunchInstaller(file)) {
        if (QuitForTesting)
            QuitForTesting();
        else
            RunningApplication().Quit();
    }
}

// Uses a client of its own with no handlers attached, so the signature request does not set off
// the download handlers a second time.
bool UpdaterWindow::LaunchInstaller(const FolderItem& file) {
    HttpClient fetch;
    fetch.FollowRedirects = false;
    fetch.AllowedHost = AllowedHost();
    // A signature is 64 bytes; a longer reply within this cap is still turned down by Verify's
    // exact length test.
    fetch.MaxBodyBytes = 1024;
    // However steadily the server trickles, the window waits no longer.
    fetch.TotalTimeoutSeconds = 30;
    std::string signature = fetch.Get(mDownloadURL + ".sig", 10);
    if (!fetch.LastError().empty()) {
        // No answer in time (or none at all): the download has failed and
        // may be tried again.
        DownloadFailed(kDownloadError(""));
        return false;
    }
    // A reply did arrive here, so unlike the case above Download is not enabled again: the file is
    // deleted and the message remains.
    if (fetch.LastStatus() != 200 ||
        !InstallerSignature::Verify(file, signature, InstallerSignature::PublisherKey(),
                                    kMaxInstallerBytes)) {
        DiscardDownload();
        DownloadLabel()->SetText(kNotVerified());
        return false;
    }
    // If the launch fails the verified file is kept for now; a folder the window made goes when
    // the window closes.
    if (!LaunchFile(file)) {
        DownloadLabel()->SetText(kNotStarted());
        return false;
    }
    // Set before the caller quits the program, since closing the window would otherwise delete the
    // installer.
    mInstallerStarted = true;
    return true;
}
