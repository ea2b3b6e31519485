// The device and inode a duplicate search keeps beside its duplicate list, and their use by
// the replacement of duplicates: a name that holds another file than the one the search
// compared (even with the same bytes and time) is not replaced.
#include "base/TextSlots.h"
#include "duplicates/DuplicateSearch.h"
#include "results/DuplicateReplacement.h"
#include "results/ResultList.h"
#include "settings/MainSettings.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace skr;

namespace {

std::unique_ptr<DuplicateSearch> RunSearch(const std::string& folder, bool content, bool name) {
    ExtendedCriteria x = EmptyExtendedCriteria();
    SetZ(x.Masks[0], "*");
    SetZ(x.Folders[0], folder);
    x.FolderSearch[0] = x.FolderSubdir[0] = 1;
    x.SameContent = content;
    x.SameFilename = name;
    Options() = DefaultOptions("/nonexistent/");
    Options().SearchArchives = 0;
    Options().MultiThreaded = 0;
    MakeWalkLists(false, EmptySimpleCriteria(), x, false, WalkLists());
    auto op = std::make_unique<DuplicateSearch>(false, &x, nullptr);
    op->Go();
    op->WaitForRun();
    op->ShowResult();
    return op;
}

TEST(SearchIdentities, KeptBesideTheListAndCheckedBeforeReplacing) {
    struct Case {
        const char* Name;
        bool Store, Content, SameName;
    } cases[] = {{"by content", false, true, false},
                 {"by content through the comparison store", true, true, false},
                 {"by name", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MainSettings settings;
        settings.useOptCompare = c.Store;
        settings.minItemsGrp = 3;
        SetSettings(settings);
        test::FakeUi ui;
        test::TempDir t;
        const std::string data(30000, 'd');
        for (const char* f : {"a/x", "b/x", "c/x", "d/x"}) t.File(f, data);
        auto op = RunSearch(t.Path(), c.Content, c.SameName);
        ASSERT_EQ(op->DupList->Count(), 4);
        RecordList* ids = op->Handed.Identities;
        ASSERT_NE(ids, nullptr);
        ASSERT_EQ(ids->Count(), 4);
        for (int64_t i = 0; i < 4; ++i) {
            FileIdentityRecord id;
            std::memcpy(&id, ids->Get(i), sizeof id);
            struct stat st;
            ASSERT_EQ(lstat(test::RecordPath(test::RecordAt(*op->DupList, i)).c_str(), &st), 0);
            EXPECT_EQ(id.Device, static_cast<uint64_t>(st.st_dev));
            EXPECT_EQ(id.Inode, static_cast<uint64_t>(st.st_ino));
        }
        if (!c.Content) {
            SetSettings(MainSettings());
            continue;
        }
        // The third file is swapped for a copy with its bytes and time after the search.
        std::string third = test::RecordPath(test::RecordAt(*op->DupList, 2));
        ASSERT_EQ(test::Run("cp -p " + test::ShellQuote(third) + " " + test::ShellQuote(third) +
                            ".n && mv " + test::ShellQuote(third) + ".n " +
                            test::ShellQuote(third)),
                  0);
        ResultList list(ListKind::Duplicates, nullptr, op->DupList.get());
        list.SetIdentities(ids);
        DuplicateReplacement run(list, ShareMethod::HardLink);
        run.PlanAll(KeepRule::First);
        run.Run();
        EXPECT_EQ(run.ReplacedCount(), 2) << run.SummaryText();
        EXPECT_EQ(run.SkippedFor(ShareResult::Changed), 1) << run.SummaryText();
        struct stat st;
        lstat(third.c_str(), &st);
        EXPECT_EQ(st.st_nlink, 1u);
        // Once more on the same list: the replaced files are known as names of the kept file
        // now; the swapped one is still not the file the search compared.
        DuplicateReplacement again(list, ShareMethod::HardLink);
        again.PlanAll(KeepRule::First);
        again.Run();
        EXPECT_EQ(again.SkippedFor(ShareResult::AlreadyShared), 2) << again.SummaryText();
        EXPECT_EQ(again.SkippedFor(ShareResult::Changed), 1) << again.SummaryText();
        SetSettings(MainSettings());
    }
}

} // namespace
