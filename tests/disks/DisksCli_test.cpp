// seekraft-cli disks: the drive list in its output formats.
#include "base/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace skr {
namespace {

// SEEKRAFT_CLI has to expand to a string; each command is this text followed by its arguments,
// which therefore begin with a space.
const std::string kCli = SEEKRAFT_CLI;

TEST(DisksCli, ListsTheVolumeOfATempFolderInEveryFormat) {
    test::TempDir dir;
    std::string drive = DriveOfPath(dir.Path());
    std::string out, err;
    ASSERT_EQ(test::Run(kCli + " disks --format json", &out, &err), 0) << err;
    std::istringstream lines(out);
    std::string line;
    bool found = false;
    int n = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("{\"name\":\"", 0), 0u) << line;
        EXPECT_EQ(line.back(), '}');
        // The increment sits inside the check, so the numbers must run 0, 1, 2 in the order of the
        // lines, without a gap.
        EXPECT_NE(line.find("\"number\":" + std::to_string(n++)), std::string::npos) << line;
        // The closing quote makes the match whole: a drive "/" is not taken for "/home/".
        if (line.find("{\"name\":\"" + drive + "\"") == 0) {
            found = true;
            EXPECT_NE(line.find("\"ready\":true"), std::string::npos) << line;
            EXPECT_EQ(line.find("\"totalBytes\":0,"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(found) << drive << "\n" << out;

    ASSERT_EQ(test::Run(kCli + " disks --format text", &out), 0);
    // rfind with position 0 looks only at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind("Drive ", 0), 0u) << out;
    EXPECT_NE(out.find("Volume Serial"), std::string::npos);
    EXPECT_NE(out.find(" GB"), std::string::npos);
    ASSERT_EQ(test::Run(kCli + " disks --format tab", &out), 0);
    EXPECT_EQ(out.rfind("Drive\tType\tCapacity\tFree\tFilesystem\tLabel\tVolume Serial\r\n", 0),
              0u);
}

TEST(DisksCli, BadArgumentsAreUsageErrors) {
    std::string out, err;
    EXPECT_EQ(test::Run(kCli + " disks --bogus", &out, &err), 2);
    EXPECT_NE(err.find("--bogus"), std::string::npos);
    EXPECT_EQ(test::Run(kCli + " disks --format xml", &out, &err), 2);
    // Here --format comes last and has no value, which must end with status 2 just as the unknown
    // value "xml" does.
    EXPECT_EQ(test::Run(kCli + " disks --format", &out, &err), 2);
    EXPECT_EQ(test::Run(kCli + " disks --help", &out), 0);
    EXPECT_NE(out.find("Usage: seekraft-cli disks"), std::string::npos);
}

} // namespace
} // namespace skr
