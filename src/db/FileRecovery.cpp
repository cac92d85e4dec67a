#include "db/FileRecovery.h"

#include "db/FileSpace.h"
#include "platform/ChildProcess.h"
#include "platform/RecordSet.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Yield.h"
#include "sql/SqlQuote.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

namespace FileRecovery {

const char* const kNoShellMessage =
    "The sqlite3 program, which recovers damaged files, is not installed. Install it (the "
    "sqlite3 package) and try again.";

namespace {

constexpr char kMagic[] = "SQLite format 3"; // and its NUL: 16 bytes
constexpr size_t kPiece = size_t(1) << 20;
constexpr int kWaitMs = 20;
constexpr char kNotRegular[] =
    "is not a regular file (it is a folder, a device or a pipe), so it cannot be recovered.";

// The size of a regular file (through links), without opening it; none for
// anything else or a file that is not there.
std::optional<int64_t> RegularFileSize(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        return std::nullopt;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? std::nullopt : std::optional<int64_t>(int64_t(size));
}

// A private folder for the copy, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvane-recover-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            mPath = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// Copies at most `limit` bytes of a regular file (its size when the
// recovery began), a piece at a time, yielding between pieces: a file that
// grows meanwhile is not followed, and one that is no regular file (a pipe,
// a device, a folder put in its place) is refused when it is opened, never
// waited on or read without end. False when it cannot be read or written,
// or progress stopped it.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to, int64_t limit,
              int64_t& done, const Progress& progress, std::string& error) {
    const std::string name = from.filename().string();
    Files::FileReader reader;
    const Files::ReadStatus opened =
        reader.Open(FolderItem(from), std::numeric_limits<int64_t>::max() - 1);
    if (opened == Files::ReadStatus::NotRegular) {
        error = "\"" + name + "\" " + kNotRegular;
        return false;
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (opened != Files::ReadStatus::OK || !out) {
        error = "\"" + name + "\" could not be read.";
        return false;
    }
    int64_t left = std::min(limit, reader.Size());
    std::string buffer;
    while (left > 0) {
        buffer.clear();
        bool end = false;
        if (reader.ReadSome(buffer, size_t(std::min<int64_t>(left, int64_t(kPiece))), end) !=
            Files::ReadStatus::OK) {
            error = "\"" + name + "\" could not be read.";
            return false;
        }
        if (buffer.empty())
            break;
        out.write(buffer.data(), std::streamsize(buffer.size()));
        left -= int64_t(buffer.size());
        done += int64_t(buffer.size());
        if (progress && !progress(done)) {
            error = "Stopped";
            return false;
        }
        Cooperative::YieldPoint();
    }
    if (!out.flush()) {
        error = "The file could not be copied for the recovery.";
        return false;
    }
    return true;
}

// Puts SQLite's sixteen bytes back at the start of a copy that lost them,
// so that the engine reads its pages at all.
void MendHeader(const std::filesystem::path& copy) {
    std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
    char head[16] = {};
    f.read(head, 16);
    if (f.gcount() == 16 && std::memcmp(head, kMagic, 16) != 0) {
        f.clear();
        f.seekp(0);
        f.write(kMagic, 16);
    }
}

// Runs "shell -readonly copy command" into "shell output": the first one's
// statements, line by line, are handed to the second. A .dump of a file
// with errors ends in a ROLLBACK, which would take back every row it
// wrote: the rows it read are kept instead.
bool RunShell(const std::string& shell, const std::string& copy, const std::string& command,
              const std::string& output, int64_t& done, const Progress& progress,
              std::string& error) {
    // -init with an empty file: none of the user's start-up settings (an
    // output mode, an .output file) changes what the shell writes.
    const std::vector<std::string> common{"-init", "/dev/null", "-batch"};
    ChildProcess reader, writer;
    std::vector<std::string> args = common;
    args.insert(args.end(), {"-readonly", copy, command});
    if (!reader.Start(shell, args)) {
        error = "The sqlite3 program could not be started: " + reader.ErrorText();
        return false;
    }
    reader.CloseInput();
    args = common;
    args.push_back(output);
    if (!writer.Start(shell, args)) {
        error = "The sqlite3 program could not be started: " + writer.ErrorText();
        return false;
    }
    std::string carry;
    auto hand = [&](std::string text, bool last) {
        carry += text;
        size_t end = last ? carry.size() : carry.rfind('\n');
        if (end == std::string::npos)
            return true;
        if (!last)
            ++end;
        std::string lines = carry.substr(0, end);
        carry.erase(0, end);
        for (size_t at = 0;
             (at = lines.find("ROLLBACK; -- due to errors", at)) != std::string::npos;) {
            if (at == 0 || lines[at - 1] == '\n')
                lines.replace(at, 26, "COMMIT;");
            ++at;
        }
        done += int64_t(lines.size());
        return writer.Write(lines, kWaitMs);
    };
    for (;;) {
        std::string piece = reader.ReadOutput(kWaitMs);
        const bool ended = piece.empty() && !reader.IsRunning();
        if (ended)
            piece = reader.ReadOutput(0);
        if (!hand(std::move(piece), ended)) {
            error = "The sqlite3 program stopped writing the new file: " + writer.ErrorOutput();
            return false;
        }
        if (progress && !progress(done)) {
            error = "Stopped";
            return false;
        }
        if (ended)
            break;
        Cooperative::YieldPoint();
    }
    while (writer.InputPending() && writer.IsRunning()) {
        writer.Write({}, kWaitMs);
        Cooperative::YieldPoint();
    }
    writer.CloseInput();
    while (!writer.WaitForEnd(kWaitMs))
        Cooperative::YieldPoint();
    if (reader.ExitCode() != 0) {
        std::string why = reader.ErrorOutput();
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
            why.pop_back();
        error = why.empty() ? "the sqlite3 program failed" : why;
        return false;
    }
    return true;
}

void RemoveDatabase(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path + suffix, ec);
}

// Checks the new file and counts its tables' rows.
bool Report(Result& result) {
    SQLiteDatabase db;
    db.DatabaseFile = result.output;
    if (!db.ConnectReadOnly()) {
        result.message = "The new file could not be opened: " + db.ErrorMessage();
        return false;
    }
    if (RecordSetPtr rs = db.SQLSelectOne("PRAGMA integrity_check"); rs && !rs->IsEOF())
        result.integrity = rs->IdxField(1).StringValue();
    std::vector<std::string> names;
    if (RecordSetPtr rs = db.SQLSelectOne("SELECT name FROM sqlite_schema WHERE type = 'table' "
                                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                          "ORDER BY rowid"))
        for (; !rs->IsEOF(); rs->MoveNext())
            names.push_back(rs->IdxField(1).StringValue());
    for (const std::string& name : names) {
        int64_t rows = 0;
        if (RecordSetPtr rs = db.SQLSelectOne("SELECT count(*) FROM " + Sql::Quote(name));
            rs && !rs->IsEOF())
            rows = rs->IdxField(1).Int64Value();
        result.tables.emplace_back(name, rows);
        result.rows += rows;
        if (name.rfind("lost_and_found", 0) == 0) {
            result.lostAndFound = name;
            result.lostRows = rows;
        }
        Cooperative::YieldPoint();
    }
    db.Close();
    return true;
}

} // namespace

