#include "duplicates/ContentComparer.h"

#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include "base/UniqueFd.h"
#include "duplicates/ComparisonStore.h"
#include "duplicates/KeyReaders.h"
#include "duplicates/NameRule.h"
#include "frontend/CoreUi.h"
#include "search/SearchOperation.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace skr {

namespace {

constexpr int64_t kHead = kKeyHead;
// Files above this size show a progress bar of their own while compared.
constexpr int64_t kBarSize = 52428800;
// Files are read in pieces of at most this size, so that the buffers stay in the processor's
// caches (the signature still comes from the first chunk of HalfSize bytes).
constexpr int64_t kPiece = 1 << 20;
// Files from this size on are compared on several threads, each taking stretches of kStretch
// bytes; ReaderThreads helpers join the calling thread.
constexpr int64_t kParallelSize = 16 << 20;
constexpr int64_t kStretch = 4 << 20;
// Candidates open at a time in one comparison with a reference.
constexpr size_t kMaxOpen = 64;

uint64_t HashBytes(const void* p, size_t n) {
    return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(p), n));
}

uint64_t Mix(uint64_t h, uint64_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

void Pump() {
    Ui().Events->ProcessPendingEvents();
}

} // namespace

RunMember ContentComparer::MemberOf(RecordList& list, int64_t index, const FoundRecord& r) const {
    RunMember m;
    m.List = &list;
    m.Index = index;
    // A record cut without its whole path is never opened: the cut path may name another file.
    if (list.Paths().Whole(r)) m.Path = list.Paths().Path(r);
    if (r.Kind == kRecArchived) m.Entry = GetShortString(r.Entry.Name, sizeof r.Entry.Name);
    m.Group = r.Group;
    m.Size = r.Size;
    m.Kind = r.Kind;
    m.Attributes = r.Attributes;
    m.HadSignature = r.SignatureFlag != 0;
    if (SameName) m.NameKey = ComparisonKey(r, list.Paths(), IgnoreExtension);
    return m;
}

void ContentComparer::RewriteRecords(RecordList& list, const std::vector<int64_t>& indexes,
                                     const std::function<void(size_t, uint8_t*)>& patch) {
    // Records close to each other are read and written back together, the spilled ones of a
    // stretch in one write.
    constexpr int64_t kGap = 16;
    const size_t rs = list.RecordSize();
    // The buffer is kept from one call to the next: a fresh one of a batch's megabytes would be
    // faulted in and zeroed for every batch.
    std::vector<uint8_t>& span = span_;
    for (size_t i = 0; i < indexes.size();) {
        size_t j = i + 1;
        while (j < indexes.size() && indexes[j] > indexes[j - 1] &&
               indexes[j] - indexes[j - 1] <= kGap)
            ++j;
        const int64_t lo = indexes[i], hi = indexes[j - 1];
        const size_t bytes = static_cast<size_t>(hi - lo + 1) * rs;
        if (span.size() < bytes) span.resize(bytes);
        bool ok = true;
        for (int64_t k = lo; k <= hi && ok; ++k) {
            const uint8_t* p = list.Get(k);
            if (p)
                std::memcpy(span.data() + static_cast<size_t>(k - lo) * rs, p, rs);
            else
                ok = false;
        }
        if (ok) {
            for (size_t k = i; k < j; ++k)
                patch(k, span.data() + static_cast<size_t>(indexes[k] - lo) * rs);
            list.PutMany(span.data(), lo, hi - lo + 1);
        }
        i = j;
    }
}

void ContentComparer::Emit(const RunMember& m) {
    emitted_.push_back({m.List,
                        m.Index,
                        m.Group,
                        {static_cast<uint64_t>(m.Id.Dev), static_cast<uint64_t>(m.Id.Ino)}});
}

