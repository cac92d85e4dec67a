#pragma once
// A date with time of day. It holds an instant (seconds since 1970-01-01
// 00:00:00 UTC, fractions kept) and shows it in the local time zone.
#include <cstdint>
#include <string>

class Date {
public:
    Date(); // now
    static Date Now() { return Date(); }
    static Date FromUnixSeconds(double seconds);
    // Local calendar fields; out-of-range fields roll over as mktime does.
    static Date FromLocal(int year, int month, int day, int hour = 0, int minute = 0,
                          int second = 0);
    // Reads "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD" (local time). False on bad text.
    static bool FromSQLDateTime(const std::string& text, Date& out);

    double UnixSeconds() const { return mSeconds; }
    void SetUnixSeconds(double s) { mSeconds = s; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // Offset of local time from UTC at this instant, in seconds.
    int64_t UTCOffsetSeconds() const;

    // "YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DD", local time.
    std::string SQLDateTime() const;
    std::string SQLDate() const;

    bool operator==(const Date& o) const { return mSeconds == o.mSeconds; }
    bool operator<(const Date& o) const { return mSeconds < o.mSeconds; }

private:
    explicit Date(double s) : mSeconds(s) {}
    struct Fields {
        int year, month, day, hour, minute, second;
    };
    Fields Local() const;
    double mSeconds;
};

// Now, in the local time zone.
Date CurrentDate();
// Seconds from 1 January 1970 00:00:00 local time (taken with the UTC offset
// in force now) to the date: its Unix time plus the current UTC offset.
double SecondsSince1970(const Date& date);
