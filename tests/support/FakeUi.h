// Test fakes of the core's small interfaces: they record every text shown and answer
// questions from a script.
#pragma once

#include "frontend/CoreUi.h"

#include <deque>
#include <string>
#include <vector>

namespace skr::test {

// One object plays all four interfaces and hands itself to SetUi for its lifetime, so it must
// outlive the tested code's use of them, and two should not overlap. Messages, questions and
// window changes go to Log in call order; counts, labels and the status text keep just their
// latest value.
struct FakeUi : IMessages, IProgressView, IMainView, IEvents {
    // Every call, as "Operation(text)".
    std::vector<std::string> Log;
    // Used up from the front, one per question; when empty, the answer is no.
    std::deque<bool> YesNoAnswers;
    std::deque<Answer> FiveAnswers;
    bool WindowOpen = false;
    uint64_t Found = 0, Dirs = 0;
    std::string State, Info, FoundLabel, SizeLabel, Status;
    int Pumps = 0;
    // Runs inside ProcessPendingEvents, so a test can act in the middle of the work that pumps
    // events.
    std::function<void()> OnPump;

    FakeUi() { SetUi(this, this, this, this); }
    ~FakeUi() override { SetUi(nullptr, nullptr, nullptr, nullptr); }
    // Compares whole entries: "ErrorMsg(5)" matches, "ErrorMsg" alone does not.
    bool Has(const std::string& entry) const {
        for (const auto& l : Log)
            if (l == entry) return true;
        return false;
    }

    void ErrorMsg(int n) override { Log.push_back("ErrorMsg(" + std::to_string(n) + ")"); }
    void ErrorText(const std::string& t) override { Log.push_back("ErrorText(" + t + ")"); }
    void PlainMsg(int n) override { Log.push_back("PlainMsg(" + std::to_string(n) + ")"); }
    void InfoText(const std::string& t) override { Log.push_back("InfoText(" + t + ")"); }
    bool YesNo(const std::string& t) override {
        Log.push_back("YesNo(" + t + ")");
        bool a = !YesNoAnswers.empty() && YesNoAnswers.front();
        if (!YesNoAnswers.empty()) YesNoAnswers.pop_front();
        return a;
    }
    Answer AskFive(const std::string& c, const std::string& t) override {
        Log.push_back("AskFive(" + c + ": " + t + ")");
        // An unscripted question is answered with Cancel, so a test must queue any other answer
        // beforehand.
        Answer a = FiveAnswers.empty() ? Answer::Cancel : FiveAnswers.front();
        if (!FiveAnswers.empty()) FiveAnswers.pop_front();
        return a;
    }

    void Open(ListKind kind) override {
        WindowOpen = true;
        // The kind is logged as its enum number, so reordering ListKind changes the expected
        // entries.
        Log.push_back("Open(" + std::to_string(static_cast<int>(kind)) + ")");
    }
    void Close() override {
        WindowOpen = false;
        Log.push_back("Close()");
    }
    bool IsOpen() const override { return WindowOpen; }
    // Overwrites without logging; Has cannot find these updates.
    void ShowFound(uint64_t c) override { Found = c; }
    void ShowSearchedDirs(uint64_t c) override { Dirs = c; }
    void ShowState(const std::string& t) override {
        State = t;
        Log.push_back("ShowState(" + t + ")");
    }
    void ShowInfo(const std::string& t) override {
        Info = t;
        Log.push_back("ShowInfo(" + t + ")");
    }
    void SetStopVisible(bool on) override {
        Log.push_back(std::string("Stop(") + (on ? "1" : "0") + ")");
    }
    void SetMainWindowButtonVisible(bool on) override {
        Log.push_back(std::string("MainWindowButton(") + (on ? "1" : "0") + ")");
    }

    void ShowMainWindow() override { Log.push_back("ShowMainWindow()"); }
    void ShowFoundPage() override { Log.push_back("ShowFoundPage()"); }
    void SetFoundLabel(const std::string& t) override { FoundLabel = t; }
    void SetSizeLabel(const std::string& t) override { SizeLabel = t; }
    void SetStatus(int panel, const std::string& t) override {
        // Texts for other panels are dropped.
        if (panel == 0) Status = t;
    }

    void ProcessPendingEvents() override {
        // Counted before the hook, which therefore sees 1 on the first call.
        ++Pumps;
        if (OnPump) OnPump();
    }
};

} // namespace skr::test
