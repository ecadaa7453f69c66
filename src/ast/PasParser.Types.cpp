/*
 * Gives the printable name of a parse error.
 */
#include "PasParser.Types.h"

#include <array>

namespace pas {

std::string_view ParserErrorName(TpsParseError value)
{
    static constexpr std::array<std::string_view, ParseErrorCount> kNames = {
#define X(name) #name,
        QB_PARSE_ERRORS(X)
#undef X
    };
    // The names come from the same list as the enumerators, so each value indexes its own name.
    return kNames[static_cast<int>(value)];
}

} // namespace pas
