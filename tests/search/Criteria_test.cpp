/*
 * Checks size and date criteria at their borders, the folder containment rule, the building of
 * walk lists and the date encoding. The criteria are built in memory by small helpers that start
 * from a zeroed record, so a field that is not set reads as 0. The walk list test hands one set to
 * call after call, which works because each call replaces what the set held.
 */
#include "base/DateTime.h"
#include "base/TextSlots.h"
#include "records/SearchRecords.h"

#include <gtest/gtest.h>

using namespace skr;

namespace {
SizeCriterion Single(int64_t v, SizeComparison cmp, SizeUnit unit) {
    SizeCriterion c = ZeroRecord<SizeCriterion>();
    c.Type = kCriterionSingle;
    c.Value = v;
    c.Comparison = cmp;
    c.Unit = unit;
    return c;
}
// Each bound has its own unit, so a range can run from 0 bytes to 10 KB.
SizeCriterion Range(int64_t lo, SizeUnit lu, int64_t hi, SizeUnit hu) {
    SizeCriterion c = ZeroRecord<SizeCriterion>();
    c.Type = kCriterionRange;
    c.Lower = lo;
    c.LowerUnit = lu;
    c.Upper = hi;
    c.UpperUnit = hu;
    return c;
}
double At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0) {
    return EncodeDateTime({y, m, d, hh, mm, ss, ms});
}
} // namespace

TEST(Criteria, SizeInBytes) {
    EXPECT_EQ(SizeInBytes(kUnitBytes, 5), 5);
    EXPECT_EQ(SizeInBytes(kUnitKB, 10), 10240);
    // The LL suffixes keep the product in 64 bits: about 1.07e15, far beyond a 32-bit int.
    EXPECT_EQ(SizeInBytes(kUnitGB, 999999), 999999LL * 1073741824LL);
    EXPECT_EQ(SizeInBytes(kUnitGB + 1, 1), 0); // no unit
}

TEST(Criteria, SizeTest) {
    struct Case {
        SizeCriterion c;
        int64_t size;
        bool pass;
    } cases[] = {
        {Single(10, kSizeLarger, kUnitKB), 10241, true},
        {Single(10, kSizeLarger, kUnitKB), 10240, false},
        {Single(0, kSizeEquals, kUnitBytes), 0, true},
        {Single(5, kSizeSmaller, kUnitBytes), 4, true},
        {Single(5, kSizeSmaller, kUnitBytes), 5, false},
        {Range(1, kUnitMB, 1, kUnitMB), 1048576, true},
        {Range(1, kUnitMB, 1, kUnitMB), 1048575, false},
        {Range(1, kUnitMB, 1, kUnitMB), 1048577, false},
        {ZeroRecord<SizeCriterion>(), 123, true},
    };
    for (const auto& k : cases) EXPECT_EQ(SizeTest(k.c, k.size), k.pass) << k.size;
}

TEST(Criteria, AsksForEmptyFiles) {
    EXPECT_TRUE(AsksForEmptyFiles(Single(0, kSizeEquals, kUnitBytes)));
    EXPECT_TRUE(AsksForEmptyFiles(Single(1, kSizeSmaller, kUnitKB)));
    EXPECT_FALSE(AsksForEmptyFiles(Single(5, kSizeSmaller, kUnitBytes)));
    // In a range the lower bound decides: 0 bytes lets empty files in, 1 byte keeps them out.
    EXPECT_TRUE(AsksForEmptyFiles(Range(0, kUnitBytes, 10, kUnitKB)));
    EXPECT_FALSE(AsksForEmptyFiles(Range(1, kUnitBytes, 10, kUnitKB)));
}

TEST(Criteria, DateTest) {
    DateCriterion eq = ZeroRecord<DateCriterion>();
    eq.Type = kCriterionSingle;
    eq.Comparison = kDateEquals;
    // With the time left at 0 the criterion means the whole day, from midnight to 23:59:59.999.
    eq.Date = EncodeDate(2011, 3, 1);
    EXPECT_TRUE(DateTest(eq, At(2011, 3, 1, 0, 0)));
    EXPECT_TRUE(DateTest(eq, At(2011, 3, 1, 23, 59, 59, 999)));
    EXPECT_FALSE(DateTest(eq, At(2011, 3, 2)));
    // A time narrows the match to that minute: 14:30:00 to 14:30:59.999 pass, 14:29:59 and 14:31
    // do not.
    eq.Time = EncodeTime(14, 30);
    EXPECT_TRUE(DateTest(eq, At(2011, 3, 1, 14, 30, 0)));
    EXPECT_TRUE(DateTest(eq, At(2011, 3, 1, 14, 30, 59, 999)));
    EXPECT_FALSE(DateTest(eq, At(2011, 3, 1, 14, 31)));
    EXPECT_FALSE(DateTest(eq, At(2011, 3, 1, 14, 29, 59)));

    DateCriterion after = eq;
    after.Comparison = kDateAfter;
    // The copy carries 14:30 along, so it is reset to compare by day. After then begins at the
    // next midnight: 18:00 on the same day fails.
    after.Time = 0;
    EXPECT_FALSE(DateTest(after, At(2011, 3, 1, 18, 0)));
    EXPECT_TRUE(DateTest(after, At(2011, 3, 2)));
    DateCriterion before = after;
    before.Comparison = kDateBefore;
    // Before ends where the day begins: the evening of 28 February passes, midnight of 1 March
    // does not.
    EXPECT_TRUE(DateTest(before, At(2011, 2, 28, 23, 59)));
    EXPECT_FALSE(DateTest(before, At(2011, 3, 1)));

    DateCriterion range = ZeroRecord<DateCriterion>();
    range.Type = kCriterionRange;
    range.FirstDate = EncodeDate(2011, 3, 1);
    range.LastDate = EncodeDate(2011, 3, 31);
    range.LastTime = EncodeTime(18, 0); // ignored: the first time is 00:00
    EXPECT_TRUE(DateTest(range, At(2011, 3, 31, 22, 0)));
    EXPECT_FALSE(DateTest(range, At(2011, 4, 1)));
    // A first time other than 00:00 brings both times into play. The last minute counts in full,
    // so 18:00:30 on the last day passes and 18:01 fails; 7:59 on the first day is too early.
    range.FirstTime = EncodeTime(8, 0);
    EXPECT_FALSE(DateTest(range, At(2011, 3, 31, 18, 1)));
    EXPECT_TRUE(DateTest(range, At(2011, 3, 31, 18, 0, 30)));
    EXPECT_FALSE(DateTest(range, At(2011, 3, 1, 7, 59)));
}