void ContentComparer::FlushEmitted() {
    if (emitted_.empty()) return;
    std::vector<FoundRecord> copies(emitted_.size());
    std::vector<size_t> order(emitted_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const auto &a = emitted_[x], &b = emitted_[y];
        return a.List != b.List ? std::less<RecordList*>()(a.List, b.List) : a.Index < b.Index;
    });
    // The group numbers go into the found list, list by list in index order; the copies with
    // them go to the duplicate list in the order the members joined.
    for (size_t i = 0; i < order.size();) {
        RecordList* list = emitted_[order[i]].List;
        std::vector<size_t> part;
        std::vector<int64_t> indexes;
        for (; i < order.size() && emitted_[order[i]].List == list; ++i) {
            part.push_back(order[i]);
            indexes.push_back(emitted_[order[i]].Index);
        }
        RewriteRecords(*list, indexes, [&](size_t k, uint8_t* rec) {
            const Emitted& e = emitted_[part[k]];
            std::memcpy(rec + offsetof(FoundRecord, Group), &e.Group, sizeof e.Group);
            std::memcpy(&copies[part[k]], rec, sizeof(FoundRecord));
        });
    }
    if (Out) {
        std::optional<WriteGate::Pass> pass;
        if (OutGate) pass.emplace(*OutGate);
        for (size_t i = 0; i < copies.size(); ++i)
            if (!Out->Add(&copies[i]) || (OutIdentities && !OutIdentities->Add(&emitted_[i].Id))) {
                // No room for the duplicate list (a full work folder): comparing on is of no
                // use; the list is Failed, which its owner tells.
                Stopped = true;
                break;
            }
    }
    emitted_.clear();
}

void ContentComparer::ShowSizeCaption(int64_t size) {
    Ui().Progress->ShowCompareSize(Msg::ComparingFilesOfSize, size);
}

void ContentComparer::UpdateProgress() {
    IProgressView* pv = Ui().Progress;
    if (++steps_ % 1000 == 0) Pump();
    if (ProgressStep > 0 && N > 0 && Current % ProgressStep == 0) {
        int percent = static_cast<int>(Current * 100 / N);
        if (percent != LastPercent) {
            LastPercent = percent;
            pv->ShowProgress(percent);
        }
    }
    if (DupFiles % 20 < 5 && DupFiles != shownFound_) {
        shownFound_ = DupFiles;
        pv->ShowFound(static_cast<uint64_t>(DupFiles));
        Pump();
    }
}

void ContentComparer::ExtractArchived(const std::vector<RunMember*>& members) {
    // The members' archives in the order they are first met, each with its members.
    std::vector<std::pair<std::string, std::vector<RunMember*>>> archives;
    std::unordered_map<std::string, size_t> slotOf;
    for (RunMember* m : members) {
        if (m->Kind != kRecArchived) continue;
        auto [it, fresh] = slotOf.emplace(m->Path, archives.size());
        if (fresh) archives.emplace_back(m->Path, std::vector<RunMember*>());
        archives[it->second].second.push_back(m);
    }
    // Each archive is read once for all its entries; they share one private folder, which
    // goes when the last of them lets it go.
    for (auto& [path, inArchive] : archives) {
        if (IsStopped()) return;
        FileIdentity id;
        if (!IdentityOf(path, id)) continue;
        ArchiveReader reader(path);
        if (!reader.IsArchive()) continue;
        std::vector<std::string> names;
        for (RunMember* m : inArchive) names.push_back(m->Entry);
        auto extraction = std::make_shared<Extraction>();
        reader.ExtractUniqueEntries(names, *extraction);
        for (RunMember* m : inArchive) {
            m->Id = id;
            m->Id.Entry = m->Entry;
            m->ReadPath = extraction->PathOf(m->Entry);
            if (!m->ReadPath.empty())
                m->Extracted = extraction;
            else if (Skips) // encrypted, damaged, an unknown method, or too large
                Skips->Add(extraction->SkipOf(m->Entry));
        }
        Pump();
    }
}

bool ContentComparer::ReadKey(RunMember& m, uint8_t* a) {
    const int64_t size = m.Size;
    struct stat st;
    UniqueFd f(OpenRegularFile(m.ReadPath, st));
    if (!f.Valid() || st.st_size != size) return false;
    if (m.Kind == kRecFile) {
        m.Id.Dev = st.st_dev;
        m.Id.Ino = st.st_ino;
    }
    const int64_t chunk = std::min(size, Buf.HalfSize);
    const int64_t head = std::min(size, kHead);
    const size_t sl = static_cast<size_t>(std::min<int64_t>(chunk, 20));
    if (!ReadFullAt(f.Get(), a, static_cast<size_t>(head), 0)) return false;
    uint8_t sig[20] = {};
    if (chunk <= head)
        std::memcpy(sig, a + chunk - static_cast<int64_t>(sl), sl);
    else if (!ReadFullAt(f.Get(), sig, sl, chunk - static_cast<int64_t>(sl)))
        return false;
    uint64_t h = HashBytes(a, static_cast<size_t>(head));
    std::memcpy(m.Sig, sig, sizeof sig);
    m.Key = Mix(Mix(h, HashBytes(sig, sizeof sig)),
                SameName ? HashBytes(m.NameKey.data(), m.NameKey.size()) : 0);
    if (size <= kHead) {
        m.Hashed = true; // the head is the whole file
        m.Hash = h;
    }
    return true;
}

