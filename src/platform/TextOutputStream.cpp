#include "platform/TextOutputStream.h"

#include "platform/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace {
std::string TempNameBeside(const FolderItem& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    std::filesystem::path p = target.Path();
    return (p.parent_path() /
            ("." + p.filename().string() + ".tmp" + std::to_string(rng() % 1000000)))
        .string();
}
} // namespace

std::unique_ptr<TextOutputStream> TextOutputStream::Create(const FolderItem& file) {
    if (!file.IsValid() || file.IsDirectory())
        throw IOException("The file cannot be created.");
    std::string temp = TempNameBeside(file);
    std::FILE* f = std::fopen(temp.c_str(), "wbx");
    if (!f)
        throw IOException(std::string("The file cannot be created: ") + std::strerror(errno));
    return std::unique_ptr<TextOutputStream>(new TextOutputStream(file, temp, f));
}

TextOutputStream::TextOutputStream(const FolderItem& target, const std::string& temp,
                                   std::FILE* file)
    : mTarget(target), mTemp(temp), mFile(file) {
    // A large buffer: one system call per megabyte of lines.
    std::setvbuf(mFile, nullptr, _IOFBF, size_t(1) << 20);
}

TextOutputStream::~TextOutputStream() {
    if (mFile) {
        std::fclose(mFile);
        std::remove(mTemp.c_str());
    }
}

void TextOutputStream::Fail(const std::string& what) {
    int err = errno;
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
    std::remove(mTemp.c_str());
    throw IOException(what + ": " + std::strerror(err));
}

void TextOutputStream::Write(const std::string& text) {
    if (!mFile)
        throw IOException("The file is closed.");
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), mFile) != text.size())
        Fail("Writing the file failed");
}

void TextOutputStream::WriteLine(const std::string& text) {
    Write(text);
    Write(Delimiter);
}

void TextOutputStream::Close() {
    if (!mFile)
        return;
    // The rename replaces the old file only with a complete new one. The
    // data is not forced to the disk first (no fsync): that would double the
    // time of a large export, and the old file is gone once the user asked
    // for the new one anyway.
    if (std::fflush(mFile) != 0)
        Fail("Writing the file failed");
    std::FILE* f = mFile;
    mFile = nullptr;
    if (std::fclose(f) != 0) {
        std::remove(mTemp.c_str());
        throw IOException("Writing the file failed");
    }
    std::error_code ec;
    std::filesystem::rename(mTemp, mTarget.Path(), ec);
    if (ec) {
        std::remove(mTemp.c_str());
        throw IOException("The file cannot be replaced: " + ec.message());
    }
}
