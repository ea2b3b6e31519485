/*
 * Stores extended search criteria as named parameter files and keeps the list that maps each name
 * to its file. Saving goes from the page model to the in-memory record, from there to an INI
 * object and to disk, and last to the names list; loading goes back from a name through its file
 * to a record and then to the page. The names and their files are held in two members that must
 * change together: `names_` is sorted for display, and `files_` is keyed by the exact spelling
 * found there. ReadParamNames has to run before stored names can be found. Failures come back as a
 * ParamResult, in most cases after a message to the user.
 */
#include "settings/ParameterSets.h"

#include "base/DateTime.h"
#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "settings/SizeDateWords.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace skr {

namespace {
// Stands in for the file of a name whose list entry is empty. It does not pass IsSetFileName, so
// loading refuses it, saving assigns a new file number and deleting leaves the disk alone.
const char* const kMissingFile = "*******";

// The first `chars` characters of a UTF-8 text.
std::string CutChars(const std::string& s, size_t chars) {
    size_t i = 0, n = 0;
    while (i < s.size()) {
        // Bytes of the form 10xxxxxx continue a character, so only other bytes are counted. The
        // loop stops at the start of the first character too many, which keeps multi-byte
        // characters whole: "éa" cut to 1 character stops at byte 2 and gives "é".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars) break;
            ++n;
        }
        ++i;
    }
    return s.substr(0, i);
}

// Sorted as the name box sorts: letter case aside first, then byte order.
bool NameLess(const std::string& a, const std::string& b) {
    // Only A to Z are folded; the bytes of non-ASCII characters are compared as they are.
    auto fold = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    std::string fa = fold(a), fb = fold(b);
    // The byte comparison breaks ties, so names that differ only in case still have a fixed order:
    // "ABC" comes before "abc".
    return fa != fb ? fa < fb : a < b;
}

// Deletes a file (up to three attempts); a file that is already gone counts as deleted.
bool DeleteIfPresent(const std::string& path) {
    for (int i = 0; i < 3; ++i) {
        // `errno` is looked at only after unlink has failed, when it holds the reason for that
        // failure.
        if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    }
    return false;
}

std::string Flag(uint8_t v) {
    return v ? "1" : "0";
}
// Only the exact text "1" means on; a missing key or any other text, such as "true", means off.
bool IsOne(const std::optional<std::string>& v) {
    return v && *v == "1";
}

std::string FillTwo(Msg m, const std::string& a, const std::string& b) {
    std::string t = MessageText(m);
    auto p = t.find("%s");
    if (p != std::string::npos) t.replace(p, 2, a);
    // The search goes on behind the inserted text, so a "%s" that is part of `a` is not taken for
    // the second placeholder.
    p = t.find("%s", p == std::string::npos ? 0 : p + a.size());
    if (p != std::string::npos) t.replace(p, 2, b);
    return t;
}

// Dates and times of set files: "YYYY-MM-DD" and "HH:MM", the same on writing and reading.
std::string DateText(double date) {
    // The floor drops any time of day, so only the whole day is decoded.
    DateTimeFields f = DecodeDateTime(std::floor(date));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", f.Year, f.Month, f.Day);
    return buf;
}
std::string TimeText(double time) {
    // Subtracting the floor leaves the fraction of the day. Seconds are not written.
    DateTimeFields f = DecodeDateTime(time - std::floor(time));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", f.Hour, f.Minute);
    return buf;
}

// Digits only, at most `maxDigits`.
std::optional<int> Digits(std::string_view s, size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be used up: "12" gives 12, while "1a" stops early and is refused.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> ParseDate(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view s = *text;
    // The length and both dashes are checked first, so the fixed positions used below exist. No
    // result means the text is missing or is no calendar date; the caller picks the substitute.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    auto y = Digits(s.substr(0, 4), 4), m = Digits(s.substr(5, 2), 2),
         d = Digits(s.substr(8, 2), 2);
    if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1) return std::nullopt;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    // The table allows 29 days for February, and the second test takes that day back outside leap
    // years: 2024-02-29 and 2000-02-29 pass, 2023-02-29 and 1900-02-29 do not.
    if (*d > days[*m - 1] || (*m == 2 && *d == 29 && !leap)) return std::nullopt;
    return EncodeDate(*y, *m, *d);
}

