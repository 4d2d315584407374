// The program's window on the test display (Xvfb under scripts/test.sh)
// against the demo catalogue on nginx: started as a child with the program's
// own start-up and a driver thread (tests/e2e/driven) that looks at the
// window and gives SDL input. The window opens with its three tabs and the
// catalogue's plug-ins; its screenshot shows the tab captions where the
// layout puts them; "Close" ends the run with 0 and the settings saved; an
// install chosen and started by clicks puts the files in place. These are
// the application's only tests that need a display: without one they fail
// when TESSARAY_REQUIRE_GL is set, as the OpenGL tests do.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/ZBitmap.h"
#include "tests/e2e/ProgramHome.h"
#include "tests/support/XDisplay.h"

namespace e2e {
namespace {

struct TabCaption {
    ZRect rect;
    std::string text;
};

// What the driver saw.
struct DriverReport {
    std::vector<std::string> lines;
    std::string Value(const std::string& key) const {
        for (const std::string& line : lines)
            if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
        return "(none)";
    }
    std::vector<std::string> Values(const std::string& key) const {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.rfind(key + " ", 0) == 0) out.push_back(line.substr(key.size() + 1));
        return out;
    }
    std::vector<TabCaption> Tabs() const {
        std::vector<TabCaption> tabs;
        for (const std::string& value : Values("tab")) {
            std::istringstream in(value);
            TabCaption tab;
            in >> tab.rect.left >> tab.rect.top >> tab.rect.right >> tab.rect.bottom;
            std::getline(in >> std::ws, tab.text);
            tabs.push_back(tab);
        }
        return tabs;
    }
    std::string All() const {
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }
};

// How many pixels of the rectangle stand out from its most common colour
// by more than a faint edge would: the ink of a caption.
int32_t InkPixels(const ZBitmap& shot, const ZRect& r) {
    std::vector<uint32_t> colours;
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x)
            colours.push_back(shot.At(x, y).value & 0xFFFFFFu);
    if (colours.empty()) return 0;
    std::vector<uint32_t> sorted = colours;
    std::sort(sorted.begin(), sorted.end());
    uint32_t common = sorted[0];
    size_t best = 0;
    for (size_t i = 0, j; i < sorted.size(); i = j) {
        for (j = i; j < sorted.size() && sorted[j] == sorted[i]; ++j) {
        }
        if (j - i > best) best = j - i, common = sorted[i];
    }
    const auto channel = [](uint32_t c, int shift) { return (int32_t)((c >> shift) & 0xFF); };
    int32_t ink = 0;
    for (uint32_t c : colours) {
        int32_t distance = 0;
        for (int shift : {0, 8, 16})
            distance += std::abs(channel(c, shift) - channel(common, shift));
        ink += distance > 96;
    }
    return ink;
}

class ProgramWindow : public ProgramHome {
protected:
    void SetUp() override {
        if (!testsupport::HaveDisplay()) {
            if (std::getenv("TESSARAY_REQUIRE_GL")) FAIL() << "no X display, but TESSARAY_REQUIRE_GL is set";
            GTEST_SKIP() << "no X display";
        }
        ProgramHome::SetUp();
        if (IsSkipped()) return;
        ServeCatalogue();
        SeedSettings();
        driverOut = temp.MakeFolder("driver");
    }

    // "GPU.xml" beside the program's settings folder.
    void SeedGpuSettings(const std::string& attributes) {
        temp.WriteFile("home/.config/Corvimont/GPU.xml", "<GPU " + attributes + "/>\n");
    }

    // The program on the display, driven through the scenario.
    ChildResult RunDriven(const std::string& scenario, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> env = Environment();
        env.insert(env.end(), extra.begin(), extra.end());
        env.push_back(std::string("DISPLAY=") + std::getenv("DISPLAY"));
        env.push_back("TESSARAY_DRIVER_SCENARIO=" + scenario);
        env.push_back("TESSARAY_DRIVER_OUT=" + driverOut);
        for (const char* name : {"SDL_VIDEODRIVER", "LIBGL_ALWAYS_SOFTWARE", "XAUTHORITY"})
            if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
        // Other tests' windows on the same display would cover this one.
        testsupport::DisplayLock display;
        ChildProgram program(TESSARAY_DRIVEN, {}, env, temp.Sub("output"));
        ChildResult result = program.Wait(std::chrono::seconds(240));
        std::ifstream in(driverOut + "/report.txt");
        for (std::string line; std::getline(in, line);)
            report.lines.push_back(line);
        return result;
    }

