// tzpack: builds, lists, verifies and extracts large resource libraries.
//
//   tzpack build <folder> <library> [--definition <file.xml>] [--store] [--bzip2] [--sequential]
//   tzpack list <library>
//   tzpack verify <library>
//   tzpack extract <library> <folder>
//
// Without a definition, build lists every folder and file below the folder
// ("dir" and "file" items with relative paths under a "package" root).
// Entries and definition are zlib-compressed unless --store or --bzip2.

#include <cstdio>
#include <memory>
#include <string>

#include "base/ZException.h"
#include "base/ZPath.h"
#include "io/ZFile.h"
#include "io/ZLargeResourceLibrary.h"
#include "io/ZLibraryState.h"
#include "io/ZModule.h"

namespace {

// Returns the exit code itself, so a command can hand a bad command line on with one return; 2
// keeps that apart from the 1 of a failed run.
int Usage() {
    std::fprintf(stderr,
                 "usage: tzpack build <folder> <library> [--definition <file.xml>] [--store] [--bzip2] "
                 "[--sequential]\n"
                 "       tzpack list <library>\n"
                 "       tzpack verify <library>\n"
                 "       tzpack extract <library> <folder>\n");
    return 2;
}

std::string Text(const ZString& s) {
    return s.ToStdString();
}

// args[0] is the command word, so the folder and the library are args[1] and args[2], and options
// start at index 3. Options take effect from left to right, and nothing is written until all of
// them have been accepted.
int Build(const ZStringArray& args) {
    if (args.Count() < 3) return Usage();
    ZString folder = MakeAbsolutePath(args[1]);
    ZString output = MakeAbsolutePath(args[2]);
    uint32_t flags = kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed;
    ZXMLItem definition(ZString("package"));
    bool haveDefinition = false;
    for (int32_t i = 3; i < args.Count(); ++i) {
        const ZString& option = args[i];
        if (option == "--store") {
            // An assignment, so flags set by options further left go too; with "--store
            // --sequential" only the sequential flag remains.
            flags = 0;
        } else if (option == "--bzip2") {
            // Sets both compression flags again, so that --bzip2 after --store still compresses
            // the entries and the definition.
            flags |= kZLibraryEntriesCompressed | kZLibraryDefinitionCompressed | kZLibraryBZip2;
        } else if (option == "--sequential") {
            flags |= kZLibrarySequential;
        } else if (option == "--definition" && i + 1 < args.Count()) {
            // The increment consumes the file name, so the loop does not take it for an option. A
            // trailing --definition without a name fails the bounds test above and ends in the
            // usage text.
            definition.LoadFile(args[++i]);
            haveDefinition = true;
        } else {
            return Usage();
        }
    }
    // Only without a loaded definition is the folder listed. All "dir" items are added before the
    // first "file" item, and an empty folder leaves just the "package" root.
    if (!haveDefinition) {
        ZStringArray folders, files;
        ZFile::GetFileList(true, false, folder, folder, true, folders);
        ZFile::GetFileList(false, true, folder, folder, true, files);
        for (const ZString& path : folders)
            definition.AddSubItem(ZString("dir"))->SetAttribute(ZHashedName("path"), ZVariant(path));
        for (const ZString& path : files)
            definition.AddSubItem(ZString("file"))->SetAttribute(ZHashedName("path"), ZVariant(path));
    }
    ZFolderFileSource source(folder);
    ZLargeResourceLibrary::WriteFile(output, definition, source, flags);
    return 0;
}

int List(const ZStringArray& args) {
    if (args.Count() != 2) return Usage();
    ZLargeResourceLibrary library;
    library.Open(MakeAbsolutePath(args[1]));
    std::printf("flags %u\n", library.GetFlags());
    ZXMLTreeIterator walk(&library.GetDefinition());
    while (walk.Next()) {
        ZXMLItem* item = walk.GetCurrent();
        // Folders are told by item name, files by their "filestart" attribute; an item with
        // neither is passed over without output.
        if (item->GetName() == "dir")
            std::printf("dir  %s\n", Text(item->GetAttributeText(ZHashedName("path"))).c_str());
        else if (item->HasAttribute(ZHashedName("filestart")))
            std::printf("file %s %s %s\n", Text(item->GetAttributeText(ZHashedName("path"))).c_str(),
                        Text(item->GetAttributeText(ZHashedName("filestart"))).c_str(),
                        Text(item->GetAttributeText(ZHashedName("filesize"))).c_str());
    }
    return 0;
}

// Reads every entry to its end and compares the byte count with the size the stream reports; the
// content itself is not compared with anything. The first mismatch ends the run with 1, and an
// exception is left to Run.
int Verify(const ZStringArray& args) {
    if (args.Count() != 2) return Usage();
    ZLargeResourceLibrary library;
    library.Open(MakeAbsolutePath(args[1]));
    // One heap buffer of 1 MiB (1 << 20 = 1048576 bytes) serves all entries, so memory use does
    // not grow with entry size.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[1 << 20]);
    int64_t entries = 0, bytes = 0;
    ZXMLTreeIterator walk(&library.GetDefinition());
    while (walk.Next()) {
        ZXMLItem* item = walk.GetCurrent();
        if (!item->HasAttribute(ZHashedName("filestart"))) continue;
        std::unique_ptr<ZResourceFileStream> entry = library.OpenFileStream(*item);
        int64_t n, total = 0;
        // Zero or a negative result ends the loop, so an entry that stops early shows as a total
        // below its size.
        while ((n = entry->Read(buffer.get(), 1 << 20)) > 0)
            total += n;
        if (total != entry->GetSize()) {
            std::fprintf(stderr, "entry %s: %lld of %lld bytes\n",
                         Text(item->GetAttributeText(ZHashedName("path"))).c_str(), (long long)total,
                         (long long)entry->GetSize());
            return 1;
        }
        // Counted only after the size check; an empty entry adds one entry and no bytes.
        ++entries;
        bytes += total;
    }
    std::printf("ok: %lld entries, %lld bytes\n", (long long)entries, (long long)bytes);
    return 0;
}

int Extract(const ZStringArray& args) {
    if (args.Count() != 3) return Usage();
    ZLargeResourceLibrary library;
    library.Open(MakeAbsolutePath(args[1]));
    ZString destination = MakeAbsolutePath(args[2]);
    // Comes after Open, so a library whose opening throws leaves no new destination folder behind.
    CreatePath(destination);
    library.ExtractFiles(destination, nullptr, nullptr, nullptr, false);
    return 0;
}

// Dispatches on the first argument and turns a ZException from any command into a message and exit
// code 1, which is why the commands catch nothing themselves.
class PackModule : public ZModule {
public:
    int32_t Run() override {
        const ZStringArray& args = GetArguments();
        try {
            // The count is tested first, so args[0] is read only when it exists; each command
            // needs at least one operand after its name.
            if (args.Count() < 2 || args[0] == GetExecutablePath()) return Usage();
            if (args[0] == "build") return Build(args);
            if (args[0] == "list") return List(args);
            if (args[0] == "verify") return Verify(args);
            if (args[0] == "extract") return Extract(args);
            return Usage();
        } catch (const ZException& e) {
            std::fprintf(stderr, "tzpack: %s\n", Text(e.GetMessage()).c_str());
            return 1;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // The factory has to be registered before ZModuleMain takes over, since that call is given
    // only the arguments and not the module.
    SetModuleFactory([]() -> std::unique_ptr<ZModule> { return std::make_unique<PackModule>(); });
    return ZModuleMain(argc, argv);
}
