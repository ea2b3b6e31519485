// Faults met by the duplicate searches on real files: a full work folder while the found list
// spills or is sorted, files removed, renamed, made unreadable, cut, changed or turned into a
// FIFO while they are compared, and stop at any moment of the walk and the comparison. Each
// ends with a message or a file that joins no group, never with a group of one (whose file
// would look like a copy that can go), and leaves nothing of the search in the work folder.
#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "duplicates/DuplicateComparison.h"
#include "duplicates/DuplicateNoteState.h"
#include "duplicates/DuplicateSearch.h"
#include "duplicates/DuplicateSetSearch.h"
#include "search/SearchWorker.h"
#include "settings/MainSettings.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {
namespace {

using test::Entries;

std::string Content(size_t n, int seed) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 17) % 251);
    return s;
}

class DuplicateFaults : public testing::Test {
protected:
    void SetUp() override {
        Options() = DefaultOptions("/nonexistent/program/");
        Options().SearchArchives = 0;
        Options().MultiThreaded = 0;
        Options().IgnoreZeroLength = 0;
        savedTuning = Tuning();
        SetSettings(MainSettings());
        SetWorkFolder(t.Folder("work"));
        root = t.Folder("tree");
    }
    void TearDown() override {
        Tuning() = savedTuning;
        SetSettings(MainSettings());
        SetWorkFolder(DefaultWorkFolder());
    }
    std::unique_ptr<DuplicateSearch> Same(bool threads = false,
                                          const std::function<void(DuplicateSearch&)>& pump = {}) {
        Options().MultiThreaded = threads;
        ext = EmptyExtendedCriteria();
        SetZ(ext.Masks[0], "*");
        SetZ(ext.Folders[0], root);
        ext.FolderSearch[0] = 1;
        ext.FolderSubdir[0] = 1;
        ext.SameContent = 1;
        MakeWalkLists(false, EmptySimpleCriteria(), ext, true, WalkLists());
        auto op = std::make_unique<DuplicateSearch>(false, &ext, nullptr);
        DuplicateSearch* p = op.get();
        if (pump) ui.OnPump = [p, pump] { pump(*p); };
        op->Go();
        op->WaitForRun();
        ui.OnPump = nullptr;
        return op;
    }
    // Group number -> paths below the tree, in list order.
    std::map<int, std::vector<std::string>> Groups(RecordList& list) {
        std::map<int, std::vector<std::string>> g;
        for (int64_t i = 0; i < list.Count(); ++i) {
            FoundRecord r = test::RecordAt(list, i);
            const int group = r.Group; // a copy: the packed field is not aligned
            g[group].push_back(test::RecordPath(r).substr(root.size()));
        }
        return g;
    }
    void ExpectNoGroupOfOne(RecordList& list) {
        for (const auto& [group, members] : Groups(list))
            EXPECT_GE(members.size(), 2u) << "group " << group << ": " << members[0];
    }
    // What the work folder holds besides the operation's own lists.
    std::vector<std::string> LeftIn(const std::string& work, const std::vector<RecordList*>& own) {
        std::vector<std::string> left;
        for (const auto& e : Entries(work)) {
            bool mine = e == "arch/";
            for (RecordList* l : own)
                if (l && l->FileName() == work + e) mine = true;
            if (!mine) left.push_back(e);
        }
        return left;
    }

    test::TempDir t;
    test::FakeUi ui;
    std::string root;
    ExtendedCriteria ext;
    EngineTuning savedTuning;
};

