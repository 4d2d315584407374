/*
 * Exercises how controls are destroyed and how their events begin and end. Controls are allocated
 * with new and handed to a parent, which deletes them with itself; a receiver connected to each
 * control's destroy event notes the names, and the tests compare that list with the expected
 * order. The receiver may also delete a sibling from inside the event, which checks that the
 * parent's walk copes with a changing child list. The last test covers the cast from a drawer
 * control to a tree control.
 */
#include "gui/tree/ZControl.h"
#include "gui/tree/ZStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records each destroyed control's name; the taker deletes the taken sibling
struct Teardown : ZEventReceiver {
    std::vector<std::string> order;
    ZControl* taker = nullptr;
    ZControl* taken = nullptr;
    void OnDestroyed(ZNotifyEventArgs& a) {
        auto* c = static_cast<ZControl*>(a.sender);
        order.push_back(c->name.ToStdString());
        if (c == taker && taken) {
            // The pointer is cleared before the delete, because the delete raises this same
            // handler again for the taken control.
            ZControl* t = taken;
            taken = nullptr;
            delete t;
        }
    }
};

class ControlTeardown : public ::testing::Test {
protected:
    void SetUp() override { root.flags.root = true; }
    ZControl* Add(ZControl* parent, const std::string& name) {
        // The parent owns the new control; a test deletes one itself only to take it down early.
        auto* c = new ZGenericControl(parent, ZString::FromNarrow(name.c_str()));
        c->OnDestroy().Connect(&log, &Teardown::OnDestroyed);
        return c;
    }
    static std::vector<std::string> Names(const ZControl* parent) {
        std::vector<std::string> names;
        for (const ZControl* c : parent->GetChildren())
            names.push_back(c->name.ToStdString());
        return names;
    }
    ZControl root;
    Teardown log;
};

TEST_F(ControlTeardown, ChildrenGoFirstToLastAndMayTakeALaterSiblingAlong) {
    // The sibling taken along goes at once and is not deleted again.
    auto window = std::make_unique<ZGenericControl>(&root, ZString("Win"));
    std::vector<ZControl*> kids;
    for (const char* n : {"A", "B", "C", "D", "E"})
        kids.push_back(Add(window.get(), n));
    Add(kids[2], "C1");
    log.taker = kids[1];
    log.taken = kids[3];
    window.reset();
    // A control reports before its own children, so "C" precedes "C1". B's handler deletes D at
    // once, which puts "D" ahead of "C".
    EXPECT_EQ(log.order, (std::vector<std::string>{"A", "B", "D", "C", "C1", "E"}));
}

TEST_F(ControlTeardown, ALoneChildLeavesItsSiblingsInOrder) {
    ZGenericControl window(&root, ZString("Win"));
    std::vector<ZControl*> kids;
    for (int i = 0; i < 6; ++i)
        kids.push_back(Add(&window, "K" + std::to_string(i)));
    // The first, the last and then a middle child go, so a removal at either end and one in
    // between are covered.
    delete kids[0];
    delete kids[5];
    delete kids[2];
    EXPECT_EQ(Names(&window), (std::vector<std::string>{"K1", "K3", "K4"}));
    // A child made while its parent is up again goes last.
    Add(&window, "K6");
    EXPECT_EQ(Names(&window), (std::vector<std::string>{"K1", "K3", "K4", "K6"}));
}

TEST_F(ControlTeardown, AParentOfThousandsTakesThemDownInTheOrderTheyWereMade) {
    auto window = std::make_unique<ZGenericControl>(&root, ZString("Win"));
    for (int i = 0; i < 3000; ++i)
        Add(window.get(), std::to_string(i));
    window.reset();
    ASSERT_EQ(log.order.size(), 3000u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(log.order[(size_t)i], std::to_string(i));
}

// A control's events exist once something attaches to them; either side may
// go first.
TEST_F(ControlTeardown, EventsAreMadeByTheirFirstHandlerAndLeaveWithEitherSide) {
    ZGenericControl window(&root, ZString("Win"));
    auto* a = new ZGenericControl(&window, ZString("A"));
    // Raising events of a control that has none makes nothing.
    a->ExecuteOnChange();
    a->PostOnChange();
    EXPECT_EQ(a->ExistingEvents(), nullptr);
    EXPECT_EQ(a->OnClick().Find(), nullptr);
    EXPECT_EQ(a->OnChange().Find(), nullptr);
    EXPECT_EQ(ZPendingEventQueue::Global().Count(), 0);
    {
        // The receiver lives only in this block; its destructor disconnects it from the event.
        Teardown early;
        a->OnChange().Connect(&early, &Teardown::OnDestroyed);
        EXPECT_NE(a->OnChange().Find(), nullptr);
        EXPECT_EQ(early.ConnectedEventCount(), 1);
    }
    // The receiver went first: the event stays, without its handler.
    EXPECT_EQ(a->OnChange().HandlerCount(), 0);
    Teardown late;
    a->OnStateLoaded().Connect(&late, &Teardown::OnDestroyed);
    a->OnDestroy().Connect(&late, &Teardown::OnDestroyed);
    EXPECT_EQ(late.ConnectedEventCount(), 2);
    delete a;
    EXPECT_EQ(late.ConnectedEventCount(), 0);
    // The receiver is connected to two events of "A", but only the destroy event is raised, so the
    // name appears once.
    EXPECT_EQ(late.order, (std::vector<std::string>{"A"}));
}

TEST(ZStyleAsControl, TakesTreeControlsOnly) {
    ZControl root;
    root.flags.root = true;
    ZGenericControl window(&root, ZString("Win"));
    ZDrawerControl plain;
    EXPECT_EQ(ZStyle::AsControl(nullptr), nullptr);
    // A drawer control outside the tree gives null, just as a null pointer does.
    EXPECT_EQ(ZStyle::AsControl(&plain), nullptr);
    EXPECT_EQ(ZStyle::AsControl(static_cast<ZDrawerControl*>(&window)), &window);
    EXPECT_EQ(ZStyle::AsControl(static_cast<ZDrawerControl*>(&root)), &root);
}

} // namespace
