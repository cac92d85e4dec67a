/*
 * Turns a grid's rows into the X values and Y series of a chart, and converts between calendar
 * dates, ISO texts, Julian days and Unix seconds. Read settles how X is to be understood, asking
 * ResolveXAs when the request leaves it open, then walks the rows once, appending to X and to each
 * series together so that an index means the same row in all of them. Values that cannot be
 * plotted are counted on the way, and Data::Note words those counts. The date helpers work in UTC
 * throughout and are shared with the time axis.
 */
#include "chart/ChartData.h"

#include "chart/ChartAxis.h"

#include "platform/GridModel.h"
#include "platform/NumberText.h"
#include "platform/Yield.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace Chart {
namespace {

// Stands in a series for a Y that could not be read, so the series keeps its length; Points does
// not count it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are reckoned from March, which puts the leap day at the very end: January and February
    // belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too, so that yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The day of the year from March 1: March gives 0 and April (153 + 2) / 5 = 31, the length of
    // March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 1970-01-01 lies 719468 days after 0000-03-01, so
    // that date gives 0.
    return era * 146097 + doe - 719468;
}

bool Digits(std::string_view s, size_t at, size_t n, int& out) {
    // Tested before any character is read, so callers may pass a position past the end and simply
    // get false.
    if (at + n > s.size())
        return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// "HH:MM[:SS[.SSS]]" at `at`; the seconds of the day, and where it ended.
bool ReadClock(std::string_view s, size_t& at, double& seconds) {
    int h = 0, m = 0, sec = 0;
    // The colon is looked at only once its index is known to be inside the text. On failure `at`
    // may already have moved, so a caller has to give up rather than read on.
    if (!Digits(s, at, 2, h) || at + 2 >= s.size() || s[at + 2] != ':' ||
        !Digits(s, at + 3, 2, m) || h > 24 || m > 59)
        return false;
    at += 5;
    double fraction = 0;
    if (at < s.size() && s[at] == ':') {
        if (!Digits(s, at + 1, 2, sec) || sec > 59)
            return false;
        at += 3;
        if (at < s.size() && s[at] == '.') {
            size_t end = at + 1;
            double scale = 0.1;
            while (end < s.size() && s[end] >= '0' && s[end] <= '9') {
                fraction += (s[end] - '0') * scale;
                scale /= 10;
                ++end;
            }
            // A point needs at least one digit after it. "12:30:15.25" gives 43200 + 1800 + 15.25
            // = 45015.25.
            if (end == at + 1)
                return false;
            at = end;
        }
    }
    seconds = h * 3600.0 + m * 60.0 + sec + fraction;
    return true;
}

// A cell's exact text and kind.
GridModel::ValueKind Cell(const RowStore& rows, size_t r, int column, std::string_view& text) {
    std::string_view exact;
    const uint8_t style = rows.Style(r, column, &exact);
    // The test is for a null pointer, not for emptiness: an exact text that is present but empty
    // still wins over the row's text.
    text = exact.data() ? exact : rows.Text(r, column);
    return GridModel::ValueKind(style);
}

bool IsDateType(const std::string& declared) {
    std::string upper;
    for (char c : declared)
        upper += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    // A match anywhere in the type is enough, so "datetime" and "TIMESTAMP" both count.
    return upper.find("DATE") != std::string::npos || upper.find("TIME") != std::string::npos;
}

// A cell as a number: NaN, counted as NULL or unread, when it is none.
double NumberOf(const RowStore& rows, size_t r, int column, Data& out) {
    std::string_view text;
    const GridModel::ValueKind kind = Cell(rows, r, column, text);
    double v = 0;
    if (kind == GridModel::ValueKind::Null) {
        ++out.nullValues;
        return kNaN;
    }
    // A blob is refused even when its bytes would read as a number, and so is an infinite value,
    // which no axis could span.
    if (kind != GridModel::ValueKind::Blob && ReadNumber(text, v) && std::isfinite(v))
        return v;
    ++out.unreadValues;
    return kNaN;
}

} // namespace

bool ReadNumber(std::string_view text, double& out) {
    text = Trimmed(text);
    if (text.empty())
        return false;
    // The whole trimmed text must be the number: "12 kg" fails. Infinity is not ruled out here, so
    // callers that plot the value test for it themselves.
    return NumberText::Parse(text, out) == text.size();
}

