/*
 * Checks named parameter sets, which keep the extended search page in INI files. A list file,
 * skrPar.ini, maps each name to a numbered set file, and ParameterSets reads the name to work on
 * from its Text member. Saving goes from page to record to set file, and loading goes back the
 * same way, replacing the page only when the whole file could be converted. The fixture gives each
 * test its own data folder, store, pages and recorded messages. The tests compare complete files
 * as well as page contents, so the written format is pinned down too.
 */
#include "base/DateTime.h"
#include "base/TextSlots.h"
#include "settings/ParameterSets.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace skr {
namespace {

const double kNow = EncodeDate(2011, 3, 15) + EncodeTime(10, 20);

// Binary mode keeps the bytes and line ends as written. A file that cannot be opened gives an
// empty string, so a check that some text is absent also passes for a missing file.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// A data folder with a store, the pages and the sets.
struct SetsFixture : ::testing::Test {
    // The order of the members matters: the store and the sets take their paths from dir, and
    // pages is built on *store. Destruction runs in reverse, so the pages go before the store and
    // the folder last.
    test::TempDir dir;
    test::RecordingMessages msgs;
    std::unique_ptr<SettingsStore> store =
        std::make_unique<SettingsStore>(dir.Path() + "SKR_V500.CFG");
    std::unique_ptr<PageStates> pages = std::make_unique<PageStates>(*store);
    ParameterSets sets{dir.Path()};

