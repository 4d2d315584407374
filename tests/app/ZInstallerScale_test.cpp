// The GUI scale of the main window in its default style: the two commands
// in steps of 0.1 between 0.4 and 2.0, the style restyled, "Scale" kept for
// the next interactive start, a maximized window left alone, and the
// style's settings window on Ctrl+Shift+Alt.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZStyle.h"
#include "tests/app/PluginsTabEnv.h"
#include "tests/support/ZTexturedTestStyle.h"

namespace apptest {
namespace {

// A style whose settings window is a plain window that counts itself.
class StyleWithSettings : public ZTexturedTestStyle {
public:
    // Counts itself through a pointer into the style, so the count can still be read after the
    // window is gone. The style must therefore outlive its windows.
    class Window : public ZGenericControl {
    public:
        Window(ZControl* parent, int* alive)
            : ZGenericControl(GetWindowRoot(parent), ZString("Style")), alive(alive) {
            CreateWindow(parent->GetWindow(), ZString("Style configuration"), 0, ZPoint(), ZPoint{200, 100},
                         0);
            ++*alive;
        }
        ~Window() override { --*alive; }
        int* alive;
    };
    // Makes a new window on each call and keeps no pointer to it; closing an earlier one is up to
    // the caller.
    ZControl* CreateSettingsPanel(ZControl* parent) override {
        ++made;
        return new Window(parent, &alive);
    }
    // Calls so far, against the windows still living below; the difference shows how many were
    // destroyed.
    int made = 0;
    int alive = 0;
};

class ScaleTest : public PluginsTabTest {
protected:
    StyleWithSettings settingsStyle;