std::optional<double> ParseTime(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view s = *text;
    auto colon = s.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Hours and minutes may have one or two digits, so "7:05" is read as well as "07:05".
    auto h = Digits(s.substr(0, colon), 2);
    std::string_view rest = s.substr(colon + 1);
    int sec = 0;
    auto colon2 = rest.find(':');
    // Seconds are optional. For "7:05:09" the part behind the second colon gives 9, and `rest` is
    // cut back to "05" before the minutes are read.
    if (colon2 != std::string_view::npos) {
        auto sv = Digits(rest.substr(colon2 + 1), 2);
        if (!sv || *sv > 59) return std::nullopt;
        sec = *sv;
        rest = rest.substr(0, colon2);
    }
    auto m = Digits(rest, 2);
    if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
    return EncodeTime(*h, *m, sec);
}

// A size value: a signed 32-bit decimal, widened with its sign; 0 when it is none.
int64_t ParseSize(const std::optional<std::string>& text) {
    if (!text) return 0;
    int32_t v = 0;
    const char* b = text->data();
    const char* e = b + text->size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // A number outside the 32-bit range, such as 3000000000, is an error for from_chars and gives
    // 0, just like text that is no number.
    if (ec != std::errc() || p != e) return 0;
    return v;
}
// A size as the parameter file holds it: its low 32 bits, signed.
std::string StoredSizeText(int64_t v) {
    // Values beyond 32 bits signed wrap around: 3000000000 is written as 3000000000 - 4294967296 =
    // -1294967296.
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

// Writes the masks under the keys "0", "1", "2" and so on. The first mask that an INI value cannot
// hold ends the work with a text in `*error`; the section may then be partly filled, and the
// caller drops the whole INI object.
bool WriteMasks(IniFile& ini, const char* section, const char (*slots)[kMaskSlot],
                std::string* error) {
    int i = 0;
    for (const auto& m : SlotList(slots)) {
        if (!IniFile::CanHoldValue(m)) {
            *error = "This mask cannot be saved in a parameter file: " + m;
            return false;
        }
        ini.Append(section, std::to_string(i++), m);
    }
    return true;
}

// Writes three entries for each folder, for example "0", "0_ParPathSearch" and "0_ParPathSub".
// ReadFolders goes by position and not by key, so their number and order must stay as they are.
// The flags are taken by list position, which therefore has to equal the slot's index.
bool WriteFolders(IniFile& ini, const char* section, const char (*slots)[kFolderSlot],
                  const uint8_t* search, const uint8_t* subdir, const char* searchKey,
                  const char* subKey, std::string* error) {
    int i = 0;
    for (const auto& f : FolderSlotList(slots)) {
        if (!IniFile::CanHoldValue(f)) {
            *error = "This folder cannot be saved in a parameter file: " + f;
            return false;
        }
        std::string k = std::to_string(i);
        ini.Append(section, k, f);
        ini.Append(section, k + "_" + searchKey, Flag(search[i]));
        ini.Append(section, k + "_" + subKey, Flag(subdir[i]));
        ++i;
    }
    return true;
}

// Takes the values in file order and ignores the keys. Empty values use up no slot, so the masks
// end up packed from slot 0, and entries after the 100th mask are dropped.
void ReadMasks(const IniFile& ini, const char* section, char (*slots)[kMaskSlot]) {
    int n = 0;
    for (const auto& [k, v] : ini.Entries(section)) {
        if (n == kGridRows) break;
        if (!v.empty()) SetZ(slots[n++], v);
    }
}

void ReadFolders(const IniFile& ini, const char* section, char (*slots)[kFolderSlot],
                 uint8_t* search, uint8_t* subdir) {
    auto e = ini.Entries(section);
    int n = 0;
    // Each step covers one triple of folder, search flag and subfolder flag. The keys are not
    // checked, so a line missing in the middle of the section would shift every triple after it.
    for (size_t i = 0; i < e.size() && n < kGridRows; i += 3) {
        std::string folder = e[i].second;
        // The slash is added before the length test, so it counts towards the slot size.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        // A folder too long for its slot, or with a zero byte, is left out: cut, it would name
        // another folder.
        if (folder.empty() || folder.size() >= kFolderSlot ||
            folder.find('\0') != std::string::npos)
            continue;
        SetZ(slots[n], folder);
        // A flag missing at the end of the section counts as off. Rows are numbered by `n`, not
        // `i`, so a folder left out leaves no gap in the grid.
        search[n] = i + 1 < e.size() && e[i + 1].second == "1";
        subdir[n] = i + 2 < e.size() && e[i + 2].second == "1";
        ++n;
    }
}
} // namespace

