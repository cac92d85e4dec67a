#include "platform/Date.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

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
    t.tm_isdst = -1;
    return Date(double(std::mktime(&t)));
}

bool Date::FromSQLDateTime(const std::string& text, Date& out) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    char tail = 0;
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if (n != 3 && n != 6)
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 60)
        return false;
    out = FromLocal(y, mo, d, h, mi, s);
    return true;
}

Date::Fields Date::Local() const {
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
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour,
                  f.minute, f.second);
    return buf;
}

std::string Date::SQLDate() const {
    Fields f = Local();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", f.year, f.month, f.day);
    return buf;
}
