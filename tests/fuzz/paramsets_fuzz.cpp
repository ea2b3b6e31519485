// Parameter sets from any bytes: the input is the name list "skrPar.ini" and, after a line
// "#####", the set file "paramfile_000.ini". Every name is read, loaded, saved again and
// deleted; a set written from a record must read back as that record.
#include "frontend/CoreUi.h"
#include "settings/ParameterSets.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>

using namespace skr;

namespace {
constexpr double kNow = 45000.5;

// Says yes to "Delete?".
struct YesMessages : IMessages {
    bool YesNo(const std::string&) override { return true; }
};

bool SameRecord(const ExtendedCriteria& a, const ExtendedCriteria& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Record -> set file -> record is the identity from the second round on (the first round
// brings the values into the forms a set file holds).
void RoundTrip(const IniFile& ini, ListKind kind) {
    auto first = RecordFromSetFile(ini, kind, kNow, nullptr);
    if (!first) return;
    auto file1 = SetFileFromRecord(*first, kind, nullptr);
    if (!file1) return;
    auto second = RecordFromSetFile(*file1, kind, kNow, nullptr);
    FUZZ_CHECK(second);
    auto file2 = SetFileFromRecord(*second, kind, nullptr);
    FUZZ_CHECK(file2);
    FUZZ_CHECK(file2->Text() == file1->Text());
    auto third = RecordFromSetFile(IniFile::Parse(file2->Text()), kind, kNow, nullptr);
    FUZZ_CHECK(third && SameRecord(*third, *second));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static YesMessages messages;
    SetUi(&messages, nullptr, nullptr, nullptr);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find("#####\n");
    std::string_view names = input.substr(0, cut);
    std::string_view set =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + 6);

    for (ListKind kind : {ListKind::Files, ListKind::Duplicates, ListKind::Text})
        RoundTrip(IniFile::Parse(set), kind);

    fuzz::ClearFolder();
    fuzz::WriteFile(kParamNamesFile, names);
    fuzz::WriteFile(SetFileName(0), set);
    ParameterSets sets(fuzz::Folder());
    sets.ReadParamNames();
    SettingsStore store(fuzz::Folder() + "missing.cfg", SettingsStore::Mode::Reader);
    PageStates pages(store);
    std::vector<std::string> all = sets.Names();
    for (const auto& name : all) {
        for (ListKind kind : {ListKind::Files, ListKind::Duplicates, ListKind::Text}) {
            auto rec = std::make_unique<ExtendedCriteria>();
            (void)sets.ReadParamSet(name, kind, kNow, *rec);
            sets.Text = name;
            (void)sets.LoadParamSet(pages, kind, kNow);
        }
    }
    // Saving under the first name and under a new one: saved, loaded and saved again, a set
    // reads back the same.
    for (const std::string& name :
         {all.empty() ? std::string("new") : all.front(), std::string("Fuzz set")}) {
        sets.Text = name;
        if (sets.SaveParamSet(pages, ListKind::Files) != ParamResult::Ok) continue;
        auto first = std::make_unique<ExtendedCriteria>(),
             second = std::make_unique<ExtendedCriteria>();
        FUZZ_CHECK(sets.ReadParamSet(sets.Text, ListKind::Files, kNow, *first) == ParamResult::Ok);
        FUZZ_CHECK(sets.LoadParamSet(pages, ListKind::Files, kNow) == ParamResult::Ok);
        FUZZ_CHECK(sets.SaveParamSet(pages, ListKind::Files) == ParamResult::Ok);
        FUZZ_CHECK(sets.ReadParamSet(sets.Text, ListKind::Files, kNow, *second) == ParamResult::Ok);
        FUZZ_CHECK(SameRecord(*first, *second));
    }
    // Every name can be deleted.
    while (!sets.Names().empty()) {
        sets.Text = sets.Names().front();
        size_t n = sets.Names().size();
        (void)sets.DeleteParamSet();
        FUZZ_CHECK(sets.Names().size() == n - 1);
    }
    SetUi(nullptr, nullptr, nullptr, nullptr);
    return 0;
}
