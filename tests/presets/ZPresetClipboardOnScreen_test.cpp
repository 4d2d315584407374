// The presets' clipboard copy and paste through the system clipboard of the
// SDL window system on the X display (Xvfb under scripts/test.sh), with
// xclip as the other program: what the manager copies another program
// reads, and what another program copies the manager pastes into its owner.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/ZException.h"
#include "io/ZClipboard.h"
#include "io/ZXMLItem.h"
#include "presets/ZPresetManager.h"
#include "tests/gui/controls/OnScreenFixture.h"
#include "tests/presets/RecordingOwner.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"
#include "tests/support/XDisplay.h"

// SDL's desktop-bus connection keeps allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using testsupport::RunCommand;
using testsupport::Z;

using PresetClipboardOnScreen = onscreentest::OnScreenTest;

TEST_F(PresetClipboardOnScreen, ACopyIsReadByAnotherProgramAndItsTextIsPasted) {
    ASSERT_NE(GetClipboardService(), &GetMemoryClipboard()) << "the window system's clipboard serves";
    testsupport::TempFolder folder;
    const std::string store = folder.WriteFile("store.presets", "<zenvelopepresets/>");
    presettest::RecordingOwner owner;
    ZPresetManager manager;
    manager.Setup(&owner, Z("zenvelope"), nullptr, Z(store));

    owner.gain = Z("0.75");
    ASSERT_TRUE(manager.ClipboardCopy(nullptr));
    // Read by xclip while this thread answers its request.
    std::string read;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        read = RunCommand("xclip -o -selection clipboard");
        done = true;
    });
    EXPECT_TRUE(RunUntil([&] { return done.load(); }));
    reader.join();
    ASSERT_EQ(read.substr(0, 1), "$") << read;
    owner.gain = Z("0.1");
    EXPECT_TRUE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(owner.gain.ToStdString(), "0.75");

    // The other program's copy: the XML text of a preset.
    RunCommand("printf '<zenvelope gain=\"0.25\"/>' | xclip -selection clipboard >/dev/null 2>&1");
    ASSERT_TRUE(RunUntil([] {
        try {
            return GetClipboardText().Left(1).ToStdString() == "<";
        } catch (const ZException&) {
            return false;
        }
    }));
    EXPECT_TRUE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(owner.gain.ToStdString(), "0.25");
}

} // namespace
