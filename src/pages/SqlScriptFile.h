#pragma once
// SqlScriptFile: the SQL page's script file. Open SQL asks for a script and
// reads it into the editor on a thread of its own, with its progress in the
// status bar; only a regular file of at most kMaxBytes that is UTF-8 text
// is read (a byte-order mark is no part of the SQL), anything else is
// refused with a message that says why. Save SQL writes the editor's text
// to the file chosen, keeping the script's own line ends (and those the
// editor made written as the script's) and its byte-order mark, so an
// unchanged script is saved as the same bytes; while a script is read
// nothing is saved. A tab brought back at the start makes its file the
// page's script again (Reopen).
#include "platform/FolderItem.h"
#include "platform/StatusTextSink.h"
#include "platform/Thread.h"

#include <cstdint>
#include <memory>
#include <string>

class CodeEditField;
class Control;

class SqlScriptFile {
public:
    // page: the control whose window the dialogs stand over; status: the
    // page's status sink (set after the page is made).
    SqlScriptFile(Control& page, CodeEditField& field,
                  const std::shared_ptr<StatusTextSink>& status)
        : mPage(page), mField(field), mStatus(status) {}
    ~SqlScriptFile() { Stop(); }
    SqlScriptFile(const SqlScriptFile&) = delete;
    SqlScriptFile& operator=(const SqlScriptFile&) = delete;

    static constexpr int64_t kMaxBytes = int64_t(200) * 1024 * 1024;
    static constexpr int64_t kReadAtOnceBytes = int64_t(1) << 20;

    // The dialogs start in the folder remembered for scripts, near the
    // database file given at first.
    void Open(const FolderItem& databaseFile);
    // True when the text was written to the file chosen (the dialog
    // suggests the name of the script file, when there is one).
    bool Save(const FolderItem& databaseFile);
    // With readText the file's text is read into the editor as Open reads
    // it, at once up to kReadAtOnceBytes, else on the thread (a file gone
    // meanwhile leaves the editor empty and says so in the status bar);
    // without, only the file is kept (the editor holds a draft of it).
    void Reopen(const FolderItem& file, bool readText);
    // The file the text was last opened from or saved to (none: invalid).
    FolderItem File() const { return mFile; }
    // True when the editor holds text other than what was last opened or
    // saved (an empty editor holds none).
    bool HasUnsavedText() const;
    bool IsOpening() const {
        return mThread && mThread->State() != Thread::ThreadStates::NotRunning;
    }
    ThreadPtr ReadThread() const { return mThread; }
    // Kills a read going on (the page is going).
    void Stop();

    // The message for a file that could not be read (with the errno value of
    // a failed read).
    static std::string ReadFailureMessage(const FolderItem& file, Files::ReadStatus status,
                                          int error);

private:
    // What to do when the file is not there: say nothing (a file gone
    // between the dialog and the read) or say so in the status bar.
    enum class WhenMissing { Quiet, Report };
    void Read(const FolderItem& file, WhenMissing missing);
    void StartReading(const FolderItem& file, WhenMissing missing);

    Control& mPage;
    CodeEditField& mField;
    const std::shared_ptr<StatusTextSink>& mStatus;
    ThreadPtr mThread;
    // The text as last opened from or saved to a file, and that file.
    std::string mSavedText;
    FolderItem mFile;
    // How the script last opened ends its lines (LF for a new one) and
    // whether it began with a byte-order mark: saving keeps both.
    std::string mLineEnd = "\n";
    bool mHasBOM = false;
};
