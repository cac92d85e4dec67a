#pragma once
// TextOutputStream: a text file written line by line, in UTF-8, each line
// followed by the platform's line end (Delimiter).
//
// The file is written through Files::AtomicWriter: to a temporary file
// beside the file (through a symbolic link, beside its target), which gets
// the old file's mode and owner and is synced and renamed over it on Close.
// So a file that already exists stays whole until the new one is complete,
// a failed write leaves no half file, and a link stays a link. Create raises
// IOException when the file cannot be made; Write, WriteLine and Close raise
// it when writing fails (the temporary file is then removed). A stream
// released without Close drops what it wrote.
#include "platform/FolderItem.h"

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
    bool IsOpen() const { return mWriter.IsOpen(); }

private:
    TextOutputStream() = default;
    void Flush();
    [[noreturn]] void Fail(const std::string& what);

    Files::AtomicWriter mWriter;
    std::string mBuffer;
};
