#pragma once
// Chart::Data: the values a chart of a result shows, read from the rows the
// result's grid already holds (its GridModel), never from the database
// again.
//
// X comes from one column, read as numbers, as dates and times in the forms
// SQLite stores them (ISO 8601 text, Julian day numbers, Unix seconds) or as
// categories (the text of each row); Y from one or more columns read as
// numbers. A kept row has a readable X (for a histogram, which has no X,
// every row is kept); a Y cell that is NULL or no number is NaN in its
// series. Every value left out is counted (NULL apart from the unreadable
// ones) for the chart's note; a row whose X is left out goes whole, and only
// its X is counted.
//
// A value is a number when its cell holds an integer or a real, or a text
// that is a decimal number as a whole (blanks around it allowed), as a CSV
// import may leave numbers. Times are UTC, as SQLite's date functions take
// and give them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GridModel;

namespace Chart {

enum class Kind { Line, Bar, StackedBar, Scatter, Histogram };
// How the X column is read; Automatic decides by the column (ResolveXAs).
enum class XAs { Automatic, Numbers, Categories, IsoText, JulianDays, UnixSeconds };
// What the X axis counts in.
enum class XAxis { Number, Time, Category };

struct Series {
    std::string name;
    // One value per kept row; NaN where the cell was left out.
    std::vector<double> y;
};

struct Data {
    XAxis xAxis = XAxis::Number;
    std::string xName;
    // One per kept row: the number, the time in Unix seconds, or (for
    // categories) the row's place among the kept rows.
    std::vector<double> x;
    // For categories, each kept row's text.
    std::vector<std::string> labels;
    std::vector<Series> series;
    size_t nullValues = 0;
    size_t unreadValues = 0;

    size_t Rows() const { return x.size(); }
    // The values of every series that are not left out.
    size_t Points() const;
    // What was left out, in a sentence; empty when nothing was.
    std::string Note() const;
    // The text X shows as for kept row i (a category, a number, a date).
    std::string XLabel(size_t i) const;
};

struct Request {
    int xColumn = -1;
    std::vector<int> yColumns;
    XAs xAs = XAs::Automatic;
    // A histogram reads no X.
    bool withoutX = false;
};

// The whole text as a decimal number.
bool ReadNumber(std::string_view text, double& out);
// ISO 8601 as SQLite writes and reads it: "YYYY-MM-DD", then optionally
// " HH:MM", ":SS", ".SSS" (a "T" for the space too) and a zone ("Z",
// "+HH:MM"); or a time of day alone ("HH:MM[:SS]"), on 2000-01-01 as in
// SQLite. The Unix seconds of that moment.
bool ReadIsoTime(std::string_view text, double& unixSeconds);
double UnixFromJulianDay(double julianDay);
// Unix seconds as SQLite's datetime() writes them ("2024-03-05 14:30:00"),
// the date alone at midnight; fractions of a second as milliseconds.
std::string TimeText(double unixSeconds);
// A moment's calendar date and time of day (UTC), and back.
struct Civil {
    int64_t year = 1970;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
Civil CivilOf(int64_t unixSeconds);
int64_t UnixOf(int64_t year, int month, int day);

// What Automatic reads a column as: texts that are not numbers make it
// dates when they all read as ISO times, else categories; numbers in a
// column declared as a date or time are Unix seconds (integers) or Julian
// days (reals); other numbers are numbers.
XAs ResolveXAs(const GridModel& grid, int column);
// The columns with at least one number among their first rows, in order.
std::vector<int> NumericColumns(const GridModel& grid, size_t rowsLooked = 1000);

// Reads the rows into out. With yield, a yield point after each row; when
// the grid's rows change meanwhile the read ends, False (read again).
bool Read(const GridModel& grid, const Request& request, Data& out, bool yield);

} // namespace Chart
