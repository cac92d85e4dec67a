#include "pages/SqlScriptFile.h"

#include "app/DialogFolders.h"
#include "editor/control/CodeEditField.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/TextOutputStream.h"
#include "platform/Yield.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <chrono>

namespace {

// How often a long read writes its progress to the status bar.
constexpr auto kReadingStatusInterval = std::chrono::milliseconds(100);

// The line end of a script's first line; LF when it has none.
std::string FirstLineEnd(const std::string& bytes) {
    const size_t at = bytes.find_first_of("\r\n");
    if (at == std::string::npos || bytes[at] == '\n')
        return "\n";
    return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? "\r\n" : "\r";
}

// The bytes of a script: the editor's text as it stands, with the line ends
// that came with the file kept and those the editor made itself (a lone CR,
// as Return makes) written as the script's own. Nothing is added at the
// end, so an unchanged script is saved as the same bytes.
std::string ScriptBytes(const std::string& text, const std::string& lineEnd, bool bom) {
    std::string out = bom ? "\xEF\xBB\xBF" : "";
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            out += lineEnd;
        else
            out += text[i];
    }
    return out;
}

} // namespace

void SqlScriptFile::Stop() {
    if (mThread) {
        mThread->Kill();
        mThread.reset();
    }
}

void SqlScriptFile::Open(const FolderItem& databaseFile) {
    // One file at a time: a second Open while one reads does nothing.
    if (IsOpening())
        return;
    OpenDialog dialog;
    dialog.Filter = "SQL";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::SQL, databaseFile);
    FolderItem file = dialog.ShowModalWithin(mPage.TrueWindow());
    if (!file.IsValid())
        return;
    DialogFolders::Remember(DialogFolders::Kind::SQL, file);
    StartReading(file, WhenMissing::Quiet);
}

void SqlScriptFile::StartReading(const FolderItem& file, WhenMissing missing) {
    // The file is read on a thread of its own, so that a large file keeps
    // the window answering; the page kills it when it goes.
    mThread = std::make_shared<Thread>();
    mThread->RunEvent = [this, file, missing] { Read(file, missing); };
    mThread->Run();
}

void SqlScriptFile::Reopen(const FolderItem& file, bool readText) {
    if (!file.IsValid())
        return;
    mFile = file;
    if (!readText || IsOpening())
        return;
    // A script of the usual size is in the editor before the next key is
    // handled; a large one is read on the page's thread, as Open SQL reads.
    if (file.Length() <= kReadAtOnceBytes)
        Read(file, WhenMissing::Report);
    else
        StartReading(file, WhenMissing::Report);
}

std::string SqlScriptFile::ReadFailureMessage(const FolderItem& file, Files::ReadStatus status,
                                              int error) {
    const std::string name = "The file \"" + file.Name() + "\"";
    switch (status) {
    case Files::ReadStatus::NotRegular:
        return name + " is not a regular file (it is a folder, a device or a pipe) and was "
                      "not opened.";
    case Files::ReadStatus::TooLarge:
        return name + " is larger than " + std::to_string(kMaxBytes / (1024 * 1024)) +
               " MB and was not opened.";
    case Files::ReadStatus::NotFound:
        return name + " could not be found.";
    default:
        return name + " could not be read: " + Text::SystemErrorText(error) + ".";
    }
}

void SqlScriptFile::Read(const FolderItem& file, WhenMissing missing) {
    Files::FileReader reader;
    Files::ReadStatus status = reader.Open(file, kMaxBytes);
    // A file that went between the dialog and the read is left alone, as a
    // cancelled dialog is; one that went since the editor's last session
    // is told in the status bar, without a message to answer at the start.
    if (status == Files::ReadStatus::NotFound) {
        if (missing == WhenMissing::Report && mStatus)
            mStatus->SetText(ReadFailureMessage(file, status, 0));
        return;
    }
    std::string bytes;
    bool done = false;
    bool progressShown = false;
    const std::string name = file.Name();
    if (status == Files::ReadStatus::OK) {
        bytes.reserve(size_t(reader.Size()) + 1);
        // The first piece read already shows how far the read is.
        auto lastStatus = std::chrono::steady_clock::now() - kReadingStatusInterval;
        while (!done) {
            status = reader.ReadSome(bytes, size_t(1) << 20, done);
            if (status != Files::ReadStatus::OK)
                break;
            const auto now = std::chrono::steady_clock::now();
            if (!done && mStatus && reader.BytesRead() < reader.Size() &&
                now - lastStatus >= kReadingStatusInterval) {
                lastStatus = now;
                progressShown = true;
                const int64_t percent =
                    std::min<int64_t>(100, reader.BytesRead() * 100 / reader.Size());
                mStatus->SetText("Reading \u201C" + name + "\u201D\u2026 " +
                                 std::to_string(percent) + "%");
            }
            Cooperative::YieldPoint();
        }
    }
    if (progressShown && mStatus)
        mStatus->SetText("");
    if (status != Files::ReadStatus::OK) {
        bytes.clear();
        bytes.shrink_to_fit();
        MessageBox::ShowError(ReadFailureMessage(file, status, reader.Error()));
        return;
    }
    // A byte-order mark is no part of the SQL.
    const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (bom)
        bytes.erase(0, 3);
    if (!Text::IsValidUtf8(bytes)) {
        MessageBox::ShowError("The file \"" + name +
                              "\" is not a UTF-8 text file and was not opened.");
        return;
    }
    mLineEnd = FirstLineEnd(bytes);
    mHasBOM = bom;
    mField.SetText(bytes);
    mSavedText = mField.Text();
    mFile = file;
}

bool SqlScriptFile::Save(const FolderItem& databaseFile) {
    // Saved in the middle of its read, a script would lose its rest.
    if (IsOpening()) {
        if (mStatus)
            mStatus->SetText("The script is still being read; save it when it is in.");
        return false;
    }
    SaveAsDialog dialog;
    dialog.Title = "Save SQL to file";
    dialog.PromptText = "Select a file to save your SQL";
    dialog.SuggestedFileName = mFile.IsValid() ? mFile.Name() : "SQLCommand.sql";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::SQL, databaseFile);
    FolderItem file = dialog.ShowModalWithin(mPage.TrueWindow());
    if (!file.IsValid())
        return false;
    DialogFolders::Remember(DialogFolders::Kind::SQL, file);
    const std::string text = mField.Text();
    try {
        std::unique_ptr<TextOutputStream> out = TextOutputStream::Create(file);
        out->Write(ScriptBytes(text, mLineEnd, mHasBOM));
        out->Close();
    } catch (const IOException& e) {
        MessageBox::ShowError("The SQL could not be saved to \"" + file.Name() + "\". " + e.what());
        return false;
    }
    mSavedText = text;
    mFile = file;
    return true;
}

bool SqlScriptFile::HasUnsavedText() const {
    const std::string text = mField.Text();
    return !text.empty() && text != mSavedText;
}
