/*
 * Checks an intrusive doubly linked list, whose links live in the nodes themselves, by comparing
 * its contents as strings of node names. Walk turns a list into such a string and verifies both
 * link directions, the ends and the count on the way, so a test states just the order it expects.
 * The fixture owns the four nodes; the lists merely point at them.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ZIntrusiveList.h"

namespace {

struct Node {
    char name = '?';
    Node* previous = nullptr;
    Node* next = nullptr;
};

using List = ZIntrusiveList<Node>;

// The names front to back, after checking that the back links, the ends and
// the count agree with the forward walk.
std::string Walk(const List& list) {
    std::string forward, backward;
    const Node* before = nullptr;
    for (const Node* n = list.first; n; n = n->next) {
        EXPECT_EQ(n->previous, before) << n->name;
        forward += n->name;
        before = n;
    }
    EXPECT_EQ(list.last, before);
    for (const Node* n = list.last; n; n = n->previous)
        backward.insert(backward.begin(), n->name);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(list.count, (int32_t)forward.size());
    return forward;
}

struct IntrusiveListTest : ::testing::Test {
    Node a{'a'}, b{'b'}, c{'c'}, d{'d'};
};

TEST_F(IntrusiveListTest, PushesAtBothEndsKeepTheOrder) {
    List list;
    EXPECT_EQ(Walk(list), "");
    list.PushBack(&b);
    list.PushBack(&c);
    list.PushFront(&a);
    list.PushBack(&d);
    EXPECT_EQ(Walk(list), "abcd");
}

TEST_F(IntrusiveListTest, UnlinkMendsTheNeighboursAndClearsTheNode) {
    struct Case {
        const char* unlink;
        const char* left;
    };
    // Covers the front, the back, the middle, two neighbours in a row, and emptying from either
    // end. With "bc", a and d must end up linked to each other.
    const Case cases[] = {{"a", "bcd"}, {"d", "abc"}, {"b", "acd"}, {"bc", "ad"}, {"abcd", ""}, {"dcba", ""}};
    for (const Case& k : cases) {
        List list;
        // Indexed by letter: 'c' - 'a' gives 2, the node c.
        Node* nodes[] = {&a, &b, &c, &d};
        for (Node* n : nodes)
            list.PushBack(n);
        for (const char* p = k.unlink; *p; ++p) {
            Node* n = nodes[*p - 'a'];
            list.Unlink(n);
            EXPECT_EQ(n->previous, nullptr);
            EXPECT_EQ(n->next, nullptr);
        }
        EXPECT_EQ(Walk(list), k.left) << "unlinked " << k.unlink;
    }
}

TEST_F(IntrusiveListTest, MoveToAppendsEverythingAndEmptiesTheSource) {
    List source, target;
    source.PushBack(&c);
    source.PushBack(&d);
    source.MoveTo(target);
    EXPECT_EQ(Walk(source), "");
    EXPECT_EQ(Walk(target), "cd");

    List more;
    more.PushBack(&a);
    more.PushBack(&b);
    // The target already holds a and b, so the seam between b and c must be linked in both
    // directions.
    target.MoveTo(more);
    EXPECT_EQ(Walk(more), "abcd");
    EXPECT_EQ(Walk(target), "");

    // Nothing to move, or moving onto itself, changes nothing.
    target.MoveTo(more);
    more.MoveTo(more);
    EXPECT_EQ(Walk(more), "abcd");
}

TEST_F(IntrusiveListTest, ForgetEmptiesWithoutTouchingTheNodes) {
    List list;
    list.PushBack(&a);
    list.PushBack(&b);
    list.Forget();
    EXPECT_EQ(Walk(list), "");
    // Unlike Unlink, Forget leaves the nodes' own links standing.
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.previous, &a);
}

} // namespace
