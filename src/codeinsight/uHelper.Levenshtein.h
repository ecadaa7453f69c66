#pragma once
// The edit-distance test that filters completion entries by the typed prefix. It lives with the
// code-intelligence library, which needs it, and the editor uses it from here.

#include <string>
#include <string_view>

namespace ci {

// Whether the typed text matches the name, both UTF-8, ignoring case. A text shorter than
// maximum + 1 characters must be a prefix of the name; a longer one may lie up to maximum
// insertions, deletions or substitutions away from the whole name. An empty name never matches.
// Lengths and comparisons count UTF-16 code units.
bool LevenshteinDistanceCheck(std::string_view text, std::string_view name, int maximum);

// The text in UTF-16, upper-cased character by character with the simple Unicode mappings
// (a character whose upper case is several characters, such as ß, stays as it is).
std::u16string UpperCaseUtf16(std::string_view text);

} // namespace ci
