#pragma once
// A window module on the headless system with the program's style and the
// standard controls, the documentation generator installed, the error
// boxes recorded, and a temporary home whose data folders receive the
// documentation. Build() makes the documented window: a captioned panel
// with help and two commands, a labelled knob, a second knob, a colour
// box, a button whose heading starts with an icon and which documents a
// sub-window, a control under 8 pixels, and a panel without help of its
// own whose child has help.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "docgen/ZDocumentationGenerator.h"
#include "docgen/ZDocumentationIndex.h"
#include "docgen/ZDocumentationRun.h"
#include "graphics/ZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZKnob.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "io/ZLibraryState.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/ParseXml.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestText.h"

namespace docgentest {

using testsupport::N;

inline ZSize PngSizeOf(const std::string& path) {
    ZBitmap image;
    image.LoadPNGFile(testsupport::Z(path));
    return image.GetSize();
}

inline ZControl* FindControl(ZControl* root, const std::string& name) {
    if (root->name.ToStdString() == name) return root;
    for (ZControl* child : root->GetChildren())
        if (ZControl* found = FindControl(child, name)) return found;
    return nullptr;
}

// The button's documentation handler: opens a small window owned by the
// documented one and documents it into the run.
class SubWindowOpener : public ZEventReceiver {
public:
    explicit SubWindowOpener(ZControl* owner) : owner(owner) {}
    void OnDocument(ZControlEventArgs& args) {
        auto* run = reinterpret_cast<ZDocumentationGenerator*>(args.argument);
        auto sub = CreateWindowControl(owner, N("Settings"), N("Settings"), 0);
        sub->CaptionType = 0;
        sub->flags.sizeFollowsMinimum = false;
        sub->SetHelp(N("<name>Settings</name> keeps the options."));
        auto* layout = ZLayout::Make<ZLinearLayout>(sub.get(), ZLinearLayout::kVertical);
        auto* note = new ZStatic(sub.get(), N("Hint"), ZCaptionPtr(N("Hint")));
        note->SetHelp(N("<name>Hint</name> explains."));
        layout->InsertControl(note);
        sub->Size = ZPoint{120, 60};
        sub->ShowAndDocument(run, ZString(), -1);
        ++opened;
    }
    ZControl* owner;
    int opened = 0;
};

class DocumentationTest : public controltest::DefaultStyleTest {
protected:
    void SetUp() override {
        DefaultStyleTest::SetUp();
        InstallDocumentationGenerator();
        ZDialogService::Set(&dialogs);
    }
    void TearDown() override {
        ZDocumentationService::Set(nullptr);
        ZDialogService::Set(nullptr);
        GetLibraryState().texts.Clear();
        opener.reset();
        DefaultStyleTest::TearDown();
    }

    void Build(const std::string& windowName = "Corvimont Mixer") {
        window->name = testsupport::Z(windowName);
        auto layout = testsupport::ParseXml(R"(<w>
<panel id="Main" caption="Main" captiontype="normal"
       help="&lt;name&gt;Main panel&lt;/name&gt; holds the &lt;control&gt;controls&lt;/control&gt;.">
  <vertical>
    <knob id="Pan" help="&lt;name&gt;Pan&lt;/name&gt; places the sound."><value type="double"/></knob>
    <button id="Open" caption="Open"
            help="&lt;name&gt;&lt;img icon=&quot;3&quot;&gt; Open&lt;/name&gt; &lt;img icon=&quot;3&quot;&gt; opens the settings."/>
  </vertical>
  <control id="Dot" overlaycontrol="1" autodetectminimalsize="0" posx="280" posy="40" sizex="5" sizey="5"
           help="&lt;name&gt;Dot&lt;/name&gt; lights while busy."/>
</panel>
<panel id="Quiet"><vertical><static id="Note" caption="Note" minclientsizex="60" minclientsizey="20" help="&lt;name&gt;Note&lt;/name&gt; says more."/></vertical></panel>
</w>)");
        ZControl::CreateChildren(window.get(), *layout, true);
        main = FindControl(window.get(), "Main");
        ASSERT_NE(main, nullptr);
        ZLayout* column = main->Layouts.back().get();

        gain = new ZKnob(main, N("Gain"), nullptr, false);
        gain->SetHelp(N("<name>Gain</name> sets the <value>level</value>."));
        AddLabeledControl(main, ZCaptionPtr(N("Gain")), gain);

        swatch = new ZColorBox(main, N("Swatch"));
        swatch->color = ZColor(0xFFE020A0u);
        swatch->MinClientSize = ZControl::Pair{40, 24};
        swatch->SetHelp(N("<name>Swatch</name> shows the colour."));
        column->InsertControl(swatch);

        for (const char* name : {"Reset", "Store"}) {
            auto command = std::make_unique<ZCommand>(N(name), ZCaptionPtr(N(name)));
            command->helpText = N(std::string("<name>") + name + "</name> " + name + "s the panel.");
            main->AddCommand(std::move(command));
        }

        opener = std::make_unique<SubWindowOpener>(window.get());
        auto* open = dynamic_cast<ZButton*>(FindControl(window.get(), "Open"));
        ASSERT_NE(open, nullptr);
        open->OnDocument().Attach(opener.get(), &SubWindowOpener::OnDocument);
        Picture(ZPoint{360, 560});
    }

    void SetMode(int32_t mode) { ZWindows::Get()->documentationMode = mode; }

    static std::string DocumentationRoot() { return GetDocumentationFolder().ToStdString(); }

    ZDialogService dialogs;
    std::unique_ptr<SubWindowOpener> opener;
    ZControl* main = nullptr;
    ZKnob* gain = nullptr;
    ZColorBox* swatch = nullptr;
};

} // namespace docgentest
