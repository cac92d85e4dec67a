#include "testkit/TestSupport.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace TestSupport {
namespace {
std::filesystem::path gRoot;
std::atomic<int> gCounter{0};
} // namespace

void InitForTests(int&, char**) {
    setenv("LC_ALL", "C.UTF-8", 0);
    // Every suite runs under the environment's locale, as the program does
    // (the GUI library sets it from the environment at start-up), so a run
    // with LC_ALL set tries the whole program under that locale.
    std::setlocale(LC_ALL, "");
    // Text in the bundled faces, unhinted (the fonts' test mode).
    setenv("ORVANE_TEST_FONT_DIR", "/usr/share/fonts/truetype/dejavu", 0);
    char tmpl[] = "/tmp/orvane-test-XXXXXX";
    const char* made = mkdtemp(tmpl);
    gRoot = made ? made : "/tmp";
    std::filesystem::create_directories(gRoot / "xdg");
    setenv("XDG_DATA_HOME", (gRoot / "xdg").c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        if (!getenv("ORVANE_KEEP_TEST_FILES"))
            std::filesystem::remove_all(gRoot, ec);
    });
}

FolderItem NewTempFolder(const std::string& hint) {
    std::filesystem::path p = gRoot / (hint + std::to_string(++gCounter));
    std::filesystem::create_directories(p);
    return FolderItem(p);
}
} // namespace TestSupport
