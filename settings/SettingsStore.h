// The record store "SKR_V500.CFG": fixed-size binary records under names of up to 30
// characters, in 200 slots. A record keeps the slot and the file position it got when it was
// first written.
//
// One running instance writes the store; it holds an advisory lock on the file for its whole
// run. A second instance (or the command line, which only reads) gets a read-only store: its
// reads see the file, its writes stay in memory for the rest of its run. Every write takes a
// short exclusive lock and every read of a read-only store a short shared lock, so a reader
// never sees a half-written record.
#pragma once

#include "records/SettingsRecords.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace skr {

class SettingsStore {
public:
    enum class Mode {
        Writer, // the program's own store: created when missing, read-only when in use
        Reader  // never written and never created; a missing file is an empty store
    };
    enum class Access {
        Invalid,     // unusable: nothing can be read or written
        ReadWrite,   // the writing instance
        ReadOnly,    // asked for (Mode::Reader) or the file is not writable
        InUseByOther // Mode::Writer, but another running instance writes the store
    };

    // The locks: the writing instance holds a write lock on the byte at kInstanceLockByte for
    // its whole run; the bytes before it are the data lock (open-file-description locks).
    static constexpr int64_t kInstanceLockByte = int64_t(1) << 40;

    // Opens or creates the store; never throws. A writer that cannot create the file shows
    // "Cannot open: " with the file name.
    explicit SettingsStore(const std::string& fileName, Mode mode = Mode::Writer);
    // A writer writes its header and closes the file.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool Valid() const { return access_ != Access::Invalid; }
    Access GetAccess() const { return access_; }
    // Writes reach the file (else they are kept in memory only).
    bool Writable() const { return access_ == Access::ReadWrite; }
    const std::string& FileName() const { return fileName_; }
    // The store has shown "Cannot open: " itself.
    bool Reported() const { return reported_; }

    // Stores `size` bytes under the name cut to 30 characters. False when the store is not
    // valid, all 200 slots hold other names, or the record would overlap the next one.
    bool WriteRec(std::string_view name, const void* data, size_t size);
    // Fills `size` bytes from the record of that name (exact, case-sensitive match). False
    // when the store is not valid, the name is unknown or the record is shorter.
    bool ReadRec(std::string_view name, void* data, size_t size);

    template <StoredRecord T> bool Write(std::string_view name, const T& rec) {
        return WriteRec(name, &rec, sizeof(T));
    }
    template <StoredRecord T> bool Read(std::string_view name, T& rec) {
        return ReadRec(name, &rec, sizeof(T));
    }

    // The header as this store sees it.
    const StoreHeader& Header() const { return header_; }

private:
    int FindSlot(std::string_view name) const; // 0-based slot, or -1
    int64_t Room(int slot) const;              // bytes up to the next record
    void Report();
    bool ReadHeader();
    bool WriteHeader();
    // Every write of the store goes through WriteAt, every read through ReadAt: a write goes
    // first, whole, to a journal beside the store (JournalName), named only once it is whole,
    // then in place, then the journal goes. A kill in the middle of a write thus leaves the
    // old bytes or, through the journal, the new ones: the next writer applies a whole journal
    // again (ApplyJournal), and a reader sees the journal's bytes over the store's.
    bool WriteAt(const void* data, size_t size, int64_t offset);
    bool ReadAt(void* data, size_t size, int64_t offset) const;
    void ApplyJournal();
    std::string JournalName() const { return fileName_ + ".pending"; }

    std::string fileName_;
    int fd_ = -1;
    Access access_ = Access::Invalid;
    bool reported_ = false;
    StoreHeader header_{};
    std::map<std::string, std::vector<uint8_t>, std::less<>> memory_; // writes of a read-only store
};

} // namespace skr
