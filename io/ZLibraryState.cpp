#include "io/ZLibraryState.h"

#include <cstring>
#include <string_view>

#include "base/ZException.h"
#include "base/ZTaskQueue.h"
#include "base/ZTextCodec.h"
#include "io/ZMemoryStream.h"
#include "io/ZModule.h"
#include "io/ZResourceLibrary.h"

namespace {

const ZBuiltInText* g_builtInTexts = nullptr;
const uint8_t* g_builtInResources = nullptr;
int64_t g_builtInResourcesSize = 0;

// An empty library of the built-in layout, made once.
const ZMemoryStream& EmptyBuiltInLibrary() {
    static const ZMemoryStream* block = [] {
        ZResourceLibrary library;
        library.definition.SetName(ZString("solution"));
        library.definition.AddSubItem(ZString("resources"));
        auto* bytes = new ZMemoryStream;
        library.SaveSmall(*bytes);
        return bytes;
    }();
    return *block;
}
ZModuleFactory g_moduleFactory = nullptr;

// The module registry: name -> owned module. Created after the library
// state, so it is destroyed (and its modules deleted) before the state.
// Guarded by the state's registryLock.
ZStringObjectMap<ZModule>& ModuleRegistry() {
    GetLibraryState();
    static ZStringObjectMap<ZModule> registry;
    return registry;
}

// Number of bytes of a UTF-8 text that keeps at most limit bytes without
// splitting a character.
size_t Utf8CutPoint(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t cut = limit;
    while (cut > 0 && ((uint8_t)text[cut] & 0xC0) == 0x80)
        --cut;
    return cut;
}

// The arguments as the module gets them: each cut to kMaxArgumentBytes bytes
// of UTF-8, and all together to what fits into a command line of
// kMaxCommandLine characters with one blank between arguments.
void CollectArguments(int argc, char** argv, const ZString& executable, ZStringArray& out) {
    if (argc <= 1) {
        out.Add(executable);
        return;
    }
    int32_t room = kMaxCommandLine;
    for (int i = 1; i < argc && room > 0; ++i) {
        std::string_view bytes(argv[i] ? argv[i] : "");
        bytes = bytes.substr(0, Utf8CutPoint(bytes, kMaxArgumentBytes));
        ZString argument = ZString::FromUTF8(bytes);
        if (argument.Length() > room) {
            // Keep a surrogate pair whole or not at all.
            int32_t keep = room;
            ZChar last = argument.CharAt(keep - 1);
            if (last >= 0xD800 && last < 0xDC00) --keep;
            argument = argument.Left(keep);
        }
        room -= argument.Length() + 1;
        out.Add(std::move(argument));
    }
}

} // namespace

// --- Library state ---

ZLibraryState& GetLibraryState() {
    static ZLibraryState state;
    return state;
}

ZLibraryState::ZLibraryState() {
    // The queues and the codec tables are statics of their own: made before
    // the state, they are destroyed after it, so the final Shutdown finds them.
    for (int32_t i = 0; i < 3; ++i)
        ZTaskQueue::Global(i);
    ZTextCodec::ClearTables();
    GetGlobalResourceStore();
}

ZLibraryState::~ZLibraryState() {
    Shutdown();
}

void SetBuiltInResources(const uint8_t* block, int64_t size) {
    g_builtInResources = block;
    g_builtInResourcesSize = size;
}

void SetBuiltInTexts(const ZBuiltInText* list) {
    g_builtInTexts = list;
}

void ZLibraryState::InitZLibrarySubSystems() {
    if (IsLibraryInitialized()) return;
    const uint8_t* block = g_builtInResources;
    int64_t size = g_builtInResourcesSize;
    if (!block) {
        block = EmptyBuiltInLibrary().Data();
        size = EmptyBuiltInLibrary().Size();
    }
    if (size > 0) {
        ZMemoryStream source;
        source.Attach(block, size);
        GetGlobalResourceStore().LoadFromMemory(source);
    }
    if (g_builtInTexts)
        for (const ZBuiltInText* entry = g_builtInTexts; entry->key; ++entry)
            texts.Add(ZString::FromNarrow(entry->key), ZString::FromNarrow(entry->text ? entry->text : ""));
    static const int32_t kQueuePriorityLevels[3] = {4, 5, 4};
    for (int32_t i = 0; i < 3; ++i) {
        ZTaskQueue& queue = ZTaskQueue::Global(i);
        queue.SetPriorityLevel(kQueuePriorityLevels[i]);
        queue.ApplyThreadPriority();
    }
    SetLibraryInitialized(true);
}

