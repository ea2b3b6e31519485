#include "textsearch/TextSearch.h"

#include "archives/ArchiveReader.h"
#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "base/PathAt.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"
#include "textsearch/DocumentFilters.h"
#include "textsearch/TextOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>

namespace skr {

namespace {
constexpr int64_t kMinBuffer = 524288, kMaxBuffer = 5242880;

const TextSearchBlock& ParamsOf(bool simplePage, const ExtendedCriteria* ext,
                                const SimpleCriteria* simple) {
    static const TextSearchBlock none = ZeroRecord<TextSearchBlock>();
    if (simplePage) return simple ? simple->Text : none;
    return ext ? ext->Text : none;
}
} // namespace

int64_t FreePhysicalMemory() {
    FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return 0;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
    std::fclose(f);
    return kb > 0 ? static_cast<int64_t>(kb) * 1024 : 0;
}

// Turns the lines of one file into records of the found list: the file's own record before
// its first line, then a text-line record per line when line output is on.
class TextSearch::Sink : public ITextSink {
public:
    Sink(TextSearch& op, const std::string& folder, const WalkEntry& rec, int64_t progressSize)
        : op_(op), folder_(folder), rec_(rec), progressSize_(progressSize) {}

    void Line(bool found, const std::string& text) override {
        bool firstLine = false;
        {
            // The records go to the list through the run's gate (see SeizeFound).
            WriteGate::Pass pass(op_.ListsGate);
            RecordList* list = op_.List();
            if (!list) return;
            if (first_) {
                first_ = false;
                firstLine = true;
                BuildTextFileRecord(folder_, rec_, file_, &list->Paths());
                list->Add(&file_);
            }
            if (op_.setup_.LineOutput) {
                BuildTextLineRecord(file_, op_.setup_, found, text, line_);
                list->Add(&line_);
            }
        }
        if (firstLine) op_.ShowFoundFile(folder_, rec_);
    }

