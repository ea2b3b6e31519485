// Paths of any length: a file below folders longer than PATH_MAX is made, read, renamed and
// removed through PathAt; a short path goes through unchanged.
#include "base/FileSystem.h"
#include "base/PathAt.h"
#include "tests/support/TestSupport.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {
namespace {

TEST(PathAt, ReachesFilesBeyondPathMax) {
    test::TempDir dir;
    for (size_t length :
         {size_t(300), size_t(PATH_MAX - 10), size_t(PATH_MAX + 1), size_t(3 * PATH_MAX)}) {
        // Each round passes its own letter, for example 300 % 26 = 14 gives 'o'.
        const std::string folder = test::DeepFolder(dir.Path(), length, 'a' + length % 26);
        const std::string file = folder + "data.txt";
        ASSERT_GE(folder.size(), length);
        test::WriteAt(file, "whole");
        EXPECT_EQ(test::ReadAt(file), "whole") << file.size();
        {
            PathAt at(file);
            // PATH_MAX includes the closing null, so a path of PATH_MAX - 1 characters still goes
            // through whole, relative to AT_FDCWD; from PATH_MAX on, Dir() must be something else.
            EXPECT_EQ(at.Dir() == AT_FDCWD, file.size() < PATH_MAX);
            struct stat st;
            ASSERT_EQ(fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW), 0) << errno;
            EXPECT_EQ(st.st_size, 5);
            // The plain call refuses what PathAt reaches.
            if (file.size() >= PATH_MAX) {
                EXPECT_NE(lstat(file.c_str(), &st), 0);
            }
        }
        // Both names lie in the same deep folder, so in the long rounds source and target are each
        // beyond the limit.
        EXPECT_TRUE(RenameNoReplace(file, folder + "moved.txt"));
        EXPECT_EQ(test::ReadAt(folder + "moved.txt"), "whole");
        EXPECT_EQ(FileSizeOf(folder + "moved.txt"), 5);
        EXPECT_TRUE(ForceDeleteFile(folder + "moved.txt"));
        EXPECT_EQ(test::ReadAt(folder + "moved.txt"), "(missing)");
    }
}

TEST(PathAt, MissingFolderOnTheWay) {
    test::TempDir dir;
    const std::string deep = test::DeepFolder(dir.Path(), PATH_MAX + 100);
    // Swapping the last letter and "/" of the existing folder for "x/" makes the path leave the
    // real chain only near its end. The 300-letter name after it also exceeds the usual limit of
    // 255 bytes for one name.
    const std::string missing =
        deep.substr(0, deep.size() - 2) + "x/" + std::string(300, 'y') + "/f";
    PathAt at(missing);
    struct stat st;
    // The constructor returns no result, so a folder that can't be reached shows up as the failure
    // of the call that uses Dir() and Name().
    EXPECT_NE(fstatat(at.Dir(), at.Name(), &st, 0), 0);
    EXPECT_FALSE(ForceDeleteFile(missing));
}

} // namespace
} // namespace skr
