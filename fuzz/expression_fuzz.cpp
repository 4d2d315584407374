// Fuzz target: formulas are typed by users and stored in presets. The bytes
// are a formula over the variables x and y; parsing either gives a tree,
// which is evaluated at a few points, or throws the evaluator's ZException.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/ZException.h"
#include "values/ZExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZExpressionVariables vars;
    vars.AddVariable(ZString("x"), 0);
    vars.AddVariable(ZString("y"), 1);
    std::unique_ptr<ZExpressionNode> tree;
    try {
        tree = ParseExpression(ZString::FromUTF8(std::string_view((const char*)data, size)), vars);
    } catch (const ZException&) {
        return 0;
    }
    if (!tree || tree->depth > kMaxExpressionDepth) __builtin_trap();
    for (double x : {-1.0, 0.0, 0.5, 1e300}) {
        *vars.ValueAt(0) = x;
        (void)tree->Evaluate(vars);
    }
    return 0;
}
