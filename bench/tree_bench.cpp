// Rebuilding the rows of a tree control: ActualiseState over a tree of
// 100,101 open items (100 folders of 10 folders of 99 items under a root),
// against a plain recursive depth-first walk that collects the same items
// into a reserved array. Both read the children through the item's own
// accessors. Prints RATIO tree_actualise <ours / plain walk> (target at
// most 2).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BestTimeReporter.h"
#include "gui/controls/ZTreeControlItem.h"
#include "gui/controls/ZTreeModel.h"

namespace {

// The tree with what a laid-out control answers; nothing to scroll or paint.
class Tree : public ZTreeModelT<ZTreeControlItem> {
public:
    ZTreeViewport GetTreeViewport() override { return ZTreeViewport{ZRect{0, 0, 299, 399}, 0, 20, 12, true}; }
    void UpdateRowMetrics() override {}
    void ActualiseTree() override { ActualiseState(); }
    void InvalidateTree() override {}
    void InvalidateTreeRect(ZRect) override {}
    void SetTreeScrollRange(int32_t, int32_t) override {}
    void EnsureTreeRangeVisible(int32_t, int32_t) override {}
    bool IsTreeStyled() override { return true; }
    bool IsTreeLaidOut() override { return true; }
    void PostTreeSelectionChanged() override {}
};

Tree& Built() {
    static Tree* tree = [] {
        auto* made = new Tree;
        auto root = std::make_unique<ZTreeControlItem>();
        for (int a = 0; a < 100; ++a) {
            ZTreeControlItem* folder = root->AddChild();
            for (int b = 0; b < 10; ++b) {
                ZTreeControlItem* sub = folder->AddChild();
                for (int c = 0; c < 99; ++c)
                    sub->AddChild();
            }
        }
        made->SetRoot(root.release());
        made->ActualiseState();
        return made;
    }();
    return *tree;
}

void Collect(ZTreeControlItem* item, std::vector<ZTreeControlItem*>& out) {
    out.push_back(item);
    if (!(item->GetState() & ztree::kOpen)) return;
    const int32_t n = item->GetChildCount();
    for (int32_t i = 0; i < n; ++i)
        Collect(item->GetChild(i), out);
}

void BM_PlainWalk(benchmark::State& state) {
    Tree& tree = Built();
    std::vector<ZTreeControlItem*> items;
    items.reserve(200000);
    for (auto _ : state) {
        items.clear();
        Collect(tree.root, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = (double)items.size();
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMicrosecond);

void BM_ActualiseState(benchmark::State& state) {
    Tree& tree = Built();
    for (auto _ : state) {
        tree.ActualiseState();
        benchmark::DoNotOptimize(tree.rows.Data());
    }
    state.counters["items"] = tree.GetRowCount();
}
BENCHMARK(BM_ActualiseState)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    BestTimeReporter reporter;
    RunInterleaved(argc, argv, reporter);
    const double plain = reporter.Best("BM_PlainWalk"), ours = reporter.Best("BM_ActualiseState");
    if (plain > 0 && ours > 0) std::printf("RATIO tree_actualise %.2f (target at most 2)\n", ours / plain);
    benchmark::Shutdown();
    return 0;
}
