#include "tests/results/ReflinkFixture.h"
#include "tests/results/ResultListFixture.h"

#include "base/FileSystem.h"
#include "results/DuplicateReplacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <random>

namespace skr::rtest {
namespace {

struct Inode {
    dev_t Dev;
    ino_t Number;
    bool operator==(const Inode& o) const { return Dev == o.Dev && Number == o.Number; }
};
Inode InodeOf(const std::string& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return {st.st_dev, st.st_ino};
}
struct stat StatOf(const std::string& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st;
}

struct RecordingView : IReplaceView {
    std::vector<std::pair<std::string, std::string>> Skipped;
    int64_t Replaced = -1, Gained = -1, SkippedCount = -1;
    std::function<void()> OnCounters;
    void SetCounters(int64_t r, int64_t g, int64_t s) override {
        Replaced = r, Gained = g, SkippedCount = s;
        if (OnCounters) OnCounters();
    }
    void AddSkipped(const std::string& p, const std::string& why) override {
        Skipped.push_back({p, why});
    }
};

// One duplicate list over real files: each inner vector is a group, in list order.
class ReplaceTest : public ::testing::Test {
protected:
    ResultList& Listed(const std::vector<std::vector<std::string>>& groups) {
        std::vector<FoundRecord> recs;
        int32_t g = 0;
        for (const auto& group : groups) {
            ++g;
            for (const auto& path : group) {
                FoundRecord r = path.find(".zip") != std::string::npos
                                    ? Rec(kRecArchived, "a.zip", dir.Path(), 5)
                                    : RecOf(path);
                r.Group = g;
                if (r.Kind == kRecArchived) r.InArchive = 1;
                recs.push_back(r);
            }
        }
        list = ListOf(recs);
        handler = std::make_unique<ResultList>(ListKind::Duplicates, &grid, list.get());
        return *handler;
    }
    DuplicateReplacement& Run(ShareMethod m, KeepRule rule = KeepRule::First, bool dry = false) {
        run = std::make_unique<DuplicateReplacement>(*handler, m);
        run->SetView(&view);
        run->DryRun = dry;
        run->PlanAll(rule);
        run->Run();
        return *run;
    }

