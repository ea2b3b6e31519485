#include "base/DateTime.h"

#include <cmath>
#include <cstring>

namespace skr {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// UTC offsets of recent days: a walk meets the same few days over and over, and localtime_r
// takes a process-wide lock. A day is cached only when its offset is the same at its start and
// at its end (no change of offset within it); other days go by quarter hours.
template <int kSize> struct OffsetCache {
    int64_t bucket[kSize];
    int32_t offset[kSize];
    OffsetCache() {
        for (auto& b : bucket) b = INT64_MIN;
    }
    bool Find(int64_t b, int32_t& o) const {
        int slot = static_cast<int>(static_cast<uint64_t>(b) % kSize);
        if (bucket[slot] != b) return false;
        o = offset[slot];
        return true;
    }
    void Put(int64_t b, int32_t o) {
        int slot = static_cast<int>(static_cast<uint64_t>(b) % kSize);
        bucket[slot] = b;
        offset[slot] = o;
    }
};

int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool OffsetAt(int64_t sec, int32_t& offset) {
    time_t t = static_cast<time_t>(sec);
    struct tm tmv;
    if (!localtime_r(&t, &tmv)) return false;
    offset = static_cast<int32_t>(tmv.tm_gmtoff);
    return true;
}

bool LocalOffset(int64_t sec, int32_t& offset) {
    // Days of about 45 years without collisions.
    thread_local OffsetCache<16384> days;
    thread_local OffsetCache<512> quarters;
    int64_t day = FloorDiv(sec, 86400);
    // Day buckets and quarter-hour buckets are told apart by the cache they are in.
    if (days.Find(day, offset)) return true;
    int64_t quarter = FloorDiv(sec, 900);
    if (quarters.Find(quarter, offset)) return true;
    int32_t first, last;
    if (OffsetAt(day * 86400, first) && OffsetAt(day * 86400 + 86399, last) && first == last) {
        days.Put(day, first);
        offset = first;
        return true;
    }
    if (!OffsetAt(sec, offset)) return false;
    quarters.Put(quarter, offset);
    return true;
}
} // namespace

double EncodeDate(int year, int month, int day) {
    return static_cast<double>(DaysFromCivil(year, month, day)) + kUnixEpochDays;
}

double EncodeTime(int hour, int minute, int second, int ms) {
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / kMsPerDay;
}

double EncodeDateTime(const DateTimeFields& f) {
    return MsToDateTime(DateTimeToMs(EncodeDate(f.Year, f.Month, f.Day)) +
                        ((f.Hour * 60LL + f.Minute) * 60 + f.Second) * 1000 + f.Ms);
}

int64_t DateTimeToMs(double dt) {
    return std::llround(dt * static_cast<double>(kMsPerDay));
}

double MsToDateTime(int64_t ms) {
    // Whole days and the time of day separately, so that the day part stays exact.
    int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    int64_t rest = ms - days * kMsPerDay;
    return static_cast<double>(days) + static_cast<double>(rest) / kMsPerDay;
}

int64_t CalendarDay(double dt) {
    int64_t ms = DateTimeToMs(dt);
    return ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
}

DateTimeFields DecodeDateTime(double dt) {
    int64_t ms = DateTimeToMs(dt);
    int64_t day = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    int64_t rest = ms - day * kMsPerDay;
    DateTimeFields f{};
    CivilFromDays(day - static_cast<int64_t>(kUnixEpochDays), f.Year, f.Month, f.Day);
    f.Hour = static_cast<int>(rest / 3600000);
    f.Minute = static_cast<int>(rest / 60000 % 60);
    f.Second = static_cast<int>(rest / 1000 % 60);
    f.Ms = static_cast<int>(rest % 1000);
    return f;
}

double FileTimeToDateTime(int64_t sec, int64_t nsec) {
    int32_t offset = 0;
    if (!LocalOffset(sec, offset)) return EncodeDate(1900, 1, 1);
    int64_t local = sec + offset;
    int64_t ms = local * 1000 + nsec / 1000000;
    return MsToDateTime(ms + static_cast<int64_t>(kUnixEpochDays) * kMsPerDay);
}

double NowDateTime() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return FileTimeToDateTime(ts.tv_sec, ts.tv_nsec);
}

int64_t DateTimeToUnix(double dt) {
    DateTimeFields f = DecodeDateTime(dt);
    struct tm tmv;
    std::memset(&tmv, 0, sizeof tmv);
    tmv.tm_year = f.Year - 1900;
    tmv.tm_mon = f.Month - 1;
    tmv.tm_mday = f.Day;
    tmv.tm_hour = f.Hour;
    tmv.tm_min = f.Minute;
    tmv.tm_sec = f.Second;
    tmv.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tmv));
}

} // namespace skr