    // The window opened with its tabs and plug-ins, and its screenshot shows
    // each tab's caption inside the rectangle the tab set gives it.
    void ExpectWindowShown() {
        EXPECT_EQ(report.Values("error"), std::vector<std::string>{}) << report.All();
        EXPECT_EQ(report.Values("startbox"), std::vector<std::string>{}) << report.All();
        std::vector<std::string> plugins = report.Values("plugin");
        for (const std::string& plugin : catalogue.plugins)
            EXPECT_NE(std::find(plugins.begin(), plugins.end(), plugin), plugins.end()) << plugin;
        const std::vector<TabCaption> tabs = report.Tabs();
        ASSERT_EQ(tabs.size(), 3u) << report.All();
        EXPECT_EQ(tabs[0].text, "Plugins");
        EXPECT_EQ(tabs[1].text, "Fernwick & Brassle Addons");
        EXPECT_EQ(tabs[2].text, "Settings");

        ZBitmap shot;
        shot.LoadPNGFile(ZString::FromUTF8(driverOut + "/window.png"));
        shot.ToTrueColor();
        ASSERT_EQ(std::to_string(shot.GetWidth()) + " " + std::to_string(shot.GetHeight()),
                  report.Value("window"));
        for (const TabCaption& tab : tabs) {
            SCOPED_TRACE(tab.text);
            ASSERT_FALSE(tab.rect.IsEmpty());
            ASSERT_GE(tab.rect.left, 0);
            ASSERT_GE(tab.rect.top, 0);
            ASSERT_LT(tab.rect.right, shot.GetWidth());
            ASSERT_LT(tab.rect.bottom, shot.GetHeight());
            // Letters of a caption of this length leave dozens of ink pixels.
            EXPECT_GE(InkPixels(shot, tab.rect), 8 * (int32_t)tab.text.size());
        }
        // Below the tabs the page is drawn too, not left as one colour.
        const ZRect page{0, tabs[0].rect.bottom + 1, shot.GetWidth() - 1, shot.GetHeight() - 1};
        EXPECT_GT(InkPixels(shot, page), 1000);
    }

    // "Close" ended the modal run; the destructor saved the settings.
    void ExpectClosedAndSaved(const ChildResult& run) {
        EXPECT_EQ(run.exitCode, 0) << run.Describe() << report.All() << LogText();
        EXPECT_EQ(report.Value("step"), "window open") << report.All();
        EXPECT_EQ(report.Values("step").back(), "done") << report.All();
        // Written by the destructor only (the seeded file has none of them).
        EXPECT_EQ(Setting("SettingsPackage.xml", "CheckVST"), "1");
        EXPECT_EQ(Setting("SettingsPackage.xml", "ServerHost"), Host());
        EXPECT_TRUE(Exists(dataFolder + "/SettingsPlugins.xml"));
        EXPECT_TRUE(LogHasLine("\nTessaray GUI created successfully.")) << LogText();
    }

