// Shared helpers of the result list tests: a fake result grid, fake dialogs and shell, record
// lists built from real files (as the walker builds them) or from given fields, and a small
// tmpfs volume for full-disk and read-only cases.
#pragma once

#include "frontend/ResultGrid.h"
#include "records/RecordList.h"
#include "results/FileDialogs.h"
#include "results/ResultList.h"
#include "results/ShellActions.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skr::rtest {

struct FakeGrid : IResultGrid {
    int64_t Rows = 0, Current = 0, Top = 1, Visible = 20;
    int Width = 0;
    std::vector<std::string> Log;
    std::vector<int64_t> Merged;
    int Widths[kColumnAttributes + 1] = {}; // by grid column
    int Busy = 0, Repaints = 0;
    bool MiniOpen = false;
    std::function<void()> MiniCancel;
    std::vector<int> Progress;

    void SetRowCount(int64_t r) override { Rows = r; }
    int64_t RowCount() const override { return Rows; }
    int64_t CurrentRow() const override { return Current; }
    int64_t TopRow() const override { return Top; }
    int64_t VisibleRows() const override { return Visible; }
    void Repaint() override { ++Repaints; }
    void MergeRow(int64_t row, int) override { Merged.push_back(row); }
    void SelectionChanged() override {}
    void UnmergeAll() override { Log.push_back("UnmergeAll"); }
    int ColumnsWidth() const override { return Width; }
    void SetColumnWidth(int c, int px) override { Widths[c] = px; }
    void ArrangeForKind(ListKind k) override {
        Log.push_back("Arrange(" + std::to_string(static_cast<int>(k)) + ")");
    }
    void SetBusy(bool b) override { Busy += b ? 1 : -1; }
    void SetProgressBar(int p) override { Progress.push_back(p); }
    void OpenMiniProgress(const std::string& caption, std::function<void()> cancel) override {
        MiniOpen = true;
        MiniCancel = cancel;
        Log.push_back("Mini(" + caption + ")");
    }
    void CloseMiniProgress() override {
        MiniOpen = false;
        Log.push_back("MiniClose");
    }
};

// The main view's labels as the handler and the dialogs set them.
struct FakeUiPlus : test::FakeUi {
    std::string Selected, Deleted, DeletedSize, Status0;
    void SetSelectedLabel(const std::string& t) override { Selected = t; }
    void SetDeletedLabel(const std::string& t) override { Deleted = t; }
    void SetDeletedSizeLabel(const std::string& t) override { DeletedSize = t; }
    void SetStatus(int panel, const std::string& t) override {
        if (panel == 0) Status0 = t;
        Log.push_back("Status(" + std::to_string(panel) + "," + t + ")");
    }
    // Log entries that start with a prefix.
    std::vector<std::string> With(const std::string& prefix) const;
};

struct FakeDialogs : IFileDialogs {
    std::function<void(CopyFiles&)> Copy;
    std::function<void(DeleteFiles&)> Delete;
    std::function<void(RenameFile&)> Rename;
    std::function<void(Selections&)> ChooseSelections;
    FakeDialogs() { SetFileDialogs(this); }
    ~FakeDialogs() override { SetFileDialogs(nullptr); }
    void RunCopy(CopyFiles& d) override {
        if (Copy) Copy(d);
    }
    void RunDelete(DeleteFiles& d) override {
        if (Delete) Delete(d);
    }
    void RunRename(RenameFile& d) override {
        if (Rename) Rename(d);
    }
    void RunSelections(Selections& d) override {
        if (ChooseSelections) ChooseSelections(d);
    }
};

struct FakeShell : IShell {
    std::vector<std::string> Log;
    FakeShell() { SetShell(this); }
    ~FakeShell() override { SetShell(nullptr); }
    void Open(const std::string& p, const std::string& wf) override {
        Log.push_back("Open(" + p + "," + wf + ")");
    }
    void ShowInFileManager(const std::string& p) override {
        Log.push_back("ShowInFileManager(" + p + ")");
    }
    void ShowProperties(const FileProperties& p) override {
        Log.push_back("Properties(" + p.Path + "," + p.Type + ")");
    }
};

// A record with the given fields (name empty for a folder record, whose folder is its path).
FoundRecord Rec(uint8_t kind, const std::string& name, const std::string& folder, int64_t size = 0,
                double modified = 40000.0, uint32_t attributes = kAttrArchive, int32_t group = -1);
// The record the walker makes of a real entry (file or folder) at `path`; the whole texts of a
// record that does not fit its slots go to FixturePaths().
FoundRecord RecOf(const std::string& path);
WholePaths& FixturePaths();
// A record list of 804-byte records (or `recordSize`) holding the records (and every whole
// path of FixturePaths()).
std::unique_ptr<RecordList> ListOf(const std::vector<FoundRecord>& recs, int64_t capacity = 5000,
                                   uint16_t recordSize = kFoundRecSize);
// The records of a list.
FoundRecord At(RecordList& list, int64_t i);

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
// Bytes 0..n-1 of a fixed pseudo-random sequence made from a seed.
std::string Bytes(size_t n, unsigned seed);

// A tmpfs volume mounted on a fresh folder, unmounted at the end. Ok() is false when mounting
// is refused (no privileges); the tests then skip.
class SmallVolume {
public:
    explicit SmallVolume(const std::string& sizeOption = "64k");
    ~SmallVolume();
    bool Ok() const { return ok_; }
    const std::string& Path() const { return path_; } // with trailing "/"
    // Makes the volume read-only (after files were put on it).
    bool MakeReadOnly();

private:
    std::string path_;
    bool ok_ = false;
};

} // namespace skr::rtest
