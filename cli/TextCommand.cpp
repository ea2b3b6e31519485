// seekraft-cli text: the text search over the folders, with the options of the "Text Search"
// dialog as flags.
#include "base/Messages.h"
#include "cli/Commands.h"
#include "cli/FoundListOutput.h"
#include "cli/Output.h"
#include "cli/RecordStream.h"
#include "cli/TerminalUi.h"
#include "settings/SearchContext.h"
#include "textsearch/TextOptions.h"
#include "textsearch/TextSearch.h"

#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace skr::cli {

namespace {

// Holds what the option callbacks record. HaveText and ContextFlags remember that an option was
// given at all, which RunText needs to require a text and to refuse wrong combinations.
struct TextArgs {
    TextOptionsInput In;
    bool HaveText = false;
    bool ContextFlags = false; // --line, --line-numbers, --before or --after given
};

// The callbacks keep a reference to a and fill it when an option is met, so the TextArgs must
// outlive the table; RunText therefore declares it before the table.
void AddTextOptions(OptionTable& t, TextArgs& a) {
    auto text = [&a](bool hex, bool regex) {
        return [&a, hex, regex](const std::string& v) {
            // The three options share one flag, so "--text a --hex 0D" is refused, and so is
            // --text given twice; otherwise the last one would silently replace the text and its
            // kind.
            if (a.HaveText) throw UsageError("give one of --text, --hex and --regex, once");
            a.HaveText = true;
            a.In.Text = v;
            a.In.Hex = hex;
            a.In.Regex = regex;
        };
    };
    auto lines = [&a](bool before) {
        return [&a, before](const std::string& v) {
            // 0 is left to the dialog's own check, which names it.
            if (v.size() != 1 || v[0] < '0' || v[0] > '9')
                throw UsageError(std::string("option ") + (before ? "--before" : "--after") +
                                 " takes a number of lines from 1 to 9, not '" + v + "'");
            // The check above leaves exactly one digit, so the subtraction cannot leave 0 to 9:
            // "7" gives 7, while "12" was refused for its length.
            int n = v[0] - '0';
            (before ? a.In.LinesBefore : a.In.LinesAfter) = true;
            (before ? a.In.BeforeCount : a.In.AfterCount) = n;
            // Notes the option for the --fast check in RunText; unlike --line-numbers, it does not
            // turn on ShowLine.
            a.ContextFlags = true;
        };
    };
    t.Group("Text search");
    t.Add({{"--text"}, "TEXT", "the text, at most 60 bytes", text(false, false)});
    t.Add({{"--hex"},
           "HEXDIGITS",
           "bytes as hex codes, e.g. 0D0A (at most 30 bytes); compared exactly",
           text(true, false)});
    t.Add({{"--regex"},
           "REGEX",
           "a regular expression (at most 60 bytes), matched in each line; every match is a "
           "hit; not with --fast or --words (\\b marks word boundaries); file names by a "
           "regular expression: --name-regex",
           text(false, true)});
    t.Add({{"--case"}, "", "match case", [&a](const std::string&) { a.In.MatchCase = true; }});
    t.Add({{"--words"}, "", "whole words only", [&a](const std::string&) {
               a.In.WholeWords = true;
           }});
    t.Add({{"--first"}, "", "first occurrence in each file only", [&a](const std::string&) {
               a.In.FirstOnly = true;
           }});
    t.Add({{"--line"}, "", "show the found line", [&a](const std::string&) {
               a.In.ShowLine = true;
               a.ContextFlags = true;
           }});
    // As in the dialog, line numbers come with the found line.
    t.Add({{"--line-numbers"},
           "",
           "show line numbers (with the found line)",
           [&a](const std::string&) {
               a.In.LineNumbers = a.In.ShowLine = true;
               a.ContextFlags = true;
           }});
    t.Add({{"--before"}, "N", "show N lines (1 to 9) before the found line", lines(true)});
    t.Add({{"--after"}, "N", "show N lines (1 to 9) after the found line", lines(false)});
    t.Add({{"--fast"},
           "",
           "fast text search: counts occurrences; no --hex, --words, --line, "
           "--line-numbers, --before, --after",
           [&a](const std::string&) { a.In.Fast = true; }});
}

const char* kTextHelp =
    "Usage: seekraft-cli text (--text TEXT | --hex HEXDIGITS | --regex REGEX) [options] "
    "FOLDER...\n"
    "Finds a text (or bytes given as hex codes) inside the files below the folders; documents\n"
    "(PDF, RTF, DOC, PPT, XLS) are searched in their text, archive entries when --archives.\n\n";

} // namespace

