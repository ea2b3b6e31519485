// Crash consistency, by killing: each operation runs in a child process over the core, which is
// killed with SIGKILL at a random moment of its work, 200 times; after each kill the files must
// be in a state the operation allows (a source whole at its source or whole at its target, never
// neither, never a partial file under a user's name; a stored file the old or the new state).
#include "base/FileSystem.h"
#include "results/FileOps.h"
#include "results/ListExport.h"
#include "settings/SettingsStore.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace skr;
using skr::test::TempDir;

namespace {

constexpr int kKills = 200;

std::string ReadAll(const std::string& path, bool* exists = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (exists) *exists = static_cast<bool>(in);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

std::string Pattern(size_t size, char seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 31 % 251);
    return s;
}

// Runs `operation` in a child, kills it at a random moment of about the time one whole run
// takes (measured first; an endless operation gives its own bound `within`), and returns how
// many of the runs ended before the kill (the check runs after every one).
int KillAtRandom(const char* what, std::chrono::microseconds within,
                 const std::function<void()>& prepare, const std::function<void()>& operation,
                 const std::function<void(int run)>& check) {
    std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>{}(what)));
    if (within.count() == 0) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            operation();
            _exit(0);
        }
        waitpid(pid, nullptr, 0);
        within = std::chrono::duration_cast<std::chrono::microseconds>(
            (std::chrono::steady_clock::now() - start) * 6 / 5);
        if (within.count() < 1) within = std::chrono::microseconds(1);
    }
    int finished = 0;
    for (int run = 0; run < kKills && !::testing::Test::HasFatalFailure(); ++run) {
        prepare();
        pid_t pid = fork();
        if (pid == 0) {
            operation();
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % within.count()));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) ++finished;
        check(run);
    }
    std::printf("%s: %d kills within %lld us, %d runs ended before the kill\n", what,
                kKills - finished, static_cast<long long>(within.count()), finished);
    return finished;
}

// The names in a folder that are not the program's own temporary names (".skr-").
std::vector<std::string> UserNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : skr::test::Entries(folder))
        if (e.rfind(".skr-", 0) != 0) names.push_back(e);
    return names;
}

} // namespace

// A copy and a move (within the volume and onto another, a small tmpfs) of a 4 MB file: the
// source stays whole, or (a move) is whole at the target; the target is absent or whole.
TEST(KillHarness, CopyAndMove) {
    TempDir t;
    skr::test::SmallFs other("16m");
    const std::string data = Pattern(4 << 20, 'a');
    const std::string src = t.Folder("src") + "file.bin";
    struct Case {
        const char* what;
        std::string targetFolder;
        bool move;
    };
    std::vector<Case> cases = {{"copy", t.Folder("dst"), false}, {"move", t.Folder("dst2"), true}};
    if (other.Mounted()) cases.push_back({"move across volumes", other.Path(), true});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dst = c.targetFolder + "file.bin";
        auto prepare = [&] {
            unlink(dst.c_str());
            if (ReadAll(src) != data) WriteAll(src, data);
        };
        KillAtRandom(
            c.what, std::chrono::microseconds(0), prepare,
            [&] {
                if (c.move)
                    MoveOrCopyFile(src, dst, false);
                else
                    CopyFileData(src, dst, false);
            },
            [&](int run) {
                bool atSource = false, atTarget = false;
                std::string s = ReadAll(src, &atSource), d = ReadAll(dst, &atTarget);
                if (atSource) {
                    EXPECT_TRUE(s == data) << "source changed, run " << run;
                }
                if (atTarget) {
                    EXPECT_TRUE(d == data) << "partial target, run " << run;
                }
                EXPECT_TRUE(atSource || atTarget) << "the file is gone, run " << run;
                if (!c.move) {
                    EXPECT_TRUE(atSource) << "run " << run;
                }
                auto names = UserNames(c.targetFolder);
                EXPECT_LE(names.size(), 1u) << "run " << run;
            });
    }
}

// "Save List..." writes its file atomically: after a kill it holds the old list or the new one.
TEST(KillHarness, SaveList) {
    TempDir t;
    const std::string file = t.Path() + "list.csv";
    const std::string before = Pattern(1 << 20, 'o'), after = Pattern(2 << 20, 'n');
    KillAtRandom(
        "save list", std::chrono::microseconds(0), [&] { WriteAll(file, before); },
        [&] {
            WriteFileAtomically(file, [&](std::ostream& out) {
                // Written in pieces, as the list writer does.
                for (size_t at = 0; at < after.size(); at += 4096)
                    out.write(after.data() + at, 4096);
                return true;
            });
        },
        [&](int run) {
            std::string now = ReadAll(file);
            EXPECT_TRUE(now == before || now == after)
                << "a torn list of " << now.size() << ", run " << run;
            EXPECT_EQ(UserNames(t.Path()).size(), 1u) << "run " << run;
        });
}

// The record store: a record of several pages written again and again with one of two
// contents; after a kill it reads back as one of them, whole.
TEST(KillHarness, RecordStore) {
    TempDir t;
    const std::string file = t.Path() + "SKR_V500.CFG";
    const std::string a = Pattern(48 << 10, 'A'), b = Pattern(48 << 10, 'B');
    {
        SettingsStore store(file);
        ASSERT_TRUE(store.Valid());
        ASSERT_TRUE(store.WriteRec("record", a.data(), a.size()));
        ASSERT_TRUE(store.WriteRec("other", b.data(), 100));
    }
    int torn = 0;
    KillAtRandom(
        "record store", std::chrono::microseconds(3000), [] {},
        [&] {
            SettingsStore store(file);
            for (int i = 0;; ++i) {
                const std::string& x = i % 2 ? a : b;
                store.WriteRec("record", x.data(), x.size());
            }
        },
        [&](int run) {
            SettingsStore store(file, SettingsStore::Mode::Reader);
            ASSERT_TRUE(store.Valid()) << "run " << run;
            std::string back(a.size(), '\0');
            ASSERT_TRUE(store.ReadRec("record", back.data(), back.size())) << "run " << run;
            if (back != a && back != b) {
                size_t at = 0;
                const std::string& like = back[0] == a[0] ? a : b;
                while (at < back.size() && back[at] == like[at]) ++at;
                if (torn++ < 3)
                    std::printf("torn record: like %c up to byte %zu of %zu\n", like[0], at,
                                back.size());
            }
            std::string other(100, '\0');
            ASSERT_TRUE(store.ReadRec("other", other.data(), 100));
            EXPECT_EQ(other, b.substr(0, 100)) << "run " << run;
        });
    EXPECT_EQ(torn, 0) << "records read back half old, half new";
}
