#pragma once
// First step of reading a unit: the Pascal parser turns the source text into a syntax tree and
// writes it as syntax-tree XML. Parses recurse deeply, so the caller runs them on a thread with
// a large stack (pas::RunWithLargeStack, or the engine's worker threads).

#include "PasParser.Cancel.h"

#include <string>
#include <string_view>

namespace ci {

class TSyntaxNodeHelper {
public:
    TSyntaxNodeHelper() = delete;

    // The syntax-tree XML (UTF-8, unformatted) of the text, parsed with the platform name as a
    // conditional symbol besides the compiler's fixed ones. A syntax error raises the parser's
    // exception (pas::EParserException, or pas::ESyntaxError for a text that ends too early).
    // Once the cancel flag is set, the parse and the writing stop soon with
    // pas::EParseCancelled.
    static std::string ParseText(std::u16string_view text, std::string_view platform,
                                 const pas::TCancelFlag *cancel = nullptr);
    // The same for UTF-8 text.
    static std::string ParseText(std::string_view text, std::string_view platform,
                                 const pas::TCancelFlag *cancel = nullptr);
    // The file is read with TSerializerUtils::LoadString; empty when it cannot be read.
    static std::string ParseFile(const std::string &fileName, std::string_view platform,
                                 const pas::TCancelFlag *cancel = nullptr);
};

} // namespace ci
