// The main window's duplicate statistics ("Duplicate Files", "Duplicate Groups", "Duplicate
// Size"), filled by the finish step of the duplicate searches. A front end whose main view
// shows them implements this beside IMainView.
#pragma once

#include <string>

namespace skr {

class IDupStatsView {
public:
    virtual ~IDupStatsView() = default;
    virtual void SetDupFilesLabel(const std::string& text) = 0;
    virtual void SetDupGroupsLabel(const std::string& text) = 0;
    virtual void SetDupSizeLabel(const std::string& text) = 0;
};

} // namespace skr