    test::TempDir dir;
    FakeUiPlus ui;
    FakeGrid grid;
    RecordingView view;
    std::unique_ptr<RecordList> list;
    std::unique_ptr<ResultList> handler;
    std::unique_ptr<DuplicateReplacement> run;
};

TEST_F(ReplaceTest, HardLinksKeepEveryNameAndFreeTheCopies) {
    const std::string data = Bytes(200000, 1);
    std::string a = dir.File("x/a", data), b = dir.File("y/b", data), c = dir.File("z/c", data);
    std::string other = dir.File("x/o", "other"), other2 = dir.File("y/o", "other");
    test::SetMTime(a, 1000000000);
    test::SetMTime(b, 1100000000);
    chmod(b.c_str(), 0640);
    Listed({{a, b, c}, {other, other2}});
    Run(ShareMethod::HardLink);

    EXPECT_EQ(run->ReplacedCount(), 3);
    EXPECT_EQ(run->SkippedCount(), 0);
    for (const auto& p : {a, b, c}) EXPECT_EQ(ReadAll(p), data) << p;
    EXPECT_TRUE(InodeOf(b) == InodeOf(a));
    EXPECT_TRUE(InodeOf(c) == InodeOf(a));
    EXPECT_TRUE(InodeOf(other2) == InodeOf(other));
    EXPECT_EQ(StatOf(a).st_nlink, 3u);
    // A hard link has the kept file's permissions and time, and its row says so.
    EXPECT_EQ(StatOf(b).st_mode & 0777, StatOf(a).st_mode & 0777);
    EXPECT_EQ(StatOf(b).st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(At(*list, 1).Modified, At(*list, 0).Modified);
    // Two copies of 200,000 bytes went (their blocks: at least their size), and two of 5.
    EXPECT_GE(run->GainedBytes(), 400000);
    EXPECT_EQ(view.Replaced, 3);
    EXPECT_EQ(handler->AttributesText(0), "a---");
    EXPECT_EQ(handler->AttributesText(1), "a--- linked");
    EXPECT_EQ(handler->AttributesText(4), "a--- linked");
    // No name of the work was left behind.
    EXPECT_EQ(test::Entries(dir.Path()).size(), 8u);
}

TEST_F(ReplaceTest, KeepRulesAndTheSelection) {
    const std::string data = Bytes(5000, 2);
    std::string a = dir.File("a", data), b = dir.File("b", data), c = dir.File("c", data);
    test::SetMTime(a, 1200000000);
    test::SetMTime(b, 1300000000); // newest
    test::SetMTime(c, 1100000000); // oldest
    struct Case {
        KeepRule Rule;
        int64_t Kept;
    } cases[] = {{KeepRule::First, 0}, {KeepRule::Newest, 1}, {KeepRule::Oldest, 2}};
    for (const Case& k : cases) {
        Listed({{a, b, c}});
        DuplicateReplacement plan(*handler, ShareMethod::HardLink);
        plan.PlanAll(k.Rule);
        ASSERT_EQ(plan.Groups().size(), 1u);
        EXPECT_EQ(plan.Groups()[0].Kept, k.Kept);
        EXPECT_EQ(plan.Groups()[0].Targets.size(), 2u);
        EXPECT_EQ(plan.SpaceToGain(), 10000);
    }
    // The selection: "all except newest" leaves the newest unselected, and that is kept.
    Listed({{a, b, c}});
    handler->SelectGroupsExcept(true);
    DuplicateReplacement plan(*handler, ShareMethod::HardLink);
    plan.PlanSelected();
    ASSERT_EQ(plan.Groups().size(), 1u);
    EXPECT_EQ(plan.Groups()[0].Kept, 1);
    EXPECT_EQ(plan.Groups()[0].Targets, (std::vector<int64_t>{0, 2}));
    // Only selected files are replaced; a group without a selected file is left out.
    handler->ClearSelection();
    handler->Select(2, true);
    plan.PlanSelected();
    ASSERT_EQ(plan.Groups().size(), 1u);
    EXPECT_EQ(plan.Groups()[0].Kept, 0);
    EXPECT_EQ(plan.Groups()[0].Targets, (std::vector<int64_t>{2}));
    handler->ClearSelection();
    plan.PlanSelected();
    EXPECT_TRUE(plan.Groups().empty());
}

// Every way a target is skipped leaves it as it was: same inode, same content, same mode.
TEST_F(ReplaceTest, SkipsWithTheirReasonsLeaveTheTargetAlone) {
    struct Case {
        const char* Name;
        ShareMethod Method;
        // Changes the files after the plan was made (kept, target).
        std::function<void(const std::string&, const std::string&)> After;
        // Changes them before the list is made.
        std::function<void(const std::string&, const std::string&)> Before;
        ShareResult Expected;
    };
    auto keepTime = [](const std::string& p, const std::function<void()>& change) {
        struct stat st = StatOf(p);
        change();
        struct timespec ts[2] = {st.st_atim, st.st_mtim};
        utimensat(AT_FDCWD, p.c_str(), ts, 0);
    };
    const Case cases[] = {
        {"same size and time, other bytes",
         ShareMethod::HardLink,
         [&](const std::string&, const std::string& t) {
             keepTime(t, [&] { WriteAll(t, std::string(20000, 'z')); });
         },
         {},
         ShareResult::Changed},
        {"other size",
         ShareMethod::HardLink,
         [](const std::string&, const std::string& t) { WriteAll(t, "short"); },
         {},
         ShareResult::Changed},
        {"kept file changed",
         ShareMethod::HardLink,
         [](const std::string& k, const std::string&) { test::SetMTime(k, 1000); },
         {},
         ShareResult::Changed},
        {"other inode with the same bytes and time",
         ShareMethod::HardLink,
         [](const std::string&, const std::string& t) {
             ASSERT_EQ(test::Run("cp -p " + test::ShellQuote(t) + " " + test::ShellQuote(t + ".n") +
                                 " && mv " + test::ShellQuote(t + ".n") + " " +
                                 test::ShellQuote(t)),
                       0);
         },
         {},
         ShareResult::Changed},
        {"target gone",
         ShareMethod::HardLink,
         [](const std::string&, const std::string& t) { unlink(t.c_str()); },
         {},
         ShareResult::Missing},
        {"read-only target",
         ShareMethod::HardLink,
         {},
         [](const std::string&, const std::string& t) { chmod(t.c_str(), 0444); },
         ShareResult::ReadOnlyTarget},
        {"read-only folder",
         ShareMethod::HardLink,
         {},
         [](const std::string&, const std::string& t) { chmod(FolderOf(t).c_str(), 0555); },
         ShareResult::ReadOnlyFolder},
        {"already a hard link",
         ShareMethod::HardLink,
         {},
         [](const std::string& k, const std::string& t) {
             unlink(t.c_str());
             link(k.c_str(), t.c_str());
         },
         ShareResult::AlreadyShared},
        // The work folder of the tests is no file system that clones (ext4 or tmpfs).
        {"clone refused", ShareMethod::Clone, {}, {}, ShareResult::CloneRefused},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        if (c.Expected == ShareResult::CloneRefused && CanClone(d.Path())) {
            std::cout << "[  NOTE    ] " << c.Name
                      << ": left out, the temporary folder's file system clones\n";
            continue;
        }
        const std::string data = Bytes(20000, 3);
        std::string k = d.File("k/keep", data), t = d.File("t/copy", data);
        if (c.Before) c.Before(k, t);
        Listed({{k, t}});
        run = std::make_unique<DuplicateReplacement>(*handler, c.Method);
        run->SetView(&view);
        run->PlanAll(KeepRule::First);
        if (c.After) c.After(k, t);
        const Inode before = InodeOf(t);
        const std::string state = test::State(d.Path());
        run->Run();
        EXPECT_EQ(run->SkippedFor(c.Expected), 1) << c.Name << ": " << run->SummaryText();
        EXPECT_EQ(run->ReplacedCount(), 0) << c.Name;
        EXPECT_TRUE(InodeOf(t) == before) << c.Name;
        EXPECT_EQ(test::State(d.Path()), state) << c.Name;
        EXPECT_FALSE(handler->SharedOf(1).has_value()) << c.Name;
        EXPECT_EQ(run->ErrorCount(), IsShareError(c.Expected) ? 1 : 0) << c.Name;
        chmod((d.Path() + "t").c_str(), 0755);
    }
}

// As an ordinary user (root acts as "nobody"), a copy that may not be read and a folder that
// may not be written are skipped for what they are.
TEST_F(ReplaceTest, PermissionsOfAnOrdinaryUserHold) {
    const std::string data = Bytes(5000, 8);
    std::string k = dir.File("k/keep", data), t = dir.File("t/copy", data);
    std::string u = dir.File("u/copy", data);
    Listed({{k, t, u}});
    test::ActAsNobody nobody(dir.Path());
    if (geteuid() == 0) GTEST_SKIP() << "cannot act as an ordinary user here";
    chmod(t.c_str(), 0200);
    chmod((dir.Path() + "u").c_str(), 0500);
    Run(ShareMethod::HardLink);
    EXPECT_EQ(run->SkippedFor(ShareResult::Unreadable), 1) << run->SummaryText();
    EXPECT_EQ(run->SkippedFor(ShareResult::ReadOnlyFolder), 1) << run->SummaryText();
    EXPECT_EQ(StatOf(k).st_nlink, 1u);
    chmod((dir.Path() + "u").c_str(), 0700);
    chmod(t.c_str(), 0600);
}

TEST_F(ReplaceTest, ArchiveEntriesAndOtherFileSystemsAreSkipped) {
    SmallVolume vol("1m");
    if (!vol.Ok()) GTEST_SKIP() << "mounting a tmpfs is refused here";
    const std::string data = Bytes(3000, 4);
    std::string k = dir.File("k", data), t = vol.Path() + "t";
    WriteAll(t, data);
    test::SetMTime(t, 1500000000);
    test::SetMTime(k, 1500000000);
    Listed({{k, t, dir.Path() + "a.zip"}});
    Run(ShareMethod::HardLink);
    EXPECT_EQ(run->SkippedFor(ShareResult::OtherFileSystem), 1);
    EXPECT_EQ(run->SkippedFor(ShareResult::InArchive), 1);
    EXPECT_EQ(run->ErrorCount(), 1); // the archive entry is no error
    ASSERT_EQ(view.Skipped.size(), 2u);
    EXPECT_EQ(view.Skipped[0], std::make_pair(t, std::string("on another file system than the "
                                                             "kept file")));
    EXPECT_NE(run->SummaryText().find("1 inside an archive"), std::string::npos);
}

TEST_F(ReplaceTest, DryRunChangesNothingAndStopEndsTheRun) {
    const std::string data = Bytes(4000, 5);
    std::vector<std::string> group;
    for (int i = 0; i < 6; ++i) group.push_back(dir.File("f" + std::to_string(i), data));
    const std::string state = test::State(dir.Path());
    Listed({group});
    Run(ShareMethod::HardLink, KeepRule::First, true);
    EXPECT_EQ(run->ReplacedCount(), 5);
    EXPECT_EQ(test::State(dir.Path()), state);
    EXPECT_EQ(StatOf(group[0]).st_nlink, 1u);
    EXPECT_FALSE(handler->SharedOf(1).has_value());
    EXPECT_EQ(run->SummaryText().rfind("Files to replace: 5", 0), 0u) << run->SummaryText();

    // "Stop" after the second file: the run ends there.
    run = std::make_unique<DuplicateReplacement>(*handler, ShareMethod::HardLink);
    run->SetView(&view);
    run->PlanAll(KeepRule::First);
    view.OnCounters = [&] {
        if (view.Replaced == 2) run->RequestStop();
    };
    run->Run();
    EXPECT_TRUE(run->WasStopped());
    EXPECT_EQ(run->ReplacedCount(), 2);
    EXPECT_EQ(StatOf(group[0]).st_nlink, 3u);
    EXPECT_NE(run->SummaryText().find("stopped"), std::string::npos);
}

// A run on several threads (75 targets on three: even stretches would cut groups): every
// target is handled once, skips keep their reasons, and a stop counts exactly the files that
// were replaced before the threads ended.
TEST_F(ReplaceTest, SeveralThreadsHandleEveryFileOnce) {
    std::vector<std::vector<std::string>> groups;
    std::vector<std::string> contents;
    for (int g = 0; g < 25; ++g) {
        const std::string data =
            Bytes(static_cast<size_t>(3000 + g * 100), static_cast<unsigned>(g));
        contents.push_back(data);
        std::vector<std::string> group;
        for (int k = 0; k < 4; ++k)
            group.push_back(dir.File("d" + std::to_string(k) + "/g" + std::to_string(g), data));
        groups.push_back(group);
    }
    const std::string changed = groups[5][2], gone = groups[17][1];
    auto runWith = [&](int workers, int64_t stopAt) {
        Listed(groups);
        WriteAll(changed, Bytes(3500, 99)); // after the search: another size
        unlink(gone.c_str());
        run = std::make_unique<DuplicateReplacement>(*handler, ShareMethod::HardLink);
        run->SetView(&view);
        run->Workers = workers;
        run->PlanAll(KeepRule::First);
        view = RecordingView();
        view.OnCounters = [&] {
            if (stopAt > 0 && view.Replaced >= stopAt) run->RequestStop();
        };
        run->Run();
    };
    auto linked = [&] {
        int64_t n = 0;
        for (const auto& g : groups)
            for (size_t k = 1; k < g.size(); ++k) n += InodeOf(g[k]) == InodeOf(g[0]);
        return n;
    };
    runWith(3, 0);
    EXPECT_FALSE(run->WasStopped());
    EXPECT_EQ(run->ReplacedCount(), 25 * 3 - 2) << run->SummaryText();
    EXPECT_EQ(linked(), 25 * 3 - 2);
    EXPECT_EQ(run->SkippedFor(ShareResult::Changed), 1);
    EXPECT_EQ(run->SkippedFor(ShareResult::Missing), 1);
    std::sort(view.Skipped.begin(), view.Skipped.end()); // by path: d1/... before d2/...
    EXPECT_EQ(view.Skipped, (std::vector<std::pair<std::string, std::string>>{
                                {gone, "no longer there"}, {changed, "changed since the search"}}));
    EXPECT_EQ(view.Replaced, 25 * 3 - 2); // the last counters shown are the run's
    for (int64_t i = 0; i < handler->RecordCount(); ++i) {
        FoundRecord r;
        ASSERT_TRUE(handler->GetRecord(i, r));
        const std::string p = handler->Paths().Path(r);
        EXPECT_EQ(handler->SharedOf(i).has_value(), p != changed && p != gone && i % 4 != 0) << p;
    }

    // Stopped early: what the threads had done is counted, nothing more, nothing less.
    for (size_t g = 0; g < groups.size(); ++g)
        for (const auto& p : groups[g]) {
            unlink(p.c_str());
            WriteAll(p, contents[g]);
        }
    ASSERT_EQ(linked(), 0);
    runWith(3, 5);
    EXPECT_TRUE(run->WasStopped());
    EXPECT_GE(run->ReplacedCount(), 5);
    EXPECT_EQ(linked(), run->ReplacedCount());
    for (size_t g = 0; g < groups.size(); ++g)
        for (const auto& p : groups[g])
            if (p != changed && p != gone) {
                EXPECT_EQ(ReadAll(p), contents[g]) << p;
            }
}

TEST(ReplaceClones, ClonesKeepTheirOwnAttributesOnXfs) {
    ReflinkVolume vol;
    if (!vol.Mounted()) GTEST_SKIP() << vol.Refusal();
    FakeUiPlus ui;
    const std::string data = Bytes(4 << 20, 6);
    std::string k = vol.Path() + "keep", t = vol.Path() + "sub/copy";
    mkdir((vol.Path() + "sub").c_str(), 0755);
    WriteAll(k, data);
    WriteAll(t, data);
    chmod(t.c_str(), 0604);
    ASSERT_EQ(chown(t.c_str(), 65534, 65534), 0);
    ASSERT_EQ(setxattr(t.c_str(), "user.origin", "camera", 6, 0), 0);
    test::SetMTime(t, 1234567890);
    test::SetMTime(k, 1400000000);
    sync();
    const int64_t used = vol.UsedBytes();
    const Inode before = InodeOf(t);

    std::vector<FoundRecord> recs = {RecOf(k), RecOf(t)};
    for (auto& r : recs) r.Group = 1;
    auto list = ListOf(recs);
    ResultList handler(ListKind::Duplicates, nullptr, list.get());
    DuplicateReplacement run(handler, ShareMethod::Clone);
    run.PlanAll(KeepRule::First);
    run.Run();
    ASSERT_EQ(run.ReplacedCount(), 1) << run.SummaryText();
    EXPECT_GE(run.GainedBytes(), 4 << 20);
    // The copy's blocks went (XFS frees the blocks of a removed inode in the background).
    for (int i = 0; i < 50 && vol.UsedBytes() > used - (4 << 20) + (64 << 10); ++i) {
        sync();
        usleep(100000);
    }
    EXPECT_LE(vol.UsedBytes(), used - (4 << 20) + (64 << 10));
    // Still its own file (the very inode, its blocks shared in place), its own owner,
    // permissions and time; the kept file's data.
    struct stat st = StatOf(t);
    EXPECT_FALSE(InodeOf(t) == InodeOf(k));
    EXPECT_TRUE(InodeOf(t) == before);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_nlink, 1u);
    char origin[16] = {};
    EXPECT_EQ(getxattr(t.c_str(), "user.origin", origin, sizeof origin), 6);
    EXPECT_STREQ(origin, "camera");
    EXPECT_EQ(ReadAll(t), data);
    EXPECT_EQ(handler.AttributesText(1), "a--- cloned");
    // Changing the clone leaves the kept file as it was.
    WriteAll(t, "changed");
    EXPECT_EQ(ReadAll(k), data);

    // A clone of a clone frees nothing: its blocks are shared already.
    auto relist = [&] {
        recs[1] = RecOf(t);
        recs[1].Group = 1;
        list = ListOf(recs);
        handler.SetRecords(list.get());
    };
    WriteAll(t, data);
    test::SetMTime(t, 1234567890);
    relist();
    DuplicateReplacement again(handler, ShareMethod::Clone);
    again.PlanAll(KeepRule::First);
    again.Run();
    EXPECT_GE(again.GainedBytes(), 4 << 20);
    relist();
    DuplicateReplacement third(handler, ShareMethod::Clone);
    third.PlanAll(KeepRule::First);
    third.Run();
    EXPECT_EQ(third.ReplacedCount(), 1);
    EXPECT_EQ(third.GainedBytes(), 0);
}

// In place, the kernel compares: a copy that differs from the kept file where the search could
// not see it (same size and time) is skipped whole, at its end or beyond a first shared range,
// and keeps its content.
TEST(ReplaceClones, ACopyThatDiffersIsLeftWholeOnXfs) {
    ReflinkVolume vol;
    if (!vol.Mounted()) GTEST_SKIP() << vol.Refusal();
    FakeUiPlus ui;
    for (size_t at : {size_t{100}, size_t{(20 << 20) - 1}, size_t{18 << 20}}) {
        SCOPED_TRACE(at);
        const std::string data = Bytes(20 << 20, 9);
        std::string k = vol.Path() + "keep", t = vol.Path() + "copy";
        WriteAll(k, data);
        WriteAll(t, data);
        test::SetMTime(t, 1234567890);
        std::vector<FoundRecord> recs = {RecOf(k), RecOf(t)};
        for (auto& r : recs) r.Group = 1;
        // Changed after the search, its time put back.
        std::string changed = data;
        changed[at] = static_cast<char>(changed[at] ^ 0x5a);
        WriteAll(t, changed);
        test::SetMTime(t, 1234567890);
        auto list = ListOf(recs);
        ResultList handler(ListKind::Duplicates, nullptr, list.get());
        DuplicateReplacement run(handler, ShareMethod::Clone);
        run.PlanAll(KeepRule::First);
        run.Run();
        EXPECT_EQ(run.ReplacedCount(), 0);
        EXPECT_EQ(run.SkippedFor(ShareResult::Changed), 1) << run.SummaryText();
        EXPECT_EQ(ReadAll(t), changed);
        EXPECT_EQ(ReadAll(k), data);
    }
}

// Killing the program at any moment of a run leaves every name with its whole content: each
// target holds either its old file or the shared one.
void KillLoop(const std::string& folder, ShareMethod method, int rounds) {
    const int kFiles = 30;
    std::mt19937 rng(7);
    // The kill falls anywhere in the time a whole run takes (measured by the first round,
    // which runs to its end, and shortened when a run ends before its kill).
    int64_t runMicros = 0;
    std::vector<std::string> data;
    for (int g = 0; g < 3; ++g) data.push_back(Bytes(static_cast<size_t>(60000 + g * 7000), g));
    int interrupted = 0;
    for (int round = -1; round < rounds; ++round) {
        std::vector<std::pair<std::string, const std::string*>> files;
        for (int i = 0; i < kFiles; ++i) {
            std::string p = folder + "f" + std::to_string(i);
            unlink(p.c_str());
            WriteAll(p, data[static_cast<size_t>(i % 3)]);
            files.push_back({p, &data[static_cast<size_t>(i % 3)]});
        }
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<FoundRecord> recs;
            for (int g = 0; g < 3; ++g)
                for (int i = g; i < kFiles; i += 3) {
                    recs.push_back(RecOf(files[static_cast<size_t>(i)].first));
                    recs.back().Group = g + 1;
                }
            auto list = ListOf(recs);
            ResultList handler(ListKind::Duplicates, nullptr, list.get());
            DuplicateReplacement run(handler, method);
            run.PlanAll(KeepRule::First);
            run.Run();
            _exit(run.ReplacedCount() == kFiles - 3 ? 0 : 1);
        }
        int status = 0;
        if (round < 0) {
            auto start = std::chrono::steady_clock::now();
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed";
            runMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        } else {
            usleep(std::uniform_int_distribution<useconds_t>(0, static_cast<useconds_t>(runMicros))(
                rng));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            if (WIFSIGNALED(status))
                ++interrupted;
            else
                runMicros = runMicros * 3 / 4; // the run was quicker than measured
        }
        for (const auto& [path, content] : files)
            ASSERT_EQ(ReadAll(path), *content) << path << " in round " << round;
        // What a killed run may leave is a hidden name of the kept file, never a part file.
        for (const auto& e : test::Entries(folder))
            if (e.rfind(".skr-", 0) == 0) {
                std::string p = folder + e;
                std::string c = ReadAll(p);
                EXPECT_TRUE(c == data[0] || c == data[1] || c == data[2]) << p;
                unlink(p.c_str());
            }
    }
    EXPECT_GT(interrupted, rounds / 4) << "the kill came too late to test much";
}

TEST(ReplaceKill, HardLinksSurviveSigkill) {
    test::TempDir dir;
    KillLoop(dir.Path(), ShareMethod::HardLink, 200);
}

TEST(ReplaceKill, ClonesSurviveSigkillOnXfs) {
    ReflinkVolume vol;
    if (!vol.Mounted()) GTEST_SKIP() << vol.Refusal();
    KillLoop(vol.Path(), ShareMethod::Clone, 200);
}

} // namespace
} // namespace skr::rtest