TEST(Criteria, IsInsideFolder) {
    // The outer folder may come with or without its closing slash, but a match must end at a
    // folder border, so "/data" does not hold "/database/".
    EXPECT_TRUE(IsInsideFolder("/data/", "/data/a/"));
    EXPECT_TRUE(IsInsideFolder("/data", "/data/a"));
    EXPECT_FALSE(IsInsideFolder("/data/", "/data/"));
    EXPECT_FALSE(IsInsideFolder("/data", "/database/"));
    EXPECT_FALSE(IsInsideFolder("/data/", "/Data/a/")); // paths compare exactly here
    EXPECT_FALSE(IsInsideFolder("/data", "/data/"));    // the same folder
    EXPECT_TRUE(IsInsideFolder("/data/", "/data/a"));
    EXPECT_TRUE(IsInsideFolder("", "/a/"));
}

namespace {
void SetFolder(ExtendedCriteria& x, int slot, const char* f, bool search, bool subdir) {
    SetZ(x.Folders[slot], f);
    x.FolderSearch[slot] = search;
    x.FolderSubdir[slot] = subdir;
}
} // namespace

TEST(Criteria, MakeWalkLists) {
    SimpleCriteria e = EmptySimpleCriteria();
    WalkListSet w;
    {
        ExtendedCriteria x = EmptyExtendedCriteria();
        SetFolder(x, 0, "/data/", true, true);
        SetFolder(x, 1, "/data/a/", true, true);
        // "/data/" is walked with its subfolders and so already covers "/data/a/", which is
        // dropped.
        MakeWalkLists(false, e, x, true, w);
        EXPECT_EQ(w.Search.Count(), 1);
        // Without subfolders the first entry no longer reaches "/data/a/", so both must be walked.
        x.FolderSubdir[0] = 0;
        MakeWalkLists(false, e, x, true, w);
        EXPECT_EQ(w.Search.Count(), 2);
        MakeWalkLists(false, e, x, false, w);
        EXPECT_EQ(w.Search.Count(), 2);
    }
    {
        ExtendedCriteria x = EmptyExtendedCriteria(); // the inner folder first: both stay
        SetFolder(x, 0, "/data/a/", true, true);
        SetFolder(x, 1, "/data/", true, true);
        MakeWalkLists(false, e, x, true, w);
        EXPECT_EQ(w.Search.Count(), 2);
    }
    {
        ExtendedCriteria x = EmptyExtendedCriteria();
        SetFolder(x, 0, "/one", false, true); // unchecked: left out, the next moves up
        SetFolder(x, 1, "/two", true, false);
        SetFolder(x, 3, "/after-gap/", true, true); // after the first empty slot: ignored
        SetZ(x.ExclFolders[0], "/two/tmp/");
        x.ExclSearch[0] = 1;
        MakeWalkLists(false, e, x, true, w);
        // Must stop the test on failure, because the next lines read element 0. "/two" lands there
        // with a closing slash added and its own subfolder flag, not that of "/one".
        ASSERT_EQ(w.Search.Count(), 1);
        EXPECT_EQ(w.Search.Folders[0], "/two/");
        EXPECT_EQ(w.Search.Subdir[0], 0);
        EXPECT_EQ(w.Excluded.Count(), 1);
        // The first argument makes the call read the empty simple criteria, so both lists end up
        // empty although the extended ones are still filled.
        MakeWalkLists(true, e, x, true, w); // the simple page has no exclusions
        EXPECT_EQ(w.Excluded.Count(), 0);
        EXPECT_EQ(w.Search.Count(), 0);
    }
}

TEST(DateTime, EncodingAndFileTimes) {
    // Day 0 of the encoding is 30 December 1899, which puts the Unix epoch at day 25569.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    DateTimeFields f = DecodeDateTime(At(2011, 3, 1, 14, 30, 5, 250));
    EXPECT_EQ(f.Year, 2011);
    EXPECT_EQ(f.Hour, 14);
    EXPECT_EQ(f.Second, 5);
    EXPECT_EQ(f.Ms, 250);
    // Pins the zone before the conversions, so the expected values do not depend on the machine's
    // setting.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(0, 0), 25569.0);
    // The fraction is the part of a day: half of 86400 seconds is 43200.
    EXPECT_EQ(DateTimeToUnix(25569.5), 43200);
}
