/*
 * Holds the one set of interface pointers that Ui() hands out by reference, preset to do-nothing
 * objects so that callers need no null check.
 */
#include "frontend/CoreUi.h"

namespace skr {

void IMessages::ErrorMsg(int) {}
void IMessages::ErrorText(const std::string&) {}
void IMessages::PlainMsg(int) {}
void IMessages::InfoText(const std::string&) {}
bool IMessages::YesNo(const std::string&) {
    return false;
}
Answer IMessages::AskFive(const std::string&, const std::string&) {
    return Answer::Cancel;
}

namespace {
IMessages gSilentMessages;
IProgressView gSilentProgress;
IMainView gSilentMain;
IEvents gSilentEvents;
CoreUi gUi{&gSilentMessages, &gSilentProgress, &gSilentMain, &gSilentEvents};
} // namespace

CoreUi& Ui() {
    return gUi;
}

// Each call replaces all four pointers, so passing null for one drops whatever was installed there
// before. Only the addresses are kept: the caller's objects must outlive their use through Ui().
void SetUi(IMessages* m, IProgressView* p, IMainView* v, IEvents* e) {
    gUi.Messages = m ? m : &gSilentMessages;
    gUi.Progress = p ? p : &gSilentProgress;
    gUi.Main = v ? v : &gSilentMain;
    gUi.Events = e ? e : &gSilentEvents;
}

} // namespace skr