    // Returns null after recording a failure, so callers check the result before using it.
    ZCommand* Command(const char* name) {
        for (const std::unique_ptr<ZCommand>& command : window->Commands())
            if (command->name == ZString::FromNarrow(name)) return command.get();
        ADD_FAILURE() << "no command " << name;
        return nullptr;
    }
    // Runs a command as if chosen with the given modifier keys held. The keys are set as the
    // system's input state, since the event arguments do not carry them, and cleared once the
    // command has run.
    void Press(const char* name, uint8_t keys = 0) {
        ZCommand* command = Command(name);
        // A fatal assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(command, nullptr);
        module->headless->inputState = keys;
        ZCommandEventArgs args;
        args.sender = command;
        args.command = command;
        // The handlers run before this call returns, so the key state still holds for them and can
        // be reset right after.
        command->OnExecute.ExecuteImmediately(args);
        module->headless->inputState = 0;
    }
    double StyleScale() { return window->GetStyle()->GetScale(); }
    int LogCount(const std::string& part) {
        const std::string text = LogText();
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

TEST_F(ScaleTest, TheCommandsStepBetweenTheLimitsAndRestyleEachTime) {
    BuildStill();
    // The style may have a scale of its own, so the expected values are multiples of this one: at
    // 0.9 the style must stand at base times 0.9, not at 0.9.
    const double base = StyleScale();
    ASSERT_GT(base, 0.0);
    ZCommand* down = Command("ScaleDown");
    ASSERT_NE(down, nullptr);
    EXPECT_FALSE(down->IsCheckable());
    EXPECT_EQ(down->helpText.ToStdString(), "<name>Scale down</name> zooms the GUI out (scale down) .");

    // Traced from 1.0: one step down gives 0.9, five more 0.4, and two further ones stay there.
    // One up gives 0.5, fifteen reach 2.0, one more stays, and nine down end at 1.1.
    const struct {
        const char* command;
        int presses;
        double scale;
        const char* logged;
    } steps[] = {
        {"ScaleDown", 1, 0.9, "0.9000"}, {"ScaleDown", 5, 0.4, "0.4000"}, {"ScaleDown", 2, 0.4, "0.4000"},
        {"ScaleUp", 1, 0.5, "0.5000"},   {"ScaleUp", 15, 2.0, "2.0000"},  {"ScaleUp", 1, 2.0, "2.0000"},
        {"ScaleDown", 9, 1.1, "1.1000"},
    };
    int presses = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.command) + " x" + std::to_string(step.presses));
        for (int i = 0; i < step.presses; ++i)
            Press(step.command);
        presses += step.presses;
        // Steps of 0.1 are not exact in binary, hence the small tolerance.
        EXPECT_NEAR(window->scale, step.scale, 1e-9);
        // The log keeps all earlier lines, so a repeated value such as 0.4000 would be found
        // anyway; the counts below show that each press wrote its own.
        EXPECT_TRUE(LogHas(std::string("\nUpdating scale to : ") + step.logged));
        EXPECT_TRUE(LogHas(std::string("\nScale updated to : ") + step.logged));
        // Every press logs and restyles, also at a limit.
        EXPECT_EQ(LogCount("Updating scale to : "), presses);
        EXPECT_EQ(LogCount("Scale updated to : "), presses);
        EXPECT_NEAR(StyleScale(), base * step.scale, 1e-6);
    }
    // The scale is stored when the window goes, so the setting is read only after that.
    Destroy();
    EXPECT_NEAR(std::stod(SettingOf("SettingsPackage.xml", "Scale")), 1.1, 1e-9);
}

TEST_F(ScaleTest, AStoredScaleIsClampedAtAnInteractiveStartAndOnlyReadInASilentOne) {
    ChangePackageSetting("Scale", "5");
    ZRunOptions silent;
    silent.SilentMode = 1;
    Build(silent);
    // A silent start takes the stored 5 as it is, without clamping it or scaling the style.
    EXPECT_EQ(window->scale, 5.0);
    EXPECT_FALSE(LogHas("Updating scale to"));
    // Taken from the silent window, whose style was not rescaled, as the measure for the
    // interactive start.
    const double given = StyleScale();
    Destroy();

    // Written again so that this start does not depend on what the silent window stored on
    // closing.
    ChangePackageSetting("Scale", "5");
    BuildStill();
    EXPECT_EQ(window->scale, 2.0);
    EXPECT_TRUE(LogHas("\nScale updated to : 2.0000"));
    EXPECT_NEAR(StyleScale(), given * 2.0, 1e-6);
    Destroy();
    // The clamped value is what gets stored, so the 5 does not come back at the next start.
    EXPECT_EQ(SettingOf("SettingsPackage.xml", "Scale"), "2");

    // 1.0 leaves the style alone and logs nothing.
    ChangePackageSetting("Scale", "1");
    // The earlier start left "Updating scale to" in the log, so the file is closed, removed and
    // opened afresh before the check for its absence.
    CloseLogFile();
    std::remove((logFolder + "/log.txt").c_str());
    OpenLogFile(DataFolder());
    BuildStill();
    EXPECT_FALSE(LogHas("Updating scale to"));
}

TEST_F(ScaleTest, AMaximizedWindowKeepsItsScale) {
    BuildStill();
    window->Maximize();
    ASSERT_TRUE(window->IsMaximized());
    // One step up and one down would cancel out, so the unchanged scale alone proves little; the
    // missing log line shows that neither press did anything.
    Press("ScaleUp");
    Press("ScaleDown");
    EXPECT_EQ(window->scale, 1.0);
    EXPECT_FALSE(LogHas("Updating scale to"));
}

TEST_F(ScaleTest, CtrlShiftAltWithScaleUpAsksTheStyleForItsSettingsWindowInstead) {
    BuildStill();
    const uint8_t keys = kModifierCtrl | kModifierShift | kModifierAlt;
    // The default style has no settings window: nothing opens.
    Press("ScaleUp", keys);
    EXPECT_EQ(window->StyleSettingsWindow(), nullptr);
    EXPECT_TRUE(LogHas("The style has no settings window."));

    window->SetStyle(&settingsStyle);
    Press("ScaleUp", keys);
    Press("ScaleUp", keys);
    // The second press made a new window and the first one is gone: two made, one alive.
    EXPECT_EQ(settingsStyle.made, 2);
    EXPECT_EQ(settingsStyle.alive, 1);
    ASSERT_NE(window->StyleSettingsWindow(), nullptr);
    EXPECT_TRUE(window->StyleSettingsWindow()->IsDisplayed());
    EXPECT_EQ(window->scale, 1.0);
    EXPECT_FALSE(LogHas("Updating scale to"));
    // Two of the three keys are a plain zoom.
    Press("ScaleUp", kModifierCtrl | kModifierShift);
    EXPECT_NEAR(window->scale, 1.1, 1e-9);
    // The main window takes its settings window with it.
    window.reset();
    EXPECT_EQ(settingsStyle.alive, 0);
}

} // namespace
} // namespace apptest