    // SaveParamSet has no name argument; it takes the name from Text, as the user would have typed
    // it.
    ParamResult Save(const std::string& name, ListKind kind = ListKind::Files) {
        sets.Text = name;
        return sets.SaveParamSet(*pages, kind);
    }
    // Loads with the fixed kNow, so dates that a set does not hold have a known value.
    ParamResult Load(const std::string& name, ListKind kind = ListKind::Files) {
        sets.Text = name;
        return sets.LoadParamSet(*pages, kind, kNow);
    }
    std::string Set(const std::string& file) { return dir.Path() + file; }
};

TEST(ParameterSetFiles, FileNumbers) {
    struct Case {
        std::vector<std::string> files;
        int expected;
    } cases[] = {
        {{}, 0},
        {{"paramfile_000.ini", "paramfile_002.ini"}, 1},
        {{"paramfile_003.ini", "paramfile_000.ini", "paramfile_001.ini"}, 2},
        {{"paramfile_000.ini", "paramfile_001.ini", "paramfile_002.ini"}, 3},
        {{"paramfile_001.ini"}, 0},
        {{"paramfile_abc.ini", "nounderscore", "*******"}, 0},
        {{"paramfile_000.ini", "paramfile_000.ini"}, 1},
    };
    // The result is the lowest number not in use, whatever the order of the list: 3, 0 and 1 give
    // 2. Names of another form are passed over, and a number listed twice counts once.
    for (const auto& c : cases) EXPECT_EQ(ChooseFileNumber(c.files), c.expected);
    EXPECT_EQ(SetFileName(7), "paramfile_007.ini");
    EXPECT_EQ(SetFileName(0), "paramfile_000.ini");
}

TEST(ParameterSetFiles, OnlyTheSetFormIsAFileName) {
    // The form is exact: the prefix, three digits, a dot and "ini". A folder part, a missing digit
    // or another character in place of the dot is refused, so a name from the list file can only
    // mean a file in the data folder.
    EXPECT_TRUE(IsSetFileName("paramfile_007.ini"));
    for (const char* bad :
         {"../paramfile_007.ini", "paramfile_07.ini", "/etc/passwd", "paramfile_007.ini/",
          "paramfile_0a7.ini", "*******", "", "sub/paramfile_001.ini", "paramfile_0071ini"})
        EXPECT_FALSE(IsSetFileName(bad)) << bad;
}

TEST_F(SetsFixture, ASetRoundTripsItsMasksFoldersAndFlags) {
    pages->Extended = DefaultExtendedPage(ListKind::Duplicates, {}, kNow);
    pages->Extended.Masks = {"*.txt", "*.md"};
    // The folders contain the INI's own special characters. They survive because a line is split
    // at its first equals sign only, and a semicolon starts a comment only at the beginning of a
    // line.
    pages->Extended.Folders = {{"/home/u/a b=c/", true, false}, {"/srv/x;y/", true, true}};
    pages->Extended.ExclMasks = {"~*"};
    pages->Extended.ExclFolders = {{"/srv/x;y/tmp/", false, true}};
    pages->Extended.AttrArchive = pages->Extended.AttrHidden = true;
    pages->Extended.Dup = {true, true, true};
    // A single size, larger than 10 KB. The unused bounds are 0, and the set file below has no
    // keys for them.
    pages->Extended.Size = {kCriterionSingle, 10, kSizeLarger, kUnitKB, 0, 0, 0, 0};
    pages->Extended.Date.Type = kCriterionRange;
    pages->Extended.Date.FirstDate = EncodeDate(2011, 3, 1);
    pages->Extended.Date.FirstTime = EncodeTime(8, 30);
    pages->Extended.Date.LastDate = EncodeDate(2011, 3, 31);
    pages->Extended.Date.LastTime = EncodeTime(18, 0);
    ASSERT_EQ(Save("Project docs", ListKind::Duplicates), ParamResult::Ok);
    EXPECT_EQ(msgs.Infos, std::vector<std::string>{"Parameters saved."});
    EXPECT_EQ(sets.FileOf("Project docs"), "paramfile_000.ini");
    EXPECT_EQ(Slurp(Set("skrPar.ini")), "[ParamNames]\nProject docs=paramfile_000.ini\n");
    EXPECT_EQ(Slurp(Set("paramfile_000.ini")),
              "[ParFiles]\n0=*.txt\n1=*.md\n\n"
              "[ParPaths]\n0=/home/u/a b=c/\n0_ParPathSearch=1\n0_ParPathSub=0\n"
              "1=/srv/x;y/\n1_ParPathSearch=1\n1_ParPathSub=1\n\n"
              "[ParFilesExcl]\n0=~*\n\n"
              "[ParPathsExcl]\n0=/srv/x;y/tmp/\n0_cParPathExclSearch=0\n0_cParPathExclSub=1\n\n"
              "[ParSize]\nParSizeType=specific\nParSizeFrom=10\nParSizeMeasureFrom=KB\n"
              "ParSizeCompare=larger than\n\n"
              "[ParDate]\nParDateType=range\nParDateFrom=2011-03-01\nParTimeFrom=08:30\n"
              "ParDateTo=2011-03-31\nParTimeTo=18:00\n\n"
              "[ParAttr]\nParArchive=1\nParRdOnly=0\nParHidden=1\nParSystem=0\n\n"
              "[ParSame]\nParSameCont=1\nParSameName=1\nParSameIgnore=1\n\n"
              "[ParOptions]\nParFilesRegex=0\n");

    // Another run reads it back.
    ExtendedPageState before = pages->Extended;
    // The page gets other contents and a search text first, so what is found after loading must
    // come from the file.
    pages->Extended = DefaultExtendedPage(ListKind::Duplicates, {"/"}, kNow);
    SetZ(pages->Extended.Text.Text, "to search");
    ParameterSets again(dir.Path());
    again.ReadParamNames();
    // Reading the list also puts the first name into Text, so the load below needs no name set.
    EXPECT_EQ(again.Text, "Project docs");
    ASSERT_EQ(again.LoadParamSet(*pages, ListKind::Duplicates, kNow), ParamResult::Ok);
    const ExtendedPageState& e = pages->Extended;
    EXPECT_EQ(e.Masks, before.Masks);
    EXPECT_EQ(e.Folders, before.Folders);
    EXPECT_EQ(e.ExclMasks, before.ExclMasks);
    EXPECT_EQ(e.ExclFolders, before.ExclFolders);
    EXPECT_TRUE(e.AttrArchive && e.AttrHidden && !e.AttrReadOnly && !e.AttrSystem);
    EXPECT_EQ(e.Dup, (DupChecks{true, true, true}));
    EXPECT_EQ(e.Size.Type, kCriterionSingle);
    EXPECT_EQ(+e.Size.Value, 10);
    EXPECT_EQ(e.Size.Unit, kUnitKB);
    EXPECT_EQ(e.Size.Comparison, kSizeLarger);
    EXPECT_EQ(e.Date.Type, kCriterionRange);
    // Date and time went through text such as 08:30, so the sums are compared in whole
    // milliseconds and not as doubles.
    EXPECT_EQ(DateTimeToMs(e.Date.FirstDate + e.Date.FirstTime),
              DateTimeToMs(EncodeDate(2011, 3, 1) + EncodeTime(8, 30)));
    EXPECT_EQ(DateTimeToMs(e.Date.LastDate + e.Date.LastTime),
              DateTimeToMs(EncodeDate(2011, 3, 31) + EncodeTime(18, 0)));
    EXPECT_EQ(+e.Date.Date, kNow); // the single date of a range becomes now
    EXPECT_EQ(+e.Date.Time, 0);
    EXPECT_EQ(GetZ(e.Text.Text), ""); // loading clears the text to search
    EXPECT_EQ(GetZ(pages->ExtendedRec.Masks[1]), "*.md");
    EXPECT_EQ(msgs.Infos.back(), "Parameters loaded.");

    // A file search's set neither writes nor reads the duplicate flags.
    ASSERT_EQ(Save("Project docs", ListKind::Files), ParamResult::Ok);
    EXPECT_EQ(Slurp(Set("paramfile_000.ini")).find("ParSame"), std::string::npos);
}

// "Regular expression" beside the masks is a key of its own; a file without it (written before
// the key existed) reads as wildcard masks.
TEST_F(SetsFixture, MasksAsRegularExpressionsAndOlderFilesWithoutTheKey) {
    pages->Extended = DefaultExtendedPage(ListKind::Files, {}, kNow);
    pages->Extended.Masks = {"^[a-z]+\\.c$"};
    pages->Extended.MasksAreRegex = true;
    ASSERT_EQ(Save("regex"), ParamResult::Ok);
    EXPECT_NE(Slurp(Set("paramfile_000.ini")).find("[ParOptions]\nParFilesRegex=1\n"),
              std::string::npos);
    // Resets the page, so the flag found after loading cannot be the one set above.
    pages->Extended = DefaultExtendedPage(ListKind::Files, {}, kNow);
    ASSERT_EQ(Load("regex"), ParamResult::Ok);
    EXPECT_TRUE(pages->Extended.MasksAreRegex);
    EXPECT_EQ(pages->Extended.Masks, std::vector<std::string>{"^[a-z]+\\.c$"});

    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load. Opening it also empties the file, which removes the ParFilesRegex key.
    std::ofstream(Set("paramfile_000.ini")) << "[ParFiles]\n0=*.c\n";
    ASSERT_EQ(Load("regex"), ParamResult::Ok);
    EXPECT_FALSE(pages->Extended.MasksAreRegex);
    EXPECT_EQ(pages->Extended.Masks, std::vector<std::string>{"*.c"});
}

TEST_F(SetsFixture, SavingAKnownNameRewritesItsFile) {
    pages->Extended.Masks = {"*.a"};
    ASSERT_EQ(Save("Mine"), ParamResult::Ok);
    ASSERT_EQ(Save("Other"), ParamResult::Ok);
    pages->Extended.Masks = {"*.b"};
    // The name is trimmed and matched without regard to case, and the list keeps the spelling of
    // the first save. No third file number is used.
    ASSERT_EQ(Save("  MINE "), ParamResult::Ok); // INI keys match in any case
    EXPECT_EQ(sets.Names(), (std::vector<std::string>{"Mine", "Other"}));
    EXPECT_EQ(Slurp(Set("skrPar.ini")),
              "[ParamNames]\nMine=paramfile_000.ini\nOther=paramfile_001.ini\n");
    EXPECT_NE(Slurp(Set("paramfile_000.ini")).find("0=*.b"), std::string::npos);
}

TEST_F(SetsFixture, ANewSetTakesTheFirstFreeNumber) {
    dir.File("skrPar.ini", "[ParamNames]\nzeta=paramfile_000.ini\nalpha=paramfile_002.ini\n"
                           "Beta=\nbroken line\n");
    sets.ReadParamNames();
    // The list shown is sorted without regard to case, which puts Beta between alpha and zeta.
    // Lines without an equals sign give no name.
    EXPECT_EQ(sets.Names(), (std::vector<std::string>{"alpha", "Beta", "zeta"}));
    EXPECT_EQ(sets.Text, "alpha");
    // A name listed without a file gets this placeholder. It is written back as an empty value, as
    // the list file below shows.
    EXPECT_EQ(sets.FileOf("beta"), "*******");
    ASSERT_EQ(Save("new"), ParamResult::Ok);
    // Numbers 0 and 2 are taken, so the gap at 1 is filled before the count goes on to 3.
    EXPECT_EQ(sets.FileOf("new"), "paramfile_001.ini");
    EXPECT_TRUE(Exists(Set("paramfile_001.ini")));
    // Names keep their file order in the list.
    EXPECT_EQ(Slurp(Set("skrPar.ini")), "[ParamNames]\nzeta=paramfile_000.ini\n"
                                        "alpha=paramfile_002.ini\nBeta=\nnew=paramfile_001.ini\n");
}

TEST_F(SetsFixture, WordsInAnyCaseAndUnknownWordsRefuseTheSet) {
    dir.File("skrPar.ini", "[ParamNames]\ns=paramfile_000.ini\n");
    sets.ReadParamNames();
    // Writes a set file with a valid new mask in front of the sections under test. If a refused
    // set still reached the page, "*.new" would show there.
    auto write = [&](const std::string& size, const std::string& date) {
        dir.File("paramfile_000.ini",
                 "[ParFiles]\n0=*.new\n[ParSize]\n" + size + "[ParDate]\n" + date);
    };
    write(
        "ParSizeType=Specific\nParSizeFrom=-3\nParSizeMeasureFrom=bytes\nParSizeCompare=Larger\n",
        "ParDateType=SPECIFIC\nParDateFrom=2011-03-01\nParTimeFrom=14:30\nParDateCompare=Before\n");
    // "Larger" alone is taken for the "larger than" that saving writes, and the words match in any
    // case. A negative size is kept as it is.
    ASSERT_EQ(Load("s"), ParamResult::Ok);
    EXPECT_EQ(pages->Extended.Size.Comparison, kSizeLarger);
    EXPECT_EQ(+pages->Extended.Size.Value, -3);
    EXPECT_EQ(pages->Extended.Date.Comparison, kDateBefore);
    EXPECT_EQ(+pages->Extended.Date.Date, EncodeDate(2011, 3, 1));
    EXPECT_EQ(+DateTimeToMs(pages->Extended.Date.Time), DateTimeToMs(EncodeTime(14, 30)));
    // The range fields have no value in a single-date set, so they become the present moment.
    EXPECT_EQ(+pages->Extended.Date.FirstDate, kNow);

    struct Case {
        std::string size, date, message;
    } cases[] = {
        {"ParSizeType=range\nParSizeFrom=1\nParSizeMeasureFrom=KB\nParSizeTo=2\n"
         "ParSizeMeasureTo=TB\n",
         "", "Invalid value in getMeasureType!"},
        {"ParSizeType=specific\nParSizeMeasureFrom=KB\nParSizeCompare=bigger\n", "",
         "Invalid value in getCompareType!"},
        {"", "ParDateType=specific\nParDateCompare=later\n", "Invalid value in getCompareType2!"},
    };
    // Each of these has one word that is not known: the unit TB, "bigger" and "later". One is
    // enough to refuse the whole set with its own message.
    for (const auto& c : cases) {
        pages->Extended.Masks = {"*.keep"};
        msgs.Clear();
        write(c.size, c.date);
        EXPECT_EQ(Load("s"), ParamResult::BadValue);
        EXPECT_EQ(msgs.Errors, std::vector<std::string>{c.message});
        EXPECT_EQ(pages->Extended.Masks, std::vector<std::string>{"*.keep"}); // the page keeps it
    }

    // A missing date reads as now, a broken time as 00:00, an unknown type as none.
    write("ParSizeType=huge\n", "ParDateType=range\nParTimeFrom=25:00\nParDateTo=2011-02-30\n");
    // The day 2011-02-30 does not exist and reads as if it were missing. Unlike an unknown unit or
    // comparison, an unknown type is no reason to refuse the set.
    ASSERT_EQ(Load("s"), ParamResult::Ok);
    EXPECT_EQ(pages->Extended.Size.Type, kCriterionNone);
    EXPECT_EQ(+pages->Extended.Date.FirstDate, kNow);
    EXPECT_EQ(+pages->Extended.Date.LastDate, kNow);
    EXPECT_EQ(+pages->Extended.Date.FirstTime, 0);
}

TEST_F(SetsFixture, DamagedSetFilesLoadWhatTheyCan) {
    dir.File("skrPar.ini", "[ParamNames]\ns=paramfile_000.ini\n");
    sets.ReadParamNames();
    std::string junk;
    // 7919 is odd, so any 256 steps in a row run through all 256 byte values, with zero bytes,
    // line breaks and brackets among them.
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 256);
    std::string longMask(5000, 'm');
    dir.File("paramfile_000.ini", junk + "\n[ParFiles]\n0=*.ok\n1=\n2=" + longMask + "\n" + junk +
                                      "\n[ParPaths]\n0=/a/\n0_ParPathSearch=1\n0_ParPathSub=yes\n" +
                                      "1=/" + std::string(400, 'p') + "/\n1_x=1\n1_y=1\n" +
                                      std::string("2=/c\0/d/\n", 9) + "2_x=1\n2_y=1\n3=/b\n");
    ASSERT_EQ(Load("s"), ParamResult::Ok);
    // At least two, because the junk that follows the masks can itself contain lines that read as
    // entries.
    ASSERT_GE(pages->Extended.Masks.size(), 2u);
    EXPECT_EQ(pages->Extended.Masks[0], "*.ok");
    // The empty entry 1 is dropped, so the long mask from entry 2 moves up to this place.
    EXPECT_EQ(pages->Extended.Masks[1], std::string(200, 'm')); // cut to its slot
    // The folder too long for its slot is left out, and so is one with a zero byte (cut at it,
    // it would name another folder, without its trailing "/"); a folder gets its trailing "/".
    EXPECT_EQ(pages->Extended.Folders,
              (std::vector<FolderRow>{{"/a/", true, false}, {"/b/", false, false}}));
}

