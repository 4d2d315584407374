/*
 * Builds the seven character sets from one class that pairs a test function with a kinds code. The
 * objects are private to this file, and callers reach them through the ZCharSet references at the
 * end.
 */
#include "base/ZCharSet.h"

namespace {

constexpr bool IsDigit(ZChar c) {
    return c >= '0' && c <= '9';
}
// Plain ASCII ranges, so accented letters are rejected whatever the locale.
constexpr bool IsLetter(ZChar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

class PredicateSet final : public ZCharSet {
public:
    using Predicate = bool (*)(ZChar);
    // Nothing ties the code to the test: after changing which characters a set accepts, check its
    // kinds value too.
    constexpr PredicateSet(Predicate test, uint8_t kinds) : test_(test), kinds_(kinds) {}
    bool Contains(ZChar ch) const override { return test_(ch); }
    uint8_t GetKinds() const override { return kinds_; }

private:
    Predicate test_;
    uint8_t kinds_;
};

// constinit has the set built at compile time, so static initialisers elsewhere can already use
// it.
constinit const PredicateSet kAll([](ZChar) { return true; }, 23);
constinit const PredicateSet kLetters([](ZChar c) { return IsLetter(c); }, 1);
constinit const PredicateSet
    kText([](ZChar c) { return IsLetter(c) || IsDigit(c) || c == ' ' || c == ',' || c == '-' || c == '.'; },
          7);
constinit const PredicateSet kAlnum([](ZChar c) { return IsLetter(c) || IsDigit(c); }, 3);
constinit const PredicateSet
    kHex([](ZChar c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }, 10);
// Tests one character at a time, not the form of a number: every character of "1-2-" passes.
constinit const PredicateSet kInteger([](ZChar c) { return IsDigit(c) || c == '-'; }, 2);
constinit const PredicateSet kNumber([](ZChar c) { return IsDigit(c) || c == ',' || c == '-' || c == '.'; },
                                     6);

} // namespace

// Taking the address of a reference gives the set object itself, so pointers to the same set
// compare equal.
const ZCharSet& AllCharacters = kAll;
const ZCharSet& Letters = kLetters;
const ZCharSet& TextCharacters = kText;
const ZCharSet& Alphanumerics = kAlnum;
const ZCharSet& HexDigits = kHex;
const ZCharSet& IntegerCharacters = kInteger;
const ZCharSet& NumberCharacters = kNumber;
