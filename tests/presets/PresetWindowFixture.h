#pragma once
// The preset window's fixture: a window module on the headless system with
// the test style, a manager over a store file of the test's own in a
// temporary home, the recording owner, and the preset window built over the
// fixture's window. Helpers read the tree's rows, the list's rows and the
// store as written.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZCommand.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZMessageBox.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZWindows.h"
#include "presets/ZPresetManagerWindow.h"
#include "tests/gui/controls/ListBoxFixture.h"
#include "tests/presets/PresetTestEnv.h"
#include "tests/presets/RecordingOwner.h"
#include "tests/support/ModalAnswerer.h"

namespace presettest {

class PresetWindowTest : public listboxtest::ListBoxTest {
protected:
    using Item = ZPresetManager::ZPresetTree;

    void SetUp() override {
        ListBoxTest::SetUp();
        window->Size = ZPoint{300, 200};
        Show();
        presets = std::make_unique<ZPresetManager>();
    }
    void TearDown() override {
        presetWindow.reset();
        presets.reset();
        ZWindows::Get()->secretFeatures = 0;
        ListBoxTest::TearDown();
    }

    // A store at a path of its own holding the XML's tree, read by the manager.
    void UseStore(const std::string& xml) {
        path = presetHome.temp.Path() + "/store" + std::to_string(++stores) + ".presets";
        WriteAt(path, xml);
        presets->Setup(&owner, testsupport::Z("zenvelope"), window.get(), testsupport::Z(path));
        presets->LoadPresets();
    }
    // The window over the fixture's window, shown and laid out, the events
    // it posted run; without keepState it neither reads nor writes its state file.
    ZPresetManagerWindow* Open(bool keepState = false, ZPoint size = ZPoint{640, 480}) {
        presetWindow = std::make_unique<ZPresetManagerWindow>(*presets, window.get());
        presetWindow->flags.autoSaveState = keepState;
        presetWindow->Size = size;
        presetWindow->flags.sizeFollowsMinimum = false;
        Show(presetWindow.get());
        Run();
        return presetWindow.get();
    }
    void Run() { ZPendingEventQueue::Global().ExecuteAll(); }

    ZPresetFolderTree* Tree() { return presetWindow->GetTree(); }
    ZPresetListBox* List() { return presetWindow->GetList(); }
    // The tree's rows as "name" (the root as "Root"), indented by two blanks a level.
    std::vector<std::string> TreeRows() {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < Tree()->GetRowCount(); ++i) {
            const Item* item = Tree()->GetRowItem(i);
            rows.push_back(std::string((size_t)item->depth * 2, ' ') +
                           (item->parent ? item->name.ToStdString() : "Root"));
        }
        return rows;
    }
    // The folder item of that name (the root for ""), depth first.
    Item* Folder(const std::string& name) {
        Item* root = presetWindow->GetRootFolder();
        if (name.empty()) return root;
        std::vector<Item*> pending{root};
        while (!pending.empty()) {
            Item* item = pending.back();
            pending.pop_back();
            if (item->name.ToStdString() == name) return item;
            for (const auto& child : item->children)
                pending.push_back(child.get());
        }
        return nullptr;
    }
    // Selects the folder as a click on its row does, then refreshes (also
    // when it was selected already).
    void SelectFolder(const std::string& name) {
        Item* item = Folder(name);
        ASSERT_NE(item, nullptr) << name;
        if (Tree()->GetCurrentItem() == item) presetWindow->Actualise();
        Tree()->SelectItem(item, true);
        Run();
    }
    // The list's rows as their captions show them.
    std::vector<std::string> ListRows() {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < List()->GetCount(); ++i)
            rows.push_back(ZCaptions::GetText(List()->GetItem(i)->caption).ToStdString());
        return rows;
    }
    void SelectRow(int32_t index) {
        List()->BindSelected(index, true);
        Run();
    }
    // The store as written to its file.
    std::string Stored() {
        ZXMLItem stored;
        stored.LoadFile(testsupport::Z(path));
        return Names(stored);
    }
    // Folders as Name{...} and presets by name, in stored order.
    static std::string Names(const ZXMLItem& folder) {
        std::string out;
        for (ZXMLItem* item = folder.GetFirstSubItem(); item; item = item->GetNext()) {
            if (!out.empty()) out += " ";
            if (item->GetName().EqualsNoCase(ZString("Directory")))
                out += item->GetAttributeText(ZHashedName("Name")).ToStdString() + "{" + Names(*item) + "}";
            else
                out += item->GetAttributeText(ZHashedName("name")).ToStdString();
        }
        return out;
    }
    static ZCommand* FindCommand(ZControl* control, const char* name) {
        for (const auto& command : control->Commands())
            if (command->name.ToStdString() == name) return command.get();
        return nullptr;
    }
    // Runs the command as its caption button does: checkable ones toggle first.
    void RunCommand(ZControl* control, const char* name) {
        ZCommand* command = FindCommand(control, name);
        ASSERT_NE(command, nullptr) << name;
        if (command->IsCheckable()) command->SetChecked(!command->IsChecked());
        ZCommandEventArgs args;
        args.sender = control;
        args.command = command;
        command->OnExecute.ExecuteImmediately(args);
        Run();
    }
    // The buttons of the control's subtree named so, in tree order.
    static std::vector<ZButton*> Buttons(ZControl* root, const char* name) {
        std::vector<ZButton*> found;
        for (ZControl* child : root->GetChildren()) {
            if (auto* button = dynamic_cast<ZButton*>(child); button && child->name.ToStdString() == name)
                found.push_back(button);
            for (ZButton* deeper : Buttons(child, name))
                found.push_back(deeper);
        }
        return found;
    }
    // Clicks the button as the user would.
    void ClickButton(ZButton* button) {
        ASSERT_NE(button, nullptr);
        Input(presetWindow.get()).ClickControl(button);
        Run();
    }
    // Keeps the text of the message box whose modal loop runs (markup without its tags).
    static testsupport::ModalAnswerer::Step ReadBox(std::string& text) {
        return [&text](ZHeadlessWindowSystem&, ZControl* w) {
            auto* box = dynamic_cast<ZMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            text = CaptionLogText(box->textStatic->GetCaption()).ToStdString();
        };
    }

    PresetHome presetHome;
    int stores = 0;
    std::string path;
    RecordingOwner owner;
    std::unique_ptr<ZPresetManager> presets;
    std::unique_ptr<ZPresetManagerWindow> presetWindow;
};

} // namespace presettest