    void BlockRead(int64_t bytesRead) override {
        if (op_.pool_ && op_.pool_->NotesWaiting()) op_.AttendNotes();
        if (progressSize_ <= 0) return;
        int64_t pct = std::min<int64_t>(100, bytesRead * 100 / progressSize_);
        Ui().Progress->ShowFileProgress(static_cast<int>(pct));
        Ui().Events->ProcessPendingEvents();
    }

private:
    TextSearch& op_;
    const std::string& folder_;
    const WalkEntry& rec_;
    int64_t progressSize_;
    bool first_ = true;
    TextFoundRecord file_, line_;
};

TextSearch::TextSearch(bool simplePage, const ExtendedCriteria* ext, const SimpleCriteria* simple)
    : SearchOperation(ListKind::Text, simplePage, ext, simple),
      params_(ParamsOf(simplePage, ext, simple)) {}

TextSearch::~TextSearch() = default;

void TextSearch::ShowProgress() {
    SearchOperation::ShowProgress();
    IProgressView* pv = Ui().Progress;
    pv->ShowSearchText(SearchTextLabel(params_));
    pv->ShowFoundText(0);
}

void TextSearch::InstallCallbacks() {
    if (!SingleThread) return;
    if (SingleThread->Records) SingleThread->Records->UsePaths(paths_);
    if (recordObserver_ && SingleThread->Records)
        SingleThread->Records->SetAddObserver(recordObserver_);
    // Helpers open every file given to them and read its status then (not the fast search):
    // their status is not read by the walk. Without helpers the read-ahead reads it, in
    // parallel, rather than the walk's thread before it opens each file.
    if (SingleThread->Walker) SingleThread->Walker->SetStatusLater(pool_ && !setup_.Fast);
    if (scan_) scan_->SetStopFlag(&Stopped, &SingleThread->Stopped);
    // Every entry that passes the page's filter is searched instead of being recorded.
    SingleThread->SetCallbacks(
        nullptr, nullptr, nullptr,
        [this](const std::string& folder, const WalkEntry& rec, ArchiveReader* archive) {
            SearchFile(folder, rec, archive);
        });
}

uint64_t TextSearch::Go() {
    ShowProgress();
    Ui().Progress->ShowState("Searching Text...");
    hits_ = 0;
    setup_ = MakeScanSetup(params_, regex_);
    // Lists with text-line rows are not sorted by column.
    Handed.TextLineRows = setup_.LineOutput;

    // The read buffer: 5 percent of the free memory within its bounds, or half or a quarter
    // of that when memory is short; blocks are at most the buffer less one byte.
    int64_t want = std::clamp<int64_t>(FreePhysicalMemory() / 20, kMinBuffer, kMaxBuffer);
    size_t block = 0;
    for (int div : {1, 2, 4}) {
        int64_t size = want / div;
        block = std::min<size_t>(blockSize_, static_cast<size_t>(size - 1));
        buffer_.reset(new (std::nothrow) uint8_t[TextScanner::BufferSizeFor(block)]);
        if (buffer_) break;
    }
    if (!buffer_) {
        Ui().Messages->ErrorMsg(Msg::NoTextSearchMemory);
        return 0;
    }
    scan_ = std::make_unique<TextScanner>(setup_, buffer_.get(), TextScanner::BufferSizeFor(block));
    scan_->SetBlockSize(block);
    scan_->SetStopFlag(&Stopped);

    int helpers = helperThreads_ >= 0 ? helperThreads_ : Tuning().TextThreads;
    if (helpers < 0) helpers = TextSearchPool::DefaultThreads();
    if (helpers > 0) pool_ = std::make_unique<TextSearchPool>(setup_, block, helpers, &Stopped);

    SearchOperation::Go(); // always the single-threaded walk for this kind

    pool_.reset();
    scan_.reset();
    buffer_.reset();
    return static_cast<uint64_t>(hits_);
}

void TextSearch::UpdateProgress() {
    // Called by the walk for every entry: the helpers' large files are attended to between.
    if (pool_ && pool_->NotesWaiting()) AttendNotes();
    SearchOperation::UpdateProgress();
    if (!SingleThread || !Options().ShowProgress) return;
    uint64_t n = static_cast<uint64_t>(hits_);
    uint64_t s = n <= 50 ? 1 : n <= 300 ? 5 : n <= 1000 ? 10 : 20;
    if (n % s == 0) {
        Ui().Progress->ShowFoundText(n);
        Ui().Events->ProcessPendingEvents();
    }
}

RecordList* TextSearch::List() {
    return SingleThread && SingleThread->Records ? SingleThread->Records.get() : Records.get();
}

void TextSearch::ShowFoundFile(const std::string& folder, const WalkEntry& rec) {
    IProgressView* pv = Ui().Progress;
    if (!pv->WantsFoundFiles()) return;
    std::lock_guard<std::mutex> lock(ProgressLock());
    pv->AddFoundFile(rec.Name, folder,
                     rec.InArchive ? GetShortString(rec.Entry.Name, sizeof rec.Entry.Name)
                                   : std::string(),
                     rec.InArchive, rec.InArchive ? rec.Entry.Size : rec.Size);
}

void TextSearch::SearchFile(const std::string& folder, const WalkEntry& rec,
                            ArchiveReader* archive) {
    if (!scan_ || !SingleThread || Stopped || SingleThread->Stopped) return;
    // Folders are not searched; links, devices, FIFOs and sockets are never opened.
    if (rec.Attributes & (kAttrFolder | kAttrSystem)) return;
    if (pool_) {
        if (pool_->NotesWaiting()) AttendNotes();
        if (!rec.InArchive) {
            // A plain file: searched on a helper, taken into the list in walk order.
            TextJob* job;
            while (!(job = pool_->Slot())) CommitOldest();
            job->SetFile(folder, rec);
            // A large file is searched on a helper in step with the walk, which shows its
            // progress; documents are converted and searched by the walk in their turn.
            job->Big = !rec.StatusLater && rec.Size > kBigTextFile && !setup_.Fast;
            job->Redo = FilterKindOf(rec.Name) >= 0;
            pool_->Publish();
            CommitSearched(false);
            return;
        }
        // An archive entry is searched here while its archive is open, after the files before.
        CommitSearched(true);
    }
    SearchHere(folder, rec, archive);
}

void TextSearch::SearchHere(const std::string& folder, const WalkEntry& given,
                            ArchiveReader* archive) {
    if (Stopped || (SingleThread && SingleThread->Stopped)) return;
    // A plain file the walk gave without its status gets it now, as the walk would have.
    WalkEntry statted;
    if (given.StatusLater) {
        struct stat st;
        PathAt at(folder + given.Name);
        if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            return;
        statted = given;
        statted.StatusLater = false;
        statted.Size = st.st_size;
        statted.Modified = FileTimeToDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        statted.Attributes = AttributesOf(st.st_mode, statted.Name);
    }
    const WalkEntry& rec = given.StatusLater ? statted : given;
    const int64_t size = rec.InArchive ? rec.Entry.Size : rec.Size;

    // An archive entry is searched in a copy of its own, in the search's private folder,
    // deleted once searched.
    struct ClearAfter {
        Extraction& e;
        ~ClearAfter() { e.Clear(); }
    } clearAfter{entryCopies_};
    std::string source;
    if (rec.InArchive) {
        if (!archive) return;
        std::string entry = GetShortString(rec.Entry.Name, sizeof rec.Entry.Name);
        if (!archive->ExtractEntry(entry, entryCopies_)) {
            // Encrypted, damaged, an unknown method, or too large.
            Skips.Add(entryCopies_.SkipOf(entry));
            return;
        }
        source = entryCopies_.PathOf(entry);
        if (source.empty()) return;
    } else {
        source = folder + rec.Name;
    }
    // A document is searched in its text when its filter converts it, else as it is.
    std::string converted;
    int kind = FilterKindOf(source);
    if (kind >= 0) converted = ConvertToText(kind, source, WorkFolder());
    const std::string& path = converted.empty() ? source : converted;

    IProgressView* pv = Ui().Progress;
    const bool big = size > kBigTextFile && !setup_.Fast;
    if (big) {
        pv->SetFileProgressVisible(true);
        pv->ShowFileProgress(0);
        pv->ShowCompareSize(Msg::SearchingFileOfSize, size);
        pv->SetCompareVisible(true);
        Ui().Events->ProcessPendingEvents();
    }
    Sink sink(*this, folder, rec, big ? size : 0);
    // A file that cannot be opened is passed over. The walk has seen a plain file of this size
    // (links, devices, FIFOs and sockets are never opened); a converted or extracted copy is
    // checked when it is opened.
    scan_->SearchFile(path, sink, path == source && !rec.InArchive ? rec.Size : -1);
    const int64_t found = scan_->Hits();
    if (!converted.empty()) ForceDeleteFile(converted);
    Count(size, found);
    if (big) {
        pv->SetFileProgressVisible(false);
        pv->SetCompareVisible(false);
        noteShown_ = false;
    }
}

void TextSearch::Commit(TextJob& job) {
    if (job.Redo) {
        // A document, a file not begun on a helper, or one with more lines than the helpers
        // hold: searched here.
        job.GetRec(commitRec_);
        SearchHere(job.Folder, commitRec_, nullptr);
        return;
    }
    // A large file's notes first: its progress is hidden once its search is over.
    if (job.Big && pool_->NotesWaiting()) AttendNotes();
    TakeLines(job);
    Count(job.Size, job.Hits);
}

void TextSearch::Count(int64_t size, int64_t found) {
    FolderWalker* w = SingleThread ? SingleThread->Walker.get() : nullptr;
    RecordList* list = List();
    if (list && list->Failed()) {
        // No room for the list (a full work folder): the search ends with what it holds,
        // and says so at its end.
        if (SingleThread) {
            SingleThread->Stopped = true;
            if (w) w->Stop();
        }
        return;
    }
    hits_ += found;
    if (w) {
        if (found > 0) {
            ++w->Counters.Found;
            w->Counters.FoundSize += static_cast<uint64_t>(std::max<int64_t>(0, size));
        }
        Counters.Found = w->Counters.Found;
        Counters.FoundSize = w->Counters.FoundSize;
        Counters.Folders = w->Counters.Folders;
    } else if (found > 0) {
        ++Counters.Found;
        Counters.FoundSize += static_cast<uint64_t>(std::max<int64_t>(0, size));
    }
}

void TextSearch::CommitSearched(bool all) {
    if (!pool_) return;
    if (all) {
        while (pool_->Pending() > 0) CommitOldest();
        return;
    }
    while (TextJob* job = pool_->Oldest(false)) {
        Commit(*job);
        pool_->Release();
    }
}

void TextSearch::CommitOldest() {
    // While it waits, the window is kept alive and the large files' notes are attended to.
    TextJob* job = pool_->Oldest(true, [this](bool tick) {
        if (pool_->NotesWaiting()) AttendNotes();
        if (tick) Ui().Events->ProcessPendingEvents();
    });
    if (!job) return;
    Commit(*job);
    pool_->Release();
}

void TextSearch::AttendNotes() {
    pool_->AttendNotes([this](const TextNote& n) { ShowNote(n); },
                       [this](TextJob& job) { TakeLines(job); });
}

void TextSearch::ShowNote(const TextNote& n) {
    IProgressView* pv = Ui().Progress;
    if (n.Finished) {
        if (noteShown_ && noteJob_ == n.Job) {
            pv->SetFileProgressVisible(false);
            pv->SetCompareVisible(false);
            noteShown_ = false;
        }
        return;
    }
    if (!noteShown_ || noteJob_ != n.Job) {
        noteShown_ = true;
        noteJob_ = n.Job;
        pv->SetFileProgressVisible(true);
        pv->ShowCompareSize(Msg::SearchingFileOfSize, n.Size);
        pv->SetCompareVisible(true);
    }
    int64_t pct = n.Size > 0 ? std::min<int64_t>(100, n.BytesRead * 100 / n.Size) : 0;
    pv->ShowFileProgress(static_cast<int>(pct));
    Ui().Events->ProcessPendingEvents();
}

void TextSearch::TakeLines(TextJob& job) {
    // The file's own record (first, with its row in the progress window's list), then the
    // records of its lines made from it.
    // A file's records go to the list together (see SeizeFound).
    WriteGate::Pass pass(ListsGate);
    RecordList* list = List();
    if (!list || job.Records.empty()) return;
    if (!job.Sent) {
        // Made on a helper: the whole path of a cut record goes into the list's table here.
        list->Paths().Keep(job.Records[0].File, job.Folder, job.Name);
        list->Add(&job.Records[0]);
        if (Ui().Progress->WantsFoundFiles()) {
            job.GetRec(commitRec_);
            ShowFoundFile(job.Folder, commitRec_);
        }
    }
    job.ForEachLine([&](bool found, std::string_view text) {
        BuildTextLineRecord(job.Records[0], setup_, found, text, lineRec_);
        list->Add(&lineRec_);
    });
}

void TextSearch::SearchDone() {
    CommitSearched(true);
    if (pool_ && pool_->NotesWaiting()) AttendNotes();
    SearchOperation::SearchDone();
}

} // namespace skr
