#pragma once
// The installer's signature: a detached Ed25519 signature (64 bytes, as
// published beside the installer under its address with ".sig" appended)
// over the whole installer file, checked against the publisher's public key.
#include "platform/FolderItem.h"

#include <string>

namespace InstallerSignature {

// The publisher's public key, hexadecimal (64 digits), from the settings;
// tests put in a key of their own ("" restores the setting's).
std::string PublisherKey();
void SetPublisherKeyForTesting(const std::string& hexKey);

// True only when the signature is 64 bytes, the key is a valid 64-digit
// hexadecimal key and the signature verifies over the file's bytes. The
// file is read whole, at most maxBytes of it (a larger file fails).
bool Verify(const FolderItem& file, const std::string& signature, const std::string& hexKey,
            int64_t maxBytes);

} // namespace InstallerSignature