TEST_F(SetsFixture, SetFileNamesOfAnotherFormAreNeverUsed) {
    std::string victim = dir.File("victim.ini", "precious");
    dir.File("skrPar.ini", "[ParamNames]\nevil=victim.ini\nworse=../victim.ini\n");
    sets.ReadParamNames();
    // The file exists and could be read, but its name does not have the set form, so loading
    // answers as if it could not be opened.
    EXPECT_EQ(Load("evil"), ParamResult::CannotOpen);
    EXPECT_EQ(msgs.Errors.back(), "Load Parameters - Cannot open " + Set("victim.ini") + ".");

    // Saving under the listed name does not write to victim.ini. The entry is pointed at the first
    // free set file instead.
    ASSERT_EQ(Save("evil"), ParamResult::Ok); // gets a set file of its own
    EXPECT_EQ(sets.FileOf("evil"), "paramfile_000.ini");
    EXPECT_EQ(Slurp(victim), "precious");

    // The answer that the confirmation question will get. Deleting then drops the name from the
    // list and leaves the file it pointed to alone.
    msgs.Answers = {true};
    sets.Text = "worse";
    EXPECT_EQ(sets.DeleteParamSet(), ParamResult::Ok);
    EXPECT_EQ(Slurp(victim), "precious");
    EXPECT_EQ(Slurp(Set("skrPar.ini")), "[ParamNames]\nevil=paramfile_000.ini\n");
}

