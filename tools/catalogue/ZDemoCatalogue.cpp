/*
 * Writes a small download catalogue to disk: packages with their block lists, the installer
 * definition as text and as ZBX, and the product and version databases. WriteDemoCatalogue turns
 * the options into PackageSpec records, and WritePackage makes each one into a package file and a
 * DemoPackage that notes what an install should leave behind. The definition and the database are
 * built from those results, so the packages have to be written first. Contents come from seeded
 * generators and fixed times, so the same options give the same package contents. A script starts
 * and stops the serving of the folder.
 */
#include "tools/catalogue/ZDemoCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "base/ZDateTime.h"
#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "installer/ZApplicationGlobals.h"
#include "io/ZFile.h"
#include "io/ZHashStream.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZMemoryStream.h"
#include "io/ZXMLItem.h"
#include "platform/shell/Spawn.h"

namespace democatalogue {
namespace {

// Serves as the block length of the block lists, the largest file whose bytes are kept in the
// result, and the unit of bigPackageMiB.
constexpr int64_t kMiB = 1 << 20;
// ReleaseVersion cuts versions at fixed places, so they must keep the form of two digits, dot, two
// digits, dot, two digits.
const char kKernelVersion[] = "17.00.00";
const char kEffectsVersion[] = "17.00.01";
// The publication time in the database and the time of every file.
constexpr char kTime[] = "2026-01-05 10:00:00";

// A version of the first release as a later release has it.
std::string ReleaseVersion(const char* version, int32_t release) {
    // Replaces the middle pair of digits: "17.00.01" becomes "17.03.01" for release 3. A release
    // of 0 or less leaves the version as it is, and release 103 gives the same text as release 3.
    std::string text = version;
    if (release <= 0) return text;
    char middle[8];
    std::snprintf(middle, sizeof middle, "%02d", (int)(release % 100));
    return text.substr(0, 3) + middle + text.substr(5);
}

// The time of a release's files: a day later per release.
std::string ReleaseTime(int32_t release) {
    if (release <= 0) return kTime;
    char text[32];
    // The remainder keeps the day between 5 and 24, so the date exists for any release. Release 3
    // gives the 8th, and release 20 is back at the 5th.
    std::snprintf(text, sizeof text, "2026-01-%02d 10:00:00", 5 + (int)(release % 20));
    return text;
}

ZString Z(const std::string& s) {
    return ZString::FromUTF8(s);
}

std::string Lower(std::string s) {
    // tolower is undefined for negative numbers other than EOF, and a char may be negative, hence
    // the cast.
    for (char& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

// Creates the folder above the file first and replaces a file that is already there. The path must
// contain a '/', since the part before the last one is taken as the folder.
void WriteBytes(const std::string& path, const std::string& bytes) {
    CreatePath(Z(path.substr(0, path.find_last_of('/'))));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    // Closing writes out what is still buffered, so the check comes after it and also catches a
    // disk that fills up at the last moment.
    out.close();
    if (!out) throw ZException(ZFormatter(ZString("Could not write file \"{0}\".")).Arg(Z(path)), 0);
}

// Gives the file the fixed time instead of the moment of writing. Package files get kTime in later
// releases too; the time of the release appears only in their entries.
void StampTime(const std::string& path) {
    ZDateTime time = ZDateTime::FromText(ZString(kTime));
    ZFile::SetFileTimes(Z(path), nullptr, &time, nullptr);
}

// One file of a package: where the install puts it and its bytes.
struct PackageFile {
    std::string destination; // as in DemoInstalledFile
    std::string path;        // below the package's folder
    std::string bytes;
};

// Entries name their bytes by an index in "demokey", which the source takes
// away; "filesize" and "filestart" are then written by the library.
class KeyedSource : public ZLibraryFileSource {
public:
    // Keeps a reference to the list, which must outlive the source. In WritePackage the spec does.
    explicit KeyedSource(const std::vector<PackageFile>& files) : files_(files) {}
    std::unique_ptr<ZStream> OpenSource(ZXMLItem& item) override {
        ZHashedName key("demokey");
        // An entry without the key has no bytes of its own, so there is no stream for it.
        if (!item.HasAttribute(key)) return nullptr;
        // Reads the attribute that HasAttribute has just found, so the two calls must stay
        // together. The key is removed afterwards and does not end up in the written package.
        int32_t index = item.GetAttribute().ToInt();
        item.RemoveAttribute(key);
        // The checked access throws if an index lies beyond the list.
        const std::string& bytes = files_.at((size_t)index).bytes;
        auto stream = std::make_unique<ZMemoryStream>();
        stream->Attach(bytes.data(), (int64_t)bytes.size());
        return stream;
    }

private:
    const std::vector<PackageFile>& files_;
};

// A "file" entry of the package definition for files[index].
std::string FileEntry(const std::vector<PackageFile>& files, size_t index, const std::string& time = kTime) {
    // Only the last part of the path becomes the name: "Kernel/version.txt" gives "version.txt",
    // and the folders come from the "dir" elements around the entry. Without a '/' the search
    // returns npos, npos + 1 is 0, and the whole path is used.
    const std::string& path = files[index].path;
    return "<file name=\"" + path.substr(path.find_last_of('/') + 1) + "\" op=\"create\" time=\"" + time +
           "\" demokey=\"" + std::to_string(index) + "\"/>";
}

// Everything WritePackage needs for one package. The demokey numbers in xmlBody are positions in
// files, so the two must be built in step and files must not be reordered afterwards.
struct PackageSpec {
    std::string path;           // of the "files" element
    std::string definitionName; // "name" of the "files" element
    std::string version;
    std::string xmlHead; // the root's start tag
    std::string xmlBody; // entries and copies
    std::string xmlTail; // the root's end tag
    std::vector<PackageFile> files;
    // WritePackage leaves this many files off the end of the installed list, so stray entries have
    // to be added after the real ones.
    size_t strayFiles = 0; // the last files: entries that no install keeps
    std::string time = kTime;
    bool compress = true;
    // Extra installed copies: (destination, extension from, extension to).
    struct Copy {
        // from is compared with the extension in lower case, so it must be lower case itself. A
        // file with another extension is copied under its own name.
        std::string destination, from, to;
    };
    std::vector<Copy> copies;
};

// Puts the shared effects package below "PKG/" and leaves other paths alone.
std::string FolderOf(const std::string& path) {
    return path.find("RURIrirari") != std::string::npos ? "PKG/" + path : path;
}

// Drops the "PKG/" prefix and joins the rest with underscores: "PKG/RURIrirari/binx64" becomes
// "RURIrirari_binx64". WritePackage recognises the shared effects package by exactly this result.
std::string NameOf(const std::string& folder) {
    std::string name = folder.rfind("PKG/", 0) == 0 ? folder.substr(4) : folder;
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// Size and MD5 are recorded even when the bytes are not kept, so a large file can still be
// compared after an install.
DemoInstalledFile Installed(const std::string& destination, const std::string& path, const std::string& bytes,
                            bool keepBytes, const std::string& time) {
    DemoInstalledFile file;
    file.destination = destination;
    file.path = path;
    file.size = (int64_t)bytes.size();
    file.md5 = Md5Hex(bytes);
    if (keepBytes) file.bytes = bytes;
    file.time = time;
    return file;
}

// Writes the package and its block list below root and returns what a client should find there.
// The steps depend on each other: the block list and the size are read from the finished package
// file, so neither can be taken before WriteFile returns.
DemoPackage WritePackage(const std::string& root, const PackageSpec& spec) {
    DemoPackage package;
    package.path = spec.path;
    package.definitionName = spec.definitionName;
    package.folder = FolderOf(spec.path);
    package.name = NameOf(package.folder);
    package.version = spec.version;
    package.sharedEffects = package.name == "RURIrirari_binx64";
    // For example "RURIrirari_binx64_17.00.01.pkgz". The same name is used on disk and in the
    // server path, so a request leads to the file.
    std::string fileName = package.name + "_" + package.version + ".pkgz";
    package.serverPath = "/download/" + package.folder + "/" + fileName;
    package.file = root + "/" + package.folder + "/" + fileName;
    package.md5File = package.file + ".md5";

    ZMemoryStream xml;
    std::string text = spec.xmlHead + spec.xmlBody + spec.xmlTail;
    xml.Attach(text.data(), (int64_t)text.size());
    ZXMLItem definition;
    // The library takes the definition as a parsed item, so the joined text is read back as XML
    // first. An unclosed element in the spec would matter here.
    definition.LoadXML(xml);
    KeyedSource source(spec.files);
    CreatePath(Z(root + "/" + package.folder));
    uint32_t flags = kZLibrarySequential;
    // Entries and definition are compressed together or not at all.
    if (spec.compress) flags |= kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed;
    ZLargeResourceLibrary::WriteFile(Z(package.file), definition, source, flags);
    StampTime(package.file);
    WriteBytes(package.md5File, MakeBlockListOfFile(package.file));
    StampTime(package.md5File);
    package.size = ZFile::GetSize(Z(package.file));

    // Adding strayFiles on the left avoids an unsigned subtraction that could wrap. With two real
    // files and one stray, i runs over 0 and 1.
    for (size_t i = 0; i + spec.strayFiles < spec.files.size(); i++) {
        const PackageFile& file = spec.files[i];
        bool keep = file.bytes.size() <= (size_t)kMiB;
        package.files.push_back(Installed(file.destination, file.path, file.bytes, keep, spec.time));
        // Each file is listed again for each copy. "DemoSynth.dll" in "{vst}" is also expected as
        // "DemoSynth.vst3" in "{vst3}", with the same bytes, size and MD5.
        for (const PackageSpec::Copy& copy : spec.copies) {
            std::string path = file.path;
            size_t dot = path.find_last_of('.');
            if (dot != std::string::npos && Lower(path.substr(dot + 1)) == copy.from)
                path = path.substr(0, dot + 1) + copy.to;
            package.files.push_back(Installed(copy.destination, path, file.bytes, keep, spec.time));
        }
    }
    return package;
}

// The arguments go into attributes without escaping, so they must not hold quotes, '<' or '&'.
std::string PresetText(const std::string& plugin, const char* first, const char* second) {
    return "<presets plugin=\"" + plugin + "\">\n  <preset name=\"" + first +
           "\" gain=\"0.5\"/>\n  <preset name=\"" + second + "\" gain=\"0.8\"/>\n</presets>\n";
}

// Only describes the packages and writes nothing. Their order here is kept in the result, the
// definition and the database. The big and the many files packages appear only when their options
// are above zero.
std::vector<PackageSpec> Packages(const DemoCatalogueOptions& options) {
    std::vector<PackageSpec> specs;

    const int32_t release = options.release;
    const std::string time = ReleaseTime(release);
    PackageSpec kernel;
    kernel.path = "Kernel/binx64";
    kernel.definitionName = "Kernel";
    kernel.version = ReleaseVersion(kKernelVersion, release);
    kernel.time = time;
    kernel.compress = options.compress;
    // The release is part of the seed, so the binary changes from one release to the next but is
    // the same each time one release is written.
    kernel.files = {
        {"{destination}", "Kernel/DemoKernel.bin", PseudoRandomBytes(1 + 1000 * release, 48 * 1024)},
        {"{destination}", "Kernel/version.txt", kernel.version + "\n"}};
    // The kernel is shared by every product: installed once, noted in the register.
    kernel.xmlHead = "<package name=\"Kernel\" destination=\"{destination}\" onlyonce=\"1\">";
    kernel.xmlBody = "<dir name=\"Kernel\" op=\"create\">" + FileEntry(kernel.files, 0, time) +
                     FileEntry(kernel.files, 1, time) + "</dir>";
    for (const auto& stray : options.strayKernelEntries) {
        // The key is the current length of files, which is the index the stray gets in the
        // push_back below. Swapping the two statements would point the entry past its bytes.
        kernel.xmlBody += "<file name=\"" + stray.first + "\" op=\"" + stray.second + "\" time=\"" + time +
                          "\" demokey=\"" + std::to_string(kernel.files.size()) + "\"/>";
        kernel.files.push_back({"{destination}", stray.first, "stray"});
        kernel.strayFiles++;
    }
    kernel.xmlTail = "</package>";
    specs.push_back(std::move(kernel));

    PackageSpec presets;
    presets.path = "user_presets_byplugin";
    // The version follows the release, while the contents and the entry times stay those of the
    // first one.
    presets.version = ReleaseVersion(kKernelVersion, release);
    presets.compress = options.compress;
    presets.files = {
        {"{userpresets}", "DemoSynth presets.xml", PresetText("DemoSynth", "Warm pad", "Glass bell")},
        {"{userpresets}", "DemoDelay presets.xml", PresetText("DemoDelay", "Slap back", "Long tail")}};
    presets.xmlHead = "<package name=\"user_presets_byplugin\" destination=\"{userpresets}\">";
    presets.xmlBody = FileEntry(presets.files, 0) + FileEntry(presets.files, 1);
    presets.xmlTail = "</package>";
    specs.push_back(std::move(presets));

    if (options.bigPackageMiB > 0) {
        PackageSpec big;
        big.path = "Big/Data";
        big.version = ReleaseVersion(kKernelVersion, release);
        big.compress = false; // random bytes: compressing would only cost time
        big.files = {{"{destination}", "Big/big.bin", PseudoRandomBytes(3, options.bigPackageMiB * kMiB)}};
        big.xmlHead = "<package name=\"Big Data\" destination=\"{destination}\">";
        big.xmlBody = "<dir name=\"Big\" op=\"create\">" + FileEntry(big.files, 0) + "</dir>";
        big.xmlTail = "</package>";
        specs.push_back(std::move(big));
    }

    if (options.manyFiles > 0) {
        PackageSpec many;
        many.path = "Many/Files";
        // This package keeps the first version in every release.
        many.version = kKernelVersion;
        many.compress = options.compress;
        constexpr int32_t kFolders = 20;
        // File i goes to folder i % 20 and gets its own seed. The length varies from 512 bytes up
        // to 4096: file 0 has 512, file 1 has 512 + 7919 % 3585 = 1261.
        for (int32_t i = 0; i < options.manyFiles; ++i)
            many.files.push_back({"{destination}",
                                  "Many/d" + std::to_string(i % kFolders) + "/f" + std::to_string(i) + ".bin",
                                  PseudoRandomBytes(100 + (uint64_t)i, 512 + (i * 7919) % 3585)});
        many.xmlHead = "<package name=\"Many Files\" destination=\"{destination}\">";
        many.xmlBody = "<dir name=\"Many\" op=\"create\">";
        // The second condition leaves out folders that would be empty when there are fewer than 20
        // files.
        for (int32_t folder = 0; folder < kFolders && folder < options.manyFiles; ++folder) {
            many.xmlBody += "<dir name=\"d" + std::to_string(folder) + "\" op=\"create\">";
            // Steps of 20 pick the files whose path names this folder, such as 3, 23 and 43 for
            // d3. This has to match the remainder used when the paths were made.
            for (int32_t i = folder; i < options.manyFiles; i += kFolders)
                many.xmlBody += FileEntry(many.files, (size_t)i);
            many.xmlBody += "</dir>";
        }
        many.xmlBody += "</dir>";
        many.xmlTail = "</package>";
        specs.push_back(std::move(many));
    }

    // The shared effects package: a plug-in package (its name holds
    // "Plugins"), so its files go to the VST folder and, renamed, to VST3.
    PackageSpec effects;
    effects.path = "RURIrirari/binx64";
    effects.version = ReleaseVersion(kEffectsVersion, release);
    effects.time = time;
    effects.compress = options.compress;
    effects.files = {{"", "DemoSynth.dll", PseudoRandomBytes(10 + 1000 * release, 96 * 1024 + 17)},
                     {"", "DemoDelay.dll", PseudoRandomBytes(11 + 1000 * release, 64 * 1024 + 5)}};
    effects.copies = {{"{vst3}", "dll", "vst3"}};
    effects.xmlHead = "<package name=\"RURIrirari Plugins\" destination=\"{vst}\">";
    // The definition names the destination once, in the root element, and the files take it from
    // there.
    effects.xmlBody = FileEntry(effects.files, 0, time) + FileEntry(effects.files, 1, time);
    if (options.shipPresets) {
        effects.files.push_back({"", "DemoSynth.presets", PresetText("DemoSynth", "Init", "Bright lead")});
        // Index 2 is right because the presets file was just added behind the two plug-ins.
        effects.xmlBody += FileEntry(effects.files, 2, time);
    }
    effects.xmlBody += "<copy name=\"RURIrirari (VST3)\" destination=\"{vst3}\">"
                       "<extension src=\"dll\" dst=\"vst3\"/></copy>";
    // A second test of the same option, so that the AAX copy follows the VST3 copy in the XML as
    // it does in copies.
    if (options.shipPresets) {
        // Files keep their names in the AAX copy.
        effects.copies.push_back({"{aax}", "", ""});
        effects.xmlBody += "<copy name=\"RURIrirari (AAX)\" destination=\"{aax}\"/>";
    }
    effects.xmlTail = "</package>";
    specs.push_back(std::move(effects));
    return specs;
}

// Builds the installer definition from the finished packages. The directory ids are the names that
// the packages use in braces as destinations, so a new destination needs a directory here as well.
std::string DefinitionXml(const std::vector<DemoPackage>& packages, const std::vector<std::string>& plugins) {
    std::string xml = "<InstallerDefinition>\n"
                      "  <directory id=\"destination\" default=\"{programfiles}/Corvimont\" "
                      "defaultprefix=\"{programfiles}\"/>\n"
                      "  <directory id=\"vst\" default=\"{user}/.vst\" defaultprefix=\"{user}\"/>\n"
                      "  <directory id=\"vst3\" default=\"{user}/.vst3\" defaultprefix=\"{user}\"/>\n"
                      "  <directory id=\"userpresets\" default=\"{userdata}/User Presets\" "
                      "defaultprefix=\"{userdata}\"/>\n";
    // The AAX directory is declared only if some installed file goes there, which depends on
    // shipPresets.
    bool aax = false;
    for (const DemoPackage& package : packages)
        for (const DemoInstalledFile& file : package.files)
            aax |= file.destination == "{aax}";
    if (aax) xml += "  <directory id=\"aax\" default=\"{userdata}/AAX\" defaultprefix=\"{userdata}\"/>\n";
    xml += "  <category name=\"Demo effects\" columns=\"2\">\n";
    // The smallest kernel a plug-in accepts stays at the first version, also when a later release
    // is written.
    for (const std::string& plugin : plugins)
        xml += "    <item name=\"" + plugin + "\" minkernel=\"" + kKernelVersion + "\"/>\n";
    xml += "  </category>\n";
    for (const DemoPackage& package : packages) {
        // This is the path from the spec, without the "PKG/" that the folder on the server may
        // have.
        xml += "  <files path=\"" + package.path + "\"";
        // One kernel build that every x86-64 machine runs.
        if (package.definitionName == "Kernel") xml += " name=\"Kernel\" archmin=\"SSE2\"";
        // Every plug-in's install takes the shared package, also once an
        // uninstall has taken their components out of it.
        if (package.sharedEffects) xml += " flags=\"global\"";
        xml += "/>\n";
    }
    return xml + "</InstallerDefinition>\n";
}

// Lists each package under its joined name with the size of the written package file, not of its
// contents. The time is the same for every release.
std::string DatabaseXml(const std::vector<DemoPackage>& packages) {
    std::string xml = "<database>\n";
    for (const DemoPackage& package : packages)
        xml += "  <packages name=\"" + package.name + "\"><v version=\"" + package.version + "\" size=\"" +
               std::to_string(package.size) + "\" time=\"" + kTime + "\"/></packages>\n";
    return xml + "</database>\n";
}

void WriteServed(const std::string& path, const std::string& bytes) {
    WriteBytes(path, bytes);
    StampTime(path);
}

// Runs the serving script with its arguments; the first line of its output.
std::string RunServeScript(const std::string& sourceDir, const std::vector<std::string>& args) {
    // A script that cannot be run or fails gives an empty line, so callers see no exception.
    std::string line;
    int code = 0;
    if (platform::SpawnProgramFirstLine(sourceDir + "/scripts/serve-catalogue.sh", args, "", line, code) != 0)
        return "";
    return line;
}

} // namespace

// Returns the number at the start of the script's first line. atoi gives 0 for an empty or
// non-numeric line, so 0 also stands for a script that failed.
int ServeCatalogueFolder(const std::string& sourceDir, const std::string& folder,
                         const std::string& stateFolder) {
    return std::atoi(RunServeScript(sourceDir, {"start", folder, stateFolder}).c_str());
}

// The result is dropped, so a failed stop is not reported to the caller.
void StopServingCatalogue(const std::string& sourceDir, const std::string& stateFolder) {
    RunServeScript(sourceDir, {"stop", stateFolder});
}

// Looks for the joined name, such as "Kernel_binx64", and returns null if there is none. The
// pointer leads into packages and is valid only while that vector is unchanged.
const DemoPackage* DemoCatalogue::Find(const std::string& name) const {
    for (const DemoPackage& package : packages)
        if (package.name == name) return &package;
    return nullptr;
}

std::string Md5Hex(const std::string& bytes) {
    ZMD5Stream md5;
    md5.Write(bytes.data(), (int64_t)bytes.size());
    // The digest is complete only after Finish, so it is read last. It is lowered because callers
    // compare and write it as text.
    md5.Finish();
    return Lower(md5.GetDigestHex().ToStdString());
}

// The text is the file name, the length in bytes, the word md5 and then one digest per block of 1
// MiB. 2.5 MiB give three digests, the last over half a block, and empty bytes give none.
std::string MakeBlockList(const std::string& fileName, const std::string& bytes) {
    std::string text = fileName + "\n" + std::to_string(bytes.size()) + "\nmd5\n";
    for (size_t at = 0; at < bytes.size(); at += (size_t)kMiB)
        text += Md5Hex(bytes.substr(at, (size_t)kMiB)) + "\n";
    return text;
}

// Gives the same text as MakeBlockList but reads one block at a time, so a large package is never
// held in memory whole. A change to the format has to be made in both functions.
std::string MakeBlockListOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ZException(ZFormatter(ZString("Could not read file \"{0}\".")).Arg(Z(path)), 0);
    in.seekg(0, std::ios::end);
    int64_t size = (int64_t)in.tellg();
    in.seekg(0, std::ios::beg);
    std::string text = path.substr(path.find_last_of('/') + 1) + "\n" + std::to_string(size) + "\nmd5\n";
    std::string block((size_t)kMiB, '\0');
    for (int64_t at = 0; at < size; at += kMiB) {
        size_t n = (size_t)std::min<int64_t>(kMiB, size - at);
        // Shrinks the buffer for the last block, so its digest covers just the bytes that were
        // read. A file of 1 MiB + 5 bytes is read as 1 MiB and then 5.
        block.resize(n);
        // A short read means the file changed or failed after its length was taken; a list made
        // from it would be wrong, so this throws.
        if (!in.read(block.data(), (std::streamsize)n))
            throw ZException(ZFormatter(ZString("Could not read file \"{0}\".")).Arg(Z(path)), 0);
        text += Md5Hex(block) + "\n";
    }
    return text;
}

// The result depends only on seed and count, and a shorter count gives the beginning of the longer
// result for the same seed.
std::string PseudoRandomBytes(uint64_t seed, int64_t count) {
    std::string bytes((size_t)count, '\0');
    // splitmix64: fast, and every seed gives its own stream.
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    // Each round makes eight bytes, lowest first on any machine. The inner limit cuts the last
    // round short: 13 bytes take one full round and five bytes of the next.
    for (int64_t at = 0; at < count; at += 8) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        for (int i = 0; i < 8 && at + i < count; ++i)
            bytes[(size_t)(at + i)] = (char)(z >> (8 * i));
    }
    return bytes;
}

DemoCatalogue WriteDemoCatalogue(const std::string& root, const DemoCatalogueOptions& options) {
    // The server lands inside an attribute and then in request lines: a
    // plain host and port only.
    for (char c : options.server)
        if (!std::isalnum((unsigned char)c) && c != '.' && c != ':' && c != '-')
            throw ZException(
                ZFormatter(ZString("Refused the download server \"{0}\".")).Arg(Z(options.server)), 0);
    // Reached only with an accepted server name, so a refused one leaves nothing on disk.
    DemoCatalogue catalogue;
    catalogue.root = root;
    catalogue.kernelVersion = ReleaseVersion(kKernelVersion, options.release);
    catalogue.plugins = {"DemoSynth", "DemoDelay"};
    CreatePath(Z(root));
    // Must come before the definition and the database, which read the sizes, names and
    // destinations recorded here.
    for (const PackageSpec& spec : Packages(options))
        catalogue.packages.push_back(WritePackage(root, spec));

    catalogue.definitionXml = DefinitionXml(catalogue.packages, catalogue.plugins);
    WriteServed(root + "/ZInstallerDefinition.install", catalogue.definitionXml);
    ZMemoryStream xml;
    // The ZBX form is made from the very text written above, so the two forms describe the same
    // packages.
    xml.Attach(catalogue.definitionXml.data(), (int64_t)catalogue.definitionXml.size());
    ZXMLItem definition;
    definition.LoadXML(xml);
    ZMemoryStream zbx;
    definition.SaveZBX(zbx, true);
    // Built with an explicit length, because binary data may contain zero bytes that would end a
    // plain C string.
    WriteServed(root + "/ZInstallerDefinition.zbx", std::string((const char*)zbx.Data(), (size_t)zbx.Size()));

    // An empty server leaves the attribute out altogether instead of writing an empty one.
    std::string server = options.server.empty() ? "" : " server=\"" + options.server + "\"";
    WriteServed(root + "/PRODUCTSX.xml", "<products" + server + "/>\n");
    WriteServed(root + "/ZINSTALLERDATABASE.xml", DatabaseXml(catalogue.packages));
    WriteServed(root + "/ConnectionTest.pkgz", "Connection test\n");
    // The newest program is the one running: a start at a window is up to
    // date and starts no setup.
    WriteServed(root + "/TESSARAYDATABASE.xml",
                "<versions><tessaray_installers name=\"AVAILABLE_VERSIONS_PC\"><tessaray version=\"" +
                    ProgramVersion.ToStdString() +
                    "\" setupname=\"Tessaray_setup.exe\"/></tessaray_installers></versions>\n");
    return catalogue;
}

} // namespace democatalogue
