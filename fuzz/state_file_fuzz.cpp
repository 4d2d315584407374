// Fuzz target: state-file bytes read into a window through LoadStateFile. The
// window has collapsable panels, value-less children, a nameless child and
// checkable commands; its name carries '/' and "..", so the file guard stops
// the run when the state file would be read or written outside the user's
// data folder. A state the window wrote itself must read back.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/ZCommand.h"
#include "base/ZString.h"
#include "fuzz/FileGuard.h"
#include "gui/tree/ZControl.h"
#include "io/ZFile.h"

namespace {

std::string& Home() {
    static std::string home;
    return home;
}

void RemoveHome() {
    std::error_code ignored;
    std::filesystem::remove_all(Home(), ignored);
}

struct Tree {
    ZControlModule module; // the user's data root
    ZControl root;
    std::unique_ptr<ZControl> window;
    Tree() {
        root.flags.root = true;
        root.Module = &module;
        window = std::make_unique<ZGenericControl>(&root, ZString("Fuzz/../../x"));
        window->Size = ZPoint{300, 200};
        window->HelpFlags |= 0x02;
        auto* panel = new ZGenericControl(window.get(), ZString("Panel"));
        panel->flags.collapsable = true;
        auto* inner = new ZGenericControl(panel, ZString("Inner"));
        inner->flags.collapsable = true;
        new ZGenericControl(panel, ZString());
        new ZGenericControl(window.get(), ZString("Panel")); // a second child of the same name
        window->AddCommand(std::make_unique<ZCommand>(ZString("Grid"), ZCaptionPtr("Grid"), true));
        panel->AddCommand(std::make_unique<ZCommand>(ZString("Snap"), ZCaptionPtr("Snap"), true));
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Home() = fileguard::MakeTemporaryFolder("state_file_fuzz");
    std::atexit(RemoveHome);
    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_DATA_HOME", (Home() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Home() + "/config").c_str(), 1);
    ResetSystemPathTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tree tree;
    const ZString path = tree.window->GetStateFileName();
    fileguard::Scope guard(Home());
    std::ofstream(path.ToStdString(), std::ios::binary | std::ios::trunc)
        .write((const char*)data, (std::streamsize)size);
    tree.window->LoadStateFile();
    if (tree.window->SaveStateFile() == 0 && tree.window->LoadStateFile() != 0) std::abort();
    return 0;
}