// Builds the set file in memory only; nothing reaches the disk here. The first value that cannot
// be expressed ends it with no result and the reason in `*error`.
std::optional<IniFile> SetFileFromRecord(const ExtendedCriteria& rec, ListKind kind,
                                         std::string* error, bool masksAreRegex) {
    std::string err;
    // Callers may pass no error target; the local string lets the code below write through `error`
    // without testing it.
    if (!error) error = &err;
    IniFile ini;
    if (!WriteMasks(ini, "ParFiles", rec.Masks, error) ||
        !WriteFolders(ini, "ParPaths", rec.Folders, rec.FolderSearch, rec.FolderSubdir,
                      "ParPathSearch", "ParPathSub", error) ||
        !WriteMasks(ini, "ParFilesExcl", rec.ExclMasks, error) ||
        !WriteFolders(ini, "ParPathsExcl", rec.ExclFolders, rec.ExclSearch, rec.ExclSubdir,
                      "cParPathExclSearch", "cParPathExclSub", error))
        return std::nullopt;

    // Only the fields that the criterion type uses are written. With a type that is neither single
    // nor range, the type word is the section's only entry.
    const SizeCriterion& s = rec.Size;
    ini.Append("ParSize", "ParSizeType", CriterionTypeText(s.Type));
    auto unit = [&](int u) -> std::optional<std::string> {
        auto t = MeasureText(u);
        if (!t) *error = kMeasureTextError;
        return t;
    };
    if (s.Type == kCriterionSingle) {
        auto u = unit(s.Unit);
        if (!u) return std::nullopt;
        // The comparison is a raw byte from the record, so it is checked against the highest known
        // value before its word is looked up.
        if (s.Comparison > kSizeSmaller) {
            *error = "Invalid value in getCompareText!";
            return std::nullopt;
        }
        ini.Append("ParSize", "ParSizeFrom", StoredSizeText(s.Value));
        ini.Append("ParSize", "ParSizeMeasureFrom", *u);
        ini.Append("ParSize", "ParSizeCompare", SizeCompareText(s.Comparison));
    } else if (s.Type == kCriterionRange) {
        // Both units are resolved before the range is written, so one bad unit is enough to give
        // up the file.
        auto lo = unit(s.LowerUnit), hi = unit(s.UpperUnit);
        if (!lo || !hi) return std::nullopt;
        ini.Append("ParSize", "ParSizeFrom", StoredSizeText(s.Lower));
        ini.Append("ParSize", "ParSizeMeasureFrom", *lo);
        ini.Append("ParSize", "ParSizeTo", StoredSizeText(s.Upper));
        ini.Append("ParSize", "ParSizeMeasureTo", *hi);
    }

    const DateCriterion& d = rec.Date;
    ini.Append("ParDate", "ParDateType", CriterionTypeText(d.Type));
    if (d.Type == kCriterionSingle) {
        if (d.Comparison > kDateBefore) {
            *error = "Invalid value in getCompareText2!";
            return std::nullopt;
        }
        ini.Append("ParDate", "ParDateFrom", DateText(d.Date));
        ini.Append("ParDate", "ParTimeFrom", TimeText(d.Time));
        ini.Append("ParDate", "ParDateCompare", DateCompareText(d.Comparison));
    } else if (d.Type == kCriterionRange) {
        ini.Append("ParDate", "ParDateFrom", DateText(d.FirstDate));
        ini.Append("ParDate", "ParTimeFrom", TimeText(d.FirstTime));
        ini.Append("ParDate", "ParDateTo", DateText(d.LastDate));
        ini.Append("ParDate", "ParTimeTo", TimeText(d.LastTime));
    }

    ini.Append("ParAttr", "ParArchive", Flag(rec.AttrArchive));
    ini.Append("ParAttr", "ParRdOnly", Flag(rec.AttrReadOnly));
    ini.Append("ParAttr", "ParHidden", Flag(rec.AttrHidden));
    ini.Append("ParAttr", "ParSystem", Flag(rec.AttrSystem));
    // The duplicate options are written for the duplicates list only, and RecordFromSetFile reads
    // them under the same condition.
    if (kind == ListKind::Duplicates) {
        ini.Append("ParSame", "ParSameCont", Flag(rec.SameContent));
        ini.Append("ParSame", "ParSameName", Flag(rec.SameFilename));
        ini.Append("ParSame", "ParSameIgnore", Flag(rec.IgnoreExtension));
    }
    // The regular expression flag is not part of the record. It arrives as its own parameter, and
    // RecordFromSetFile hands it back through its own pointer.
    ini.Append(kParamOptionsSection, kMasksAreRegexKey, Flag(masksAreRegex));
    return ini;
}