bool ReadIsoTime(std::string_view text, double& unixSeconds) {
    const std::string_view s = Trimmed(text);
    size_t at = 0;
    double clock = 0;
    // A time alone is placed on 2000-01-01, as SQLite does: "12:00" gives 946684800 + 43200 =
    // 946728000.
    if (s.size() >= 5 && s[2] == ':') {
        if (!ReadClock(s, at, clock) || at != s.size())
            return false;
        unixSeconds = double(DaysFromCivil(2000, 1, 1)) * 86400 + clock;
        return true;
    }
    int y = 0, m = 0, d = 0;
    // The length is tested before the fixed positions are indexed; only the first four digits are
    // read ahead of it, and Digits checks its own bounds.
    if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, m) || s[7] != '-' ||
        !Digits(s, 8, 2, d) || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    at = 10;
    if (at < s.size() && (s[at] == ' ' || s[at] == 'T')) {
        ++at;
        if (!ReadClock(s, at, clock))
            return false;
    }
    double zone = 0;
    if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
        ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        int zh = 0, zm = 0;
        if (!Digits(s, at + 1, 2, zh) || at + 3 >= s.size() || s[at + 3] != ':' ||
            !Digits(s, at + 4, 2, zm))
            return false;
        // The offset is subtracted at the end to reach UTC: "2024-01-01T12:00+02:00" is 10:00 UTC.
        zone = (s[at] == '+' ? 1 : -1) * (zh * 3600.0 + zm * 60.0);
        at += 6;
    }
    if (at != s.size())
        return false;
    unixSeconds = double(DaysFromCivil(y, m, d)) * 86400 + clock - zone;
    return true;
}

double UnixFromJulianDay(double julianDay) {
    // 2440587.5 is the Julian day of 1970-01-01 00:00 UTC; the half is there because Julian days
    // begin at noon.
    return (julianDay - 2440587.5) * 86400.0;
}

Civil CivilOf(int64_t t) {
    // Rounds down before 1970 as well, keeping secs within 0 to 86399: for t = -1 the day is -1
    // and secs 86399, which is 1969-12-31 23:59:59.
    int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
    const int64_t secs = t - days * 86400;
    // From here DaysFromCivil is run backwards, again with years that start in March.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    Civil c;
    c.day = int(doy - (153 * mp + 2) / 5 + 1);
    // mp is 0 for March, so 10 and 11 are January and February, which the next line moves into the
    // following calendar year.
    c.month = int(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2);
    c.hour = int(secs / 3600);
    c.minute = int(secs / 60 % 60);
    c.second = int(secs % 60);
    return c;
}

int64_t UnixOf(int64_t year, int month, int day) {
    return DaysFromCivil(year, month, day) * 86400;
}

std::string TimeText(double unixSeconds) {
    const double whole = std::floor(unixSeconds);
    int millis = int(std::lround((unixSeconds - whole) * 1000));
    int64_t t = int64_t(whole);
    // Rounding can fill a whole second, which is carried: 59.9996 gives 1000 milliseconds and so
    // 00:01:00, not a four-digit fraction.
    if (millis == 1000)
        ++t, millis = 0;
    const Civil c = CivilOf(t);
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(c.year),
                          c.month, c.day);
    // Midnight is written as the bare date. TimeAxis cuts its labels out of this text by position,
    // so the layout of the date must not change.
    if (c.hour != 0 || c.minute != 0 || c.second != 0 || millis != 0)
        n += std::snprintf(buf + n, sizeof buf - size_t(n), " %02d:%02d:%02d", c.hour, c.minute,
                           c.second);
    if (millis != 0)
        std::snprintf(buf + n, sizeof buf - size_t(n), ".%03d", millis);
    return buf;
}

size_t Data::Points() const {
    size_t n = 0;
    for (const Series& s : series)
        for (double v : s.y)
            n += std::isnan(v) ? 0 : 1;
    return n;
}

std::string Data::Note() const {
    // Counts are of values, not rows. Two NULLs and one unread value on a number axis give "Left
    // out: 2 NULL values and 1 value that is no number."
    if (nullValues == 0 && unreadValues == 0)
        return std::string();
    std::string note = "Left out: ";
    if (nullValues > 0)
        note += NumberText::Format(uint64_t(nullValues)) +
                (nullValues == 1 ? " NULL value" : " NULL values");
    if (nullValues > 0 && unreadValues > 0)
        note += " and ";
    if (unreadValues > 0)
        note += NumberText::Format(uint64_t(unreadValues)) +
                (unreadValues == 1 ? " value that is" : " values that are") +
                (xAxis == XAxis::Time ? " no number or date" : " no number");
    return note + ".";
}

std::string Data::XLabel(size_t i) const {
    if (i >= x.size())
        return std::string();
    switch (xAxis) {
    case XAxis::Category:
        return i < labels.size() ? labels[i] : std::string();
    case XAxis::Time:
        return TimeText(x[i]);
    case XAxis::Number:
        break;
    }
    return ValueText(x[i]);
}

