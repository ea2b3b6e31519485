// Crash consistency, by killing: each operation runs in a child process over the core, which is
// killed with SIGKILL at a random moment of its work, 200 times; after each kill the files must
// be in a state the operation allows (a source whole at its source or whole at its target, never
// neither, never a partial file under a user's name; a stored file the old or the new state),
// and the start-up clean-up must leave the work folder with nothing of the killed process.
#include "base/FileSystem.h"
#include "results/FileOps.h"
#include "results/ListExport.h"
#include "results/RenameFile.h"
#include "results/Trash.h"
#include "settings/ParameterSets.h"
#include "settings/SettingsStore.h"
#include "tests/results/ResultListFixture.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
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
#include <utility>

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
// takes (measured first, the fastest of three; an endless operation gives its own bound `within`),
// and returns how many of the runs ended before the kill (the check runs after every one).
int KillAtRandom(const char* what, std::chrono::microseconds within,
                 const std::function<void()>& prepare, const std::function<void()>& operation,
                 const std::function<void(int run)>& check) {
    std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>{}(what)));
    // A work folder of the run's own, which the children inherit.
    TempDir work;
    SetWorkFolder(work.Path());
    struct Restore {
        ~Restore() { SetWorkFolder(DefaultWorkFolder()); }
    } restore;
    if (within.count() == 0) {
        // The fastest of three whole runs: the first is slowed by a cold cache.
        within = std::chrono::microseconds::max();
        for (int i = 0; i < 3; ++i) {
            prepare();
            auto start = std::chrono::steady_clock::now();
            pid_t pid = fork();
            if (pid == 0) {
                operation();
                _exit(0);
            }
            waitpid(pid, nullptr, 0);
            within = std::min(within, std::chrono::duration_cast<std::chrono::microseconds>(
                                          (std::chrono::steady_clock::now() - start) * 6 / 5));
        }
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
        // The next start's clean-up: what the killed child left (aged past the guard for the
        // files of a running search) goes, and nothing of the program's names stays.
        for (const auto& e : skr::test::Entries(work.Path()))
            skr::test::SetMTime(work.Path() + e, time(nullptr) - 60);
        RemoveLeftoverTempFiles();
        for (const auto& e : skr::test::Entries(work.Path()))
            ADD_FAILURE() << what << ": left in the work folder after run " << run << ": " << e;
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

// Delete to the trash, of a file on the home trash's volume: the file is whole in place, or
// whole in the trash's files/ with its info file naming where it was. An info file without its
// entry (a kill between the two steps) may stay, but whole: the trash lists it as it should be.
TEST(KillHarness, Trash) {
    TempDir t;
    const std::string data = Pattern(1 << 20, 't');
    const std::string src = t.Folder("docs") + "report.txt";
    const std::string trash = t.Path() + "data/Trash/";
    setenv("XDG_DATA_HOME", (t.Path() + "data").c_str(), 1);
    auto prepare = [&] {
        skr::test::Run("rm -rf " + skr::test::ShellQuote(trash));
        if (ReadAll(src) != data) WriteAll(src, data);
    };
    KillAtRandom(
        "trash", std::chrono::microseconds(0), prepare, [&] { Trash().MoveToTrash(src); },
        [&](int run) {
            bool inPlace = false, trashed = false;
            std::string s = ReadAll(src, &inPlace),
                        d = ReadAll(trash + "files/report.txt", &trashed);
            EXPECT_TRUE(inPlace != trashed)
                << "in place " << inPlace << ", in the trash " << trashed << ", run " << run;
            if (inPlace) {
                EXPECT_TRUE(s == data) << "run " << run;
            }
            if (trashed) {
                EXPECT_TRUE(d == data) << "run " << run;
            }
            bool info = false;
            std::string i = ReadAll(trash + "info/report.txt.trashinfo", &info);
            if (trashed) {
                EXPECT_TRUE(info) << "a trashed file without its info, run " << run;
            }
            if (info) {
                EXPECT_EQ(
                    i.rfind("[Trash Info]\nPath=" + TrashInfoPathText(src) + "\nDeletionDate=", 0),
                    0u)
                    << "a torn info file \"" << i << "\", run " << run;
                EXPECT_TRUE(!i.empty() && i.back() == '\n') << "run " << run;
            }
            if (skr::test::Entries(trash + "info").size() > 1) {
                ADD_FAILURE() << "more than one info file, run " << run;
            }
        });
    unsetenv("XDG_DATA_HOME");
}

// Overwrite-delete: what a user can rely on is that the name holds the old, whole content or
// is gone; the overwriting happens under a fresh hidden name of the folder ("$xxx" ... ".tmp"),
// so a kill can leave the partly overwritten data only under such a name, never as the file.
TEST(KillHarness, OverwriteDelete) {
    TempDir t;
    const std::string data = Pattern(1 << 20, 's');
    const std::string folder = t.Folder("secret");
    const std::string src = folder + "letter.txt";
    auto prepare = [&] {
        for (const auto& e : skr::test::Entries(folder)) unlink((folder + e).c_str());
        WriteAll(src, data);
    };
    KillAtRandom(
        "overwrite-delete", std::chrono::microseconds(0), prepare, [&] { SecureDeleteFile(src); },
        [&](int run) {
            bool exists = false;
            std::string s = ReadAll(src, &exists);
            if (exists) {
                EXPECT_TRUE(s == data)
                    << "a half-overwritten file under the user's name, run " << run;
            }
            for (const auto& e : skr::test::Entries(folder))
                if (e != "letter.txt") {
                    EXPECT_TRUE(e.rfind("$xxx", 0) == 0 && !exists)
                        << "left: " << e << ", run " << run;
                }
        });
}

// Rename of a result row's file, back and forth without end: the file is whole under exactly
// one of its two names.
TEST(KillHarness, Rename) {
    TempDir t;
    skr::rtest::FakeUiPlus ui;
    const std::string data = Pattern(256 << 10, 'r');
    const std::string folder = t.Folder("d");
    const std::string names[2] = {"before.txt", "after.txt"};
    WriteAll(folder + names[0], data);
    KillAtRandom(
        "rename", std::chrono::microseconds(3000), [] {},
        [&] {
            for (int i = 0;; ++i) {
                const std::string& from = names[i % 2];
                if (access((folder + from).c_str(), F_OK) != 0) continue;
                RenameFile r(skr::rtest::RecOf(folder + from), skr::rtest::FixturePaths());
                r.Rename(names[(i + 1) % 2]);
            }
        },
        [&](int run) {
            auto left = skr::test::Entries(folder);
            ASSERT_EQ(left.size(), 1u) << "run " << run;
            EXPECT_TRUE(left[0] == names[0] || left[0] == names[1]) << left[0];
            EXPECT_TRUE(ReadAll(folder + left[0]) == data) << "run " << run;
        });
}

// Saving a parameter set: a set saved again with other criteria, then a new set; each set file
// and the name list "skrPar.ini" read back as the old or the new state.
TEST(KillHarness, ParameterSet) {
    TempDir t;
    skr::test::RecordingMessages messages;
    const std::string data = t.Folder("data");
    SettingsStore store(data + "SKR_V500.CFG");
    PageStates pages(store);
    auto state = [&](int n) {
        pages.Extended = DefaultExtendedPage(ListKind::Files, {}, 0);
        for (int i = 0; i < 20; ++i)
            pages.Extended.Masks.push_back("*." + std::to_string(n) + "_" + std::to_string(i));
        pages.Extended.Folders = {{"/srv/" + std::to_string(n) + "/", true, true}};
    };
    auto save = [&](const char* name) {
        ParameterSets sets(data);
        sets.ReadParamNames();
        sets.Text = name;
        return sets.SaveParamSet(pages, ListKind::Files);
    };
    // The old state: "mine" with the first criteria; the new one: "mine" with the second and
    // "more" added.
    state(1);
    ASSERT_EQ(save("mine"), ParamResult::Ok);
    const std::string oldList = ReadAll(data + kParamNamesFile);
    const std::string oldMine = ReadAll(data + SetFileName(0));
    state(2);
    ASSERT_EQ(save("mine"), ParamResult::Ok);
    ASSERT_EQ(save("more"), ParamResult::Ok);
    const std::string newList = ReadAll(data + kParamNamesFile);
    const std::string newMine = ReadAll(data + SetFileName(0));
    const std::string newMore = ReadAll(data + SetFileName(1));
    ASSERT_NE(oldMine, newMine);
    ASSERT_NE(oldList, newList);
    KillAtRandom(
        "parameter set", std::chrono::microseconds(0),
        [&] {
            unlink((data + SetFileName(1)).c_str());
            WriteAll(data + kParamNamesFile, oldList);
            WriteAll(data + SetFileName(0), oldMine);
            state(2);
        },
        [&] {
            save("mine");
            save("more");
        },
        [&](int run) {
            std::string list = ReadAll(data + kParamNamesFile);
            std::string mine = ReadAll(data + SetFileName(0));
            bool more = false;
            std::string moreText = ReadAll(data + SetFileName(1), &more);
            EXPECT_TRUE(list == oldList || list == newList) << "a torn list, run " << run;
            EXPECT_TRUE(mine == oldMine || mine == newMine) << "a torn set, run " << run;
            // A new set's file is written before its name: whole whenever it is there.
            if (more) {
                EXPECT_TRUE(moreText == newMore) << "a torn new set, run " << run;
            }
            if (list == newList) {
                EXPECT_TRUE(more && mine == newMine) << "run " << run;
            }
            for (const auto& e : UserNames(data))
                EXPECT_TRUE(e == kParamNamesFile || e == SetFileName(0) || e == SetFileName(1) ||
                            e.rfind("SKR_V500.CFG", 0) == 0)
                    << "left: " << e << ", run " << run;
        });
}
