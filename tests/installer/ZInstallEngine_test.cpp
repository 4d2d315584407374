/*
 * Tests the install engine's work queue one step at a time. A test fills the shared state with
 * requests, calls ProcessWorkQueue, and compares the hook calls the test engine recorded with the
 * expected order. What a step leaves behind is checked too: cleared requests, status text,
 * progress and the pause before the next turn. A few tests start the real worker thread instead
 * and poll for its results, since its timing is not fixed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/ZException.h"
#include "installer/ZApplicationGlobals.h"
#include "io/ZLog.h"
#include "io/ZXMLItem.h"
#include "tests/installer/EngineTestKit.h"
#include "tests/support/TempFolder.h"

using enginetest::TestEngine;

namespace {

using Strings = std::vector<std::string>;

// Runs steps until a step records no new hook call (at most a bound).
void RunUntilIdle(TestEngine& engine) {
    for (int i = 0; i < 50; i++) {
        // A step counts as idle when it records no call. A step that did work without reaching a
        // hook would therefore end the run early.
        size_t before = engine.Calls().size();
        engine.ProcessWorkQueue();
        if (engine.Calls().size() == before) return;
    }
    FAIL() << "the queue did not run dry";
}

// A bounded poll for work done by the worker thread.
template <class F> bool WaitFor(F&& condition) {
    // 2000 rounds of 5 ms bound the wait at about 10 seconds, and a condition met earlier returns
    // at once.
    for (int i = 0; i < 2000; i++) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

// Throws for a path containing "bad" in any letter case before the base class records it, so a
// failed addon leaves no entry among the calls.
class ThrowingEngine : public TestEngine {
public:
    void InstallAddon(const ZString& path) override {
        if (path.FindNoCase(ZString("bad")) >= 0) throw ZException(ZString("The addon file is damaged."));
        TestEngine::InstallAddon(path);
    }
};

// Engine whose package downloads end as the test decides, failing unless told otherwise.
class FailingDownloadEngine : public TestEngine {
public:
    bool DownloadQueueItem(ZDownloadItem& item) override {
        // Set on failure as well, so an idle pause seen after the step must come from the engine's
        // handling of the failure.
        sleepInterval.store(kBusySleep);
        Record(ZString("download:") + item.GetName());
        return succeed;
    }
    bool succeed = false;
};

} // namespace

// One request of each kind is queued, and the recorded calls give the order: addon files singly,
// addon removal, packages, the offline folder, and catalogue addons last. The package "Idle" has
// no request and must not appear.
TEST(WorkStep, TakesEachKindOfWorkInItsFixedOrder) {
    TestEngine engine;
    engine.AddPackage("Idle");
    engine.AddPackage("Fresh").download = 1;
    engine.AddPackage("Old").uninstall = 1;
    engine.AddAddon("Pack").download = 1;
    engine.state.work.pendingAddonFiles.Add(ZString("/tmp/a1.zip"));
    engine.state.work.pendingAddonFiles.Add(ZString("/tmp/a2.zip"));
    engine.state.work.pendingAddonUninstalls.Add(std::make_unique<ZXMLItem>(ZString("addon")));
    engine.state.work.addonDescriptorFiles.Add(ZString("a.xml"));
    engine.state.work.addonUninstallRequested = 1;
    // State 2 is what QueueOfflinePackages leaves behind, a preparation still waiting to be
    // finished.
    engine.state.offline.offlineState = 2;

    RunUntilIdle(engine);

    EXPECT_EQ(engine.Calls(),
              (Strings{"addon:/tmp/a1.zip", "addon:/tmp/a2.zip", "uninstall-addons:1", "download:Fresh",
                       "uninstall:Old", "offline-folder", "save:Settings.xml", "download:Pack"}));
    EXPECT_EQ(engine.state.work.addonUninstallRequested.load(), 0);
    EXPECT_EQ(engine.state.work.pendingAddonUninstalls.Count(), 0);
    EXPECT_EQ(engine.state.work.addonDescriptorFiles.Count(), 0);
    EXPECT_EQ(engine.state.offline.offlinePreparationFinished.load(), 1);
    EXPECT_EQ(engine.state.offline.offlineState.load(), 0);
    EXPECT_EQ(engine.ui.progressBar.load(), 0);
    EXPECT_EQ(engine.sleepInterval.load(), ZInstallEngine::kIdleSleep);
}

// The two packages swap their kinds of work between the cases and the order stays A, B. A search
// for downloads first and uninstalls second would fail one of them.
TEST(WorkStep, PackagesFollowCatalogueOrderWhateverTheirKind) {
    struct Case {
        bool firstUninstalls;
        Strings expected;
    } cases[] = {{true, {"uninstall:A", "download:B"}}, {false, {"download:A", "uninstall:B"}}};
    for (const Case& c : cases) {
        TestEngine engine;
        ZPackageItem& a = engine.AddPackage("A");
        ZPackageItem& b = engine.AddPackage("B");
        (c.firstUninstalls ? a.uninstall : a.download) = 1;
        (c.firstUninstalls ? b.download : b.uninstall) = 1;
        // Each step handles a single package, so two packages take two steps.
        engine.ProcessWorkQueue();
        engine.ProcessWorkQueue();
        EXPECT_EQ(engine.Calls(), c.expected);
    }
}

TEST(WorkStep, IdleStepDisablesTheProgressBarAndSlowsDown) {
    TestEngine engine;
    engine.AddPackage("A");
    // Starts away from the idle value, so the 500 below must have been set by the step.
    engine.sleepInterval = 1;
    engine.ProcessWorkQueue();
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_EQ(engine.ui.progressBar.load(), 0);
    EXPECT_EQ(engine.sleepInterval.load(), 500u);
    EXPECT_TRUE(engine.ui.Boxes().empty());
}

TEST(WorkStep, AddonRemovalWaitsForItsListAndPackagesWaitForARunningInstall) {
    TestEngine engine;
    engine.AddPackage("A").download = 1;
    ZDownloadItem& addon = engine.AddAddon("Pack");
    addon.download = 1;
    addon.install = 0; // downloaded only, so it does not wait for the install either
    // Only the flag is raised; the list of addons to remove is left empty.
    engine.state.work.addonUninstallRequested = 1;
    engine.state.work.installationRunning = 1;
    engine.ProcessWorkQueue();
    // The removal flag stays for a list that comes later; the package is not
    // due while an install runs, so the addon goes first.
    EXPECT_EQ(engine.state.work.addonUninstallRequested.load(), 1);
    EXPECT_EQ(engine.Calls(), (Strings{"download:Pack"}));
}

// The first step is used up by the package, so the state stays 2. Only the second step, with no
// package due, prepares the folder, saves the settings and returns the state to 0.
TEST(WorkStep, OfflinePreparationEndsOnlyWhenNoPackageIsDue) {
    TestEngine engine;
    engine.AddPackage("A").download = 1;
    engine.state.offline.offlineState = 2;
    engine.ProcessWorkQueue();
    EXPECT_EQ(engine.Calls(), (Strings{"download:A"}));
    EXPECT_EQ(engine.state.offline.offlineState.load(), 2);
    engine.ProcessWorkQueue();
    EXPECT_EQ(engine.Calls(), (Strings{"download:A", "offline-folder", "save:Settings.xml"}));
    EXPECT_EQ(engine.state.offline.offlineState.load(), 0);
}

// Two ways lead to the same end: a raised cancel flag, or a folder that cannot be prepared. Either
// way the finished mark stays 0, the state is reset and the controls come back.
TEST(WorkStep, CancelledOrFailedOfflinePreparationReportsTheCancelAndRestoresTheAddons) {
    class RefusingEngine : public TestEngine {
    public:
        bool PrepareOfflineFolder() override { return false; }
    };
    for (bool cancel : {true, false}) {
        RefusingEngine engine;
        ZDownloadItem& addon = engine.AddAddon("Pack");
        // Notes that the addon was queued before the preparation began. The step turns the note
        // back into download and install requests and then clears it.
        addon.savedQueue = 1;
        engine.state.work.installationRunning = 1; // keeps it from being downloaded in the same step
        engine.state.offline.offlineState = cancel ? 1 : 2;
        engine.state.offline.offlineCancelFlag = cancel ? 1 : 0;
        // Leaves a different text and a progress of 0.5 behind, so the new status and the reset to
        // 0 can be seen.
        engine.ReportStatus(ZString("busy"), true, 0.5);
        engine.ProcessWorkQueue();
        EXPECT_EQ(engine.GetStatusText(), ZString("Download of offline installation data was cancelled."));
        EXPECT_EQ(engine.GetProgress(), 0.0);
        EXPECT_EQ(engine.state.offline.offlinePreparationFinished.load(), 0);
        EXPECT_EQ(engine.state.offline.offlineState.load(), 0);
        EXPECT_EQ(engine.state.offline.offlineCancelFlag.load(), 0);
        EXPECT_EQ(addon.download.load(), 1);
        EXPECT_EQ(addon.install.load(), 1);
        EXPECT_EQ(addon.savedQueue.load(), 0);
        EXPECT_EQ(engine.ui.Boxes(), (Strings{"offline-caption", "enable-controls"}));
    }
}

// The failing file must leave the queue even though its install throws, or the second step would
// meet it again and never reach the good one. A silent run shows no error box but still sets the
// status and logs the failure.
TEST(WorkStep, FailedAddonInstallIsReportedAndTheWorkGoesOn) {
    for (bool silent : {false, true}) {
        ThrowingEngine engine;
        engine.state.run.SilentMode = silent;
        engine.state.work.pendingAddonFiles.Add(ZString("/tmp/bad.zip"));
        engine.state.work.pendingAddonFiles.Add(ZString("/tmp/good.zip"));
        engine.ProcessWorkQueue();
        EXPECT_EQ(engine.GetStatusText(), ZString("The addon file is damaged."));
        EXPECT_EQ(engine.ui.Boxes(), silent ? Strings{} : Strings{"error:The addon file is damaged."});
        EXPECT_TRUE(engine.Logged("Addon install failed: The addon file is damaged."));
        engine.ProcessWorkQueue();
        EXPECT_EQ(engine.Calls(), (Strings{"addon:/tmp/good.zip"}));
    }
}

// The same failure on the real thread: an exception leaving a thread's function would end the
// whole program, so it has to be caught within the step.
TEST(WorkStep, WorkerThreadSurvivesAFailedAddonInstall) {
    ThrowingEngine engine;
    engine.sleepInterval = 1;
    engine.state.work.pendingAddonFiles.Add(ZString("/tmp/bad.zip"));
    engine.state.work.pendingAddonFiles.Add(ZString("/tmp/good.zip"));
    engine.StartWorker();
    EXPECT_TRUE(engine.Logged("Download thread started."));
    EXPECT_TRUE(WaitFor([&] { return engine.Calls() == Strings{"addon:/tmp/good.zip"}; }));
    engine.StopWorker();
    EXPECT_EQ(engine.GetStatusText(), ZString("The addon file is damaged."));
}

TEST(WorkStep, AddonInstallAndRemovalRunWithoutHoldingTheRequestsLock) {
    // Both hooks try the requests lock from a second thread, which stands in for the window, while
    // the engine is in the middle of the work.
    class ProbingEngine : public TestEngine {
    public:
        void InstallAddon(const ZString&) override { Probe(); }
        void UninstallAddons(ZObjectArray<ZXMLItem>& descriptors, ZStringArray& files) override {
            Probe();
            EXPECT_EQ(descriptors.Count(), 2);
            EXPECT_EQ(files.Count(), 2);
        }
        // Another thread (the GUI) must be able to take the lock meanwhile.
        void Probe() {
            std::thread gui([&] {
                // A refused lock arrives as an exception and leaves the count alone, so the final
                // count of 2 means the lock was free in both hooks.
                try {
                    AcquireLock guard(state.work.requestsLock, false);
                    lockFree++;
                } catch (const ZException&) {
                }
            });
            // Joining puts the increment before any later read, so the counter can be a plain int.
            gui.join();
        }
        int lockFree = 0;
    };
    ProbingEngine engine;
    engine.state.work.pendingAddonFiles.Add(ZString("/tmp/a.zip"));
    // Descriptors and their files are queued in pairs; the removal hook must receive both complete
    // lists in a single call.
    for (const char* file : {"a.xml", "b.xml"}) {
        engine.state.work.pendingAddonUninstalls.Add(std::make_unique<ZXMLItem>(ZString("addon")));
        engine.state.work.addonDescriptorFiles.Add(ZString::FromNarrow(file));
    }
    engine.state.work.addonUninstallRequested = 1;
    engine.ProcessWorkQueue();
    engine.ProcessWorkQueue();
    EXPECT_EQ(engine.lockFree, 2);
    EXPECT_EQ(engine.state.work.pendingAddonFiles.Count(), 0);
    EXPECT_EQ(engine.state.work.pendingAddonUninstalls.Count(), 0);
    EXPECT_EQ(engine.state.work.addonDescriptorFiles.Count(), 0);
    EXPECT_EQ(engine.state.work.addonUninstallRequested.load(), 0);
}

// After a failure the step lengthens the pause to the idle value, which keeps the retry from
// following at once. After a success the busy pause set by the download stays.
TEST(WorkStep, FailedPackageStepWaitsBeforeTheRetry) {
    FailingDownloadEngine engine;
    engine.AddPackage("A").download = 1;
    engine.ProcessWorkQueue();
    EXPECT_EQ(engine.sleepInterval.load(), ZInstallEngine::kIdleSleep);
    engine.succeed = true;
    engine.ProcessWorkQueue();
    EXPECT_EQ(engine.sleepInterval.load(), ZInstallEngine::kBusySleep);
}

// The same failing package is run in both modes. An interactive run keeps it queued, while a
// silent one clears the request, marks the operation as failed and names the package in the
// reason.
TEST(WorkStep, OnlyASilentRunGivesUpAPackageThatKeepsFailing) {
    struct Case {
        uint8_t silent;
        bool givenUp;
    };
    for (Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.silent);
        FailingDownloadEngine engine;
        engine.state.run.SilentMode = c.silent;
        // Three attempts, a first pause of 10 and a ceiling of 25. The pauses are 10 and then 20,
        // and the third failure gives up before the ceiling matters.
        engine.attempts = {3, 10, 25};
        ZPackageItem& package = engine.AddPackage("A");
        package.download = 1;
        std::vector<uint32_t> pauses;
        // Six turns are enough to see that an interactive run does not give up; a silent one
        // leaves the loop as soon as the request is cleared.
        for (int i = 0; i < 6 && package.download.load() != 0; i++) {
            engine.ProcessWorkQueue();
            pauses.push_back(engine.sleepInterval.load());
        }
        engine.state.run.SilentMode = 0;
        EXPECT_EQ(package.download.load() == 0, c.givenUp);
        EXPECT_EQ(engine.state.work.operationFailed.load() != 0, c.givenUp);
        if (c.givenUp) {
            // Growing pauses, then the third failure ends the operation.
            EXPECT_EQ(pauses[0], 10u);
            EXPECT_EQ(pauses[1], 20u);
            EXPECT_EQ(pauses.size(), 3u);
            EXPECT_NE(engine.state.work.failureReason.ToStdString().find("Download of package A"),
                      std::string::npos);
        } else {
            // Interactive: the same pause before every retry, for as long as it is queued.
            EXPECT_EQ(pauses, std::vector<uint32_t>(6, ZInstallEngine::kIdleSleep));
        }
    }
}

TEST(WorkStep, QueuedWorkIsTakenWithoutWaitingOutThePause) {
    TestEngine engine;
    engine.AddPackage("A").download = 1;
    // A pause far longer than WaitFor polls: only a wake-up lets the worker take a turn.
    const uint32_t kHour = 3600u * 1000u;
    engine.sleepInterval = kHour;
    engine.StartWorker();
    EXPECT_TRUE(WaitFor([&] { return engine.Calls() == Strings{"download:A"}; }));
    engine.StopWorker();
}

// The pause runs 500, 1000, 2000, and the next doubling to 4000 is held at 3000. Attempt 60 guards
// the arithmetic: doubling that often without a stop would overflow 32 bits.
TEST(WorkStep, TheAttemptPauseDoublesUpToItsCeiling) {
    ZDownloadAttempts attempts{5, 500, 3000};
    EXPECT_EQ(attempts.PauseAfter(1), 500u);
    EXPECT_EQ(attempts.PauseAfter(2), 1000u);
    EXPECT_EQ(attempts.PauseAfter(3), 2000u);
    EXPECT_EQ(attempts.PauseAfter(4), 3000u);
    EXPECT_EQ(attempts.PauseAfter(60), 3000u);
}

// With false as second argument the 0.75 is ignored and progress stays at 0.25, while the text is
// replaced and logged in both cases.
TEST(Status, ReportLogsTheLineAndKeepsProgressWhenNotAsked) {
    TestEngine engine;
    engine.ReportStatus(ZString("first"), true, 0.25);
    engine.ReportStatus(ZString("second"), false, 0.75);
    EXPECT_EQ(engine.GetStatusText(), ZString("second"));
    EXPECT_EQ(engine.GetProgress(), 0.25);
    EXPECT_EQ(engine.Logs(), (Strings{"  info : first", "  info : second"}));
}

TEST(Status, StatusLinesGoToTheProgramLog) {
    testsupport::TempFolder tmp;
    OpenLogFile(ZString::FromUTF8(tmp.Path().c_str()));
    {
        // Uses the engine itself, since the test engine keeps its log lines in memory. The block
        // ends the engine before the log is closed, and the file is read only after that.
        ZInstallerState state(ZString("localhost"));
        ZInstallEngine engine(state);
        engine.ReportStatus(ZString("Downloading"), true, 0.5);
    }
    CloseLogFile();
    std::string log = testsupport::ReadFileBytes(tmp.Sub("log.txt"));
    EXPECT_NE(log.find("  info : Downloading"), std::string::npos) << log;
}

// StopWorker also gives up the thread object, so the worker pointer is null once it returns.
TEST(Status, WorkerStopsAfterARequestAndRunsIdleStepsMeanwhile) {
    TestEngine engine;
    engine.sleepInterval = 1;
    engine.AddPackage("A").download = 1;
    engine.StartWorker();
    ASSERT_TRUE(WaitFor([&] { return engine.Calls() == Strings{"download:A"}; }));
    engine.StopWorker();
    EXPECT_EQ(engine.worker, nullptr);
}

TEST(OfflinePackages, QueuesEveryPackageForDownloadOnly) {
    TestEngine engine;
    ZPackageItem& a = engine.AddPackage("A");
    // Set beforehand to show that queuing for the offline folder clears it: the packages are
    // fetched but not installed on this machine.
    a.install = 1;
    engine.AddPackage("B");
    engine.QueueOfflinePackages();
    // The cast gives both list entries the same pointer type, which the braced list needs; At(1)
    // is package B.
    for (ZDownloadItem* p : {(ZDownloadItem*)&a, engine.state.catalogue.packageItems.At(1)}) {
        EXPECT_EQ(p->download.load(), 1);
        EXPECT_EQ(p->install.load(), 0);
    }
    EXPECT_EQ(engine.state.offline.offlineState.load(), 2);
    EXPECT_EQ(engine.ui.Boxes(), (Strings{"disable-controls"}));
    EXPECT_EQ(engine.Calls(), (Strings{"save:SettingsPackage.xml"}));
    EXPECT_EQ(engine.GetStatusText(), ZString("\nPreparing offline folder..."));
}
