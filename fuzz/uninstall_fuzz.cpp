// Fuzz target: a package uninstalled from a fuzzed ".state" record (any
// stored form of an item tree). Every folder the uninstall may use (plug-in
// folders, path macros, the data folder) lies in a temporary tree that is
// laid anew for each input with files, folders and a plug-in bundle; the
// file guard stops the run when anything outside that tree would be
// created, changed or removed.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/ZException.h"
#include "base/ZString.h"
#include "fuzz/FileGuard.h"
#include "installer/ZPackageInstall.h"

namespace {

std::string& Tree() {
    static std::string tree;
    return tree;
}

void RemoveTree() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(Tree()).parent_path(), ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The folders and files an installed package leaves, and a record.
void LayTree(const uint8_t* record, size_t size) {
    const std::string& t = Tree();
    std::error_code ignored;
    std::filesystem::remove_all(t, ignored);
    for (const char* file :
         {"dest/a.txt", "dest/sub/b.bin", "dest/sub/deeper/c.dat", "dest/Plug.aaxplugin/Contents/x64/Plug",
          "dest/presets.xml", "vst/Plug.so", "vst3/Plug.vst3/Contents/x86_64-linux/Plug.so",
          "aax/Plug.aaxplugin/Contents/x64/Plug.aaxplugin", "docs/User.presets",
          "data/InstallerComponents.xml"})
        WriteFile(t + "/" + file, "installed");
    std::filesystem::create_directories(t + "/dest/empty", ignored);
    WriteFile(t + "/data/Uninstall/Fuzzed.state", std::string((const char*)record, size));
}

void Configure(ZPackageHost& host) {
    ZString t = ZString::FromUTF8(Tree());
    host.silent = true;
    host.vstPath = t + "/vst";
    host.vst3CustomPath = t + "/vst3";
    host.aaxCustomPath = t + "/aax";
    host.userDataRoot = t + "/data";
    host.recordFolder = t + "/data/Uninstall";
    host.registerFile = t + "/data/InstallerComponents.xml";
    const char* macros[][2] = {{"{destination}", "/dest"}, {"{vst}", "/vst"},
                               {"{vst3}", "/vst3"},        {"{aax}", "/aax"},
                               {"{userpresets}", "/docs"}, {"{userdata}", "/data"}};
    for (const auto& macro : macros) {
        host.macroNames.Add(ZString::FromNarrow(macro[0]));
        host.macroValues.Add(t + ZString::FromNarrow(macro[1]));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tree() = fileguard::MakeTemporaryFolder("uninstall_fuzz") + "/tree";
    std::atexit(RemoveTree);
    SetFileRetryPause(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LayTree(data, size);
    ZPackageHost host;
    Configure(host);
    ZPackageInstaller installer(host);
    ZPackageRequest request;
    request.name = ZString("Fuzzed");
    request.installed = true;
    {
        fileguard::Scope guard(Tree());
        try {
            InstallPackage(installer, request, true, false, 0.0f);
        } catch (const ZException&) {
        }
    }
    return 0;
}