void ContentComparer::WriteSignatures(const std::vector<RunMember*>& members) {
    for (size_t i = 0; i < members.size();) {
        if (IsStopped()) return;
        RecordList* list = members[i]->List;
        std::vector<RunMember*> part;
        std::vector<int64_t> indexes;
        for (; i < members.size() && members[i]->List == list; ++i) {
            RunMember* m = members[i];
            if (!m->Ok || m->HadSignature) continue;
            if (!indexes.empty() && m->Index <= indexes.back()) break;
            part.push_back(m);
            indexes.push_back(m->Index);
        }
        RewriteRecords(*list, indexes, [&](size_t k, uint8_t* r) {
            RunMember& m = *part[k];
            // The last min(k, 20) bytes of the first chunk of k bytes, the rest zero.
            r[offsetof(FoundRecord, SignatureFlag)] = 1;
            uint8_t* sig = r + offsetof(FoundRecord, Signature);
            std::memset(sig, 0, sizeof m.Sig);
            size_t sl = static_cast<size_t>(std::min<int64_t>(std::min(m.Size, Buf.HalfSize), 20));
            std::memcpy(sig, m.Sig, sl);
            m.HadSignature = true;
        });
    }
}

ContentComparer::ContentComparer(CompareBuffers& buffers, bool sameName, bool ignoreExtension)
    : Buf(buffers), SameName(sameName), IgnoreExtension(ignoreExtension) {}

ContentComparer::~ContentComparer() {
    EndReaders();
}

void ContentComparer::EndReaders() {
    if (readers_) readers_->WaitAll([] {});
    readers_.reset();
}

void ContentComparer::PrepareMembers(const std::vector<RunMember*>& members) {
    HandMembers(members);
    FinishMembers(members);
}

void ContentComparer::HandMembers(const std::vector<RunMember*>& members) {
    std::vector<RunMember*> plain;
    for (RunMember* m : members) {
        m->Ok = false;
        // Links, devices, FIFOs and sockets carry the system attribute: never opened.
        if (m->Kind == kRecFile && !(m->Attributes & (kAttrSystem | kAttrFolder))) {
            m->ReadPath = m->Path;
            plain.push_back(m);
        }
    }
    // Plain files are read on the reader threads; the thread that waits for them reads along
    // and keeps the window alive. One pool serves the whole comparison.
    const unsigned helpers = ReaderThreads(static_cast<int64_t>(plain.size()), 16);
    if (!readers_)
        readers_ = std::make_unique<KeyReaders>([this](RunMember& m, uint8_t* head) {
            if (!IsStopped()) m.Ok = ReadKey(m, head);
        });
    readers_->Grow(helpers);
    readers_->Hand(std::move(plain));
}

void ContentComparer::FinishMembers(const std::vector<RunMember*>& members) {
    readers_->WaitOldest([] { Pump(); });
    ExtractArchived(members);
    for (RunMember* m : members) {
        if (IsStopped()) return;
        if (m->Kind == kRecArchived) {
            uint8_t head[kHead];
            m->Ok = m->Extracted && ReadKey(*m, head);
        }
        if (!m->Ok) m->Extracted.reset();
        Current = m->Index;
        UpdateProgress();
    }
    WriteSignatures(members);
}

bool ContentComparer::PrepareFromStore(RunMember& m, ComparisonStore& store) {
    if (m.StoreIndex < 0 || m.StoreIndex >= store.Count()) return false;
    m.Hash = store.HashOf(m.StoreIndex);
    m.Hashed = true;
    m.Refined = true;
    m.Key = Mix(m.Hash, SameName ? HashBytes(m.NameKey.data(), m.NameKey.size()) : 0);
    m.Id = store.Identity(m.StoreIndex);
    return true;
}

