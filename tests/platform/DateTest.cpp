/*
 * Checks that the current date follows the clock, and that SecondsSince1970 adds the present UTC
 * offset, not the date's own.
 */
#include "platform/Date.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(Date, CurrentDateAndSecondsSince1970) {
    Date before = Date::Now();
    Date now = CurrentDate();
    EXPECT_LE(before.UnixSeconds(), now.UnixSeconds());
    EXPECT_LT(now.UnixSeconds() - before.UnixSeconds(), 5.0);

    // Unix time plus the UTC offset in force now.
    int64_t offsetNow = Date::Now().UTCOffsetSeconds();
    EXPECT_DOUBLE_EQ(SecondsSince1970(Date::FromUnixSeconds(1000.25)), 1000.25 + offsetNow);
    Date epochLocal = Date::FromLocal(1970, 1, 1);
    // Local midnight has the Unix time minus its own offset, so only the difference between the
    // offsets remains.
    double expected = double(offsetNow - epochLocal.UTCOffsetSeconds());
    EXPECT_DOUBLE_EQ(SecondsSince1970(epochLocal), expected);
    EXPECT_DOUBLE_EQ(SecondsSince1970(Date::FromLocal(1969, 12, 31, 23, 59, 0)), expected - 60);
}
