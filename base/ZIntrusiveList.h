#pragma once
// ZIntrusiveList: the first, last and count of a doubly linked list whose
// nodes carry their own links (queued tasks, pooled blocks, XML items and
// attributes), and the link changes all of them make. The list owns nothing:
// what leaving it means for a node is its user's business.

#include <cstdint>

// Links named `previous` and `next`, the usual form.
template <class Node> struct ZListLinks {
    static Node*& Previous(Node* node) { return node->previous; }
    static Node*& Next(Node* node) { return node->next; }
};

template <class Node, class Links = ZListLinks<Node>> class ZIntrusiveList {
public:
    Node* first = nullptr;
    Node* last = nullptr;
    int32_t count = 0;

    void PushBack(Node* node) {
        Links::Previous(node) = last;
        Links::Next(node) = nullptr;
        if (last)
            Links::Next(last) = node;
        else
            first = node;
        last = node;
        ++count;
    }

    void PushFront(Node* node) {
        Links::Previous(node) = nullptr;
        Links::Next(node) = first;
        if (first)
            Links::Previous(first) = node;
        else
            last = node;
        first = node;
        ++count;
    }

    // Takes a node of this list out of it; the node's links are cleared.
    void Unlink(Node* node) {
        Node*& previous = Links::Previous(node);
        Node*& next = Links::Next(node);
        if (previous)
            Links::Next(previous) = next;
        else
            first = next;
        if (next)
            Links::Previous(next) = previous;
        else
            last = previous;
        previous = next = nullptr;
        --count;
    }

    // Moves every node, in order, to the end of target; this list ends empty.
    void MoveTo(ZIntrusiveList& target) {
        if (&target == this || !first) return;
        Links::Previous(first) = target.last;
        if (target.last)
            Links::Next(target.last) = first;
        else
            target.first = first;
        target.last = last;
        target.count += count;
        Forget();
    }

    // Empties the list without touching its nodes.
    void Forget() {
        first = last = nullptr;
        count = 0;
    }
};