bool ContentComparer::HashWhole(RunMember& m, int64_t size) {
    struct stat st;
    UniqueFd f(OpenRegularFile(m.ReadPath, st));
    if (!f.Valid() || st.st_size != size) return false;
    posix_fadvise(f.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    uint64_t h = 0;
    int64_t remaining = size;
    uint8_t* a = Buf.Buffer.get();
    while (remaining > 0) {
        if (IsStopped()) return false;
        int64_t n = std::min({remaining, Buf.HalfSize, kPiece});
        if (!ReadFull(f.Get(), a, static_cast<size_t>(n))) return false;
        h = Mix(h, HashBytes(a, static_cast<size_t>(n)));
        remaining -= n;
        Pump();
    }
    m.Hash = h;
    m.Hashed = true;
    return true;
}

bool ContentComparer::BlockCompare(const std::string& p, const std::string& q) {
    std::vector<char> equal;
    CompareMany(p, {q}, equal);
    return equal[0] != 0;
}

void ContentComparer::CompareMany(const std::string& p, const std::vector<std::string>& qs,
                                  std::vector<char>& equal) {
    equal.assign(qs.size(), 0);
    // A bounded number of files is open at a time.
    for (size_t from = 0; from < qs.size() && !IsStopped(); from += kMaxOpen)
        CompareSome(p, qs, from, std::min(qs.size(), from + kMaxOpen), equal);
}

void ContentComparer::CompareSome(const std::string& p, const std::vector<std::string>& qs,
                                  size_t from, size_t to, std::vector<char>& equal) {
    struct stat sp;
    UniqueFd fp(OpenRegularFile(p, sp));
    if (!fp.Valid()) return;
    const int64_t T = sp.st_size;
    const size_t n = to - from;
    std::vector<UniqueFd> fq(n);
    std::unique_ptr<std::atomic<bool>[]> live(new std::atomic<bool>[n]);
    std::atomic<size_t> alive{0};
    for (size_t k = 0; k < n; ++k) {
        live[k] = false;
        struct stat sq;
        fq[k].Reset(OpenRegularFile(qs[from + k], sq));
        if (!fq[k].Valid()) continue;
        // Two paths of one file are not two copies; a file of another size is no copy.
        if ((sp.st_dev == sq.st_dev && sp.st_ino == sq.st_ino) || sq.st_size != T) {
            fq[k].Reset();
            continue;
        }
        ++Reads;
        live[k] = true;
        ++alive;
        posix_fadvise(fq[k].Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    if (alive == 0) return;
    posix_fadvise(fp.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    IProgressView* pv = Ui().Progress;
    const bool bar = T > kBarSize;
    if (bar) {
        pv->SetFileProgressVisible(true);
        pv->ShowFileProgress(0);
        ShowSizeCaption(T);
        barShown_ = true;
        Pump();
    } else {
        if (barShown_) {
            pv->SetFileProgressVisible(false);
            barShown_ = false;
        }
        if (T != LastSize) {
            LastSize = T;
            ShowSizeCaption(T);
            Pump();
        }
    }

    // The file is compared in stretches: each stretch of the reference is read once and
    // compared with the same stretch of every candidate still equal. Every file must deliver
    // each piece whole: a short read or an error is no match (for the reference: no match for
    // any of them). Large files are shared out stretch by stretch to helper threads.
    const int64_t piece = std::min(Buf.HalfSize, kPiece);
    const int64_t stretch = T >= kParallelSize ? kStretch : std::max<int64_t>(T, 1);
    const int64_t stretches = (T + stretch - 1) / stretch;
    std::atomic<int64_t> nextStretch{0}, done{0};
    std::atomic<bool> abort{false}; // stopped, or the reference could not be read
    auto work = [&](uint8_t* a, uint8_t* b, bool ui) {
        for (int64_t s; !abort && alive > 0 && (s = nextStretch.fetch_add(1)) < stretches;) {
            const int64_t end = std::min(T, (s + 1) * stretch);
            for (int64_t pos = s * stretch; pos < end && !abort && alive > 0; pos += piece) {
                if (ui) {
                    Pump();
                    if (IsStopped()) {
                        abort = true;
                        break;
                    }
                }
                const size_t m = static_cast<size_t>(std::min(piece, end - pos));
                if (!ReadFullAt(fp.Get(), a, m, pos)) {
                    abort = true;
                    break;
                }
                for (size_t k = 0; k < n; ++k) {
                    if (!live[k]) continue;
                    if (!ReadFullAt(fq[k].Get(), b, m, pos) || std::memcmp(a, b, m) != 0)
                        if (live[k].exchange(false)) --alive;
                }
                int64_t d = done += static_cast<int64_t>(m);
                if (ui && bar) pv->ShowFileProgress(static_cast<int>(d * 100 / T));
            }
        }
    };
    const unsigned helpers = ReaderThreads(stretches - 1);
    if (helpers > 0) {
        // Events (a stop among them) are handled before the helpers start reading.
        Pump();
        if (IsStopped()) return;
    }
    std::vector<std::thread> threads;
    std::vector<std::vector<uint8_t>> buffers(2 * helpers);
    for (unsigned t = 0; t < helpers; ++t) {
        buffers[2 * t].resize(static_cast<size_t>(piece));
        buffers[2 * t + 1].resize(static_cast<size_t>(piece));
        threads.emplace_back(work, buffers[2 * t].data(), buffers[2 * t + 1].data(), false);
    }
    work(Buf.Buffer.get(), Buf.Buffer2, true);
    for (auto& t : threads) t.join();
    if (abort || IsStopped()) return;
    for (size_t k = 0; k < n; ++k) equal[from + k] = live[k] ? 1 : 0;
}

bool ContentComparer::SameFileContent(RunMember& r, RunMember& c) {
    if (std::memcmp(r.Sig, c.Sig, sizeof r.Sig) != 0) return false;
    return BlockCompare(r.ReadPath, c.ReadPath);
}

void ContentComparer::DropSecondPaths(std::vector<RunMember>& run) {
    std::unordered_set<FileIdentity, FileIdentityHash> seen;
    for (auto& m : run) {
        if (!m.Ok) continue;
        if (!seen.insert(m.Id).second) {
            m.Ok = false;
            m.Extracted.reset();
        }
    }
}

void ContentComparer::CompareRun(std::vector<RunMember>& run, int64_t size, ComparisonStore* store,
                                 bool prepared) {
    // What joined a group is written out however the run ends (a stopped search still shows
    // what it found).
    struct FlushAtEnd {
        ContentComparer& c;
        ~FlushAtEnd() { c.FlushEmitted(); }
    } flushAtEnd{*this};
    if (size != LastSize) {
        LastSize = size;
        ShowSizeCaption(size);
    }
    if (store) {
        for (size_t i = 0; i < run.size(); ++i) {
            if (IsStopped()) return;
            RunMember& m = run[i];
            Current = m.Index;
            UpdateProgress();
            m.StoreIndex = static_cast<int64_t>(i);
            m.Ok = PrepareFromStore(m, *store);
        }
    } else if (!prepared) {
        std::vector<RunMember*> members;
        for (auto& m : run) {
            m.Size = size;
            members.push_back(&m);
        }
        PrepareMembers(members);
    }
    if (IsStopped()) return;
    DropSecondPaths(run);

    std::unordered_map<uint64_t, std::vector<int>> buckets;
    for (size_t i = 0; i < run.size(); ++i)
        if (run[i].Ok) buckets[run[i].Key].push_back(static_cast<int>(i));
    // A key without a reference followed by a candidate has nothing to compare.
    for (auto& [key, v] : buckets) {
        bool ref = false, pair = false;
        for (int i : v) {
            if (ref && run[i].Cand) pair = true;
            if (run[i].Ref) ref = true;
        }
        if (!pair)
            for (int i : v) {
                run[i].Ok = false;
                run[i].Extracted.reset();
            }
    }

    // Files of a key that may still be compared: the reference and the ungrouped ones after it.
    auto LiveMembers = [&](const std::vector<int>& v, int ref) {
        int n = 0;
        for (int i : v)
            if (i == ref || (i > ref && run[i].Ok && run[i].Group == -1)) ++n;
        return n;
    };
    // Splits the files of one key by the hashes of their whole contents.
    auto refine = [&](uint64_t key, int ref) {
        std::vector<int> members = std::move(buckets[key]);
        buckets.erase(key);
        for (int i : members) {
            RunMember& m = run[i];
            if (!m.Ok || (m.Group != -1 && i != ref)) continue;
            m.Refined = true;
            if (!m.Hashed && !HashWhole(m, size)) {
                m.Ok = false;
                m.Extracted.reset();
                continue;
            }
            m.Key = Mix(m.Key, m.Hash);
            buckets[m.Key].push_back(i);
        }
    };

    for (int r = 0; r < static_cast<int>(run.size()); ++r) {
        // A file already in a group is never a reference again.
        bool restart = run[r].Ok && run[r].Ref && run[r].Group == -1;
        while (restart) {
            restart = false;
            if (!run[r].Ok) break;
            auto it = buckets.find(run[r].Key);
            if (it == buckets.end()) break;
            std::vector<int> cands = it->second;
            // The candidates that pass the cheap tests are then compared with the reference
            // together, which reads the reference once for all of them.
            std::vector<int> pending;
            for (int c : cands) {
                if (c <= r) continue;
                RunMember& R = run[r];
                RunMember& C = run[c];
                if (!C.Ok || !C.Cand || C.Group != -1) continue;
                if (IsStopped()) return;
                ++Comparisons;
                Current = R.Index;
                Next = C.Index;
                UpdateProgress();
                if (SameName && R.NameKey != C.NameKey) continue;
                if (R.Hashed && C.Hashed && R.Hash != C.Hash) continue;
                if (store) {
                    if (store->Compare(C.StoreIndex, R.StoreIndex)) Join(R, C, size);
                    continue;
                }
                if (std::memcmp(R.Sig, C.Sig, sizeof R.Sig) != 0) continue;
                pending.push_back(c);
            }
            if (pending.empty()) break;
            std::vector<std::string> paths;
            for (int c : pending) paths.push_back(run[c].ReadPath);
            std::vector<char> equal;
            CompareMany(run[r].ReadPath, paths, equal);
            if (IsStopped()) return;
            bool differ = false;
            for (size_t k = 0; k < pending.size(); ++k) {
                if (equal[k])
                    Join(run[r], run[pending[k]], size);
                else
                    differ = true;
            }
            // Files of one key that differ: when more files share the key, split them by their
            // whole contents (a pair alone needs no more than this comparison).
            RunMember& R = run[r];
            if (differ && !R.Refined && size > kHead && LiveMembers(buckets[R.Key], r) > 2) {
                refine(R.Key, r);
                restart = true;
            }
        }
        // No later reference compares this file again.
        run[r].Extracted.reset();
    }
}

void ShowNoDuplicates(SearchOperation& op) {
    IProgressView* pv = Ui().Progress;
    std::string text = MessageText(Msg::NoDuplicatesFound);
    pv->ShowInfo(text);
    pv->SetInfoVisible(true);
    pv->SetStopVisible(false);
    pv->SetMainWindowButtonVisible(true);
    pv->SetFileProgressVisible(false);
    pv->SetCompareVisible(false);
    pv->ShowProgress(0);
    pv->ShowState(text);
    pv->ShowSearchedDirs(op.Counters.Folders);
    pv->ShowFound(0);
    op.ShowSkips(text);
}

void FinishDuplicateSearch(SearchOperation& op, uint64_t foundFiles, int64_t dupFiles,
                           int64_t dupGroups, int64_t dupSize) {
    if (dupFiles <= 0) {
        ShowNoDuplicates(op);
        return;
    }
    Ui().Progress->Close();
    op.ShowResult();
    IMainView* mv = Ui().Main;
    mv->ShowMainWindow();
    mv->ShowFoundPage();
    mv->SetFoundLabel(CountText(static_cast<int64_t>(foundFiles)));
    mv->SetSizeLabel(SizeText(static_cast<int64_t>(op.Counters.FoundSize)));
    mv->SetDeletedLabel("0");
    mv->SetDeletedSizeLabel("0");
    if (auto* stats = dynamic_cast<IDupStatsView*>(mv)) {
        stats->SetDupFilesLabel(CountText(dupFiles));
        stats->SetDupGroupsLabel(CountText(dupGroups));
        stats->SetDupSizeLabel(SizeText(dupSize));
    }
    op.ShowSkips();
}

} // namespace skr
