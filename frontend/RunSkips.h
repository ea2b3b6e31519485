// RunSkips: what a run passed over, counted by reason, for the summary it ends with: the
// window shows it (the result page's status line after a search, the box that ends a copy or
// delete), the command line on standard error. Counted from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace skr {

enum class SkipReason : int {
    ChangedSinceSearch, // a file another size or time than the search saw: left alone
    EntryUnreadable,    // an archive entry encrypted, damaged or in an unknown method
    NameNotKept,    // a path cut to its record without its whole text, or a name no file can have
    NotOverwritten, // overwrite-delete: another hard link shows the data, the file stays
    DeletedNotOverwritten, // the same, deleted without overwriting as the user agreed
    EntryTooLarge, // an archive entry that would expand beyond the bound of [ARCHIVE] in skr.ini
};
constexpr int kSkipReasons = 6;

class RunSkips {
public:
    void Add(SkipReason reason, int64_t n = 1) {
        counts_[static_cast<size_t>(reason)].fetch_add(n, std::memory_order_relaxed);
    }
    int64_t Count(SkipReason reason) const {
        return counts_[static_cast<size_t>(reason)].load(std::memory_order_relaxed);
    }
    bool Any() const {
        for (const auto& c : counts_)
            if (c.load(std::memory_order_relaxed) > 0) return true;
        return false;
    }
    void Clear() {
        for (auto& c : counts_) c.store(0, std::memory_order_relaxed);
    }
    // One sentence per reason met, "2 files changed since the search were left alone.";
    // empty when nothing was passed over.
    std::string Summary() const {
        static const char* const kTexts[kSkipReasons][2] = {
            {"file changed since the search was left alone",
             "files changed since the search were left alone"},
            {"encrypted or unreadable archive entry was passed over",
             "encrypted or unreadable archive entries were passed over"},
            {"name that could not be kept was passed over",
             "names that could not be kept were passed over"},
            {"file was not overwritten and stays: another hard link shows its data",
             "files were not overwritten and stay: other hard links show their data"},
            {"file was deleted without overwriting: another hard link shows its data",
             "files were deleted without overwriting: other hard links show their data"},
            {"archive entry refused as too large was left out",
             "archive entries refused as too large were left out"}};
        std::string s;
        for (int r = 0; r < kSkipReasons; ++r) {
            const int64_t n = counts_[static_cast<size_t>(r)].load(std::memory_order_relaxed);
            if (n <= 0) continue;
            if (!s.empty()) s += ' ';
            s += std::to_string(n) + " " + kTexts[r][n == 1 ? 0 : 1] + ".";
        }
        return s;
    }

private:
    std::array<std::atomic<int64_t>, kSkipReasons> counts_{};
};

} // namespace skr
