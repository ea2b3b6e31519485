// Shared by the settings tests: a message sink that records every text and answers questions
// from a script, installed for the life of a test.
#pragma once

#include "base/Messages.h"
#include "frontend/CoreUi.h"

#include <deque>
#include <string>
#include <vector>

namespace skr::test {

class RecordingMessages : public IMessages {
public:
    RecordingMessages() { SetUi(this, nullptr, nullptr, nullptr); }
    ~RecordingMessages() override { SetUi(nullptr, nullptr, nullptr, nullptr); }

    void ErrorMsg(int n) override { Errors.push_back(MessageText(n)); }
    void ErrorText(const std::string& t) override { Errors.push_back(t); }
    void PlainMsg(int n) override { Infos.push_back(MessageText(n)); }
    void InfoText(const std::string& t) override { Infos.push_back(t); }
    bool YesNo(const std::string& t) override {
        Questions.push_back(t);
        if (Answers.empty()) return false;
        bool a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void Clear() {
        Errors.clear();
        Infos.clear();
        Questions.clear();
    }

    std::vector<std::string> Errors, Infos, Questions;
    std::deque<bool> Answers;
};

} // namespace skr::test
