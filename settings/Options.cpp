/*
 * Owns the process-wide record store and the list display options, and loads and saves the option
 * records with fallbacks for missing or odd values. OpenSettingsStore makes the store and hands it
 * to a static holder, from which Store() lends it out. The load and save functions work on the
 * store they are given and not on Store(), so the caller decides which one is used.
 */
#include "settings/Options.h"

#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "settings/MainSettings.h"

namespace skr {

namespace {
std::unique_ptr<SettingsStore>& StoreHolder() {
    // Destroyed at process end, which writes the store's header.
    static std::unique_ptr<SettingsStore> store;
    return store;
}
} // namespace

SettingsStore* Store() {
    return StoreHolder().get();
}
void SetStore(std::unique_ptr<SettingsStore> store) {
    // Destroys the store held before, so pointers and references to that one must not be used
    // after this call.
    StoreHolder() = std::move(store);
}

SettingsStore& OpenSettingsStore(const std::string& dataFolder, SettingsStore::Mode mode) {
    std::string name = WithTrailingSlash(dataFolder) + kStoreFileName;
    auto store = std::make_unique<SettingsStore>(name, mode);
    // Taken before the move; only the ownership moves, so the reference stays good while the
    // holder keeps this store.
    SettingsStore& s = *store;
    SetStore(std::move(store));
    if (!s.Valid() && mode == SettingsStore::Mode::Writer && !s.Reported())
        Ui().Messages->ErrorText("Cannot open: " + name);
    if (s.GetAccess() == SettingsStore::Access::InUseByOther)
        Ui().Messages->InfoText(kReadOnlyStoreNotice);
    return s;
}

ListOptionsRecord& ListOptions() {
    // The lambda runs once, at the first call; later calls return the same record with whatever
    // was changed in it.
    static ListOptionsRecord list = [] {
        ListOptionsRecord r = ZeroRecord<ListOptionsRecord>();
        GridDesign d;
        r.FontSize = d.FontSize;
        r.FontStyle = d.FontStyle;
        r.ShortSizes = 1;
        SetZ(r.FontName, d.FontName);
        r.GroupColour1 = kDefaultGroupColour1;
        r.GroupColour2 = kDefaultGroupColour2;
        r.SelectionColour = d.SelectionColour;
        return r;
    }();
    return list;
}

OptionsRecord LoadOptions(SettingsStore& store, const std::string& programFolder) {
    OptionsRecord o;
    if (store.Read(kOptionsRecord, o)) return o;
    return DefaultOptions(programFolder);
}

void LoadOptions(SettingsStore& store) {
    Options() = LoadOptions(store, ProgramExclusionFolder(ProgramFolder()));
}

ListOptionsRecord LoadListOptions(SettingsStore& store, const GridDesign& design) {
    ListOptionsRecord r;
    if (store.Read(kListOptionsRecord, r)) {
        if (GetZ(r.FontName).empty()) SetZ(r.FontName, "Arial");
        // A size outside the range is not pulled to the nearest bound: 5 becomes 8 and 20 becomes
        // 10.
        if (r.FontSize < 6)
            r.FontSize = 8;
        else if (r.FontSize > 16)
            r.FontSize = 10;
        return r;
    }
    // Starts from zeros, so that fields not set below do not keep stray bytes.
    r = ZeroRecord<ListOptionsRecord>();
    SetZ(r.FontName, design.FontName);
    r.FontSize = design.FontSize == 0 ? 8 : design.FontSize;
    r.FontStyle = design.FontStyle;
    r.ShortSizes = 1;
    r.GroupColour1 = kDefaultGroupColour1;
    r.GroupColour2 = kDefaultGroupColour2;
    r.SelectionColour = design.SelectionColour;
    return r;
}

bool SaveOptions(SettingsStore& store, const OptionsRecord& options,
                 ListOptionsRecord& listOptions) {
    bool ok = true;
    // A failure here does not stop the second write; the two records are stored independently and
    // either failure makes the result false.
    if (!store.Write(kOptionsRecord, options)) {
        Ui().Messages->ErrorText("Error in saveOptions");
        ok = false;
    }
    // Changes the caller's record too, which is why it is not const.
    if (listOptions.FontSize == 0) listOptions.FontSize = 8;
    if (!store.Write(kListOptionsRecord, listOptions)) {
        Ui().Messages->ErrorText("Error in saveOptions (listOpt)");
        ok = false;
    }
    return ok;
}

CopyFilesRecord LoadCopyFiles(SettingsStore& store) {
    CopyFilesRecord r;
    if (!store.Read(kCopyFilesRecord, r)) return ZeroRecord<CopyFilesRecord>();
    // A stored slot of 101 starts again at 0, while 100 is kept.
    if (r.NextSlot > 100) r.NextSlot = 0;
    return r;
}

bool SaveCopyFiles(SettingsStore& store, const CopyFilesRecord& rec) {
    if (store.Write(kCopyFilesRecord, rec)) return true;
    Ui().Messages->ErrorText("Error in ini.save, TfrmCopyFiles.FormClose()");
    return false;
}

} // namespace skr
