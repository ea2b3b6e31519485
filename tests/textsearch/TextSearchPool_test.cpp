// The helpers' ring of the text search: jobs come back in the order given, each with the
// records a search on the calling thread makes, while the ring fills and wraps, its chunks are
// reused, the caller takes jobs no helper has begun, and a file gives more lines than the
// helpers hold.
#include "textsearch/TextSearchPool.h"

#include "tests/support/TestSupport.h"
#include "textsearch/TextRecords.h"

#include <cstring>
#include <gtest/gtest.h>

namespace skr {
namespace {

// The records of one file, made as the helpers make them.
class RecordSink : public ITextSink {
public:
    RecordSink(const TextScanSetup& setup, const std::string& folder, const WalkEntry& rec)
        : setup_(setup), folder_(folder), rec_(rec) {}
    void Line(bool found, const std::string& text) override {
        if (out.empty()) {
            out.emplace_back();
            BuildTextFileRecord(folder_, rec_, out.back(), nullptr);
        }
        if (!setup_.LineOutput) return;
        out.emplace_back();
        BuildTextLineRecord(out.front(), setup_, found, text, out.back());
    }
    std::vector<TextFoundRecord> out;

private:
    const TextScanSetup& setup_;
    const std::string& folder_;
    const WalkEntry& rec_;
};

TEST(TextSearchPool, JobsComeBackInOrderWithTheirRecords) {
    test::TempDir t;
    struct File {
        std::string folder;
        WalkEntry rec;
    };
    std::vector<File> files;
    const size_t many = TextSearchPool::kHeldRecords + 10;
    for (int i = 0; i < 5000; ++i) {
        std::string body;
        for (int l = 0; l < i % 6; ++l) body += l % 2 ? "hay\n" : "a Needle here\n";
        if (i == 2500)
            for (size_t l = 0; l < many; ++l) body += "needle\n";
        // Runs of files in one folder, folders visited again later.
        std::string rel = "d" + std::to_string((i / 37) % 11) + "/";
        std::string name = "f" + std::to_string(i) + ".txt";
        t.File(rel + name, body);
        File f{t.Path() + rel, {}};
        f.rec.Name = name;
        f.rec.Size = static_cast<int64_t>(body.size());
        f.rec.Modified = 40000.5 + i;
        f.rec.Attributes = kAttrArchive;
        files.push_back(f);
    }

    TextScanSetup setup;
    setup.Pattern = "needle";
    setup.LineNumbers = true;
    setup.LineOutput = true;
    const size_t block = 4096;
    std::vector<uint8_t> buffer(TextScanner::BufferSizeFor(block));
    TextScanner own(setup, buffer.data(), buffer.size());
    own.SetBlockSize(block);

    std::atomic<bool> stop{false};
    TextSearchPool pool(setup, block, 3, &stop, 2 * TextSearchPool::kChunk);
    size_t next = 0, redone = 0;
    auto take = [&](TextJob& job) {
        const File& f = files[next];
        ASSERT_EQ(job.Folder, f.folder);
        ASSERT_EQ(job.Name, f.rec.Name);
        RecordSink sink(setup, f.folder, f.rec);
        ASSERT_TRUE(own.SearchFile(f.folder + f.rec.Name, sink, f.rec.Size));
        if (job.Redo) {
            // Taken before any helper began it, or too many lines: searched by the caller.
            ++redone;
            EXPECT_TRUE(job.Records.empty());
        } else {
            EXPECT_NE(next, 2500u) << "the file with more lines than the helpers hold";
            EXPECT_EQ(job.Hits, own.Hits()) << f.rec.Name;
            // The file's record, then those of its lines made from it.
            std::vector<TextFoundRecord> made = job.Records;
            job.ForEachLine([&](bool found, std::string_view text) {
                made.emplace_back();
                BuildTextLineRecord(job.Records.at(0), setup, found, text, made.back());
            });
            ASSERT_EQ(made.size(), sink.out.size()) << f.rec.Name;
            for (size_t r = 0; r < sink.out.size(); ++r)
                ASSERT_EQ(std::memcmp(&made[r], &sink.out[r], sizeof(TextFoundRecord)), 0)
                    << f.rec.Name << " record " << r;
        }
        ++next;
        pool.Release();
    };
    for (const File& f : files) {
        TextJob* job;
        while (!(job = pool.Slot())) take(*pool.Oldest(true));
        job->SetFile(f.folder, f.rec);
        pool.Publish();
        while (TextJob* done = pool.Oldest(false)) take(*done);
    }
    while (TextJob* job = pool.Oldest(true)) take(*job);
    EXPECT_EQ(next, files.size());
    EXPECT_GE(redone, 1u);
    EXPECT_EQ(pool.Pending(), 0u);
}

} // namespace
} // namespace skr
