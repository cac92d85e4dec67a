/*
 * Keeps the registered types in one process-wide list, in order of registration, skipping null
 * pointers but not duplicates.
 */
#include "platform/gui/FileType.h"

namespace {
std::vector<FileTypePtr>& Registry() {
    static std::vector<FileTypePtr> r;
    return r;
}
} // namespace

void FileType::Register(const FileTypePtr& type) {
    if (type)
        Registry().push_back(type);
}

const std::vector<FileTypePtr>& FileType::Registered() {
    return Registry();
}
