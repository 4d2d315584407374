#pragma once
// ZLibraryState: the framework's process-wide state, its one-time start-up
// (InitZLibrarySubSystems, run by the first module) and its shutdown; the
// module registry; the program's entry point.
//
// The state is created on first use and destroyed at process exit, after the
// module registry has been emptied. Shutdown empties it but leaves it usable
// and may run more than once.

#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "base/ZLock.h"
#include "base/ZStringMap.h"

class ZModule;

// A process-wide object of a higher layer (the GUI type registry, shared
// font faces, texture descriptors) that the library state holds.
class ZLibraryPart {
public:
    virtual ~ZLibraryPart() = default;
};

// One entry of the program's built-in text list; the list ends at the first
// entry whose key is null.
struct ZBuiltInText {
    const char* key;
    const char* text;
};

class ZLibraryState {
public:
    // Expansion of "{{{key}}}" references goes at most this deep; a deeper
    // reference stays as it is written.
    static constexpr int32_t kMaxTextDepth = 16;

    // Creates the task queues and codec tables first, so they outlive the state.
    ZLibraryState();
    ZLibraryState(const ZLibraryState&) = delete;
    ZLibraryState& operator=(const ZLibraryState&) = delete;
    // Shuts down once more.
    ~ZLibraryState();

    // The library's one-time start-up; nothing while the library is
    // initialised.
    void InitZLibrarySubSystems();
    // Stops the task queues and releases the library's objects; clears the
    // library-initialised flag first.
    void Shutdown();

    // The text stored under the key with every "{{{name}}}" replaced by the
    // text of that name, inner references first; empty for an absent key.
    ZString GetText(const ZString& key);

    ZCriticalSection registryLock; // serialises ZModule::GetModule

    ZCriticalSection fontLock;            // guards fontFaces
    ZObjectArray<ZLibraryPart> fontFaces; // shared font faces, owned

    ZCriticalSection windowProcedureLock; // taken by the window procedure and the manager's timer
    ZCriticalSection windowManagerLock;   // taken by the window manager

    // Created once by the window system when it first asks; deleted at shutdown.
    std::unique_ptr<ZLibraryPart> guiTypeRegistry;

    ZCriticalSection textureLock;                   // guards texturesToDelete
    ZSmallArray<uint32_t, 8> texturesToDelete;      // texture names waiting for deletion
    ZPointerArray<ZLibraryPart> textureDescriptors; // not owned

    ZTextMap texts; // key -> text; filled from the built-in list at start-up

private:
    ZString ExpandText(const ZString& key, int32_t depth);
};

// The one library state, created on first use.
ZLibraryState& GetLibraryState();

// The list InitZLibrarySubSystems copies into the text table; null (the
// default) for none. The texts are borrowed and must live for the process.
void SetBuiltInTexts(const ZBuiltInText* list);

// The program's built-in resource library in the small library layout,
// loaded into the global resource store at start-up and borrowed in place
// (the block must live for the process). Without one set, the store gets an
// empty library: a "solution" root with an empty "resources" list.
void SetBuiltInResources(const uint8_t* block, int64_t size);

// Creates the application's module; the registry names it. Without a
// factory a plain ZModule is made.
using ZModuleFactory = std::unique_ptr<ZModule> (*)();
void SetModuleFactory(ZModuleFactory factory);
// Deletes every registered module.
void ClearModuleRegistry();
int32_t GetModuleCount();

// The program's entry point: gets the application module, hands it the
// arguments (argv[1..], decoded as UTF-8; the executable's path alone when
// there are none), initialises and runs it, then empties the registry and
// shuts the library down. Arguments are cut as a command line of at most
// kMaxCommandLine characters would be, and each to at most kMaxArgumentBytes
// bytes of UTF-8. A ZException while the arguments are handed over is shown
// with ShowWarningMessage and gives -1 without running the module; one from
// Run gives -1 silently.
constexpr int32_t kMaxCommandLine = 1023;
constexpr int32_t kMaxArgumentBytes = 1023;
int32_t ZModuleMain(int argc, char** argv);

// Shown when the window system cannot create a window.
void ShowFatalMessage(const ZString& text);