// A file of a group is removed, renamed, made unreadable, cut, changed in place or turned into
// a FIFO once the comparison has begun: it joins no group, the others still form theirs, and
// the comparison ends; with and without the comparison store.
TEST_F(DuplicateFaults, FileChangedWhileCompared) {
    test::ActAsNobody nobody(t.Path());
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"removed", [](const std::string& p) { unlink(p.c_str()); }},
        {"renamed", [](const std::string& p) { rename(p.c_str(), (p + ".old").c_str()); }},
        {"unreadable", [](const std::string& p) { chmod(p.c_str(), 0); }},
        {"cut", [](const std::string& p) { truncate(p.c_str(), 1000); }},
        {"changed in place",
         [](const std::string& p) {
             int fd = open(p.c_str(), O_WRONLY);
             if (fd >= 0 && pwrite(fd, "XXXX", 4, 150000) == 4) close(fd);
         }},
        {"a FIFO now",
         [](const std::string& p) {
             unlink(p.c_str());
             mkfifo(p.c_str(), 0600);
         }},
    };
    for (const auto& c : cases) {
        for (bool store : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (store ? ", store" : ""));
            MainSettings s;
            s.useOptCompare = store;
            s.minItemsGrp = 2;
            SetSettings(s);
            test::Run("rm -rf " + test::ShellQuote(root) + "*");
            // Two groups of three; "a/3" is changed once the first pair has been read.
            for (int i = 1; i <= 3; ++i) {
                t.File("tree/a/" + std::to_string(i), Content(200000, 1));
                t.File("tree/b/" + std::to_string(i), Content(90000, 2));
            }
            std::string target = root + "a/3";
            std::string before = test::State(root + "b/");
            bool changed = false;
            auto op = Same(false, [&](DuplicateSearch& s) {
                if (changed || !s.Worker) return;
                c.change(target);
                changed = true;
            });
            EXPECT_TRUE(changed);
            auto g = Groups(*op->DupList);
            ExpectNoGroupOfOne(*op->DupList);
            std::vector<std::string> all;
            for (const auto& [n, m] : g) all.insert(all.end(), m.begin(), m.end());
            // Through the store the files of a run are read before the first comparison: a
            // file changed after that still counts as what was read.
            if (!store) {
                EXPECT_EQ(std::count(all.begin(), all.end(), "a/3"), 0);
            }
            EXPECT_EQ(std::count(all.begin(), all.end(), "a/1"), 1);
            EXPECT_EQ(std::count(all.begin(), all.end(), "a/2"), 1);
            for (const char* b : {"b/1", "b/2", "b/3"})
                EXPECT_EQ(std::count(all.begin(), all.end(), b), 1);
            EXPECT_EQ(test::State(root + "b/"), before);
            chmod(target.c_str(), 0600);
        }
    }
}

// Stop at any moment of the walk or the comparison: the search ends, the duplicate list holds
// only whole pairs (no group of one), and nothing of it stays in the work folder once freed.
TEST_F(DuplicateFaults, StopAtAnyMoment) {
    Tuning().ItemsInMem = 20;
    for (int i = 0; i < 60; ++i)
        t.File("tree/d" + std::to_string(i % 5) + "/f" + std::to_string(i),
               Content(20000 + (i % 12) * 100, i % 12));
    for (bool threads : {false, true}) {
        for (int stopAt : {1, 2, 5, 20, 60, 200, 1000, 100000}) {
            SCOPED_TRACE(std::string(threads ? "threads" : "one thread") + ", stop at pump " +
                         std::to_string(stopAt));
            ui.Log.clear();
            int pumps = 0;
            {
                auto op = Same(threads, [&](DuplicateSearch& s) {
                    if (++pumps != stopAt) return;
                    if (s.SingleThread) s.SingleThread->Stop();
                    s.Stop();
                    s.StopCompare();
                });
                ExpectNoGroupOfOne(*op->DupList);
                if (stopAt == 100000) {
                    EXPECT_EQ(Groups(*op->DupList).size(), 12u);
                }
                if (op->DupList->Count() == 0) {
                    EXPECT_EQ(ui.Info, "No duplicate files founds.");
                } else {
                    EXPECT_TRUE(ui.Has("ShowFoundPage()"));
                }
                EXPECT_EQ(LeftIn(WorkFolder(),
                                 {op->DupList.get(), op->DupIdentities.get(), op->Records.get()}),
                          std::vector<std::string>{});
            }
            EXPECT_TRUE(Entries(WorkFolder()).empty() ||
                        Entries(WorkFolder()) == std::vector<std::string>{"arch/"});
        }
    }
}

