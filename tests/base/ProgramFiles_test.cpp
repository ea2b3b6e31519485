// Where the program finds its own files: beside the executable in the build tree, below
// <prefix>/lib/seekraft/ and <prefix>/share/seekraft/ when installed as <prefix>/bin/.
#include "base/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace skr {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFiles, InstalledLayoutOnlyBelowABinFolderWithTheProgramsFolders) {
    test::TempDir t;
    const std::string p = t.Path();
    t.Folder("usr/bin");
    t.Folder("usr/lib/seekraft");
    t.Folder("usr/share/seekraft");
    t.Folder("half/bin");
    t.Folder("half/share/seekraft");
    t.Folder("build/bin-not");
    t.File("nolib/bin/x");
    t.File("nolib/lib/seekraft", "a file, not a folder");
    struct Case {
        std::string folder;
        std::string libraries, data;
    } cases[] = {
        {p + "usr/bin/", p + "usr/lib/seekraft/", p + "usr/share/seekraft/"},
        {p + "usr/bin", p + "usr/lib/seekraft/", p + "usr/share/seekraft/"},
        // Each kind is looked up by itself; what is missing lies beside the executable.
        {p + "half/bin/", p + "half/bin/", p + "half/share/seekraft/"},
        {p + "nolib/bin/", p + "nolib/bin/", p + "nolib/bin/"},
        // Not named "bin": the build tree or an unpacked folder.
        {p + "usr/", p + "usr/", p + "usr/"},
        {p + "build/bin-not/", p + "build/bin-not/", p + "build/bin-not/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramFilesFolder(ProgramFiles::Libraries, c.folder), c.libraries) << c.folder;
        EXPECT_EQ(ProgramFilesFolder(ProgramFiles::Data, c.folder), c.data) << c.folder;
    }
    // The running test program lives in the build tree.
    EXPECT_EQ(ProgramFilesFolder(ProgramFiles::Libraries), ProgramFolder());
    EXPECT_EQ(ProgramFilesFolder(ProgramFiles::Data), ProgramFolder());
}

// The command-line program copied into both layouts reads its "skr.ini" from its data folder
// (here: the data folder with a parameter set it names), and by default leaves out its own
// library folder, not the folder of the executable.
TEST(ProgramFiles, CopiedProgramFindsItsSettingsInEitherLayout) {
    test::TempDir t;
    const std::string p = t.Path();
    t.File("data/skrPar.ini", "[ParamNames]\nMarker set=paramfile_001.ini\n");
    const std::string ini = "[MAIN]\ndataPath=" + p + "data\n";
    t.File("usr/share/seekraft/skr.ini", ini);
    t.File("usr/lib/seekraft/filters/own.so", "x");
    t.File("flat/skr.ini", ini);
    const std::string installed = p + "usr/bin/seekraft-cli";
    const std::string flat = p + "flat/seekraft-cli";
    fs::create_directories(p + "usr/bin");
    fs::copy_file(SEEKRAFT_CLI, installed);
    fs::copy_file(SEEKRAFT_CLI, flat);
    const std::string env = "XDG_CONFIG_HOME=" + test::ShellQuote(p + "config") + " ";
    for (const auto& exe : {installed, flat}) {
        std::string out, err;
        ASSERT_EQ(test::Run(env + test::ShellQuote(exe) + " params list", &out, &err), 0)
            << exe << "\n"
            << err;
        EXPECT_EQ(out, "Marker set\n") << exe;
    }
    std::string out, err;
    ASSERT_EQ(test::Run(env + test::ShellQuote(installed) + " find --format tab -m '*' " +
                            test::ShellQuote(p + "usr"),
                        &out, &err),
              0)
        << err;
    EXPECT_NE(out.find("seekraft-cli\t" + p + "usr/bin/"), std::string::npos) << out;
    EXPECT_NE(out.find("skr.ini\t" + p + "usr/share/seekraft/"), std::string::npos) << out;
    EXPECT_EQ(out.find("own.so"), std::string::npos) << out;
}

// The program folder as a default exclusion never hides a bin/ folder: installed without its
// library folder, a search of the prefix still lists the programs in <prefix>/bin/.
TEST(ProgramFiles, TheDefaultExclusionNeverHidesABinFolder) {
    test::TempDir t;
    const std::string p = t.Path();
    t.Folder("usr/bin");
    t.Folder("usr/lib/seekraft");
    t.Folder("bare/bin");
    t.Folder("bare/share/seekraft");
    EXPECT_EQ(ProgramExclusionFolder(p + "usr/bin/"), p + "usr/lib/seekraft/");
    EXPECT_EQ(ProgramExclusionFolder(p + "bare/bin/"), "");
    EXPECT_EQ(ProgramExclusionFolder(p + "build/"), p + "build/");

    t.File("bare/bin/other-program", "x");
    const std::string cli = p + "bare/bin/seekraft-cli";
    fs::copy_file(SEEKRAFT_CLI, cli);
    std::string out, err;
    ASSERT_EQ(test::Run("XDG_CONFIG_HOME=" + test::ShellQuote(p + "config") + " " +
                            test::ShellQuote(cli) + " find --format tab " +
                            test::ShellQuote(p + "bare"),
                        &out, &err),
              0)
        << err;
    EXPECT_NE(out.find("seekraft-cli\t" + p + "bare/bin/"), std::string::npos) << out;
    EXPECT_NE(out.find("other-program\t" + p + "bare/bin/"), std::string::npos) << out;
}

} // namespace
} // namespace skr
