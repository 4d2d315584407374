#pragma once
// ZModule: the base class of the program's modules. A module knows its name,
// the executable's path, the name under which its data folders are made, its
// arguments and when it was created. The first module's constructor starts
// the library (InitZLibrarySubSystems); the registry in ZLibraryState owns
// the modules.
//
// Data folders: the user's data root and the machine-wide data root
// (GetSystemPath 1 and 0), each with a name below it.

#include <cstdint>

#include "base/ZArray.h"
#include "base/ZDateTime.h"
#include "base/ZEvent.h"
#include "base/ZString.h"
#include "io/ZFileStream.h"

// The font engine, which lives in a higher layer: the first module takes a
// use of it and the last gives it back. The program installs it at start-up;
// without one nothing is done.
class ZFontLibraryService {
public:
    virtual ~ZFontLibraryService() = default;
    virtual void AcquireFontLibrary() = 0;
    virtual void ReleaseFontLibrary() = 0;
};
// Not owned; null removes it.
void SetFontLibraryService(ZFontLibraryService* service);

class ZModule : public ZEventReceiver {
public:
    // Starts the library (first module only), sets the calling thread to
    // flush denormals to zero and takes a use of the font engine.
    ZModule();
    ZModule(const ZModule&) = delete;
    ZModule& operator=(const ZModule&) = delete;
    // Gives back the font engine, the block pools and the codec tables.
    ~ZModule() override;

    // The module registered under the name (names ignore the case of A-Z),
    // created through the module factory, named and initialised on the first
    // request. The entry point asks with the empty name.
    static ZModule* GetModule(const ZString& moduleName);

    virtual void SetName(const ZString& newName) { name = newName; }
    // Computes the executable path and, when none is set, the data name (the
    // executable's file name without extension). Never throws.
    virtual void Initialize();
    // The module's work; the base does nothing and returns 0.
    virtual int32_t Run() { return 0; }

    // --- Data folders ---
    // The user's data folder of the name. A missing folder is created, or
    // with fallBack the machine-wide folder of the name is given instead.
    static ZString GetDataPath_User(const ZString& folderName, bool fallBack);
    // The machine-wide data folder of the name; creation is tried each time.
    static ZString GetDataPath_Global(const ZString& folderName);
    // A file directly in the user's data root (created when missing). With
    // copy, a missing file (or folder) is first copied from the machine-wide
    // root; an existing one is never overwritten.
    static ZString GetDataPath_File_User(const ZString& file, bool copy);
    // A file directly in the machine-wide data root.
    static ZString GetDataPath_File_Global(const ZString& file);
    // The same two in this module's own data folders (its data name).
    ZString GetModuleDataPath_File_User(const ZString& file, bool copy) const;
    ZString GetModuleDataPath_File_Global(const ZString& file) const;

    const ZString& GetName() const { return name; }
    const ZString& GetExecutablePath() const { return executablePath; }
    const ZString& GetDataName() const { return dataName; }
    void SetDataName(const ZString& text) { dataName = text; }
    uint64_t GetMainThreadId() const { return mainThreadId; }
    ZStringArray& GetArguments() { return arguments; }
    const ZStringArray& GetArguments() const { return arguments; }
    ZConsoleStream& GetConsole() { return console; }
    const ZDateTime& GetStartTime() const { return startTime; }

protected:
    ZString name;           // the registry's key
    ZString executablePath; // absolute, '/' separators, no trailing '/'
    ZString dataName;       // folder name of the module's data folders
    uint64_t mainThreadId = 0;
    ZStringArray arguments; // in command-line order
    ZConsoleStream console; // standard input and output, never closed
    ZDateTime startTime;    // local time at construction
    ZDateTime startTimeCopy;
};
