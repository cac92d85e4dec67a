/*
 * Converts between an instant, held as Unix seconds in a double, and local calendar fields or
 * SQL-style text. Text is split by ReadDateFields, range-checked in FromSQLDateTime and turned
 * into an instant by FromLocal through mktime. The way back goes through Local, which the
 * single-field getters and both text writers share. No calendar field is cached, so each getter
 * call converts the instant anew.
 */
#include "platform/Date.h"

#include "platform/NumberText.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads the fields of "year-month-day hour:minute:second" in order, each
// after any blanks, a sign and at most `width` characters in all (sign
// included); the separators must stand between them, any blanks for the
// space. Returns how many fields it read; seven means that more text
// follows the seconds.
int ReadDateFields(const std::string& text, int (&fields)[6]) {
    static const int kWidth[] = {4, 2, 2, 2, 2, 2};
    // The 0 means that nothing has to stand before the year. For "2024-03-05" three numbers are
    // read, then the hour finds no text left and the result is 3.
    static const char kBefore[] = {0, '-', '-', ' ', ':', ':'};
    size_t i = 0;
    for (int f = 0; f < 6; ++f) {
        if (kBefore[f] == ' ') {
            while (i < text.size() && IsBlank(text[i]))
                ++i;
        } else if (kBefore[f]) {
            if (i >= text.size() || text[i] != kBefore[f])
                return f;
            ++i;
        }
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        std::string_view field = std::string_view(text).substr(i, size_t(kWidth[f]));
        int64_t value = 0;
        size_t used = NumberText::Parse(field, value);
        if (used == 0)
            return f;
        fields[f] = int(value);
        i += used;
    }
    return i < text.size() ? 7 : 6;
}

// A number in at least `width` characters, sign included, with leading zeros.
std::string Padded(int value, size_t width) {
    // Widened to 64 bits before the negation, because the lowest int has no positive counterpart
    // in int. Padded(7, 2) gives "07" and Padded(-5, 4) gives "-005"; a number longer than the
    // width is not cut.
    std::string s = NumberText::Format(int64_t(value) < 0 ? -int64_t(value) : int64_t(value));
    size_t digits = value < 0 ? width - 1 : width;
    if (s.size() < digits)
        s.insert(0, digits - s.size(), '0');
    return value < 0 ? "-" + s : s;
}

} // namespace

Date::Date() {
    using namespace std::chrono;
    mSeconds = duration<double>(system_clock::now().time_since_epoch()).count();
}

Date Date::FromUnixSeconds(double seconds) {
    return Date(seconds);
}

Date Date::FromLocal(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value makes mktime work out for itself whether daylight saving time applies on
    // that date.
    t.tm_isdst = -1;
    return Date(double(std::mktime(&t)));
}

bool Date::FromSQLDateTime(const std::string& text, Date& out) {
    int fields[6] = {0, 0, 0, 0, 0, 0};
    int n = ReadDateFields(text, fields);
    // A date alone gives 3 and leaves the time at midnight. A count of 4 or 5 is a time broken off
    // midway, and 7 means trailing text; on every failure out keeps its old value.
    if (n != 3 && n != 6)
        return false;
    const int y = fields[0], mo = fields[1], d = fields[2], h = fields[3], mi = fields[4],
              s = fields[5];
    // Second 60 is let through for leap seconds; mktime then carries it into the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 60)
        return false;
    out = FromLocal(y, mo, d, h, mi, s);
    return true;
}

Date::Fields Date::Local() const {
    // Rounds down rather than toward zero, so that -0.5 belongs to second -1, the last one before
    // 1970, and not to second 0.
    std::time_t tt = std::time_t(std::floor(mSeconds));
    std::tm t{};
    localtime_r(&tt, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

int Date::Year() const {
    return Local().year;
}
int Date::Month() const {
    return Local().month;
}
int Date::Day() const {
    return Local().day;
}
int Date::Hour() const {
    return Local().hour;
}
int Date::Minute() const {
    return Local().minute;
}
int Date::Second() const {
    return Local().second;
}

int64_t Date::UTCOffsetSeconds() const {
    std::time_t tt = std::time_t(std::floor(mSeconds));
    std::tm t{};
    localtime_r(&tt, &t);
    return t.tm_gmtoff;
}

std::string Date::SQLDateTime() const {
    Fields f = Local();
    return Padded(f.year, 4) + "-" + Padded(f.month, 2) + "-" + Padded(f.day, 2) + " " +
           Padded(f.hour, 2) + ":" + Padded(f.minute, 2) + ":" + Padded(f.second, 2);
}

std::string Date::SQLDate() const {
    Fields f = Local();
    return Padded(f.year, 4) + "-" + Padded(f.month, 2) + "-" + Padded(f.day, 2);
}

Date CurrentDate() {
    return Date::Now();
}

double SecondsSince1970(const Date& date) {
    // With an offset of 3600 in force now, Unix time 0 gives 3600, whatever offset applied on the
    // date itself.
    return date.UnixSeconds() + double(Date::Now().UTCOffsetSeconds());
}
