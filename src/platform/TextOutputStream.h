#pragma once
// TextOutputStream: a text file written line by line, in UTF-8, each line
// followed by the platform's line end (Delimiter).
//
// The file is written to a temporary file beside it and renamed over it on
// Close, so a file that already exists stays whole until the new one is
// complete, and a failed write leaves no half file. Create raises
// IOException when the file cannot be made; WriteLine and Close raise it
// when writing fails (the temporary file is then removed). A stream released
// without Close drops what it wrote.
#include "platform/FolderItem.h"

#include <cstdio>
#include <memory>
#include <string>

class TextOutputStream {
public:
    static std::unique_ptr<TextOutputStream> Create(const FolderItem& file);
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // The line end WriteLine appends.
    std::string Delimiter = "\n";

    void Write(const std::string& text);
    void WriteLine(const std::string& text);
    // Writes what is buffered and puts the file in place.
    void Close();
    bool IsOpen() const { return mFile != nullptr; }

private:
    TextOutputStream(const FolderItem& target, const std::string& temp, std::FILE* file);
    void Fail(const std::string& what);

    FolderItem mTarget;
    std::string mTemp;
    std::FILE* mFile;
};
