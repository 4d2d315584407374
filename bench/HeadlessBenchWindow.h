#pragma once
// The window the painting benchmarks measure in: a headless window module
// with the standard controls and one plain window of a given size, and the
// graph editor as that window's client with a software drawer painting it
// into a picture of the editor's size.

#include <memory>

#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZBitmap.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZWindows.h"
#include "gui/windows/ZHeadlessWindowSystem.h"

struct HeadlessBenchWindow {
    explicit HeadlessBenchWindow(ZPoint size) {
        GlobalSettings().enableOpenGL = 0;
        module = std::make_unique<ZWindowsModule>();
        auto system = std::make_unique<ZHeadlessWindowSystem>();
        headless = system.get();
        module->InitializeGui(nullptr, nullptr, std::move(system));
        InstallStandardControls();
        window = CreateWindowControl(module->GetRootControl(), ZString("Bench"), ZString("Bench"), 0);
        window->CaptionType = 0;
        window->Size = size;
        window->flags.sizeFollowsMinimum = false;
        window->flags.autoSaveState = false;
    }

    std::unique_ptr<ZWindowsModule> module;
    ZHeadlessWindowSystem* headless = nullptr;
    std::unique_ptr<ZControl> window;
};

struct GraphBenchWindow : HeadlessBenchWindow {
    GraphBenchWindow() : HeadlessBenchWindow(ZPoint{1000, 600}) {
        editor = new ZGraphEditor(window.get(), ZString("Graph")); // the window owns it
        window->SetClientControl(editor);
    }
    // Shows the window and makes the picture once the editor has its size.
    void Show() {
        window->ShowWindow();
        window->RelayoutWindow();
        picture = ZBitmap(ZSize{editor->Size.x, editor->Size.y});
    }
    // The mouse at a point of the plot, as the window system reports it.
    void RestMouseAt(ZPoint inPlot) {
        const ZRect r = headless->GetWindowRect(window.get());
        headless->MoveCursor(ZPoint{r.left + editor->Origin.x + editor->plot.left + inPlot.x,
                                    r.top + editor->Origin.y + editor->plot.top + inPlot.y});
    }
    ZDrawerToZBitmap& Drawer(std::unique_ptr<ZDrawerToZBitmap>& holder) {
        holder = std::make_unique<ZDrawerToZBitmap>(editor, editor->GetScaledStyle());
        holder->SetTarget(&picture);
        holder->SetClipRect(ZRect{0, 0, picture.GetWidth() - 1, picture.GetHeight() - 1});
        return *holder;
    }

    ZGraphEditor* editor = nullptr;
    ZBitmap picture;
};
