#pragma once
// The one way for a test to run under a locale that writes a decimal comma:
// de_DE.UTF-8, which scripts/install-deps generates on the machine once. The
// C locale (all categories) is switched for the scope and the previous one
// restored after. Where the locale is missing the test fails under CI
// (CI set and not "false") and is skipped, saying why, elsewhere.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

class CommaDecimalLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaDecimalLocale() : mPrevious(std::setlocale(LC_ALL, nullptr)) {
        mActive =
            std::setlocale(LC_ALL, kName) && std::localeconv()->decimal_point == std::string(",");
        if (!mActive)
            std::setlocale(LC_ALL, mPrevious.c_str());
    }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, mPrevious.c_str()); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Active() const { return mActive; }
    static bool UnderCI() {
        const char* ci = std::getenv("CI");
        return ci && *ci && std::string(ci) != "false";
    }

private:
    std::string mPrevious;
    bool mActive = false;
};

// Puts the rest of the test under the comma locale (restored when it ends),
// or ends the test: failed under CI, skipped elsewhere.
#define ORV_USE_COMMA_DECIMAL_LOCALE(var)                                                          \
    CommaDecimalLocale var;                                                                        \
    if (!var.Active()) {                                                                           \
        if (CommaDecimalLocale::UnderCI())                                                         \
            FAIL() << "the locale " << CommaDecimalLocale::kName                                   \
                   << " is missing: scripts/install-deps generates it";                            \
        GTEST_SKIP() << "the locale " << CommaDecimalLocale::kName                                 \
                     << " is missing: scripts/install-deps generates it";                          \
    }