TEST_F(SetsFixture, NamesAndMessages) {
    EXPECT_EQ(Save("  "), ParamResult::EmptyName);
    EXPECT_EQ(Load(""), ParamResult::EmptyName);
    EXPECT_EQ(Load("nothing"), ParamResult::NoSuchName);
    EXPECT_EQ(msgs.Errors, (std::vector<std::string>{"Enter a name.", "Enter a name.",
                                                     "Parameter name doesn't exist."}));
    // These could not stand as a key in the list file: one would be split at its equals sign, the
    // others read as a section or a comment.
    for (const char* bad : {"a=b", "[x]", ";x"}) {
        msgs.Clear();
        EXPECT_EQ(Save(bad), ParamResult::BadName) << bad;
        EXPECT_EQ(msgs.Errors.size(), 1u);
    }
    // None of the refused names so far may have created the list file.
    EXPECT_FALSE(Exists(Set("skrPar.ini")));
    EXPECT_EQ(Save(std::string(60, 'n')), ParamResult::Ok);
    // The name of 60 characters is cut to 50 and saved, not refused.
    EXPECT_EQ(sets.Names(), std::vector<std::string>{std::string(50, 'n')});

    // A folder whose name holds a line break cannot be written to a set.
    msgs.Clear();
    pages->Extended.Folders = {{"/a\nb/", true, true}};
    // The line break would split the entry in two, so the save fails as a whole and the name does
    // not enter the list either.
    EXPECT_EQ(Save("lines"), ParamResult::BadValue);
    EXPECT_EQ(msgs.Errors.size(), 1u);
    EXPECT_FALSE(sets.FileOf("lines"));
}