XAs ResolveXAs(const GridModel& grid, int column) {
    const RowStore& rows = grid.Rows();
    bool texts = false, allTimes = true, reals = false, numbers = false;
    // Only the first 1000 rows decide; a later cell that does not fit the choice is counted as
    // unread by Read.
    const size_t look = std::min<size_t>(rows.Size(), 1000);
    for (size_t r = 0; r < look; ++r) {
        std::string_view text;
        double v = 0;
        switch (Cell(rows, r, column, text)) {
        case GridModel::ValueKind::Null:
        case GridModel::ValueKind::Blob:
            break;
        case GridModel::ValueKind::Real:
            reals = numbers = true;
            break;
        case GridModel::ValueKind::Integer:
            numbers = true;
            break;
        case GridModel::ValueKind::Text:
            // Numbers are tried first, so a text such as "2024" counts as a number and does not
            // speak against dates.
            if (ReadNumber(text, v)) {
                numbers = true;
                break;
            }
            texts = true;
            allTimes = allTimes && ReadIsoTime(text, v);
            break;
        }
    }
    // A single text that is neither number nor time makes the whole column categories.
    if (texts)
        return allTimes ? XAs::IsoText : XAs::Categories;
    const GridColumn* identity = grid.Column(column);
    // Numbers are taken as moments only when the declared type says so: with any REAL cell as
    // Julian days, otherwise as Unix seconds, SQLite's two numeric ways of storing dates.
    if (numbers && identity && IsDateType(identity->declaredType))
        return reals ? XAs::JulianDays : XAs::UnixSeconds;
    return XAs::Numbers;
}

std::vector<int> NumericColumns(const GridModel& grid, size_t rowsLooked) {
    std::vector<int> out;
    const RowStore& rows = grid.Rows();
    const size_t look = std::min(rows.Size(), rowsLooked);
    for (int c = 0; c < grid.IdentifiedColumns(); ++c) {
        for (size_t r = 0; r < look; ++r) {
            std::string_view text;
            double v = 0;
            const GridModel::ValueKind kind = Cell(rows, r, c, text);
            if (kind == GridModel::ValueKind::Integer || kind == GridModel::ValueKind::Real ||
                (kind == GridModel::ValueKind::Text && ReadNumber(text, v))) {
                // One numeric cell among the rows looked at is enough; the column is listed once,
                // and the order stays that of the grid.
                out.push_back(c);
                break;
            }
        }
    }
    return out;
}

bool Read(const GridModel& grid, const Request& request, Data& out, bool yield) {
    const RowStore& rows = grid.Rows();
    out = Data();
    XAs xAs = request.withoutX ? XAs::Numbers : request.xAs;
    if (!request.withoutX && xAs == XAs::Automatic)
        xAs = ResolveXAs(grid, request.xColumn);
    out.xAxis = xAs == XAs::Categories ? XAxis::Category
                : xAs == XAs::Numbers  ? XAxis::Number
                                       : XAxis::Time;
    if (!request.withoutX)
        out.xName = grid.ColumnName(request.xColumn);
    for (int c : request.yColumns)
        out.series.push_back({grid.ColumnName(c), {}});
    // Yielding lets other code run, which may alter the rows. The change count and size taken here
    // reveal that after each yield; Read then returns false, leaving `out` partly filled and not
    // to be used.
    const uint64_t changes = rows.Changes();
    const size_t count = rows.Size();
    out.x.reserve(count);
    for (Series& s : out.series)
        s.y.reserve(count);
    for (size_t r = 0; r < count; ++r) {
        if (yield) {
            Cooperative::YieldPoint();
            if (rows.Changes() != changes || rows.Size() != count)
                return false;
        }
        // Without X a row stands at its number, from 1.
        double x = double(out.x.size() + 1);
        if (!request.withoutX) {
            std::string_view text;
            const GridModel::ValueKind kind = Cell(rows, r, request.xColumn, text);
            bool read = false;
            if (kind == GridModel::ValueKind::Null) {
                ++out.nullValues;
            } else if (kind != GridModel::ValueKind::Blob) {
                switch (xAs) {
                case XAs::Categories:
                    // x keeps its running position here, so skipped rows leave no gap: A, NULL, B
                    // stand at 1 and 2. Equal texts are not merged.
                    out.labels.emplace_back(text);
                    read = true;
                    break;
                case XAs::IsoText:
                    read = ReadIsoTime(text, x);
                    break;
                case XAs::JulianDays:
                    read = ReadNumber(text, x) && std::isfinite(x);
                    x = UnixFromJulianDay(x);
                    break;
                // Automatic was replaced before the loop and is listed just to complete the
                // switch.
                case XAs::UnixSeconds:
                case XAs::Numbers:
                case XAs::Automatic:
                    read = ReadNumber(text, x) && std::isfinite(x);
                    break;
                }
                if (!read)
                    ++out.unreadValues;
            }
            // Keeps the moments within the years 0000 to 9999, the range that TimeAxis clamps to.
            if (read && out.xAxis == XAxis::Time && (x < kFirstMoment || x > kLastMoment)) {
                read = false;
                ++out.unreadValues;
            }
            // The row goes with its X, which is counted.
            if (!read)
                continue;
        }
        // Reached only with a usable X, so the Y cells of a dropped row are neither read nor
        // counted. Each series gets exactly one entry, NaN if need be, to stay level with x.
        out.x.push_back(x);
        for (size_t s = 0; s < request.yColumns.size(); ++s)
            out.series[s].y.push_back(NumberOf(rows, r, request.yColumns[s], out));
    }
    return true;
}

} // namespace Chart
