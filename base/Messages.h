// The program's numbered texts: message n is string 10000 + n. One table for every subsystem.
#pragma once

#include <initializer_list>
#include <string>

namespace skr {

// The messages, named after what they say; the value is the message's number n.
enum class Msg : int {
    TooManyFolders = 0,
    SizeBelowZero = 2,
    UpperSizeTooSmall = 3,
    LastDateTooEarly = 4,
    NoFilesFound = 5,
    CannotOpen = 6,
    NoFolderChosen = 7,
    EnterName = 8,
    TooManyParamNames = 9,
    ParamsSaved = 10,
    ParamsLoaded = 11,
    CannotDelete = 13,
    NoSuchParamName = 14,
    SortingFoundFiles = 15,
    NoDuplicatesFound = 17,
    ComparingFiles = 18,
    NoCompareBuffers = 19,
    InitFailed = 20,
    NoTextFound = 22,
    EnterSearchText = 26,
    InvalidHexCharacter = 27,
    OddHexLength = 28,
    ComparingFilesOfSize = 29,
    EnterLineCount = 30,
    SearchingFileOfSize = 31,
    EnterFileOrFolderName = 32,
    DiskFull = 33,
    SelectAFile = 34,
    EnterTargetFolder = 35,
    CannotWriteFolder = 36,
    CannotCreateTargetFolder = 37,
    SelectDriveOrFolder = 38,
    AskSortLongList = 46,
    FolderNotAccessible = 47,
    SortBySizeFailed = 48,
    SortByNameFailed = 49,
    NoTextSearchMemory = 50,
    SaveParamsCaption = 52,
    LoadParamsCaption = 53,
    FileSaved = 54,
    FileNotSaved = 55,
    MustBeOnSameDrive = 56,
    WordDirectory = 57,
    WordFile = 58,
    DeletedFilesAndSize = 59,
    CannotRename = 60,
    DeletedFiles = 61,
    CannotSearchFolder = 62,
    AskCreateTargetFolder = 63,
    NoSourceFolderChosen = 64,
    NoSearchFolderChosen = 65,
    FolderContradiction = 66,
    MaskContradiction = 67,
    TextMaskContradiction = 68,
    SourceMaskContradiction = 69,
};

// Message n is string kStringBase + n.
constexpr int kStringBase = 10000;
// The string number of a message (10000 + n), as the dialog checks report it.
constexpr int StringNumber(Msg m) {
    return kStringBase + static_cast<int>(m);
}

// The text of a message; empty when there is none.
std::string MessageText(Msg m);
// The text of message n (n may be given as 5 or as 10005); empty when there is none.
std::string MessageText(int n);

// Texts with one "%s" or "%d" placeholder, filled.
std::string FormatMessage(Msg m, const std::string& arg);

// A text with several "%s" or "%d" places, filled in order.
std::string FormatMessage(Msg m, std::initializer_list<std::string> args);

} // namespace skr
