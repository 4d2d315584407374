/*
 * Runs a scripted module through program start-up and shutdown, and checks the services that come
 * with them: the module registry, the task queues, the resource store, the data folders and the
 * built-in texts. A factory set by the EntryPoint fixture creates a TestModule, which takes its
 * orders from the global script and writes there what it saw. The library state, the registry and
 * the built-in data are shared by the whole process, so fixtures and tests have to put them back.
 * Where both are torn down, the registry is cleared before the library is shut down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include "base/ZException.h"
#include "base/ZTaskQueue.h"
#include "io/ZFile.h"
#include "io/ZLibraryState.h"
#include "io/ZModule.h"
#include "io/ZResourceLibrary.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Threads.h"
#include "tests/support/TempFolder.h"

namespace {

// What the test module does and saw; reset by the fixture.
struct ModuleScript {
    int initializeCalls = 0;
    int runCalls = 0;
    // Counts from 1. ZModuleMain initialises the module twice, so 1 fails the first call and 2 the
    // one after the arguments are known.
    int throwOnInitializeCall = 0; // 0: never
    bool throwInRun = false;
    int32_t exitCode = 0;
    std::vector<std::string> arguments;
    std::string dataName;
    uint64_t mainThread = 0;
    unsigned mxcsr = 0;
};
ModuleScript script;

class TestModule : public ZModule {
public:
    // The base constructor has already run when this reads the register, so the value may contain
    // the flush bits; the denormal test masks them out before restoring it.
    TestModule() { script.mxcsr = _mm_getcsr(); }
    void Initialize() override {
        ZModule::Initialize();
        // The increment comes first, so the count is at least 1 here and a setting of 0 cannot
        // match.
        if (++script.initializeCalls == script.throwOnInitializeCall)
            throw ZException(ZString("Bad command line."), kZErrInvalidArgument);
    }
    int32_t Run() override {
        ++script.runCalls;
        // The values are copied out because no module is registered any more once ZModuleMain
        // returns, and the tests look at them after that.
        for (const ZString& a : GetArguments())
            script.arguments.push_back(a.ToStdString());
        script.dataName = GetDataName().ToStdString();
        script.mainThread = GetMainThreadId();
        if (script.throwInRun) throw ZException(ZString("Run failed."), kZErrGeneral);
        return script.exitCode;
    }
};

// Lives outside the fixture because the hook is a free function without access to the fixture's
// members.
std::vector<std::string> warnings;
void RecordWarning(const ZString& text) {
    warnings.push_back(text.ToStdString());
}

class EntryPoint : public ::testing::Test {
protected:
    void SetUp() override {
        // The script is global, so without this a test would start with the counts and arguments
        // of the one before.
        script = ModuleScript();
        warnings.clear();
        SetModuleFactory([]() -> std::unique_ptr<ZModule> { return std::make_unique<TestModule>(); });
        oldHook = SetWarningMessageHook(&RecordWarning);
    }
    void TearDown() override {
        SetWarningMessageHook(oldHook);
        SetModuleFactory(nullptr);
        ClearModuleRegistry();
        GetLibraryState().Shutdown();
    }
    // Takes the strings by value: argv points into their writable storage, which lives until the
    // call has returned.
    int32_t Main(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        // As for a real main, the entry after the last argument is null and is not part of the
        // count.
        argv.push_back(nullptr);
        return ZModuleMain((int)args.size(), argv.data());
    }
    ZWarningHook oldHook = nullptr;
};

TEST_F(EntryPoint, RunsTheModuleWithItsArgumentsAndShutsDown) {
    script.exitCode = 42;
    EXPECT_EQ(Main({"tessaray", "-silent", "Plüg-in Ça va", "日本"}), 42);
    EXPECT_EQ(script.runCalls, 1);
    EXPECT_EQ(script.initializeCalls, 2);
    EXPECT_EQ(script.arguments, (std::vector<std::string>{"-silent", "Plüg-in Ça va", "日本"}));
    EXPECT_EQ(script.mainThread, platform::GetCurrentThreadId());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(GetModuleCount(), 0);
    EXPECT_FALSE(IsLibraryInitialized());
}

TEST_F(EntryPoint, WithoutArgumentsTheModuleGetsTheExecutablePath) {
    Main({"tessaray"});
    ASSERT_EQ(script.arguments.size(), 1u);
    EXPECT_EQ(script.arguments[0], platform::GetExecutablePath());
    EXPECT_EQ(script.arguments[0][0], '/');
    // The data name is the executable's name without extension.
    std::string exe = platform::GetExecutablePath();
    // The whole file name is compared, so the check relies on the test executable having no
    // extension.
    EXPECT_EQ(script.dataName, exe.substr(exe.rfind('/') + 1));
}

TEST_F(EntryPoint, LongArgumentsAreCutLikeABoundedCommandLine) {
    std::string accented;
    for (int i = 0; i < 600; ++i)
        accented += "é"; // 1200 bytes of UTF-8
    Main({"p", std::string(2000, 'x')});
    ASSERT_EQ(script.arguments.size(), 1u);
    // The joined arguments are limited to 1023 bytes, so 2000 characters are cut to that length.
    EXPECT_EQ(script.arguments[0], std::string(1023, 'x'));

    // Run appends to the argument list, so the script is reset between calls to Main.
    script = ModuleScript();
    Main({"p", accented});
    ASSERT_EQ(script.arguments.size(), 1u);
    // The limit of 1023 falls in the middle of the 512th two-byte character. That character is
    // dropped whole, which leaves 511 * 2 = 1022 bytes of valid UTF-8.
    EXPECT_EQ(script.arguments[0].size(), 1022u); // 511 whole characters
    EXPECT_EQ(script.arguments[0], accented.substr(0, 1022));

    script = ModuleScript();
    Main({"p", std::string(600, 'a'), std::string(600, 'b'), "c"});
    ASSERT_EQ(script.arguments.size(), 2u);
    EXPECT_EQ(script.arguments[0], std::string(600, 'a'));
    // The first argument and the separator after it use 601 of the 1023 bytes, leaving 422 for the
    // second. Nothing is left for "c", so two arguments arrive.
    EXPECT_EQ(script.arguments[1], std::string(1023 - 601, 'b'));
}

TEST_F(EntryPoint, FailuresGiveMinusOneAndOnlyArgumentFailuresShowAWarning) {
    script.throwOnInitializeCall = 2; // the initialisation after the arguments
    EXPECT_EQ(Main({"p", "x"}), -1);
    EXPECT_EQ(script.runCalls, 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"Bad command line."});
    EXPECT_EQ(GetModuleCount(), 0);

    script = ModuleScript();
    warnings.clear();
    // This failure happens after the arguments were accepted, so it gives -1 without a warning.
    script.throwInRun = true;
    EXPECT_EQ(Main({"p"}), -1);
    EXPECT_EQ(script.runCalls, 1);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(GetModuleCount(), 0);
    EXPECT_FALSE(IsLibraryInitialized());
}

TEST_F(EntryPoint, ModulesAreFoundByNameWithoutCaseAndInitialisedOnce) {
    // The first request creates the module through the factory and initialises it. The second
    // differs in case alone, so it must return the same object, which keeps the spelling of the
    // first request.
    ZModule* first = ZModule::GetModule(ZString("Installer"));
    ZModule* second = ZModule::GetModule(ZString("INSTALLER"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(script.initializeCalls, 1);
    EXPECT_EQ(first->GetName(), "Installer");
    EXPECT_EQ(GetModuleCount(), 1);
    EXPECT_TRUE(IsLibraryInitialized());
    ZModule* other = ZModule::GetModule(ZString("Other"));
    EXPECT_NE(other, first);
    EXPECT_EQ(GetModuleCount(), 2);
}

TEST_F(EntryPoint, ModulesFlushDenormalsToZeroOnTheirThread) {
    ZModule::GetModule(ZString("m"));
    unsigned mxcsr = _mm_getcsr();
    // In the SSE control register, 0x8000 flushes denormal results to zero and 0x0040 treats
    // denormal inputs as zero.
    EXPECT_EQ(mxcsr & 0x8040u, 0x8040u);
    // 1e-38 is already below the smallest normal float, about 1.18e-38, and the product would be
    // about 1e-41. The volatile variables make the processor do the multiplication at run time
    // instead of the compiler folding it.
    volatile float tiny = 1e-38f;
    volatile float result = tiny * 1e-3f;
    EXPECT_EQ(result, 0.0f);
    // The register belongs to the thread, and later tests run on the same one.
    _mm_setcsr(script.mxcsr & ~0x8040u); // leave the test thread as it was
}

TEST_F(EntryPoint, StartUpSetsTheQueuePrioritiesAndShutdownStopsTheWorkers) {
    ZModule::GetModule(ZString("m"));
    EXPECT_EQ(ZTaskQueue::Global(0).GetPriorityLevel(), 4);
    EXPECT_EQ(ZTaskQueue::Global(1).GetPriorityLevel(), 5);
    EXPECT_EQ(ZTaskQueue::Global(2).GetPriorityLevel(), 4);
    ZTaskQueue::Global(0).StartWorkers(false, 2);
    EXPECT_EQ(ZTaskQueue::Global(0).WorkerCount(), 2);
    // Stopping is done here and not left to TearDown, so that the worker count can be checked
    // afterwards. TearDown then repeats both calls, which is allowed.
    ClearModuleRegistry();
    GetLibraryState().Shutdown();
    EXPECT_EQ(ZTaskQueue::Global(0).WorkerCount(), 0);
}

TEST_F(EntryPoint, StartUpFillsTheResourceStoreAndShutdownEmptiesIt) {
    ZModule::GetModule(ZString("m"));
    // The reference is used again after the shutdown: the store object stays, and its contents are
    // what goes.
    ZResourceLibrary& store = GetGlobalResourceStore();
    EXPECT_EQ(store.definition.GetName(), "solution");
    EXPECT_NE(store.definition.FindSubItem(ZString("resources")), nullptr);
    EXPECT_EQ(store.GetResourceCount(), 0);
    ClearModuleRegistry();
    GetLibraryState().Shutdown();
    EXPECT_EQ(store.definition.GetSubItemCount(), 0);
}

TEST_F(EntryPoint, ABuiltInLibraryIsBorrowedInPlace) {
    ZResourceLibrary source;
    source.definition.SetName(ZString("solution"));
    ZXMLItem* item = source.definition.AddSubItem(ZString("resources"))->AddSubItem(ZString("resource"));
    item->SetAttribute(ZHashedName("id"), ZVariant(ZString("zstyle")));
    // Offset and size locate the resource within the library's data: here all five bytes, starting
    // at 0.
    item->SetAttribute(ZHashedName("offset"), ZVariant::FromInt64(0));
    item->SetAttribute(ZHashedName("size"), ZVariant::FromInt64(5));
    source.data = ZBuffer(5);
    std::memcpy(source.data.Data(), "style", 5);
    ZMemoryStream block;
    source.SaveSmall(block);
    // The block has to be set before the first module is requested, because that request starts
    // the library and fills the store.
    SetBuiltInResources(block.Data(), block.Size());

    ZModule::GetModule(ZString("m"));
    ZResourceLibrary& store = GetGlobalResourceStore();
    ASSERT_TRUE(store.HasResource(ZString("ZSTYLE")));
    // The data is the last part of the saved block, so its five bytes start at the block's size
    // minus 5. Equal addresses prove that the store did not copy them.
    EXPECT_EQ(store.data.Data(), block.Data() + block.Size() - 5);
    // The store points into block, a local that is gone before TearDown runs. The library is
    // therefore shut down here, and the built-in pointer is withdrawn so that a later start-up
    // does not read freed memory.
    ClearModuleRegistry();
    GetLibraryState().Shutdown();
    SetBuiltInResources(nullptr, 0);
}

// --- Data folders ---

class DataFolders : public ::testing::Test {
protected:
    DataFolders() : machine("XDG_DATA_HOME", temp.Sub("machine")), user("XDG_CONFIG_HOME", temp.Sub("user")) {
        // Both environment variables are set by now, since members are initialised before this
        // body runs. Resetting the table makes the system paths follow them into the temporary
        // folder.
        ResetSystemPathTable();
        globalRoot = GetSystemPath(0).ToStdString();
        userRoot = GetSystemPath(1).ToStdString();
    }
    ~DataFolders() override { ResetSystemPathTable(); }
    static ZString Z(const std::string& s) { return ZString::FromUTF8(s); }
    static bool Exists(const std::string& p) { return FileExists(Z(p)); }
    // Writes a file below the temporary folder, given by its full path.
    void WriteAt(const std::string& path, const std::string& bytes) {
        // Cuts off the temporary folder's path and the slash after it, because WriteFile takes a
        // path relative to that folder.
        temp.WriteFile(path.substr(temp.Path().size() + 1), bytes);
    }

    // Must be declared before the two variables below, whose initialisers call temp.Sub; members
    // are initialised in order of declaration.
    testsupport::TempFolder temp;
    testsupport::ScopedEnv machine;
    testsupport::ScopedEnv user;
    std::string globalRoot;
    std::string userRoot;
};

TEST_F(DataFolders, UserFolderIsCreatedOrFallsBackToTheMachineWideOne) {
    // A search for the prefix at position 0 alone tests that the path starts with it. The test
    // stops here if the roots lie elsewhere, before it creates any folders.
    ASSERT_EQ(globalRoot.rfind(temp.Path(), 0), 0u);
    ASSERT_EQ(userRoot.rfind(temp.Path(), 0), 0u);
    // With true, a missing user folder is not created; the machine-wide folder is made and
    // returned instead. With false, the user folder itself is created.
    EXPECT_EQ(ZModule::GetDataPath_User(Z("Fonts"), true).ToStdString(), globalRoot + "/Fonts");
    EXPECT_FALSE(Exists(userRoot + "/Fonts"));
    EXPECT_TRUE(Exists(globalRoot + "/Fonts"));

    EXPECT_EQ(ZModule::GetDataPath_User(Z("Styles"), false).ToStdString(), userRoot + "/Styles");
    EXPECT_TRUE(ZFile::IsDirectory(Z(userRoot + "/Styles")));
    // Once it exists the user folder is given even with the fall-back.
    EXPECT_EQ(ZModule::GetDataPath_User(Z("Styles"), true).ToStdString(), userRoot + "/Styles");
}

TEST_F(DataFolders, UserFilesAreCopiedFromTheMachineWideFolderOnlyWhenMissing) {
    WriteAt(globalRoot + "/GPU.xml", "global");
    ASSERT_TRUE(Exists(globalRoot + "/GPU.xml"));
    // With false the call just returns the path and copies nothing; with true it also fetches the
    // machine-wide file if the user has none.
    EXPECT_EQ(ZModule::GetDataPath_File_User(Z("GPU.xml"), false).ToStdString(), userRoot + "/GPU.xml");
    EXPECT_FALSE(Exists(userRoot + "/GPU.xml"));

    EXPECT_EQ(ZModule::GetDataPath_File_User(Z("GPU.xml"), true).ToStdString(), userRoot + "/GPU.xml");
    EXPECT_EQ(testsupport::ReadFileBytes(userRoot + "/GPU.xml"), "global");

    // Different contents in the user's file show whether the next call overwrites it.
    WriteAt(userRoot + "/GPU.xml", "mine");
    ZModule::GetDataPath_File_User(Z("GPU.xml"), true);
    EXPECT_EQ(testsupport::ReadFileBytes(userRoot + "/GPU.xml"), "mine");

    // A whole folder is copied too.
    WriteAt(globalRoot + "/Presets/a/b.preset", "b");
    ZModule::GetDataPath_File_User(Z("Presets"), true);
    EXPECT_EQ(testsupport::ReadFileBytes(userRoot + "/Presets/a/b.preset"), "b");
    EXPECT_EQ(ZModule::GetDataPath_File_Global(Z("x.cfg")).ToStdString(), globalRoot + "/x.cfg");
}

TEST_F(DataFolders, ModuleFilesLiveInTheFoldersOfItsDataName) {
    ZModule module;
    // The module is built directly and not through the registry, so its data name has to be set by
    // hand.
    module.SetDataName(Z("Quillmod"));
    EXPECT_EQ(module.GetModuleDataPath_File_User(Z("state.xml"), false).ToStdString(),
              userRoot + "/Quillmod/state.xml");
    EXPECT_TRUE(ZFile::IsDirectory(Z(userRoot + "/Quillmod")));
    EXPECT_EQ(module.GetModuleDataPath_File_Global(Z("state.xml")).ToStdString(),
              globalRoot + "/Quillmod/state.xml");
    // Unlike EntryPoint, this fixture does not reset the registry or the library, so the test does
    // it itself.
    ClearModuleRegistry();
    GetLibraryState().Shutdown();
}

// --- Texts ---

class LibraryTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is static because the library may read it after SetUp has returned. The null
        // pair marks its end.
        static const ZBuiltInText kTexts[] = {
            {"plain", "hello"},
            {"gap", "a{{{missing}}}b"},
            {"outer", "<{{{middle}}}>"},
            {"middle", "[{{{inner}}}|{{{inner}}}]"},
            {"inner", "x"},
            {"open", "a{{{b"},
            {"self", "({{{self}}})"},
            {"ping", "p{{{pong}}}"},
            {"pong", "q{{{ping}}}"},
            {"braces", "{{{inner}}}}}}"},
            {nullptr, nullptr},
        };
        SetBuiltInTexts(kTexts);
        ClearModuleRegistry();
        // Any state left from earlier is shut down first, so the initialisation below starts
        // afresh with the texts just set.
        GetLibraryState().Shutdown();
        GetLibraryState().InitZLibrarySubSystems();
    }
    void TearDown() override {
        GetLibraryState().Shutdown();
        SetBuiltInTexts(nullptr);
    }
    static std::string Text(const char* key) {
        return GetLibraryState().GetText(ZString::FromNarrow(key)).ToStdString();
    }
};

TEST_F(LibraryTexts, ExpandsReferencesInnerFirst) {
    EXPECT_EQ(Text("absent"), "");
    EXPECT_EQ(Text("plain"), "hello");
    EXPECT_EQ(Text("PLAIN"), "hello");
    // A reference to an unknown key expands to nothing, so a and b close up.
    EXPECT_EQ(Text("gap"), "ab");
    EXPECT_EQ(Text("outer"), "<[x|x]>");
    EXPECT_EQ(Text("open"), "a{{{b");
    // The first three closing braces end the reference to "inner"; the other three remain as plain
    // text.
    EXPECT_EQ(Text("braces"), "x}}}");
}

TEST_F(LibraryTexts, SelfReferencesStopAtTheDepthBound) {
    std::string self = Text("self");
    // Each expansion adds one pair of parentheses around the next reference. The outer text and
    // kMaxTextDepth nested ones are expanded, and the reference after that stays as written. A
    // bound of 2, for example, would give "((({{{self}}})))".
    std::string expected = std::string(ZLibraryState::kMaxTextDepth + 1, '(') + "{{{self}}}" +
                           std::string(ZLibraryState::kMaxTextDepth + 1, ')');
    EXPECT_EQ(self, expected);
    std::string ping = Text("ping");
    // The bound also ends a cycle through two texts: p and q alternate until a reference is left
    // unexpanded.
    EXPECT_EQ(ping.substr(0, 4), "pqpq");
    EXPECT_NE(ping.find("{{{"), std::string::npos);
}

TEST_F(LibraryTexts, ShutdownEmptiesTheTableAndMayRunTwice) {
    EXPECT_TRUE(IsLibraryInitialized());
    GetLibraryState().Shutdown();
    GetLibraryState().Shutdown();
    EXPECT_FALSE(IsLibraryInitialized());
    EXPECT_EQ(Text("plain"), "");
}

} // namespace
