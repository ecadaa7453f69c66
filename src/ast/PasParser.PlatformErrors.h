#pragma once
// The run-time errors that the parser's collections and checks raise. Their messages reach the
// user inside parser exceptions, so the texts are fixed.

#include <stdexcept>
#include <string_view>

namespace pas {

inline constexpr std::string_view SAssertionFailed = "Assertion failure";
inline constexpr std::string_view SUnbalancedOperation = "Unbalanced stack or queue operation";
inline constexpr std::string_view SGenericItemNotFound = "Item not found";

// A broken internal invariant, such as a missing child or an unbalanced node stack.
class EAssertionFailed : public std::logic_error {
public:
    EAssertionFailed() : std::logic_error(std::string(SAssertionFailed)) {}
};

// Misuse of a list, stack or dictionary: popping an empty stack, looking up a missing key.
class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace pas
