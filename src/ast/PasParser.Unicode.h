#pragma once
// Character classes the lexer needs beyond ASCII, from a table compiled into the program.

namespace pas {

bool IsUnicodeLetter(char16_t c);
bool IsUnicodeDigit(char16_t c);

} // namespace pas
