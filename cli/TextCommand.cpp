// seekraft-cli text: the text search over the folders, with the options of the "Text Search"
// dialog as flags.
#include "base/Messages.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/RecordStream.h"
#include "cli/TerminalUi.h"
#include "settings/SearchContext.h"
#include "textsearch/TextOptions.h"
#include "textsearch/TextSearch.h"

#include <iostream>
#include <memory>
#include <unistd.h>

namespace skr::cli {

namespace {

struct TextArgs {
    TextOptionsInput In;
    bool HaveText = false;
    bool ContextFlags = false; // --line, --line-numbers, --before or --after given
};

int LineCount(const std::vector<std::string>& a, size_t i) {
    if (i + 1 >= a.size()) throw UsageError("option " + a[i] + " needs a number of lines");
    const std::string& v = a[i + 1];
    if (v.size() != 1 || v[0] < '0' || v[0] > '9')
        throw UsageError("option " + a[i] + " takes a number of lines from 1 to 9, not '" + v +
                         "'");
    return v[0] - '0';
}

int ParseTextOption(void* ctx, const std::vector<std::string>& a, size_t i) {
    TextArgs& t = *static_cast<TextArgs*>(ctx);
    const std::string& s = a[i];
    if (s == "--text" || s == "--hex" || s == "--regex") {
        if (i + 1 >= a.size()) throw UsageError("option " + s + " needs a value");
        if (t.HaveText) throw UsageError("give one of --text, --hex and --regex, once");
        t.HaveText = true;
        t.In.Text = a[i + 1];
        t.In.Hex = s == "--hex";
        t.In.Regex = s == "--regex";
        return 2;
    }
    if (s == "--case") {
        t.In.MatchCase = true;
    } else if (s == "--words") {
        t.In.WholeWords = true;
    } else if (s == "--first") {
        t.In.FirstOnly = true;
    } else if (s == "--fast") {
        t.In.Fast = true;
    } else if (s == "--line") {
        t.In.ShowLine = true;
        t.ContextFlags = true;
    } else if (s == "--line-numbers") {
        // As in the dialog, line numbers come with the found line.
        t.In.LineNumbers = t.In.ShowLine = true;
        t.ContextFlags = true;
    } else if (s == "--before" || s == "--after") {
        int n = LineCount(a, i);
        (s == "--before" ? t.In.LinesBefore : t.In.LinesAfter) = true;
        (s == "--before" ? t.In.BeforeCount : t.In.AfterCount) = n;
        t.ContextFlags = true;
        return 2;
    } else {
        return 0;
    }
    return 1;
}

const char* kTextHelp =
    "Usage: seekraft-cli text [criteria] (--text TEXT | --hex HEXDIGITS | --regex REGEX)\n"
    "                         [options] FOLDER...\n"
    "Finds a text (or bytes given as hex codes) inside the files below the folders; documents\n"
    "(PDF, RTF, DOC, PPT, XLS) are searched in their text, archive entries when --archives.\n\n"
    "Text search:\n"
    "  --text TEXT          the text, at most 60 bytes\n"
    "  --hex HEXDIGITS      bytes as hex codes, e.g. 0D0A (at most 30 bytes); compared exactly\n"
    "  --regex REGEX        a regular expression (at most 60 bytes), matched in each line;\n"
    "                       every match is a hit (names by a regular expression: --name-regex)\n"
    "  --case               match case\n"
    "  --words              whole words only\n"
    "  --first              first occurrence in each file only\n"
    "  --line               show the found line\n"
    "  --line-numbers       show line numbers (with the found line)\n"
    "  --before N           show N lines (1 to 9) before the found line\n"
    "  --after N            show N lines (1 to 9) after the found line\n"
    "  --fast               fast text search: counts occurrences; no --hex, --words, --line,\n"
    "                       --line-numbers, --before, --after\n\n";

} // namespace

int RunText(const std::vector<std::string>& argv) {
    TextArgs t;
    CommonArgs args = ParseCommon(argv, ParseTextOption, &t);
    if (args.Help) {
        std::cout << kTextHelp << CommonHelp();
        return kExitOk;
    }
    if (!t.HaveText)
        throw UsageError("text needs --text TEXT or --hex HEXDIGITS (or --regex REGEX)");
    if (args.Folders.empty()) throw UsageError("text needs at least one FOLDER");
    if (t.In.Fast && (t.In.Hex || t.In.WholeWords || t.ContextFlags))
        throw UsageError("--fast cannot be combined with --hex, --words, --line, "
                         "--line-numbers, --before or --after");
    if (t.In.Regex && (t.In.Fast || t.In.WholeWords))
        throw UsageError("--regex cannot be combined with --fast or --words (use \\b for word "
                         "boundaries)");
    TextOptionsError e = CheckTextOptions(t.In);
    if (!e.Ok()) throw UsageError(e.Text());
    args.Extended.Text = FillTextSearchParams(t.In);

    PrepareOptions(args);
    SimpleCriteria simple = EmptySimpleCriteria();
    MakeWalkLists(false, simple, args.Extended, Tuning().OptimizeSearchList, WalkLists());

    auto op = std::make_unique<TextSearch>(false, &args.Extended, nullptr);
    op->SetRegex(RegexChosen(t.In));
    op->NameRegexes = NameRegexesOf(args);
    TextSearch* f = op.get();
    // Into a file or a pipe the lines go out while the search runs (a text search's list is
    // never reordered); a terminal gets the list at the end, after the progress line.
    RecordWriter writer(std::cout, f->Kind, args.OutFormat, true);
    std::unique_ptr<RecordStream> stream;
    if (!isatty(STDOUT_FILENO)) {
        stream = std::make_unique<RecordStream>(writer, [] { RequestStop(); });
        f->SetRecordObserver(
            [s = stream.get()](const uint8_t* record, uint16_t size) { s->Add(record, size); });
    }
    SetCurrentSearch(std::move(op));
    RunToEnd(*f);
    if (stream) stream->Finish();
    Ui().Progress->Close();
    if (f->FoundCount() == 0 || !f->Records || f->Records->Count() == 0)
        return NothingFound(MessageText(Msg::NoTextFound));
    if (stream)
        writer.Finish();
    else
        WriteRecords(std::cout, *f->Records, f->Kind, args.OutFormat);
    return kExitOk;
}

} // namespace skr::cli
