#include "uHelper.SyntaxNode.h"

#include "uSerializer.h"

#include "PasParser.Builder.h"
#include "PasParser.Text.h"
#include "PasParser.Writer.h"

namespace ci {

std::string TSyntaxNodeHelper::ParseText(std::u16string_view text, std::string_view platform)
{
    pas::TPasSyntaxTreeBuilder builder;
    builder.AddDefine(pas::Utf8ToUtf16(platform));
    builder.InitDefinesDefinedByCompiler();
    const std::unique_ptr<pas::TSyntaxNode> root = builder.Run(text);
    // Unformatted: only our own reader reads this text, and indentation by depth would make
    // an expression that nests once per operator cost memory with the square of its length.
    return pas::TSyntaxTreeWriter::ToXMLUtf8(*root, false);
}

std::string TSyntaxNodeHelper::ParseText(std::string_view text, std::string_view platform)
{
    return ParseText(std::u16string_view(pas::Utf8ToUtf16(text)), platform);
}

std::string TSyntaxNodeHelper::ParseFile(const std::string &fileName, std::string_view platform)
{
    std::string text;
    if (!TSerializerUtils::LoadString(fileName, text))
        return {};
    return ParseText(std::string_view(text), platform);
}

} // namespace ci
