#pragma once
// The expression evaluator: a formula typed by the user ("sin(x*pi)^2",
// "x>0.5 ? 1 : fromdb(-6)") becomes a tree of nodes that is evaluated many
// times with changing variables. Doubles only; truth values are 1 and 0, and
// comparisons and truth tests use the tolerance 1e-10.
//
//   ZExpressionVariables vars;
//   double* x = vars.AddVariable(ZString("x"), 0);
//   std::unique_ptr<ZExpressionNode> tree = ParseExpression(text, vars);
//   *x = 0.25; double y = tree->Evaluate(vars);
//
// Malformed text throws ZException (code 0) with the evaluator's message.
// Nesting and tree depth are bounded, so hostile text cannot exhaust the
// stack while parsing or evaluating.

#include <cstdint>
#include <memory>

#include "base/ZArray.h"
#include "base/ZString.h"
#include "values/ZInlineArray.h"
#include "values/ZValue.h"

class ZExpressionVariables {
public:
    // n variables (at least 0); new ones are unnamed and hold 0.
    void SetCount(int32_t n);
    // Appends a variable holding its own value and returns where that value
    // lives. The address stays valid until the next SetCount or AddVariable
    // moves the records (past 16 variables they move to the heap); ValueAt
    // gives the current one.
    double* AddVariable(const ZString& name, double initial);
    double* ValueAt(int32_t index) { return records[index].target; }
    int32_t Count() const { return records.Count(); }
    // The index of a name (A-Z in any case), or -1.
    int32_t Find(const ZString& name) const { return names.FindNoCase(name); }
    double Read(int32_t index) const { return *records[index].target; }

    ZStringArray names;
    ZInlineArray<ZValueRef<double>, 16> records;
};

class ZExpressionNode {
public:
    virtual ~ZExpressionNode() = default;
    virtual double Evaluate(const ZExpressionVariables& variables) const = 0;
    // Levels of nodes from this one down to its deepest leaf.
    int32_t depth = 1;
};

// The most nested groups, function calls and operator levels a formula may
// have; deeper text throws "Expression '{0}' could not be completely parsed.".
constexpr int32_t kMaxExpressionDepth = 256;

// Parses the text (blanks removed first) against the variables' names; an
// unknown name counts as 0. The caller owns the tree.
std::unique_ptr<ZExpressionNode> ParseExpression(const ZString& text, const ZExpressionVariables& variables);
