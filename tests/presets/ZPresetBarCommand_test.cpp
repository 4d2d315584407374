// The teardown of a presets bar command: its Destroyed event runs at once,
// with the command as sender and its command part still whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "presets/ZPresetManager.h"

namespace {

// What a listener sees of the command while it goes.
struct Farewell : ZEventReceiver {
    void On(ZEventArgs& args) {
        auto* command = static_cast<ZCommand*>(args.sender);
        senders.push_back(command);
        names.push_back(command->name.ToStdString());
        stillBarCommands.push_back(dynamic_cast<ZPresetBarCommand*>(command) != nullptr);
    }
    std::vector<ZCommand*> senders;
    std::vector<std::string> names;
    std::vector<bool> stillBarCommands;
};

TEST(PresetBarCommand, DestroyedRunsAtOnceWithTheCommandStillWhole) {
    Farewell farewell;
    auto* command = new ZPresetBarCommand(ZString("Next"), ZCaptionPtr());
    command->Destroyed.Attach(&farewell, &Farewell::On);
    delete command;
    ASSERT_EQ(farewell.senders.size(), 1u);
    EXPECT_EQ(farewell.senders[0], command);
    EXPECT_EQ(farewell.names[0], "Next");
    EXPECT_TRUE(farewell.stillBarCommands[0]);
}

} // namespace
