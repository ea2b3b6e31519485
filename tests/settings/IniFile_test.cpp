/*
 * Checks the INI reader and writer against literal text. Parsing runs on a deliberately untidy
 * input, and changes made with Set, Append and Erase are compared as whole text before a round
 * trip through a temporary folder. The last test settles which strings can stand as a key or a
 * value.
 */
#include "settings/IniFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace skr {
namespace {

TEST(IniFile, ParsesWhatItCanAndKeepsFileOrder) {
    IniFile ini = IniFile::Parse("orphan=1\r\n[One]\r\n b = x = y \r\n;c=comment\r\na=1\r\n"
                                 "a=2\r\nno equals sign\r\n=nokey\r\n[broken\r\n[one]\r\nz=3\r\n");
    EXPECT_FALSE(ini.Get("", "orphan"));
    EXPECT_EQ(ini.Get("ONE", "B"), "x = y");
    EXPECT_EQ(ini.Get("one", "a"), "1"); // the first of equal keys
    EXPECT_FALSE(ini.Get("one", "c"));
    auto e = ini.Entries("One");
    // The four are b, a, a and z. "[broken" lacks its bracket, so it neither opens a section nor
    // leaves an entry.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[1], (IniFile::Entry{"a", "1"}));
    EXPECT_EQ(e[2], (IniFile::Entry{"a", "2"}));
    EXPECT_EQ(e[3], (IniFile::Entry{"z", "3"})); // a repeated section continues the first
}

TEST(IniFile, SetEraseAndSave) {
    test::TempDir dir;
    IniFile ini;
    ini.Set("S", "k", "1");
    ini.Set("s", "K", "2");
    ini.Append("S", "k", "3");
    ini.Set("T", "x", "/path with spaces/");
    EXPECT_EQ(ini.Text(), "[S]\nk=2\nk=3\n\n[T]\nx=/path with spaces/\n");
    // Erase takes every line of the key, here k=2 and k=3, and leaves the emptied section
    // standing.
    ini.Erase("s", "K");
    std::string path = dir.Path() + "a.ini";
    ASSERT_TRUE(ini.Save(path));
    auto back = IniFile::Load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Text(), "[S]\n\n[T]\nx=/path with spaces/\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u); // the user's own file
    EXPECT_FALSE(IniFile::Load(dir.Path() + "missing.ini"));
    EXPECT_FALSE(ini.Save(dir.Path() + "no/such/folder/a.ini"));
}

TEST(IniFile, WhatKeysAndValuesCanHold) {
    for (const char* k : {"name", "two words", "ünï", "a]b"}) EXPECT_TRUE(IniFile::CanHoldKey(k));
    for (const char* k : {"", " lead", "trail ", "a=b", "[x", ";x", "a\nb", "a\rb"})
        EXPECT_FALSE(IniFile::CanHoldKey(k)) << k;
    EXPECT_TRUE(IniFile::CanHoldValue("/a=b;[c]/"));
    EXPECT_TRUE(IniFile::CanHoldValue(""));
    EXPECT_FALSE(IniFile::CanHoldValue("a\nb"));
    EXPECT_FALSE(IniFile::CanHoldValue(" x"));
    // The explicit length 3 carries the zero byte and the b behind it; a plain literal would end
    // at "a".
    EXPECT_FALSE(IniFile::CanHoldValue(std::string("a\0b", 3)));
}

} // namespace
} // namespace skr
