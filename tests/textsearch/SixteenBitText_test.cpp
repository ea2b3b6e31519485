// Text files stored as 16-bit characters, written by iconv: seekraft-cli text finds their
// words by the case rules of 8-bit text, in both byte orders, with and without a byte-order
// mark; whole-word and hex searches keep to the bytes.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace skr::test;

namespace {

TEST(SixteenBitText, FoundInBothByteOrders) {
    if (!HaveTool("iconv")) GTEST_SKIP() << "needs iconv";
    TempDir t;
    const std::string text = "Grüße aus Köln, ŁÓDŹ and ascii\n";
    t.File("utf8.txt", text);
    const std::string q = ShellQuote(t.Path());
    ASSERT_EQ(skr::test::Run("cd " + q +
                             " && iconv -f UTF-8 -t UTF-16LE utf8.txt > le.txt && "
                             "(printf '\\377\\376'; cat le.txt) > le-bom.txt && "
                             "iconv -f UTF-8 -t UTF-16BE utf8.txt > be.txt && "
                             "(printf '\\376\\377'; cat be.txt) > be-bom.txt"),
              0);
    const std::string cli = "XDG_CONFIG_HOME=/nonexistent-skr-config " + std::string(SEEKRAFT_CLI);
    auto found = [&](const std::string& options) {
        std::string out, err;
        skr::test::Run(cli + " text --format csv " + options + " " + q, &out, &err);
        std::string names;
        for (const char* f : {"utf8.txt", "le.txt", "le-bom.txt", "be.txt", "be-bom.txt"})
            names += out.find(std::string("\n") + f + ",") != std::string::npos ? "1" : "0";
        return names;
    };
    EXPECT_EQ(found("--text köln"), "11111");
    EXPECT_EQ(found("--text KÖLN"), "11111");
    EXPECT_EQ(found("--text łódź"), "11111");
    EXPECT_EQ(found("--text ascii"), "11111");
    EXPECT_EQ(found("--case --text Köln"), "11111");
    EXPECT_EQ(found("--case --text köln"), "00000");
    // Whole words and hex codes compare the bytes: 16-bit text is not found by them.
    EXPECT_EQ(found("--words --text Köln"), "10000");
    EXPECT_EQ(found("--hex 4bc3b6"), "10000");
}

} // namespace