TEST_F(SetsFixture, AtMost100Names) {
    std::string list = "[ParamNames]\n";
    for (int i = 0; i < 100; ++i) list += "n" + std::to_string(i) + "=" + SetFileName(i) + "\n";
    dir.File("skrPar.ini", list);
    sets.ReadParamNames();
    EXPECT_EQ(Save("one more"), ParamResult::TooMany);
    EXPECT_EQ(msgs.Errors, std::vector<std::string>{"Max. number of parameter names reached."});
    // The limit concerns new names only. The set file of n42 did not exist before, so the save
    // creates it under its listed number.
    EXPECT_EQ(Save("n42"), ParamResult::Ok); // a known name still saves
    EXPECT_TRUE(Exists(Set("paramfile_042.ini")));
}

TEST_F(SetsFixture, DeletingASet) {
    sets.Text = "x";
    // This call asks no question: the list checked further down holds a single "Delete?", the one
    // from the declined call.
    EXPECT_EQ(sets.DeleteParamSet(), ParamResult::NotConfirmed); // no names at all
    ASSERT_EQ(Save("keep"), ParamResult::Ok);
    ASSERT_EQ(Save("drop"), ParamResult::Ok);
    ASSERT_TRUE(Exists(Set("paramfile_001.ini")));

    msgs.Answers = {false};
    sets.Text = "drop";
    EXPECT_EQ(sets.DeleteParamSet(), ParamResult::NotConfirmed);
    EXPECT_EQ(msgs.Questions, std::vector<std::string>{"Delete?"});
    EXPECT_TRUE(Exists(Set("paramfile_001.ini")));

    msgs.Answers = {true};
    EXPECT_EQ(sets.DeleteParamSet(), ParamResult::Ok);
    EXPECT_FALSE(Exists(Set("paramfile_001.ini")));
    EXPECT_EQ(sets.Names(), std::vector<std::string>{"keep"});
    // The deleted name also leaves Text, so repeating the call does not start from it.
    EXPECT_EQ(sets.Text, "");
    EXPECT_EQ(Slurp(Set("skrPar.ini")), "[ParamNames]\nkeep=paramfile_000.ini\n");

    // A set whose file is gone: loading says so and the page keeps its contents.
    unlink(Set("paramfile_000.ini").c_str());
    pages->Extended.Masks = {"*.page"};
    msgs.Clear();
    EXPECT_EQ(Load("keep"), ParamResult::CannotOpen);
    EXPECT_EQ(msgs.Errors, std::vector<std::string>{"Load Parameters - Cannot open " +
                                                    Set("paramfile_000.ini") + "."});
    EXPECT_EQ(pages->Extended.Masks, std::vector<std::string>{"*.page"});
}

