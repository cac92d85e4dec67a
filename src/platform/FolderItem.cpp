#include "platform/FolderItem.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

bool FolderItem::Exists() const {
    std::error_code ec;
    return IsValid() && fs::exists(mPath, ec);
}

bool FolderItem::IsDirectory() const {
    std::error_code ec;
    return IsValid() && fs::is_directory(mPath, ec);
}

bool FolderItem::IsWriteable() const {
    return IsValid() && access(mPath.c_str(), W_OK) == 0;
}

int64_t FolderItem::Length() const {
    std::error_code ec;
    auto n = fs::file_size(mPath, ec);
    return ec ? 0 : int64_t(n);
}

bool FolderItem::CreateAsFolder() const {
    std::error_code ec;
    if (!IsValid())
        return false;
    fs::create_directories(mPath, ec);
    return fs::is_directory(mPath, ec);
}

bool FolderItem::Delete() const {
    std::error_code ec;
    return IsValid() && fs::remove(mPath, ec) && !ec;
}

std::string FolderItem::SaveInfo() const {
    std::error_code ec;
    fs::path abs = fs::absolute(mPath, ec);
    return (ec ? mPath : abs).string();
}

namespace SpecialFolder {
FolderItem ApplicationData() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg)
        return FolderItem(xdg);
    const char* home = std::getenv("HOME");
    return FolderItem(fs::path(home && *home ? home : "/tmp") / ".local" / "share");
}

FolderItem Temporary() {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return FolderItem(ec ? fs::path("/tmp") : p);
}
} // namespace SpecialFolder

namespace Files {
bool ReadAll(const FolderItem& f, std::string& out) {
    std::ifstream in(f.Path(), std::ios::binary);
    if (!in)
        return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    out = std::move(data);
    return true;
}

bool WriteAtomically(const FolderItem& f, const std::string& bytes) {
    if (!f.IsValid())
        return false;
    std::random_device rd;
    fs::path tmp = f.Path();
    tmp += ".tmp" + std::to_string(rd() % 1000000);
    FILE* out = std::fopen(tmp.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = (std::fflush(out) == 0) && ok;
    ok = (fsync(fileno(out)) == 0) && ok;
    ok = (std::fclose(out) == 0) && ok;
    std::error_code ec;
    if (ok) {
        fs::rename(tmp, f.Path(), ec);
        ok = !ec;
    }
    if (!ok)
        fs::remove(tmp, ec);
    return ok;
}
} // namespace Files

static FolderItem gExecutableOverride;

FolderItem ExecutableFile() {
    if (gExecutableOverride.IsValid())
        return gExecutableOverride;
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return FolderItem(ec ? fs::path("orvane") : p);
}

void SetExecutableFileForTesting(const FolderItem& f) {
    gExecutableOverride = f;
}
