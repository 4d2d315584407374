/*
 * Brings the program's shared services up with a module and releases some of them when it ends,
 * and works out where data files live. The constructor starts the library before it acquires
 * fonts; Initialize then finds the executable's path, from which the data name and the side
 * resource file derive. The path functions build on a user folder and a global one, creating
 * folders as needed.
 */
#include "io/ZModule.h"

#include <xmmintrin.h>

#include "base/ZBlockPool.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "base/ZTextCodec.h"
#include "io/ZFile.h"
#include "io/ZLibraryState.h"
#include "io/ZResourceLibrary.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Threads.h"

namespace {

ZFontLibraryService* g_fontService = nullptr; // set at start-up, before any module

// Denormal inputs read as zero (DAZ) and denormal results flushed to zero
// (FZ): denormal arithmetic is very slow on the audio paths.
void SetDenormalsToZero() {
    // The control register belongs to the calling thread, so threads already running keep their
    // own setting.
    _mm_setcsr(_mm_getcsr() | 0x0040u | 0x8000u);
}

// Getting the user folder first also creates it, so the copy has a place to land. A file the user
// already has is never overwritten, and the returned path may name a file that does not exist.
ZString UserFilePath(const ZString& folderName, const ZString& file, bool copy) {
    ZString path = CombinePath(ZModule::GetDataPath_User(folderName, false), file);
    if (copy && !FileExists(path)) {
        ZString global = CombinePath(ZModule::GetDataPath_Global(folderName), file);
        CatchAll("ZModule::GetDataPath_File_User", [&] {
            if (FileExists(global)) CopyPathRecursive(global, path);
        });
    }
    return path;
}

} // namespace

// The pointer is borrowed and used again by the module's destructor, so the service must outlive
// the modules.
void SetFontLibraryService(ZFontLibraryService* service) {
    g_fontService = service;
}

ZModule::ZModule() : startTime(ZDateTime::Now()) {
    startTimeCopy = startTime;
    GetLibraryState().InitZLibrarySubSystems();
    mainThreadId = platform::GetCurrentThreadId();
    SetDenormalsToZero();
    // Start-up goes on without fonts: a font made later finds no library
    // open and fails with its own error.
    CatchAll("InitZLibrarySubSystems", [] {
        if (g_fontService) g_fontService->AcquireFontLibrary();
    });
}

// An exception leaving a destructor would end the program, hence the wrapper. The pools and codec
// tables are shared by the process, not owned by this module.
ZModule::~ZModule() {
    CatchAll("ZModule::ZModule", [] {
        if (g_fontService) g_fontService->ReleaseFontLibrary();
        ZBlockPool::ReleaseAll();
        ZTextCodec::ClearTables();
    });
}

void ZModule::Initialize() {
    CatchAll("ZModule::Initialize", [this] {
        executablePath = MakeAbsolutePath(ZString::FromUTF8(platform::GetExecutablePath()));
        // A name set earlier is kept; otherwise an executable "player" gives the data name
        // "player" and the side file "player.zrf".
        if (dataName.IsEmpty()) dataName = GetFileNameWithoutExtension(executablePath);
        ZResourceLibrary& store = GetGlobalResourceStore();
        if (store.definition.GetSubItemCount() == 0 && store.definition.GetAttributeCount() == 0) {
            ZString sideFile = ChangeFileExtension(executablePath, ZString("zrf"));
            if (FileExists(sideFile)) store.LoadFile(sideFile);
        }
    });
}

ZString ZModule::GetDataPath_User(const ZString& folderName, bool fallBack) {
    ZString path = MakeAbsolutePath(CombinePath(GetSystemPath(kSystemPathUserData), folderName));
    if (!FileExists(path)) {
        // With fallBack a missing user folder is not created; the global path is returned instead.
        if (fallBack) return GetDataPath_Global(folderName);
        CatchAll("ZModule::GetDataPath_User", [&] { CreatePath(path); });
    }
    return path;
}

ZString ZModule::GetDataPath_Global(const ZString& folderName) {
    ZString path = MakeAbsolutePath(CombinePath(GetSystemPath(kSystemPathCommonData), folderName));
    CatchAll("ZModule::GetDataPath_Global", [&] { CreatePath(path); });
    return path;
}

ZString ZModule::GetDataPath_File_User(const ZString& file, bool copy) {
    return UserFilePath(ZString(), file, copy);
}

ZString ZModule::GetDataPath_File_Global(const ZString& file) {
    return CombinePath(GetDataPath_Global(ZString()), file);
}

// While dataName is empty, before Initialize, this gives the same path as GetDataPath_File_User.
ZString ZModule::GetModuleDataPath_File_User(const ZString& file, bool copy) const {
    return UserFilePath(dataName, file, copy);
}

ZString ZModule::GetModuleDataPath_File_Global(const ZString& file) const {
    return CombinePath(GetDataPath_Global(dataName), file);
}
