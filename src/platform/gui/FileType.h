#pragma once
// FileType: a document type the program declares (name, extension, type
// codes, identifier). Registering keeps the type in the process's registry;
// this platform has no system-wide registry of its own (the desktop entry
// installed with the program declares the MIME types), so nothing else
// happens. An open dialog's filter names registered types.
#include <memory>
#include <string>
#include <vector>

class FileType {
public:
    std::string Name;
    // The file-name extension, with its leading dot.
    std::string Extensions;
    std::string MacType;
    std::string MacCreator;
    std::string MIMEType;
    std::string UTI;
    std::string ConformsTo;
    bool Imported = false;

    static void Register(const std::shared_ptr<FileType>& type);
    static const std::vector<std::shared_ptr<FileType>>& Registered();
};
using FileTypePtr = std::shared_ptr<FileType>;