    // The start-up measure's first present of the complete window, its
    // pixels read from the X server at that present: the catalogue's panels
    // as in the frame the driver later found shown and in the screenshot.
    void ExpectFirstPresentShowsTheCatalogue(const ChildResult& run) {
        EXPECT_EQ(run.exitCode, 0) << run.Describe() << report.All();
        const long long present = std::atoll(report.Value("first_present_ns").c_str());
        ASSERT_GT(present, 0) << report.All();
        EXPECT_LE(present, std::atoll(report.Value("shown_ns").c_str())) << report.All();
        EXPECT_EQ(report.Value("first_present_size"), report.Value("window")) << report.All();
        EXPECT_EQ(report.Value("first_present_vs_shown_catalogue_differs"), "0") << report.All();
        EXPECT_EQ(report.Value("first_present_vs_screenshot_catalogue_differs"), "0") << report.All();
        ZRect catalogue;
        std::istringstream(report.Value("catalogue")) >> catalogue.left >> catalogue.top >> catalogue.right >>
            catalogue.bottom;
        ZBitmap first;
        first.LoadPNGFile(ZString::FromUTF8(driverOut + "/first_present.png"));
        first.ToTrueColor();
        ASSERT_FALSE(catalogue.IsEmpty()) << report.All();
        ASSERT_LT(catalogue.right, first.GetWidth());
        ASSERT_LT(catalogue.bottom, first.GetHeight());
        // The plug-ins' names at least.
        EXPECT_GE(InkPixels(first, catalogue), 8 * (int32_t)std::string("DemoSynthDemoDelay").size());
    }

    const std::vector<std::string> kMeasureFrames = {"TESSARAY_DRIVER_COMPARE_FRAMES=1",
                                                     "TESSARAY_DRIVER_ROUNDS=1"};

    std::string driverOut;
    DriverReport report;
};

TEST_F(ProgramWindow, OpensWithItsTabsPaintedByOpenGLAndCloseEndsTheRunWithZero) {
    ChildResult run = RunDriven("close");
    EXPECT_EQ(report.Value("opengl"), "1") << report.All() << run.err;
    ExpectWindowShown();
    ExpectClosedAndSaved(run);
}

TEST_F(ProgramWindow, WithOpenGLSwitchedOffTheSoftwareDrawerPaintsTheSameWindow) {
    SeedGpuSettings("Enable=\"0\"");
    ChildResult run = RunDriven("close");
    EXPECT_EQ(report.Value("opengl"), "0") << report.All() << run.err;
    ExpectWindowShown();
    ExpectClosedAndSaved(run);
}

TEST_F(ProgramWindow, TheFirstPresentTheStartMeasureNotesShowsTheCatalogueWithOpenGL) {
    ChildResult run = RunDriven("measure", kMeasureFrames);
    EXPECT_EQ(report.Value("opengl"), "1") << report.All() << run.err;
    ExpectFirstPresentShowsTheCatalogue(run);
}

TEST_F(ProgramWindow, TheFirstPresentTheStartMeasureNotesShowsTheCatalogueInSoftware) {
    SeedGpuSettings("Enable=\"0\"");
    ChildResult run = RunDriven("measure", kMeasureFrames);
    EXPECT_EQ(report.Value("opengl"), "0") << report.All() << run.err;
    ExpectFirstPresentShowsTheCatalogue(run);
}

TEST_F(ProgramWindow, AnInstallChosenByClicksPutsTheFilesInPlace) {
    ChildResult run = RunDriven("install");
    ExpectClosedAndSaved(run);
    EXPECT_EQ(report.Values("error"), std::vector<std::string>{}) << report.All();
    // One box, closed by one click on its "Ok".
    EXPECT_EQ(report.Values("box"),
              std::vector<std::string>{"Install/change of selected plugins finished successfully."})
        << report.All();
    EXPECT_EQ(report.Values("click"), std::vector<std::string>{"1"}) << report.All();
    // The status caption's last text (the engine's, with its blank).
    EXPECT_EQ(report.Value("status"), "Install/change of selected plugins finished successfully. ")
        << report.All();
    // The plug-in's file byte for byte, from the package that ships it.
    bool found = false;
    for (const democatalogue::DemoInstalledFile& file : Effects().files)
        if (file.path == "DemoSynth.dll") {
            found = true;
            const std::string bytes = testsupport::ReadFileBytes(Resolve(file));
            EXPECT_EQ(democatalogue::Md5Hex(bytes), file.md5) << Resolve(file);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(ItemSetting("SettingsPlugins.xml", "DemoSynth", "Installed"), "1");
    EXPECT_NE(ItemSetting("SettingsPlugins.xml", "DemoDelay", "Installed"), "1");
}

} // namespace
} // namespace e2e
