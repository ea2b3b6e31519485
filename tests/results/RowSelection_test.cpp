/*
 * Runs one row selection through a single sequence of sets, a walk, a flip, resizes and a clear.
 * Each step starts from the state the last one left, so their order matters.
 */
#include "results/RowSelection.h"

#include <gtest/gtest.h>

namespace skr {
namespace {

TEST(RowSelection, SetCountNextResize) {
    RowSelection s;
    s.Reset(200);
    for (int64_t i : {0, 63, 64, 130, 199}) s.Set(i, true);
    s.Set(63, true); // twice: counted once
    s.Set(500, true);
    s.Set(-1, true);
    EXPECT_EQ(s.Count(), 5);
    std::vector<int64_t> seen;
    for (int64_t i = s.Next(0); i >= 0; i = s.Next(i + 1)) seen.push_back(i);
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 63, 64, 130, 199}));
    s.Flip(63);
    EXPECT_FALSE(s.Test(63));
    // Shrinking drops row 199 and row 63 is already off, so 0, 64 and 130 remain.
    s.Resize(131);
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Next(66), 130);
    s.Resize(300);
    EXPECT_EQ(s.Next(131), -1); // rows beyond the old end start unselected
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.Next(0), -1);
}

} // namespace
} // namespace skr