std::optional<ExtendedCriteria> RecordFromSetFile(const IniFile& ini, ListKind kind, double now,
                                                  std::string* error, bool* masksAreRegex) {
    std::string err;
    if (!error) error = &err;
    // A file without this key yields false. The flag is set before anything can fail, so a caller
    // should use it only when a record is returned.
    if (masksAreRegex)
        *masksAreRegex = ini.Get(kParamOptionsSection, kMasksAreRegexKey).value_or("0") == "1";
    // Starting from the empty record gives defined values to whatever the file does not set. The
    // object lives on the heap because its folder and mask grids make it large.
    auto rec = std::make_unique<ExtendedCriteria>(EmptyExtendedCriteria());
    ReadMasks(ini, "ParFiles", rec->Masks);
    ReadFolders(ini, "ParPaths", rec->Folders, rec->FolderSearch, rec->FolderSubdir);
    ReadMasks(ini, "ParFilesExcl", rec->ExclMasks);
    ReadFolders(ini, "ParPathsExcl", rec->ExclFolders, rec->ExclSearch, rec->ExclSubdir);

    auto get = [&](const char* section, const char* key) { return ini.Get(section, key); };
    // A missing key is looked up as an empty word. A word without a matching unit sets the error
    // and makes the caller give up the load, unlike a bad number, which just becomes 0.
    auto unit = [&](const char* key) -> std::optional<uint8_t> {
        auto u = MeasureFromWord(get("ParSize", key).value_or(""));
        if (!u) *error = kMeasureTypeError;
        return u ? std::optional<uint8_t>(static_cast<uint8_t>(*u)) : std::nullopt;
    };
    SizeCriterion& s = rec->Size;
    s.Type =
        static_cast<uint8_t>(CriterionTypeFromWord(get("ParSize", "ParSizeType").value_or("")));
    if (s.Type == kCriterionSingle) {
        s.Value = ParseSize(get("ParSize", "ParSizeFrom"));
        auto u = unit("ParSizeMeasureFrom");
        if (!u) return std::nullopt;
        s.Unit = *u;
        auto c = SizeCompareFromWord(get("ParSize", "ParSizeCompare").value_or(""));
        if (!c) {
            *error = kCompareTypeError;
            return std::nullopt;
        }
        s.Comparison = static_cast<uint8_t>(*c);
    } else if (s.Type == kCriterionRange) {
        s.Lower = ParseSize(get("ParSize", "ParSizeFrom"));
        s.Upper = ParseSize(get("ParSize", "ParSizeTo"));
        auto lo = unit("ParSizeMeasureFrom");
        if (!lo) return std::nullopt;
        auto hi = unit("ParSizeMeasureTo");
        if (!hi) return std::nullopt;
        s.LowerUnit = *lo;
        s.UpperUnit = *hi;
    }

    DateCriterion& d = rec->Date;
    d.Type =
        static_cast<uint8_t>(CriterionTypeFromWord(get("ParDate", "ParDateType").value_or("")));
    // Unreadable dates and times do not stop the load: a date becomes `now` and a time becomes
    // 0.0, which is midnight.
    auto date = [&](const char* key) { return ParseDate(get("ParDate", key)).value_or(now); };
    auto time = [&](const char* key) { return ParseTime(get("ParDate", key)).value_or(0.0); };
    if (d.Type == kCriterionSingle) {
        d.Date = date("ParDateFrom");
        d.Time = time("ParTimeFrom");
        auto c = DateCompareFromWord(get("ParDate", "ParDateCompare").value_or(""));
        if (!c) {
            *error = kCompareType2Error;
            return std::nullopt;
        }
        d.Comparison = static_cast<uint8_t>(*c);
        // The range fields are not in the file for a single date, so they get the current date and
        // midnight. The range branch does the same for the single date.
        d.FirstDate = d.LastDate = now;
        d.FirstTime = d.LastTime = 0;
    } else if (d.Type == kCriterionRange) {
        d.FirstDate = date("ParDateFrom");
        d.FirstTime = time("ParTimeFrom");
        d.LastDate = date("ParDateTo");
        d.LastTime = time("ParTimeTo");
        d.Date = now;
        d.Time = 0;
    }

    rec->AttrArchive = IsOne(get("ParAttr", "ParArchive"));
    rec->AttrReadOnly = IsOne(get("ParAttr", "ParRdOnly"));
    rec->AttrHidden = IsOne(get("ParAttr", "ParHidden"));
    rec->AttrSystem = IsOne(get("ParAttr", "ParSystem"));
    if (kind == ListKind::Duplicates) {
        rec->SameContent = IsOne(get("ParSame", "ParSameCont"));
        rec->SameFilename = IsOne(get("ParSame", "ParSameName"));
        rec->IgnoreExtension = IsOne(get("ParSame", "ParSameIgnore"));
    }
    return *rec;
}