void ZLibraryState::Shutdown() {
    SetLibraryInitialized(false);
    for (int32_t i = 0; i < 3; ++i)
        ZTaskQueue::Global(i).Shutdown();
    guiTypeRegistry.reset();
    {
        AcquireLock guard(fontLock);
        fontFaces.Clear(false, true);
    }
    {
        AcquireLock guard(textureLock);
        texturesToDelete.Clear(false, true);
    }
    textureDescriptors.Clear(false, true);
    GetGlobalResourceStore().Clear();
    ZTextCodec::ClearTables();
    texts.Clear(false, true);
}

ZString ZLibraryState::GetText(const ZString& key) {
    return ExpandText(key, 0);
}

ZString ZLibraryState::ExpandText(const ZString& key, int32_t depth) {
    const ZString* stored = texts.Find(key);
    if (!stored) return ZString();
    ZString text = *stored;
    // A text that refers to itself, directly or through others, would expand
    // without end: deeper than the bound, references stay as written.
    if (depth >= kMaxTextDepth) return text;
    int32_t position = 0;
    for (;;) {
        int32_t open = text.Find(ZTextRef("{{{"), position);
        if (open < 0) break;
        int32_t close = text.Find(ZTextRef("}}}"), open + 3);
        if (close < 0) break;
        ZString inner = ExpandText(text.Mid(open + 3, close - open - 3), depth + 1);
        text.Remove(open, close + 3 - open);
        text.Insert(open, inner);
        // The inserted text is expanded already; what it still holds (a
        // reference past the bound) stays.
        position = open + inner.Length();
    }
    return text;
}

// --- Module registry ---

void SetModuleFactory(ZModuleFactory factory) {
    g_moduleFactory = factory;
}

ZModule* ZModule::GetModule(const ZString& moduleName) {
    ZLibraryState& state = GetLibraryState();
    AcquireLock guard(state.registryLock);
    ZStringObjectMap<ZModule>& registry = ModuleRegistry();
    if (ZModule** found = registry.Find(moduleName)) return *found;
    std::unique_ptr<ZModule> created = g_moduleFactory ? g_moduleFactory() : std::make_unique<ZModule>();
    created->SetName(moduleName);
    ZModule* module = created.get();
    registry.Add(moduleName, created.release());
    module->Initialize();
    return module;
}

void ClearModuleRegistry() {
    AcquireLock guard(GetLibraryState().registryLock);
    ModuleRegistry().Clear(false, true);
}

int32_t GetModuleCount() {
    AcquireLock guard(GetLibraryState().registryLock);
    return ModuleRegistry().EntryCount();
}

// --- Entry point ---

void ShowFatalMessage(const ZString& text) {
    ShowWarningMessage(text);
}

int32_t ZModuleMain(int argc, char** argv) {
    // Exceptions while the first module is created end the process.
    ZModule* module = ZModule::GetModule(ZString());
    int32_t exitCode = -1;
    bool ready = false;
    try {
        ZStringArray arguments;
        CollectArguments(argc, argv, module->GetExecutablePath(), arguments);
        for (ZString& argument : arguments)
            module->GetArguments().Add(argument);
        module->Initialize();
        ready = true;
    } catch (const ZException& e) {
        ShowWarningMessage(e.GetMessage());
    }
    if (ready) {
        try {
            exitCode = module->Run();
        } catch (const ZException&) {
            exitCode = -1;
        }
    }
    ClearModuleRegistry();
    GetLibraryState().Shutdown();
    return exitCode;
}
