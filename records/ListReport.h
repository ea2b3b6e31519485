// How the record lists report to the user while they sort and join: the sorter's error texts
// and the progress of joining lists. The front end's interfaces put themselves behind it when
// they are set (SetUi of frontend/CoreUi.h); until then nothing is shown.
#pragma once

#include <atomic>
#include <string>

namespace skr {

class ListReport {
public:
    virtual ~ListReport() = default;
    virtual void Error(const std::string& text) { (void)text; }
    virtual void Progress(int percent) { (void)percent; }
};

namespace detail {
inline ListReport gSilentListReport;
inline std::atomic<ListReport*> gListReport{&gSilentListReport};
} // namespace detail

// The report in use; never null.
inline ListReport& ListReporter() {
    return *detail::gListReport.load();
}
// A null pointer puts back the silent report.
inline void SetListReporter(ListReport* report) {
    detail::gListReport.store(report ? report : &detail::gSilentListReport);
}

} // namespace skr
