#pragma once
// The demo catalogue: a complete served download tree, written the way the
// catalogue code reads it, for the demo, the end-to-end tests and the
// download benchmark. Everything in it is deterministic: the same options
// give the same bytes and the same times.
//
// The tree, below the folder served as "/download/":
//   ConnectionTest.pkgz                      any bytes; only its arrival counts
//   ZInstallerDefinition.zbx / .install      the definition, binary and text
//   PRODUCTSX.xml                            the addon list (no addons)
//   ZINSTALLERDATABASE.xml                   one "packages" element per package
//   <folder>/<name>_<version>.pkgz (+ .md5)  one large resource library per package
//
// The packages, in definition order: the kernel ("Kernel/binx64", definition
// name "Kernel"), the user presets ("user_presets_byplugin"), the optional
// big package ("Big/Data"), the optional many-file package ("Many/Files") and
// the shared effects package
// ("RURIrirari/binx64", served from "PKG/RURIrirari/binx64") last.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace democatalogue {

struct DemoCatalogueOptions {
    // "host:port" written as the addon list's download server; empty leaves
    // the attribute out, so the download host stays what it was.
    std::string server;
    // Size of the big package's one file in MiB; 0 leaves the package out.
    int64_t bigPackageMiB = 0;
    // Number of small files (0.5 to 4 KiB, in 20 folders) of the optional
    // many-file package ("Many/Files"); 0 leaves the package out.
    int32_t manyFiles = 0;
    // Entries and definitions of the small packages zlib-compressed.
    bool compress = true;
    // The effects package also ships "DemoSynth.presets" into the VST folder
    // and its VST3 and AAX copies; an install writes it only through the
    // preset manager's merge.
    bool shipPresets = false;
    // A later release of the same catalogue (0: the first): the middle part
    // of every package's version is this number, and the kernel's and the
    // effects' files change, with a later time.
    int32_t release = 0;
    // Entries the kernel's definition names beside its own, as (name, op):
    // names an install must refuse ("../x", "/x", "a\\b"). Each carries a
    // few bytes; none is listed among the package's installed files.
    std::vector<std::pair<std::string, std::string>> strayKernelEntries;
};

// One file an install of a package leaves behind.
struct DemoInstalledFile {
    // The folder it goes to: a path macro of the definition ("{destination}",
    // "{userpresets}", "{vst3}"), or "" for the VST plug-in folder setting.
    std::string destination;
    std::string path; // relative to that folder, '/' separated
    int64_t size = 0;
    std::string md5;   // lower-case hexadecimal
    std::string bytes; // the content; empty for the big package's file
    std::string time;  // "YYYY-MM-DD hh:mm:ss", the file's last-write time
};

struct DemoPackage {
    std::string name;           // package name, as the catalogue derives it
    std::string definitionName; // "name" of the "files" element ("Kernel" or "")
    std::string path;           // "path" of the "files" element
    std::string folder;         // server folder below "/download/"
    std::string version;
    std::string serverPath; // "/download/<folder>/<name>_<version>.pkgz"
    std::string file;       // the written .pkgz
    std::string md5File;    // its block list
    int64_t size = 0;       // of the .pkgz
    bool sharedEffects = false;
    std::vector<DemoInstalledFile> files; // with the default switches (VST and VST3 on)
};

struct DemoCatalogue {
    std::string root;
    std::string kernelVersion;
    std::vector<DemoPackage> packages; // definition order
    std::vector<std::string> plugins;  // plug-in items of the definition
    std::string definitionXml;         // the text form of the definition

    // The package of that name, or null.
    const DemoPackage* Find(const std::string& name) const;
};

// Writes the tree into root (created when missing; files of the same names
// are replaced). Throws ZException when a file cannot be written.
DemoCatalogue WriteDemoCatalogue(const std::string& root, const DemoCatalogueOptions& options);

// The ".md5" block list of the bytes: the file name, the size, "md5", then
// one lower-case MD5 per MiB block, each line ended by a line feed.
std::string MakeBlockList(const std::string& fileName, const std::string& bytes);
// The same for a file, read a block at a time.
std::string MakeBlockListOfFile(const std::string& path);

// Deterministic bytes that do not compress: the same seed gives the same bytes.
std::string PseudoRandomBytes(uint64_t seed, int64_t count);

// Runs scripts/serve-catalogue.sh of the source tree: nginx serving folder
// below "/download/" on a loopback port, with its files in stateFolder.
// Returns the port; 0 when nginx did not start (its error log is in
// stateFolder) or a path holds a single quote.
int ServeCatalogueFolder(const std::string& sourceDir, const std::string& folder,
                         const std::string& stateFolder);
// Stops what ServeCatalogueFolder started in stateFolder.
void StopServingCatalogue(const std::string& sourceDir, const std::string& stateFolder);

// The lower-case MD5 of the bytes.
std::string Md5Hex(const std::string& bytes);

} // namespace democatalogue