TEST(ParameterSetFiles, SizeValuesAreWrittenAs32Bits) {
    auto rec = std::make_unique<ExtendedCriteria>(EmptyExtendedCriteria());
    SetZ(rec->Masks[0], "*");
    // The lower bound is 2 to the power of 32, plus 5. Its low 32 bits are 5, and that is what the
    // file gets, while -2 fits and keeps its sign.
    rec->Size = {kCriterionRange, 0, 0, 0, (int64_t(1) << 32) + 5, -2, kUnitBytes, kUnitGB};
    auto ini = SetFileFromRecord(*rec, ListKind::Files, nullptr);
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->Get("ParSize", "ParSizeFrom"), "5");
    EXPECT_EQ(ini->Get("ParSize", "ParSizeTo"), "-2");
    // Reading back gives the shortened number, so such a bound does not survive the round trip.
    // Both conversions accept a null pointer where the error text would go.
    auto back = RecordFromSetFile(*ini, ListKind::Files, kNow, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(+back->Size.Lower, 5);
    EXPECT_EQ(+back->Size.Upper, -2);
    EXPECT_EQ(back->Size.UpperUnit, kUnitGB);

    // The type is a range, so the unit of the upper bound has to be written as a word. Code 9 has
    // none, and the conversion returns nothing and fills the error text.
    rec->Size.UpperUnit = 9; // no unit
    std::string error;
    EXPECT_FALSE(SetFileFromRecord(*rec, ListKind::Files, &error));
    EXPECT_EQ(error, "Invalid value in getMeasureText!");
}

} // namespace
} // namespace skr