// Stop at any moment of a search for duplicates by set, as the progress window gives it: the
// walk under way ends at its next entry, only search files are listed, and nothing stays in
// the work folder once the search is freed.
TEST_F(DuplicateFaults, StopAtAnyMomentOfDuplicatesBySet) {
    for (int i = 0; i < 6; ++i) t.File("tree/source/s" + std::to_string(i), Content(30000 + i, i));
    for (int i = 0; i < 60; ++i)
        t.File("tree/search/d" + std::to_string(i % 4) + "/f" + std::to_string(i),
               Content(30000 + i % 6, i % 6));
    for (int stopAt : {1, 2, 5, 20, 100, 100000}) {
        SCOPED_TRACE("stop at pump " + std::to_string(stopAt));
        ui.Log.clear();
        DuplicateSetCriteria rec = EmptyDupSet();
        SetZ(rec.SourceMasks[0], "*");
        SetZ(rec.SourceFolders[0], root + "source/");
        rec.SourceSearch[0] = rec.SourceSubdir[0] = 1;
        SetZ(rec.SearchFolders[0], root + "search/");
        rec.SearchSearch[0] = rec.SearchSubdir[0] = 1;
        rec.SameContent = 1;
        int pumps = 0, after = -1;
        {
            DuplicateSetSearch op(rec);
            ui.OnPump = [&] {
                if (after >= 0) ++after;
                if (++pumps != stopAt) return;
                after = 0;
                if (op.SingleThread) op.SingleThread->Stop();
                op.Stop();
            };
            op.Go();
            op.WaitForWalks();
            ui.OnPump = nullptr;
            EXPECT_LE(after, 3); // the pumps of the search's own end
            auto g = Groups(*op.DupList);
            for (const auto& [n, members] : g)
                for (const auto& m : members) EXPECT_EQ(m.rfind("search/", 0), 0u) << m;
            if (stopAt == 100000) {
                EXPECT_EQ(op.DupList->Count(), 60);
            }
            if (op.DupList->Count() == 0) {
                EXPECT_EQ(ui.Info, "No duplicate files founds.");
            }
        }
        EXPECT_TRUE(Entries(WorkFolder()).empty() ||
                    Entries(WorkFolder()) == std::vector<std::string>{"arch/"});
    }
}

// The work folder fills up: while the found list spills the search says "Disk is full!";
// when the sorter finds no room the search ends as one without duplicates; nothing stays.
TEST_F(DuplicateFaults, FullWorkFolder) {
    test::SmallFs vol("256k");
    if (!vol.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
    SetWorkFolder(vol.Path());
    Tuning().ItemsInMem = 20;
    for (int i = 0; i < 600; ++i)
        t.File("tree/d" + std::to_string(i % 6) + "/f" + std::to_string(i), "same");
    {
        auto op = Same();
        EXPECT_TRUE(ui.Has("ErrorText(Disk is full! " + vol.Path() + ")"));
        ExpectNoGroupOfOne(*op->DupList);
    }
    EXPECT_TRUE(Entries(vol.Path()).empty() ||
                Entries(vol.Path()) == std::vector<std::string>{"arch/"});
    // The found list stays in memory; the volume fills during the walk, so that the sorter
    // cannot write the list out.
    Tuning().ItemsInMem = 5000;
    ui.Log.clear();
    {
        auto op = Same(false, [&](DuplicateSearch& s) {
            if (s.SingleThread) vol.Fill(0);
        });
        EXPECT_TRUE(ui.Has("ErrorMsg(48)"));
        EXPECT_EQ(op->DupList->Count(), 0);
        EXPECT_EQ(ui.Info, "No duplicate files founds.");
    }
    vol.Unfill();
    EXPECT_TRUE(Entries(vol.Path()).empty() ||
                Entries(vol.Path()) == std::vector<std::string>{"arch/"});
    // The volume fills while the duplicate list is written: none of it is shown, as a group
    // could have lost the copies of its first file.
    test::Run("rm -rf " + test::ShellQuote(root) + "*");
    for (int i = 0; i < 100; ++i)
        t.File("tree/d" + std::to_string(i % 4) + "/f" + std::to_string(i),
               Content(3000 + i % 25, i % 25));
    Tuning().ItemsInMem = 20;
    ui.Log.clear();
    {
        bool filled = false;
        auto op = Same(false, [&](DuplicateSearch& s) {
            if (filled || !s.Worker) return;
            filled = true;
            vol.Fill(0);
        });
        EXPECT_TRUE(filled);
        EXPECT_TRUE(ui.Has("ErrorText(Disk is full! " + vol.Path() + ")"));
        EXPECT_EQ(op->DupList->Count(), 0);
        EXPECT_EQ(ui.Info, "No duplicate files founds.");
    }
    vol.Unfill();
    EXPECT_TRUE(Entries(vol.Path()).empty() ||
                Entries(vol.Path()) == std::vector<std::string>{"arch/"});
}

} // namespace
} // namespace skr
