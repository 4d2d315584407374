/*
 * Turns an infix formula into a tree of nodes that computes its value from a set of variables.
 * ParseExpression strips whitespace and runs Parser, where Parse reads one group, the Read methods
 * cut out tokens, Apply looks them up in kOperators and Reduce folds waiting operators into nodes.
 * A variable is kept as an index, so the variables must be added before parsing and hold their
 * positions for Evaluate. Syntax errors leave as ZException, but an unknown name counts as 0.
 */
#include "values/ZExpression.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/ZException.h"
#include "base/ZFormatter.h"
#include "base/ZRandom.h"

// --- Variables ---

void ZExpressionVariables::SetCount(int32_t n) {
    if (n < 0) n = 0;
    records.Resize(n);
    while (names.Count() > n)
        names.RemoveAt(names.Count() - 1);
    while (names.Count() < n)
        names.Add(ZString());
}

double* ZExpressionVariables::AddVariable(const ZString& name, double initial) {
    names.Add(name);
    ZValueRef<double>& record = records.Add(ZValueRef<double>());
    record.value = initial;
    // Set on the stored record, not on the temporary passed to Add, because target must point at
    // that record's own value.
    record.target = &record.value;
    record.valid = false;
    return record.target;
}

namespace {

constexpr double kTolerance = 1e-10;

double Limit(double x, double low, double high) {
    return x < low ? low : (x > high ? high : x);
}
// Zero, negative and NaN arguments are raised to 1e-10, so the result never falls below about
// -23.03. todb(0) therefore gives -23.0259 * 8.6859 = -200 instead of minus infinity.
double SafeLn(double x) {
    return std::log(x > kTolerance ? x : kTolerance);
}
bool IsTrue(double x) {
    return std::fabs(x) >= kTolerance;
}

// The factor is 1 / 0xFFFFFFFF, so the largest draw would give exactly a; it is folded to 0 to
// keep the result below a positive a.
double Random(double a) {
    const uint32_t r = NextRandom();
    return a * (r == 0xFFFFFFFFu ? 0.0 : r * 2.3283064370807974e-10);
}

// --- The operator table, in search order ---

using Function = double (*)(double a, double b, double c);

// A lower precedence binds tighter. function marks entries that need bracketed arguments, and
// apply takes three doubles whatever the arity, with 0 passed for the unused ones.
struct Operator {
    const char* name;
    int32_t arity;
    int32_t precedence;
    bool function;
    Function apply;
};

#define TZ_OP(body) [](double a, double b, double c) -> double { return (void)a, (void)b, (void)c, (body); }

// Apply takes the first usable entry whose name matches, ignoring case. && and || share one
// precedence and group from the left, so a||b&&c is (a||b)&&c. A divisor nearer to zero than 1e-10
// is replaced by 1e-10, or -1e-10 if negative, so 1/0 is 1e10.
const Operator kOperators[] = {
    {"-", 1, 0, false, TZ_OP(-a)},
    {"!", 1, 0, false, TZ_OP(std::fabs(a) < kTolerance ? 1.0 : 0.0)},
    {"+", 2, 40, false, TZ_OP(a + b)},
    {"-", 2, 40, false, TZ_OP(a - b)},
    {"*", 2, 30, false, TZ_OP(a* b)},
    {"/", 2, 30, false, TZ_OP(a / (std::fabs(b) < kTolerance ? (b < 0 ? -kTolerance : kTolerance) : b))},
    {"^", 2, 20, false, TZ_OP(std::pow(a, b))},
    {"%", 2, 20, false, TZ_OP(std::fmod(a, b > kTolerance ? b : kTolerance))},
    {"max", 2, 10, true, TZ_OP(a > b ? a : b)},
    {"min", 2, 10, true, TZ_OP(a < b ? a : b)},
    {"limit", 3, 10, true, TZ_OP(std::fmax(std::fmin(a, c), b))},
    {"to01", 3, 10, true, TZ_OP(Limit((a - b) / (c - b), 0, 1))},
    {"from01", 3, 10, true, TZ_OP(Limit(b + (c - b) * a, b, c))},
    {"tom11", 3, 10, true, TZ_OP(2 * Limit((a - b) / (c - b), 0, 1) - 1)},
    {"fromm11", 3, 10, true, TZ_OP(Limit(b + (c - b) * (0.5 * a + 0.5), b, c))},
    {"sqrt", 1, 10, true, TZ_OP(std::sqrt(a > 0 ? a : 0.0))},
    {"sqr", 1, 10, true, TZ_OP(a* a)},
    {"abs", 1, 10, true, TZ_OP(std::fabs(a))},
    {"exp", 1, 10, true, TZ_OP(std::exp(a))},
    {"sin", 1, 10, true, TZ_OP(std::sin(a))},
    {"cos", 1, 10, true, TZ_OP(std::cos(a))},
    {"tan", 1, 10, true, TZ_OP(std::tan(a))},
    {"sinh", 1, 10, true, TZ_OP(std::sinh(a))},
    {"cosh", 1, 10, true, TZ_OP(std::cosh(a))},
    {"tanh", 1, 10, true, TZ_OP(std::tanh(a))},
    {"inv", 1, 10, true, TZ_OP(1 / a)},
    {"asin", 1, 10, true, TZ_OP(std::asin(a))},
    {"acos", 1, 10, true, TZ_OP(std::acos(a))},
    {"atan", 1, 10, true, TZ_OP(std::atan(a))},
    {"ln", 1, 10, true, TZ_OP(SafeLn(a))},
    {"log10", 1, 10, true, TZ_OP(std::log10(a > kTolerance ? a : kTolerance))},
    {"log", 2, 10, true, TZ_OP(SafeLn(a) / SafeLn(b))},
    {"sgn", 1, 10, true, TZ_OP(a == 0 ? 0.0 : (a < 0 ? -1.0 : 1.0))},
    {"floor", 1, 10, true, TZ_OP(std::floor(a))},
    {"ceil", 1, 10, true, TZ_OP(std::ceil(a))},
    {"round", 1, 10, true, TZ_OP(std::floor(a + 0.5))},
    {"rand", 1, 10, true, TZ_OP(Random(a))},
    {"f01", 1, 10, true, TZ_OP(Limit(SafeLn(a) * 0.14476482730108395 - 0.4336766652213271, 0, 1))},
    {"ffrom01", 1, 10, true, TZ_OP(std::exp(a * 6.907755278982137 + 2.995732273553991))},
    {"ffrom01limit", 1, 10, true,
     TZ_OP(std::exp(Limit(a * 6.907755278982137 + 2.995732273553991, 2.995732273553991, 9.903487552536127)))},
    {"f01range", 3, 10, true, TZ_OP(Limit((SafeLn(a) - SafeLn(b)) / (SafeLn(c) - SafeLn(b)), 0, 1))},
    {"ffrom01range", 3, 10, true, TZ_OP(std::exp(SafeLn(b) + (SafeLn(c) - SafeLn(b)) * a))},
    {"ffrom01rangelimit", 3, 10, true,
     TZ_OP(std::exp(Limit(SafeLn(b) + (SafeLn(c) - SafeLn(b)) * a, SafeLn(b), SafeLn(c))))},
    {"todb", 1, 10, true, TZ_OP(SafeLn(a) * 8.685889638065037)},
    {"fromdb", 1, 10, true, TZ_OP(std::exp(a * 0.11512925464970228))},
    {"==", 2, 50, false, TZ_OP(std::fabs(a - b) < kTolerance ? 1.0 : 0.0)},
    {"!=", 2, 50, false, TZ_OP(std::fabs(a - b) >= kTolerance ? 1.0 : 0.0)},
    {"<", 2, 50, false, TZ_OP(a < b - kTolerance ? 1.0 : 0.0)},
    {"<=", 2, 50, false, TZ_OP(a <= b + kTolerance ? 1.0 : 0.0)},
    {">", 2, 50, false, TZ_OP(a > b + kTolerance ? 1.0 : 0.0)},
    {">=", 2, 50, false, TZ_OP(a >= b - kTolerance ? 1.0 : 0.0)},
    {"&&", 2, 60, false, TZ_OP(IsTrue(a) && IsTrue(b) ? 1.0 : 0.0)},
    {"||", 2, 60, false, TZ_OP(IsTrue(a) || IsTrue(b) ? 1.0 : 0.0)},
    {"^^", 2, 60, false, TZ_OP(IsTrue(a) != IsTrue(b) ? 1.0 : 0.0)},
    {"?", 0, 100, false, nullptr},
    {":", 3, 100, false, TZ_OP(IsTrue(a) ? b : c)},
};
#undef TZ_OP

// Must equal the number of unary entries at the head of the table. Apply skips them where an
// operand has just been read, so that - finds its binary entry.
constexpr int32_t kUnaryEntries = 2;

const struct {
    const char* name;
    double value;
} kConstants[] = {{"pi", 3.141592653589793},
                  {"e", 2.718281828459045},
                  {"ln2", 0.6931471805599453},
                  {"sqrt2", 1.4142135623730951}};

// --- Nodes ---

class ConstantNode final : public ZExpressionNode {
public:
    explicit ConstantNode(double v) : value(v) {}
    double Evaluate(const ZExpressionVariables&) const override { return value; }
    double value;
};

class VariableNode final : public ZExpressionNode {
public:
    explicit VariableNode(int32_t i) : index(i) {}
    double Evaluate(const ZExpressionVariables& variables) const override { return variables.Read(index); }
    int32_t index;
};

class OperatorNode : public ZExpressionNode {
public:
    explicit OperatorNode(const Operator& op) : entry(op) {}
    const Operator& entry;
    std::unique_ptr<ZExpressionNode> children[3];
};

// Every argument, the last first, then the function: the order in which
// "rand" draws is part of the result. One class per arity keeps the
// evaluation free of loops.
template <int Arity> class OperatorNodeOf final : public OperatorNode {
public:
    using OperatorNode::OperatorNode;
    // The right operands go into locals first because C++ leaves the order of argument evaluation
    // open. Nothing is short-circuited: both sides of && and both branches of a conditional are
    // computed, including their rand draws.
    double Evaluate(const ZExpressionVariables& variables) const override {
        if constexpr (Arity == 1) {
            return entry.apply(children[0]->Evaluate(variables), 0, 0);
        } else if constexpr (Arity == 2) {
            const double b = children[1]->Evaluate(variables);
            return entry.apply(children[0]->Evaluate(variables), b, 0);
        } else {
            const double c = children[2]->Evaluate(variables);
            const double b = children[1]->Evaluate(variables);
            return entry.apply(children[0]->Evaluate(variables), b, c);
        }
    }
};

// a^2 as a * a: the same number the power function gives (both round the
// exact square once), without its cost.
class SquareNode final : public OperatorNode {
public:
    using OperatorNode::OperatorNode;
    double Evaluate(const ZExpressionVariables& variables) const override {
        const double a = children[0]->Evaluate(variables);
        return a * a;
    }
};

// The shortcut needs an exponent that is itself a constant node of 2; 1+1 still goes through pow.
// The constant is kept as the second child but not evaluated.
std::unique_ptr<OperatorNode> MakeOperatorNode(const Operator& op, const ZExpressionNode* exponent) {
    if (std::strcmp(op.name, "^") == 0 && dynamic_cast<const ConstantNode*>(exponent) &&
        static_cast<const ConstantNode*>(exponent)->value == 2.0)
        return std::make_unique<SquareNode>(op);
    if (op.arity == 1) return std::make_unique<OperatorNodeOf<1>>(op);
    if (op.arity == 2) return std::make_unique<OperatorNodeOf<2>>(op);
    return std::make_unique<OperatorNodeOf<3>>(op);
}

using NodePtr = std::unique_ptr<ZExpressionNode>;

// --- The parser ---

bool IsDigit(ZChar c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(ZChar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

class Parser {
public:
    Parser(const ZString& source, const ZExpressionVariables& vars) : text(source), variables(vars) {}

    // One group: from pos to the end, a ")" or a "," (pos moves past it).
    NodePtr Parse(int32_t& pos, int32_t depth);

    [[noreturn]] void Fail(const char* format) const {
        throw ZException(ZString(), ZFormatter(ZString::FromNarrow(format)).Arg(text), 0);
    }

    const ZString& text;
    const ZExpressionVariables& variables;

private:
    struct Group {
        std::vector<NodePtr> operands;
        std::vector<const Operator*> operators;
        bool afterOperator = false;
    };
    void Reduce(Group& g, int32_t precedence, bool tolerant) const;
    void Push(Group& g, NodePtr node) const;
    void ReadNumber(Group& g, int32_t& pos) const;
    void ReadName(Group& g, int32_t& pos, int32_t depth);
    void ReadOperatorToken(Group& g, int32_t& pos, int32_t depth);
    // A name or symbol: a table entry, a variable, or 0.
    void Apply(Group& g, const ZString& token, int32_t& pos, int32_t depth);
};

// Evaluate recurses once per level, so deep trees are refused here. That takes no brackets: a+a+a
// leans left and grows by a level with each operator.
void Parser::Push(Group& g, NodePtr node) const {
    if (node->depth > kMaxExpressionDepth) Fail("Expression '{0}' could not be completely parsed.");
    g.operands.push_back(std::move(node));
    g.afterOperator = false;
}

// Folds waiting operators that bind at least as tightly as the given precedence. In 1+2*3-4 the *
// (30) leaves + (40) waiting; the - then folds 2*3 and 1+6, and the end of the group folds 7-4.
// Equal precedences fold too, so 2^3^2 is 8^2 = 64.
void Parser::Reduce(Group& g, int32_t precedence, bool tolerant) const {
    while (!g.operators.empty() && g.operators.back()->precedence <= precedence) {
        const Operator& op = *g.operators.back();
        if ((int32_t)g.operands.size() < op.arity) {
            // In !-a the ! still lacks its operand when - arrives, so it stays on the stack. At
            // the end of a group nothing may be missing.
            if (tolerant && op.arity < 2) return;
            throw ZException(ZString(),
                             ZFormatter(ZString("Not enough arguments for '{0}' in '{1}'."))
                                 .Arg(ZString::FromNarrow(op.name))
                                 .Arg(text),
                             0);
        }
        const size_t first = g.operands.size() - op.arity;
        std::unique_ptr<OperatorNode> node =
            MakeOperatorNode(op, op.arity == 2 ? g.operands[first + 1].get() : nullptr);
        for (int32_t i = 0; i < op.arity; ++i) {
            node->children[i] = std::move(g.operands[first + i]);
            if (node->children[i]->depth + 1 > node->depth) node->depth = node->children[i]->depth + 1;
        }
        g.operands.resize(first);
        g.operators.pop_back();
        const bool after = g.afterOperator;
        Push(g, std::move(node));
        g.afterOperator = after; // reducing reads no new operand
    }
}

void Parser::ReadNumber(Group& g, int32_t& pos) const {
    const int32_t start = pos;
    if (text.CharAt(pos) == '-') ++pos;
    while (IsDigit(text.CharAt(pos)) || text.CharAt(pos) == '.')
        ++pos;
    if (text.CharAt(pos) == 'e' || text.CharAt(pos) == 'E') {
        const ZChar sign = text.CharAt(pos + 1);
        // An exponent must carry its sign: 1e+5 is read, 1e5 fails.
        if (sign != '+' && sign != '-') Fail("Invalid floating point number.");
        pos += 2;
        while (IsDigit(text.CharAt(pos)))
            ++pos;
    }
    Push(g, std::make_unique<ConstantNode>(text.Mid(start, pos - start).ToDouble()));
}

void Parser::ReadName(Group& g, int32_t& pos, int32_t depth) {
    const int32_t start = pos;
    while (IsLetter(text.CharAt(pos)) || IsDigit(text.CharAt(pos)))
        ++pos;
    const ZString name = text.Mid(start, pos - start);
    // Constants are tried before the table and the variables, so a variable called e or pi cannot
    // be reached by name.
    for (const auto& constant : kConstants) {
        if (name.CompareNoCase(ZTextRef(constant.name, (int32_t)std::strlen(constant.name))) == 0) {
            Push(g, std::make_unique<ConstantNode>(constant.value));
            return;
        }
    }
    Apply(g, name, pos, depth);
}

// The first character is taken unconditionally, the rest up to one that can begin an operand or a
// comma. That splits *- into * and -, but keeps != whole because = does not end a token.
void Parser::ReadOperatorToken(Group& g, int32_t& pos, int32_t depth) {
    const int32_t start = pos++;
    for (ZChar c = text.CharAt(pos); pos < text.Length(); c = text.CharAt(++pos))
        if (IsLetter(c) || IsDigit(c) || c == '!' || c == '(' || c == '-' || c == ',') break;
    Apply(g, text.Mid(start, pos - start), pos, depth);
}

void Parser::Apply(Group& g, const ZString& token, int32_t& pos, int32_t depth) {
    const bool unaryPlace = g.operands.empty() || g.afterOperator;
    for (int32_t k = 0; k < (int32_t)std::size(kOperators); ++k) {
        const Operator& op = kOperators[k];
        if (k < kUnaryEntries && !unaryPlace) continue;
        if (token.CompareNoCase(ZTextRef(op.name, (int32_t)std::strlen(op.name))) != 0) continue;
        Reduce(g, op.precedence, true);
        // ? has arity 0 and is never stacked: it only folds the condition, and the later :
        // collects the condition and both branches. Chains group to the left, so a?b:c?d:e is
        // (a?b:c)?d:e.
        if (op.arity > 0) g.operators.push_back(&op);
        g.afterOperator = true;
        if (!op.function) return;
        if (text.CharAt(pos) != '(') Fail("Invalid function in '{0}'.");
        ++pos;
        // Each argument is parsed as a group of its own, so its operators cannot mix with those
        // waiting here. The function is already on the stack and is folded by a later Reduce.
        for (int32_t i = 0; i < op.arity; ++i)
            Push(g, Parse(pos, depth + 1));
        return;
    }
    const int32_t index = variables.Find(token);
    if (index >= 0)
        Push(g, std::make_unique<VariableNode>(index));
    else
        Push(g, std::make_unique<ConstantNode>(0.0));
}

NodePtr Parser::Parse(int32_t& pos, int32_t depth) {
    // Bounds the parser's own recursion. Nested brackets around a single number add no node depth,
    // so Push would not notice them.
    if (depth > kMaxExpressionDepth) Fail("Expression '{0}' could not be completely parsed.");
    Group g;
    while (pos < text.Length()) {
        const ZChar c = text.CharAt(pos);
        if (c == '(') {
            ++pos;
            Push(g, Parse(pos, depth + 1));
        } else if (c == ')' || c == ',') {
            ++pos;
            // After an operator, a - before a digit belongs to the number, as in 3*-2. In 3-2 it
            // is the binary operator, and at the start of a group it goes through the unary entry.
            break;
        } else if (IsDigit(c) || (c == '-' && g.afterOperator && IsDigit(text.CharAt(pos + 1)))) {
            ReadNumber(g, pos);
        } else if (IsLetter(c)) {
            ReadName(g, pos, depth);
        } else {
            ReadOperatorToken(g, pos, depth);
        }
    }
    // 65535 exceeds every precedence in the table, so all waiting operators are folded and a
    // missing operand is an error.
    Reduce(g, 65535, false);
    if (g.operands.empty()) Fail("Expression '{0}' is empty.");
    if (g.operands.size() > 1) Fail("Expression '{0}' could not be completely parsed.");
    return std::move(g.operands.back());
}

} // namespace

std::unique_ptr<ZExpressionNode> ParseExpression(const ZString& source,
                                                 const ZExpressionVariables& variables) {
    // No branch of Parse skips blanks, so they are removed first; 1 2 thus reads as 12. This copy
    // must outlive parser, which holds only a reference to it.
    ZString text = source;
    text.RemoveWhitespace();
    Parser parser(text, variables);
    int32_t pos = 0;
    NodePtr root = parser.Parse(pos, 1);
    // A ) or , with no opening bracket ends the outermost group early, as in 1)+2, where pos stops
    // at 2 of 4.
    if (pos < text.Length()) parser.Fail("Expression '{0}' terminated before ending.");
    return root;
}
