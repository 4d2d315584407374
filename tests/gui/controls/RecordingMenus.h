#pragma once
// A standard-controls service whose popup menus answer what the test says
// and keep what they listed, for controls that run their menus through it.
// Install it after InstallStandardControls and put the real one back after.

#include <vector>

#include "gui/controls/ZStandardControls.h"

namespace controltest {

class RecordingMenus : public ZStandardControlsService {
public:
    int32_t RunPopupMenu(ZControl* owner, const std::vector<ZMenuEntry>& entries) override {
        owners.push_back(owner);
        listed.push_back(entries);
        return answer;
    }
    std::vector<ZControl*> owners;
    std::vector<std::vector<ZMenuEntry>> listed;
    int32_t answer = 0;
};

} // namespace controltest
