/*
 * Checks that formula text parses into a tree with the expected value, or fails with the expected
 * message. Evaluate and Failure build a fresh variable set holding x on each call, so table cases
 * cannot affect one another. Parsing resolves names against that set and evaluation reads the
 * numbers from it, so both steps must get the same one. Tables cover precedence, operators and
 * errors; single tests cover random draws, variable storage and nesting depth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/ZRandom.h"
#include "tests/support/CatchException.h"
#include "values/ZExpression.h"

namespace {

// AddVariable returns the address of the new variable's value, and x is written through it before
// parsing.
double Evaluate(const char* text, double x = 3) {
    ZExpressionVariables vars;
    *vars.AddVariable(ZString("x"), 0) = x;
    std::unique_ptr<ZExpressionNode> tree = ParseExpression(ZString::FromUTF8(text), vars);
    return tree->Evaluate(vars);
}

// The code check is an EXPECT, so a wrong code is reported with its text and the message is still
// returned for comparison.
std::string Failure(const char* text) {
    ZExpressionVariables vars;
    vars.AddVariable(ZString("x"), 3);
    const ZException e =
        testsupport::CatchZException([&] { ParseExpression(ZString::FromUTF8(text), vars); });
    EXPECT_EQ(e.code, 0) << text;
    return e.message.ToStdString();
}

struct Typed {
    const char* text;
    double result;
};

class TypedFormula : public ::testing::TestWithParam<Typed> {};

TEST_P(TypedFormula, Evaluates) {
    EXPECT_DOUBLE_EQ(Evaluate(GetParam().text), GetParam().result) << GetParam().text;
}

// Unary minus binds tighter than ^, so -2^2 is (-2)^2 = 4, and ^ groups from the left, so 2^3^2 is
// 8^2 = 64. Blanks vanish before parsing, which joins 1 2 into 12. The unknown name y reads as 0,
// a bracket left open at the end is accepted, and a zero divisor counts as 1e-10. Equality has a
// tolerance, so 1 and 1.00000000001 match.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedFormula,
    ::testing::Values(Typed{"2*-3", -6}, Typed{"2-3", -1}, Typed{"-(2)", -2}, Typed{"-2^2", 4},
                      Typed{"2^3^2", 64}, Typed{"x*2-1", 5}, Typed{"y+1", 1}, Typed{"SIN(0)", 0},
                      Typed{"sin 0", 0}, Typed{"max(1,2)", 2}, Typed{"1e+5", 100000}, Typed{"(1+2", 3},
                      Typed{"1 2", 12}, Typed{"1/0", 1e10}, Typed{"0.5>0.5", 0}, Typed{"1==1.00000000001", 1},
                      Typed{"X*PI", 3 * 3.141592653589793}, Typed{"2*(3+4)-1", 13},
                      Typed{"x>2 ? 10 : 20", 10}, Typed{"x<2 ? 10 : 20", 20}, Typed{"max(1,2)-1", 1},
                      Typed{"--2", 2}, Typed{"!0+!5", 1}, Typed{"1.5e-1*2", 0.3}, Typed{"2*-x", -6}));

struct Failing {
    const char* text;
    const char* message;
};

class MalformedFormula : public ::testing::TestWithParam<Failing> {};

TEST_P(MalformedFormula, Throws) {
    EXPECT_EQ(Failure(GetParam().text), GetParam().message);
}

// Messages quote the text with its blanks removed, so three spaces are reported as ''. A missing
// argument, as in limit(1,2), counts as an empty expression, yet the whole text is quoted. An
// exponent needs its sign: 1e5 fails while 1e+5 is accepted above.
INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedFormula,
    ::testing::Values(Failing{"sin+1", "Invalid function in 'sin+1'."},
                      Failing{"max1,2)", "Expression 'max1,2)' terminated before ending."},
                      Failing{"1e5", "Invalid floating point number."},
                      Failing{"1)+2", "Expression '1)+2' terminated before ending."},
                      Failing{"", "Expression '' is empty."}, Failing{"   ", "Expression '' is empty."},
                      Failing{"1(2)", "Expression '1(2)' could not be completely parsed."},
                      Failing{"*3", "Not enough arguments for '*' in '*3'."},
                      Failing{"max(1,)", "Expression 'max(1,)' is empty."},
                      Failing{"limit(1,2)", "Expression 'limit(1,2)' is empty."}));

// Every entry of the operator table once, with x = 3.
TEST(ZExpression, EveryOperator) {
    const double ln = std::log(3.0);
    // Arguments outside a function's domain move to its edge: sqrt(-3) gives 0 and ln(0) gives
    // ln(1e-10). A tiny divisor keeps its sign, so 3 / -1e-11 becomes 3 / -1e-10 = -3e10.
    const Typed cases[] = {
        {"-x", -3},
        {"!x", 0},
        {"x+1", 4},
        {"x-1", 2},
        {"x*2", 6},
        {"x/2", 1.5},
        {"x/-0.00000000001", -3e10},
        {"x^2", 9},
        {"x%2", 1},
        {"x%0", std::fmod(3, 1e-10)},
        {"max(x,1)", 3},
        {"min(x,1)", 1},
        {"limit(x,0,2)", 2},
        {"to01(x,1,5)", 0.5},
        {"from01(0.5,1,5)", 3},
        {"tom11(x,1,5)", 0},
        {"fromm11(0,1,5)", 3},
        {"sqrt(-x)", 0},
        {"sqr(x)", 9},
        {"abs(-x)", 3},
        {"exp(x)", std::exp(3)},
        {"sin(x)", std::sin(3)},
        {"cos(x)", std::cos(3)},
        {"tan(x)", std::tan(3)},
        {"sinh(x)", std::sinh(3)},
        {"cosh(x)", std::cosh(3)},
        {"tanh(x)", std::tanh(3)},
        {"inv(x)", 1.0 / 3},
        {"asin(0.5)", std::asin(0.5)},
        {"acos(0.5)", std::acos(0.5)},
        {"atan(x)", std::atan(3)},
        {"ln(x)", ln},
        {"ln(0)", std::log(1e-10)},
        {"log10(1000)", 3},
        {"log(8,2)", 3},
        {"sgn(-x)", -1},
        {"floor(-2.5)", -3},
        {"ceil(2.1)", 3},
        {"round(2.5)", 3},
        {"f01(20)", 0},
        {"f01(20000)", 1},
        {"ffrom01(0.5)", 20 * std::sqrt(1000.0)},
        {"ffrom01limit(2)", 20000},
        {"f01range(100,10,1000)", 0.5},
        {"ffrom01range(0.5,10,1000)", 100},
        {"ffrom01rangelimit(5,10,1000)", 1000},
        {"todb(0.5)", 20 * std::log10(0.5)},
        {"fromdb(-6)", std::pow(10, -6 / 20.0)},
        {"x==3", 1},
        {"x!=3", 0},
        {"x<3", 0},
        {"x<=3", 1},
        {"x>2", 1},
        {"x>=4", 0},
        {"x&&0", 0},
        {"x||0", 1},
        {"x^^1", 0},
        {"0?1:2", 2},
        {"e+ln2+sqrt2", 2.718281828459045 + 0.6931471805599453 + 1.4142135623730951},
    };
    // The tolerance grows with the result: 1e-9 for an expected 0, about 30 for -3e10.
    for (const Typed& c : cases)
        EXPECT_NEAR(Evaluate(c.text), c.result, 1e-9 * (1 + std::fabs(c.result))) << c.text;
}

// A square is computed as a product; it must equal the power function's.
TEST(ZExpression, SquaresMatchThePowerFunction) {
    // The comparison is exact. Squaring 1e200 overflows to infinity on both sides, and equal
    // infinities pass.
    for (double x : {3.0, 0.1, -1.7e-3, 12345.678, 1e200, -0.0}) {
        EXPECT_EQ(Evaluate("x^2", x), std::pow(x, 2.0)) << x;
        EXPECT_EQ(Evaluate("x^3", x), std::pow(x, 3.0)) << x;
        EXPECT_EQ(Evaluate("(x+1)^2.0", x), std::pow(x + 1, 2.0)) << x;
    }
}

TEST(ZExpression, RandDrawsFromTheSharedStateLastArgumentFirst) {
    RandomState.store(12345);
    // A local copy of the seed is stepped, so working out the expected draws takes none from the
    // shared state.
    uint64_t s = 12345;
    // The right operand of "-" is evaluated first, so its rand draws first.
    const uint32_t drawnFirst = StepRandom(s), drawnSecond = StepRandom(s);
    const double expected =
        2 * (drawnSecond * 2.3283064370807974e-10) - 3 * (drawnFirst * 2.3283064370807974e-10);
    EXPECT_DOUBLE_EQ(Evaluate("2*rand(1)-3*rand(1)"), expected);
}

TEST(ZExpression, VariablesAreReadWhenEvaluated) {
    ZExpressionVariables vars;
    // Both pointers stay usable because two records fit inside the object; growing past sixteen
    // would move the records and leave them stale.
    double* x = vars.AddVariable(ZString("x"), 1);
    double* y = vars.AddVariable(ZString("Y"), 2);
    auto tree = ParseExpression(ZString("x*10+y"), vars);
    EXPECT_EQ(tree->Evaluate(vars), 12);
    *x = 5;
    *y = 0.5;
    EXPECT_EQ(tree->Evaluate(vars), 50.5);
    // An outside variable shared by a record.
    double outside = 7;
    // Record 1 is y, the second one added, so the result is 5 * 10 + 7 = 57.
    vars.records[1].target = &outside;
    EXPECT_EQ(tree->Evaluate(vars), 57);
}

// Sixteen records live inside the object; more move to the heap and back,
// keeping their values and their binding to themselves.
TEST(ZExpression, VariableStorageMovesAtSixteen) {
    ZExpressionVariables vars;
    for (int i = 0; i < 16; ++i)
        vars.AddVariable(ZString::FromUTF8("v" + std::to_string(i)), i);
    EXPECT_TRUE(vars.records.IsInner());
    EXPECT_EQ(vars.records.Capacity(), 16);
    // The seventeenth record doubles the capacity on the heap. Records that read their own value
    // must then point at its new address, which the ValueAt checks confirm.
    vars.AddVariable(ZString("v16"), 16);
    EXPECT_FALSE(vars.records.IsInner());
    EXPECT_EQ(vars.records.Capacity(), 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vars.records.Data()) % 32, 0u);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(vars.Read(i), i);
        EXPECT_EQ(vars.ValueAt(i), &vars.records[i].value);
    }
    auto tree = ParseExpression(ZString("v16*100+v3"), vars);
    EXPECT_EQ(tree->Evaluate(vars), 1603);
    vars.SetCount(16);
    vars.records.Compact();
    EXPECT_TRUE(vars.records.IsInner());
    EXPECT_EQ(vars.Count(), 16);
    EXPECT_EQ(vars.names.Count(), 16);
    EXPECT_EQ(vars.Read(15), 15);
    EXPECT_EQ(vars.ValueAt(15), &vars.records[15].value);
    vars.SetCount(0);
    EXPECT_EQ(vars.Find(ZString("v1")), -1);
}

// Deep nesting and long operator chains end in an error, not in a stack
// overflow, while anything within the bound parses.
TEST(ZExpression, NestingIsBounded) {
    // The brackets are never closed, which the parser accepts at the end of the text.
    std::string within(kMaxExpressionDepth - 2, '('), beyond(100000, '(');
    within += "1";
    EXPECT_EQ(Evaluate(within.c_str()), 1);
    // The opening words with their quote take 12 characters and the closing quote with its space
    // takes 2, hence size + 14: the text is quoted in full.
    EXPECT_EQ(Failure(beyond.c_str()).find("could not be completely parsed."), beyond.size() + 14);

    std::string chain = "1";
    for (int i = 0; i < 200; ++i)
        chain += "+1";
    EXPECT_EQ(Evaluate(chain.c_str()), 201);
    std::string longChain = "1";
    for (int i = 0; i < 100000; ++i)
        longChain += "-x";
    EXPECT_NE(Failure(longChain.c_str()).find("could not be completely parsed."), std::string::npos);
    std::string unary(100000, '-');
    unary += "x";
    EXPECT_NE(Failure(unary.c_str()).find("could not be completely parsed."), std::string::npos);
    // These calls never get an argument, yet the depth error must come first, so parsing has to
    // stop on the way down.
    std::string calls;
    for (int i = 0; i < 100000; ++i)
        calls += "sin(";
    EXPECT_NE(Failure(calls.c_str()).find("could not be completely parsed."), std::string::npos);
}

} // namespace