std::string ReportText(const Result& r) {
    if (!r.ok)
        return r.message;
    auto count = [](int64_t n, const char* one, const char* many) {
        std::string digits = std::to_string(n), grouped;
        for (size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                grouped += ',';
            grouped += digits[i];
        }
        return grouped + " " + (n == 1 ? one : many);
    };
    const int64_t tables = int64_t(r.tables.size()) - (r.lostAndFound.empty() ? 0 : 1);
    std::string text = "Recovered " + count(tables, "table", "tables") + " with " +
                       count(r.rows - r.lostRows, "row", "rows") + " into \"" + r.output.Name() +
                       "\".";
    if (!r.lostAndFound.empty())
        text += " " + count(r.lostRows, "row", "rows") + " whose table could not be told " +
                (r.lostRows == 1 ? "is" : "are") + " in the table " + r.lostAndFound + ".";
    if (r.integrity != "ok")
        text += " The new file's integrity check reports: " + r.integrity;
    return text + " " + r.message;
}

bool IsDamage(int errorCode) {
    // SQLITE_CORRUPT and SQLITE_NOTADB.
    return (errorCode & 0xff) == 11 || (errorCode & 0xff) == 26;
}

std::string FindShell() {
    return ChildProcess::FindProgram("sqlite3");
}

