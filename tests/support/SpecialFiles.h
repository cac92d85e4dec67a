#pragma once
// Files that stand where a regular file is expected: a named pipe (whose
// open waits for a writer for good), a link to /dev/zero (which reads
// without end), a folder and a socket. Each is made in the folder under the
// name given with its kind in front ("pipe-shop.db", "zero-shop.db", ...).
#include "platform/FolderItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace TestSupport {

struct SpecialFile {
    std::string kind;
    FolderItem file;
};

inline std::vector<SpecialFile> MakeSpecialFiles(const FolderItem& folder,
                                                 const std::string& name) {
    std::vector<SpecialFile> files;
    const FolderItem pipe = folder.Child("pipe-" + name);
    EXPECT_EQ(mkfifo(pipe.Path().c_str(), 0600), 0);
    files.push_back({"a named pipe", pipe});

    const FolderItem zero = folder.Child("zero-" + name);
    std::error_code ec;
    std::filesystem::create_symlink("/dev/zero", zero.Path(), ec);
    EXPECT_FALSE(ec) << ec.message();
    files.push_back({"a link to /dev/zero", zero});

    const FolderItem sub = folder.Child("folder-" + name);
    EXPECT_TRUE(std::filesystem::create_directory(sub.Path(), ec)) << ec.message();
    files.push_back({"a folder", sub});

    const FolderItem socketFile = folder.Child("socket-" + name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketFile.NativePath();
    EXPECT_LT(path.size(), sizeof address.sun_path) << path;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
    files.push_back({"a socket", socketFile});
    return files;
}

} // namespace TestSupport
