// Feeds arbitrary bytes to the XML dictionary reader. Whatever it accepts
// must write back out and read again.
#include "prefs/XMLDictionary.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto target = Dictionary::Create();
    target->SetValue("AutoCommit", true);
    if (!XMLDictionary::ReadString(target, text)) {
        // A refused document leaves the target as it was.
        if (target->Count() != 1 || !target->Value("AutoCommit").BooleanValue())
            std::abort();
        return 0;
    }
    const std::string written = XMLDictionary::ToXML(target, false);
    auto again = Dictionary::Create();
    if (!XMLDictionary::ReadString(again, written) || again->Count() != target->Count())
        std::abort();
    XMLDictionary::ToXML(target, true);
    return 0;
}
