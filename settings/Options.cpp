#include "settings/Options.h"

#include "settings/MainSettings.h"
#include "base/FileSystem.h"
#include "frontend/CoreUi.h"
#include "base/TextSlots.h"

namespace skr {

namespace {
std::unique_ptr<TIni>& StoreHolder() {
    // Destroyed at process end, which writes the store's header.
    static std::unique_ptr<TIni> store;
    return store;
}
} // namespace

TIni* Store() {
    return StoreHolder().get();
}
void SetStore(std::unique_ptr<TIni> store) {
    StoreHolder() = std::move(store);
}

TIni& OpenSettingsStore(const std::string& dataFolder, TIni::Mode mode) {
    std::string name = WithTrailingSlash(dataFolder) + kStoreFileName;
    auto store = std::make_unique<TIni>(name, mode);
    TIni& s = *store;
    SetStore(std::move(store));
    if (!s.Valid() && mode == TIni::Mode::Writer && !s.Reported())
        Ui().Messages->ErrorText("Cannot open: " + name);
    if (s.GetAccess() == TIni::Access::InUseByOther) Ui().Messages->InfoText(kReadOnlyStoreNotice);
    return s;
}

TListOptionsRec& ListOptions() {
    static TListOptionsRec list = [] {
        TListOptionsRec r = ZeroRecord<TListOptionsRec>();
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

TOptionsRec LoadOptions(TIni& store, const std::string& programFolder) {
    TOptionsRec o;
    if (store.Read(kOptionsRecord, o)) return o;
    return DefaultOptions(programFolder);
}

void LoadOptions(TIni& store) {
    Options() = LoadOptions(store, ProgramFilesFolder(ProgramFiles::Libraries));
}

TListOptionsRec LoadListOptions(TIni& store, const GridDesign& design) {
    TListOptionsRec r;
    if (store.Read(kListOptionsRecord, r)) {
        if (GetZ(r.FontName).empty()) SetZ(r.FontName, "Arial");
        if (r.FontSize < 6)
            r.FontSize = 8;
        else if (r.FontSize > 16)
            r.FontSize = 10;
        return r;
    }
    r = ZeroRecord<TListOptionsRec>();
    SetZ(r.FontName, design.FontName);
    r.FontSize = design.FontSize == 0 ? 8 : design.FontSize;
    r.FontStyle = design.FontStyle;
    r.ShortSizes = 1;
    r.GroupColour1 = kDefaultGroupColour1;
    r.GroupColour2 = kDefaultGroupColour2;
    r.SelectionColour = design.SelectionColour;
    return r;
}

bool SaveOptions(TIni& store, const TOptionsRec& options, TListOptionsRec& listOptions) {
    bool ok = true;
    if (!store.Write(kOptionsRecord, options)) {
        Ui().Messages->ErrorText("Error in saveOptions");
        ok = false;
    }
    if (listOptions.FontSize == 0) listOptions.FontSize = 8;
    if (!store.Write(kListOptionsRecord, listOptions)) {
        Ui().Messages->ErrorText("Error in saveOptions (listOpt)");
        ok = false;
    }
    return ok;
}

TCopyFilesRec LoadCopyFiles(TIni& store) {
    TCopyFilesRec r;
    if (!store.Read(kCopyFilesRecord, r)) return ZeroRecord<TCopyFilesRec>();
    if (r.NextSlot > 100) r.NextSlot = 0;
    return r;
}

bool SaveCopyFiles(TIni& store, const TCopyFilesRec& rec) {
    if (store.Write(kCopyFilesRecord, rec)) return true;
    Ui().Messages->ErrorText("Error in ini.save, TfrmCopyFiles.FormClose()");
    return false;
}

} // namespace skr
