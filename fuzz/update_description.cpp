// Feeds arbitrary bytes to the reader of the update server's description,
// the one parser of what comes over the network: it must neither crash nor
// give offers for a body it refuses, and it must read a body the same way
// each time.
#include "update/VersionChecker.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<VersionChecker::Offer> offers;
    if (!VersionChecker::ReadDescription(body, "Orvane", offers)) {
        if (!offers.empty())
            std::abort();
        return 0;
    }
    // Reading twice gives the same offers.
    std::vector<VersionChecker::Offer> again;
    if (!VersionChecker::ReadDescription(body, "Orvane", again) || again.size() != offers.size())
        std::abort();
    for (size_t i = 0; i < offers.size(); ++i)
        if (offers[i].build != again[i].build || offers[i].downloadURL != again[i].downloadURL)
            std::abort();
    VersionChecker::ReadNumber(body);
    return 0;
}
