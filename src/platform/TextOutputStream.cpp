/*
 * Gathers text in a one-megabyte buffer and hands it to the atomic writer in large pieces. Write
 * fills the buffer, Flush empties it, and Close flushes before it commits. A failed write or
 * commit ends in Fail, which aborts the writer and throws.
 */
#include "platform/TextOutputStream.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"

namespace {
// One system call per megabyte of lines.
constexpr size_t kBufferBytes = size_t(1) << 20;
} // namespace

std::unique_ptr<TextOutputStream> TextOutputStream::Create(const FolderItem& file) {
    if (!file.IsValid() || file.IsDirectory())
        throw IOException("The file cannot be created.");
    std::unique_ptr<TextOutputStream> out(new TextOutputStream());
    if (!out->mWriter.Open(file))
        throw IOException(std::string("The file cannot be created: ") +
                          Text::SystemErrorText(out->mWriter.Error()));
    out->mBuffer.reserve(kBufferBytes);
    return out;
}

TextOutputStream::~TextOutputStream() = default;

void TextOutputStream::Fail(const std::string& what) {
    // Read before Abort, whose own work could change the error.
    const int err = mWriter.Error();
    mWriter.Abort();
    mBuffer.clear();
    throw IOException(what + ": " + Text::SystemErrorText(err));
}

void TextOutputStream::Flush() {
    if (!mBuffer.empty() && !mWriter.Write(mBuffer.data(), mBuffer.size()))
        Fail("Writing the file failed");
    mBuffer.clear();
}

void TextOutputStream::Write(const std::string& text) {
    if (!mWriter.IsOpen())
        throw IOException("The file is closed.");
    // A sum of exactly 1048576 still fits; with 1048570 bytes held, 10 more cause a flush and then
    // start the emptied buffer.
    if (mBuffer.size() + text.size() > kBufferBytes) {
        Flush();
        if (text.size() >= kBufferBytes) {
            // Comes after the flush, so bytes reach the file in call order.
            if (!mWriter.Write(text.data(), text.size()))
                Fail("Writing the file failed");
            return;
        }
    }
    mBuffer += text;
}

void TextOutputStream::WriteLine(const std::string& text) {
    Write(text);
    Write(Delimiter);
}

void TextOutputStream::Close() {
    if (!mWriter.IsOpen())
        return;
    // Without this the committed file would lack the last buffered bytes.
    Flush();
    if (!mWriter.Commit())
        Fail("The file cannot be replaced");
}
