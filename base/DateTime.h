// Date-times as the records keep them: a double counting days since 30 December 1899 (local
// time), the fraction being the time of day.
#pragma once

#include <cstdint>
#include <ctime>

namespace skr {

constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 as a date-time
constexpr int64_t kMsPerDay = 86400000;

struct DateTimeFields {
    int Year, Month, Day, Hour, Minute, Second, Ms;
};

double EncodeDate(int year, int month, int day);
double EncodeTime(int hour, int minute, int second = 0, int ms = 0);
double EncodeDateTime(const DateTimeFields& f);
DateTimeFields DecodeDateTime(double dt);

// Milliseconds since 1899-12-30, rounded; the unit in which date-times are compared.
int64_t DateTimeToMs(double dt);
double MsToDateTime(int64_t ms);
// The calendar day of a date-time, as a whole number of days.
int64_t CalendarDay(double dt);

// A file time (UTC seconds and nanoseconds) as a local date-time; 1 January 1900 when the
// conversion fails.
double FileTimeToDateTime(int64_t sec, int64_t nsec);
// The local date-time of now.
double NowDateTime();
// A local date-time back to UTC seconds (for setting file times).
int64_t DateTimeToUnix(double dt);

} // namespace skr
