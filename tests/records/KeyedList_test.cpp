/*
 * Exercises a list of named objects whose lookups ignore case, first by adding, deleting, sorting
 * and freeing on one instance whose expected positions depend on the calls before them, then by
 * timing-sensitive lookups on a large second list.
 */
#include "records/KeyedList.h"

#include <gtest/gtest.h>

using namespace skr;

TEST(KeyedList, Behaviour) {
    int freed = 0;
    KeyedList h([&](void* p) {
        ++freed;
        delete static_cast<int*>(p);
    });
    int* a = new int(1);
    int* b = new int(2);
    EXPECT_EQ(h.AddObject("DOCS", a), 0);
    EXPECT_EQ(h.AddUnique("Docs", b), -1);
    EXPECT_EQ(h.Count(), 1);
    EXPECT_EQ(h.AddObject("docs", b), 1); // duplicates allowed here; lookups find the first
    EXPECT_EQ(h.IndexOf("dOcS"), 0);
    EXPECT_EQ(h.Find("docs"), a);
    h.Add("Zeta");
    h.Add("alpha");
    h.Remove("absent");
    EXPECT_EQ(h.Count(), 4);
    // Delete shifts the later entries down by one, so the index used by lookups has to follow.
    h.Delete(0);
    EXPECT_EQ(h.IndexOf("DOCS"), 0); // now the second "docs"
    EXPECT_EQ(h.Find("Docs"), b);
    h.Sort();
    EXPECT_EQ(h.Names(0), "alpha");
    EXPECT_EQ(h.Names(1), "docs");
    EXPECT_EQ(h.Names(2), "Zeta");
    EXPECT_EQ(h.IndexOf("zeta"), 2);
    h.Clear();
    EXPECT_EQ(freed, 0); // Clear leaves objects alone
    // Both objects are still alive, as neither Delete nor Clear called the deleter.
    h.AddObject("a", a);
    h.AddObject("b", b);
    h.FreeAll();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(h.Count(), 0);
}

TEST(KeyedList, LookupsUseTheIndex) {
    KeyedList h;
    for (int i = 0; i < 200000; ++i) h.Add("name" + std::to_string(i));
    // 200,000 lookups over 200,000 names: a scanning lookup would take minutes.
    for (int i = 0; i < 200000; ++i) ASSERT_EQ(h.IndexOf("NAME" + std::to_string(i)), i);
}