// Finds the lowest number not in use. For files numbered 0, 1 and 3 the walk reaches 3 with `prev`
// at 1, sees that 3 > 2 and returns 2. An empty list gives 0.
int ChooseFileNumber(const std::vector<std::string>& fileNames) {
    std::vector<int> numbers;
    for (const auto& f : fileNames) {
        auto u = f.find('_');
        if (u == std::string::npos) continue;
        // The number is read from the three characters behind the first underscore:
        // "paramfile_007.ini" gives 7. Names without an underscore or a number there, such as the
        // placeholder for a missing file, are ignored.
        auto n = Digits(std::string_view(f).substr(u + 1, 3), 3);
        if (n) numbers.push_back(*n);
    }
    std::sort(numbers.begin(), numbers.end());
    int prev = -1;
    for (int n : numbers) {
        if (n > prev + 1) return prev + 1;
        // Equal numbers neither open a gap nor move `prev`, so two names sharing a file do no harm
        // to the count.
        prev = std::max(prev, n);
    }
    // Without a gap the next number follows the highest. This can be 1000 when 0 to 999 are taken,
    // so the caller has to check the limit.
    return prev + 1;
}

// Pads to three digits, so 7 gives "paramfile_007.ini". Only 0 to 999 produce a name that
// IsSetFileName accepts.
std::string SetFileName(int number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "paramfile_%03d.ini", number);
    return buf;
}

// Everything but the three digits is fixed, so an accepted name cannot contain a slash and stays a
// plain file name. The size test comes first and keeps the substr positions in range.
bool IsSetFileName(std::string_view name) {
    constexpr std::string_view head = "paramfile_", tail = ".ini";
    if (name.size() != head.size() + 3 + tail.size()) return false;
    if (name.substr(0, head.size()) != head || name.substr(head.size() + 3) != tail) return false;
    for (char c : name.substr(head.size(), 3))
        if (c < '0' || c > '9') return false;
    return true;
}