FolderItem NewFileBeside(const FolderItem& damaged) {
    const std::filesystem::path path(damaged.NativePath());
    const std::string stem = path.stem().string();
    const std::string ext = path.extension().string();
    for (int n = 1;; ++n) {
        FolderItem candidate = damaged.Parent().Child(
            stem + "-recovered" + (n == 1 ? "" : "-" + std::to_string(n)) + ext);
        if (!candidate.Exists())
            return candidate;
    }
}

Result Recover(const FolderItem& damaged, const FolderItem& output, const std::string& shellPath,
               const Progress& progress) {
    Result result;
    result.output = output;
    if (shellPath.empty()) {
        result.message = kNoShellMessage;
        return result;
    }
    if (!damaged.Exists()) {
        result.message = "\"" + damaged.Name() + "\" does not exist.";
        return result;
    }
    if (output.Exists()) {
        result.message = "\"" + output.Name() + "\" exists already.";
        return result;
    }
    // Absolute paths: an argument that begins with "-" would be read as an
    // option, and one that begins with "file:" as a URI.
    std::error_code ec;
    const std::string outputPath = std::filesystem::absolute(output.NativePath(), ec).string();
    if (ec || outputPath.empty() || outputPath[0] != '/') {
        result.message = "\"" + output.Name() + "\" has no full path.";
        return result;
    }
    // What is copied, and how much of it: the file and the journal or the
    // write-ahead log that belongs to it, each as large as it is now.
    struct Part {
        std::string from;
        std::string suffix;
        int64_t size = 0;
    };
    std::vector<Part> parts;
    int64_t needed = 0;
    for (const char* suffix : {"", "-journal", "-wal"}) {
        const std::string from = damaged.NativePath() + suffix;
        std::error_code exists;
        if (*suffix && !std::filesystem::exists(from, exists))
            continue;
        const std::optional<int64_t> size = RegularFileSize(from);
        if (!size) {
            result.message =
                "\"" + std::filesystem::path(from).filename().string() + "\" " + kNotRegular;
            return result;
        }
        parts.push_back({from, suffix, *size});
        needed += *size;
    }
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        result.message = "No folder for the recovery could be made.";
        return result;
    }
    // The copy goes into the temporary folder: it must fit there.
    const std::filesystem::space_info space = std::filesystem::space(scratch.Path(), ec);
    if (!ec && int64_t(std::min<uintmax_t>(space.available, uintmax_t(INT64_MAX))) < needed) {
        result.message = "The temporary folder \"" + scratch.Path().parent_path().string() +
                         "\" has " + FileSpace::SizeText(int64_t(space.available)) +
                         " free, and the copy of the file for the recovery needs " +
                         FileSpace::SizeText(needed) + ".";
        return result;
    }
    const std::filesystem::path copy = scratch.Path() / "damaged.db";
    int64_t done = 0;
    for (const Part& part : parts)
        if (!CopyFile(part.from, copy.string() + part.suffix, part.size, done, progress,
                      result.message))
            return result;
    MendHeader(copy);

    std::string recoverError;
    if (RunShell(shellPath, copy.string(), ".recover", outputPath, done, progress, recoverError)) {
        result.message = "Recovered with the sqlite3 shell's .recover.";
    } else {
        RemoveDatabase(output.NativePath());
        if (recoverError == "Stopped") {
            result.message = recoverError;
            return result;
        }
        std::string dumpError;
        if (!RunShell(shellPath, copy.string(), ".dump", outputPath, done, progress, dumpError) &&
            (dumpError == "Stopped" || !output.Exists())) {
            RemoveDatabase(output.NativePath());
            result.message = dumpError == "Stopped"
                                 ? dumpError
                                 : "The sqlite3 program could not read the file: " + dumpError;
            return result;
        }
        result.message = "The sqlite3 shell's .recover could not read the file (" + recoverError +
                         "); what its .dump could read was recovered.";
    }
    if (!Report(result)) {
        RemoveDatabase(output.NativePath());
        return result;
    }
    if (result.tables.empty()) {
        RemoveDatabase(output.NativePath());
        result.message = "Nothing could be read from the file.";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace FileRecovery
