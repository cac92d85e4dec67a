/*
 * Checks a file's bytes against a detached Ed25519 signature with libsodium and answers a plain
 * yes or no. A failure along the way, from library start-up through key decoding to reading,
 * returns false. A test key kept in this unit takes the place of the settings' key while it is
 * non-empty.
 */
#include "update/InstallerSignature.h"

#include "app/AppSettings.h"

#include <sodium.h>

#include <fstream>
#include <vector>

namespace {
std::string gTestKey;
}

namespace InstallerSignature {

std::string PublisherKey() {
    return gTestKey.empty() ? AppSettings::UpdatePublisherKey : gTestKey;
}

void SetPublisherKeyForTesting(const std::string& hexKey) {
    gTestKey = hexKey;
}

bool Verify(const FolderItem& file, const std::string& signature, const std::string& hexKey,
            int64_t maxBytes) {
    if (sodium_init() < 0)
        return false;
    if (signature.size() != crypto_sign_BYTES || hexKey.size() != 2 * crypto_sign_PUBLICKEYBYTES)
        return false;
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    size_t keyLength = 0;
    if (sodium_hex2bin(key, sizeof key, hexKey.data(), hexKey.size(), nullptr, &keyLength,
                       nullptr) != 0 ||
        keyLength != sizeof key)
        return false;
    std::ifstream in(file.Path(), std::ios::binary);
    if (!in)
        return false;
    std::vector<unsigned char> bytes;
    char chunk[65536];
    while (in) {
        // The last read is usually short and sets end-of-file; gcount still gives its bytes, and
        // the size is tested before they are appended.
        in.read(chunk, sizeof chunk);
        std::streamsize n = in.gcount();
        if (int64_t(bytes.size()) + n > maxBytes)
            return false;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (in.bad())
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       bytes.data(), bytes.size(), key) == 0;
}

} // namespace InstallerSignature