// Parses the flags, refuses bad combinations by throwing UsageError (which main prints), then runs
// one TextSearch. Its records are written either during the run through a RecordStream or after it
// through a FoundListOutput, and exactly one of the two exists.
int RunText(const std::vector<std::string>& argv) {
    TextArgs t;
    CommonArgs args;
    OptionTable table("text");
    AddTextOptions(table, t);
    AddCriteria(table, args, CriteriaSet::Extended);
    AddOptionFlags(table, args);
    AddOutputAndSettings(table, args, true);
    ParseSearchArgs(table, args, argv);
    // Help is answered before the check for a text, so "text --help" needs no --text.
    if (args.Help) {
        std::cout << kTextHelp << table.Help() << ExitStatusHelp();
        return kExitOk;
    }
    if (!t.HaveText)
        throw UsageError("text needs --text TEXT or --hex HEXDIGITS (or --regex REGEX)");
    // Tested before the --fast rules, so "--regex X --fast --words" gets the message about
    // --regex.
    if (t.In.Regex && (t.In.Fast || t.In.WholeWords))
        throw UsageError("--regex cannot be combined with --fast or --words (use \\b for word "
                         "boundaries)");
    if (t.In.Fast && (t.In.Hex || t.In.WholeWords || t.ContextFlags))
        throw UsageError("--fast cannot be combined with --hex, --words, --line, "
                         "--line-numbers, --before or --after");
    // Runs after the combination checks, whose messages name the flags of the command line; the
    // parameters are filled only from options that passed.
    TextOptionsError e = CheckTextOptions(t.In);
    if (!e.Ok()) throw UsageError(e.Text());
    args.Extended.Text = FillTextSearchParams(t.In);
    PrepareSearch(args, ListKind::Text, "text");

    auto op = std::make_unique<TextSearch>(false, &args.Extended, nullptr);
    op->SetRegex(RegexChosen(t.In));
    op->NameRegexes = NameRegexesOf(args);
    // A plain pointer is kept because op is moved away below; moving the unique_ptr does not move
    // the search itself, so f stays valid.
    TextSearch* f = op.get();
    // Into a file or a pipe the lines go out while the search runs (a text search's list is
    // never reordered); a terminal gets the list at the end, after the progress line.
    RecordWriter writer(std::cout, f->Kind, args.OutFormat, true);
    writer.SetPaths(f->Paths());
    std::unique_ptr<RecordStream> stream;
    if (!isatty(STDOUT_FILENO)) {
        // The stream gets RequestStop as its callback, so that a search whose output can take no
        // more need not walk on to its end.
        stream = std::make_unique<RecordStream>(writer, [] { RequestStop(); });
        // The observer holds a bare pointer to the stream, so the stream must live until the run
        // is over, and the observer must be set before RunToEnd.
        f->SetRecordObserver(
            [s = stream.get()](const uint8_t* record, uint16_t size) { s->Add(record, size); });
    }
    // From here the search is the current one, which main still reads after this function returns,
    // for the summary of what was skipped.
    SetCurrentSearch(std::move(op));
    // A list written at the end is written by the stop watchdog when the run does not end.
    std::optional<FoundListOutput> output;
    if (!stream) output.emplace(*f, f->Kind, args.OutFormat);
    RunToEnd(*f);
    // The stream is finished before the writer it feeds, and Written is read only after both.
    if (stream) stream->Finish();
    Ui().Progress->Close();
    int64_t written = 0;
    if (stream) {
        writer.Finish();
        written = writer.Written();
    } else {
        written = output->WriteAtEnd(f->Records.get());
    }
    // With nothing found the count passed on is 0, whatever was written, together with the text
    // that says no text was found.
    return SearchOutcome(*f, f->FoundCount() == 0 ? 0 : written, MessageText(Msg::NoTextFound));
}

} // namespace skr::cli