ParameterSets::ParameterSets(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {
    // The folder is kept with a trailing slash; an empty one becomes "/".
    if (dataFolder_.empty() || dataFolder_.back() != '/') dataFolder_ += '/';
}

// Returns the stored spelling, which callers must use as the key of `files_` instead of the typed
// text. The pointer goes into `names_` and is good only until that list changes.
const std::string* ParameterSets::Find(std::string_view name) const {
    for (const auto& n : names_)
        if (SameKey(n, name)) return &n;
    return nullptr;
}

std::optional<std::string> ParameterSets::FileOf(std::string_view name) const {
    const std::string* n = Find(name);
    if (!n) return std::nullopt;
    auto it = files_.find(*n);
    return it == files_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void ParameterSets::ReadParamNames() {
    names_.clear();
    files_.clear();
    Text.clear();
    auto ini = IniFile::Load(Path(kParamNamesFile));
    // Without a readable list the set of names stays empty and no message is shown.
    if (!ini) return;
    for (const auto& [name, file] : ini->Entries(kParamNamesSection)) {
        if (Find(name)) continue; // INI finds the first of equal keys
        names_.push_back(name);
        files_[name] = file.empty() ? kMissingFile : file;
    }
    std::sort(names_.begin(), names_.end(), NameLess);
    // The name box starts with the first name in sorted order.
    if (!names_.empty()) Text = names_.front();
}

ParamResult ParameterSets::SaveParamSet(PageStates& pages, ListKind kind) {
    // Blanks are trimmed before the cut, so leading ones do not use up the permitted length.
    std::string name = CutChars(TrimBlanks(Text), kMaxParamNameChars);
    if (name.empty()) {
        Ui().Messages->ErrorMsg(Msg::EnterName);
        return ParamResult::EmptyName;
    }
    if (!IniFile::CanHoldKey(name)) {
        Ui().Messages->ErrorText("A parameter name cannot contain \"=\" or a line break, and "
                                 "cannot begin with \"[\" or \";\".");
        return ParamResult::BadName;
    }
    const std::string* known = Find(name);
    std::string fileName;
    // A new file number is needed for a new name, and also for a known name whose list entry is
    // not of the set form. Otherwise the existing file is written again under its old name.
    bool fresh = !known || !IsSetFileName(files_[*known]);
    if (known) {
        // The stored spelling replaces the typed one, so the list and `files_` keep a single
        // entry. The limit on the number of sets applies to new names only.
        name = *known;
        fileName = files_[name];
    } else if (static_cast<int>(names_.size()) >= kMaxParamSets) {
        Ui().Messages->ErrorMsg(Msg::TooManyParamNames);
        return ParamResult::TooMany;
    }
    if (fresh) {
        std::vector<std::string> used;
        // Numbers in use are taken from the loaded list, not from the files in the folder.
        for (const auto& [n, f] : files_) used.push_back(f);
        int number = ChooseFileNumber(used);
        // A fourth digit would no longer fit the set file form.
        if (number > 999) {
            Ui().Messages->ErrorMsg(Msg::TooManyParamNames);
            return ParamResult::TooMany;
        }
        fileName = SetFileName(number);
    }

    // Brings the record up to date with the page, which has to happen before the record is
    // converted. The `false` keeps the stored page record as it is.
    pages.SaveExtendedCriteria(kind, false);
    std::string error;
    auto file = SetFileFromRecord(pages.ExtendedRec, kind, &error, pages.Extended.MasksAreRegex);
    if (!file) {
        Ui().Messages->ErrorText(error);
        return ParamResult::BadValue;
    }
    std::string path = Path(fileName);
    // The file is replaced as a whole: written beside the old one, then renamed over it.
    if (!file->Save(path)) {
        Ui().Messages->ErrorText(
            FillTwo(Msg::CannotOpen, MessageText(Msg::SaveParamsCaption), path));
        return ParamResult::CannotOpen;
    }
    // The list changes only when a name gets a new file. It is written after the parameter file,
    // so it does not name a file that could not be saved.
    if (fresh) {
        std::string listPath = Path(kParamNamesFile);
        // A list that exists but cannot be read is not replaced: it holds the other names.
        bool exists = access(listPath.c_str(), F_OK) == 0;
        auto list = IniFile::Load(listPath);
        bool ok = list || !exists;
        if (ok) {
            if (!list) list = IniFile();
            list->Set(kParamNamesSection, name, fileName);
            ok = list->Save(listPath);
        }
        if (!ok) {
            // Nothing refers to the file just written for a new name, so it is removed again.
            if (!known) unlink(path.c_str());
            Ui().Messages->ErrorText(
                FillTwo(Msg::CannotOpen, MessageText(Msg::SaveParamsCaption), listPath));
            return ParamResult::CannotOpen;
        }
        // The lists in memory follow only once the list on disk has been saved.
        if (!known) {
            names_.push_back(name);
            std::sort(names_.begin(), names_.end(), NameLess);
        }
        files_[name] = fileName;
    }
    Text = name;
    Ui().Messages->InfoText(MessageText(Msg::ParamsSaved));
    return ParamResult::Ok;
}

// Reads a set without touching the pages or the name lists. `out` is assigned only on success.
ParamResult ParameterSets::ReadParamSet(std::string_view name, ListKind kind, double now,
                                        ExtendedCriteria& out, bool* masksAreRegex) const {
    const std::string* known = Find(name);
    if (!known) {
        Ui().Messages->ErrorMsg(Msg::NoSuchParamName);
        return ParamResult::NoSuchName;
    }
    // Every place that adds or removes a name does the same in `files_`, so `at` finds the entry;
    // it would throw otherwise.
    std::string fileName = files_.at(*known);
    std::string path = Path(fileName);
    std::optional<IniFile> ini;
    // A name not of the set form is never opened and ends in the same message as a file that
    // cannot be read.
    if (IsSetFileName(fileName)) ini = IniFile::Load(path);
    if (!ini) {
        Ui().Messages->ErrorText(
            FillTwo(Msg::CannotOpen, MessageText(Msg::LoadParamsCaption), path));
        return ParamResult::CannotOpen;
    }
    std::string error;
    auto rec = RecordFromSetFile(*ini, kind, now, &error, masksAreRegex);
    if (!rec) {
        Ui().Messages->ErrorText(error);
        return ParamResult::BadValue;
    }
    out = *rec;
    return ParamResult::Ok;
}

ParamResult ParameterSets::LoadParamSet(PageStates& pages, ListKind kind, double now) {
    std::string name = TrimBlanks(Text);
    if (name.empty()) {
        Ui().Messages->ErrorMsg(Msg::EnterName);
        return ParamResult::EmptyName;
    }
    auto rec = std::make_unique<ExtendedCriteria>();
    bool regex = false;
    // The set is read into local variables first, so a failed load leaves the page and its record
    // unchanged.
    ParamResult r = ReadParamSet(name, kind, now, *rec, &regex);
    if (r != ParamResult::Ok) return r;
    pages.Extended = ExtendedPageFromRecord(*rec, now);
    // The flag is not in the record, so it must be set after the page has been replaced; set
    // earlier, it would be overwritten.
    pages.Extended.MasksAreRegex = regex;
    // The searches read this record, so it is replaced along with the page.
    pages.ExtendedRec = *rec;
    Ui().Messages->InfoText(MessageText(Msg::ParamsLoaded));
    return ParamResult::Ok;
}

ParamResult ParameterSets::DeleteParamSet() {
    if (names_.empty()) return ParamResult::NotConfirmed;
    std::string name = TrimBlanks(Text);
    if (name.empty()) {
        Ui().Messages->ErrorMsg(Msg::EnterName);
        return ParamResult::EmptyName;
    }
    const std::string* known = Find(name);
    // An unknown name ends here without a message and before the question is asked.
    if (!known) return ParamResult::NoSuchName;
    if (!Ui().Messages->YesNo("Delete?")) return ParamResult::NotConfirmed;
    // Copies the stored spelling, because `known` points into `names_`, which is changed below.
    name = *known;
    std::string fileName = files_[name];
    // A failed step on disk is reported and remembered here but does not stop the rest: the name
    // still leaves the lists in memory.
    ParamResult result = ParamResult::Ok;
    // Only a file of the set form is deleted: a hand-edited list can name no other file.
    if (IsSetFileName(fileName)) {
        std::string path = Path(fileName);
        if (!DeleteIfPresent(path)) {
            Ui().Messages->ErrorText(FormatMessage(Msg::CannotDelete, path));
            result = ParamResult::CannotDelete;
        }
    }
    std::string listPath = Path(kParamNamesFile);
    if (auto list = IniFile::Load(listPath)) {
        list->Erase(kParamNamesSection, name);
        if (!list->Save(listPath)) {
            Ui().Messages->ErrorText(FormatMessage(Msg::CannotDelete, listPath));
            result = ParamResult::CannotDelete;
        }
    }
    files_.erase(name);
    // The search cannot miss, since `name` was copied from this list and the list has not changed
    // since.
    names_.erase(std::find(names_.begin(), names_.end(), name));
    Text.clear();
    return result;
}

} // namespace skr
