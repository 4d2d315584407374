// A tab set's page popped out into a real window on the X display (Xvfb
// under scripts/test.sh), closed by a close request pushed into the window
// system's queue as the window manager's close button does, which docks it
// back into its window.

#include <gtest/gtest.h>

#include <memory>

#include "gui/controls/ZTabSet.h"
#include "gui/tree/ZLayoutKinds.h"
#include "tests/gui/controls/OnScreenFixture.h"

namespace tabsetonscreen {

using TabSetOnScreen = onscreentest::OnScreenTest;

TEST_F(TabSetOnScreen, APoppedOutPageIsARealWindowThatDocksWhenClosed) {
    auto window = PlainWindow("Pages", "tz-tabset-test", ZPoint{300, 200});
    ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
    auto* tabs = new ZTabSet(window.get(), ZString("Tabs"), true);
    tabs->tabFlags |= ZTabSet::kPopOutTabs;
    window->Layouts.back()->InsertControl(tabs);
    ZControl* pages[2];
    for (int32_t i = 0; i < 2; ++i) {
        const ZString name = ZString::FromNarrow(i == 0 ? "First" : "Second");
        pages[i] = new ZGenericControl(window.get(), name);
        pages[i]->MinClientSize = ZPoint{120, 80};
        window->Layouts.back()->InsertControl(pages[i]);
        tabs->AddTab(ZCaptionPtr(name), pages[i]);
    }

    window->ShowWindow();
    ASSERT_TRUE(RunUntil([&] { return window->IsWindowVisible(); }));

    ASSERT_TRUE(tabs->PopOutTab(1));
    void* own = sdl->GetNativeHandle(pages[1]);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, sdl->GetNativeHandle(window.get()));
    EXPECT_TRUE(RunUntil([&] { return pages[1]->IsWindowVisible(); }));

    // The window manager's close button: a close request for the page's window.
    sdl->PostNativeEvent(ZNativeEvent{.kind = ZNativeEvent::kClose, .window = pages[1]});
    EXPECT_TRUE(RunUntil([&] { return !tabs->tabs[1]->popOut.IsDetached(); }));
    EXPECT_EQ(pages[1]->GetParent(), window.get());
    EXPECT_FALSE(pages[1]->IsWindow());
    EXPECT_EQ(pages[1]->OwnerLayout, window->Layouts.back().get());
    EXPECT_FALSE(pages[1]->flags.visible); // the first tab is selected
    window.reset();
}

} // namespace tabsetonscreen
