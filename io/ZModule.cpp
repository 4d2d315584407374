#include "io/ZModule.h"

#include <xmmintrin.h>

#include "base/ZBlockPool.h"
#include "base/ZException.h"
#include "base/ZPath.h"
#include "base/ZTextCodec.h"
#include "io/ZLibraryState.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Threads.h"

namespace {

ZFontLibraryService* g_fontService = nullptr; // set at start-up, before any module

// Denormal inputs read as zero (DAZ) and denormal results flushed to zero
// (FZ): denormal arithmetic is very slow on the audio paths.
void SetDenormalsToZero() {
    _mm_setcsr(_mm_getcsr() | 0x0040u | 0x8000u);
}

} // namespace

void SetFontLibraryService(ZFontLibraryService* service) {
    g_fontService = service;
}

ZModule::ZModule() : startTime(ZDateTime::Now()) {
    startTimeCopy = startTime;
    GetLibraryState().InitZLibrarySubSystems();
    mainThreadId = platform::GetCurrentThreadId();
    SetDenormalsToZero();
    try {
        if (g_fontService) g_fontService->AcquireFontLibrary();
    } catch (const ZException&) {
    } catch (...) {
        ReportSystemException("InitZLibrarySubSystems");
    }
}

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
        if (dataName.IsEmpty()) dataName = GetFileNameWithoutExtension(executablePath);
    });
}
