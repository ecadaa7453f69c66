#include "uHelper.SyntaxNode.h"

#include "uSerializer.h"

#include "PasParser.Builder.h"
#include "PasParser.Text.h"
#include "PasParser.Writer.h"

#include <memory>

namespace ci {
namespace {

// The builder goes when the tree is built, and with it its copy of the text, so that the
// text and the XML are never held at the same time.
std::unique_ptr<pas::TSyntaxNode> BuildTree(std::u16string_view text, std::string_view platform,
                                            const pas::TCancelFlag *cancel)
{
    pas::TPasSyntaxTreeBuilder builder;
    builder.AddDefine(pas::Utf8ToUtf16(platform));
    builder.InitDefinesDefinedByCompiler();
    builder.SetCancelFlag(cancel);
    return builder.Run(text);
}

std::unique_ptr<pas::TSyntaxNode> BuildTree(std::string_view text, std::string_view platform,
                                            const pas::TCancelFlag *cancel)
{
    const std::u16string wide = pas::Utf8ToUtf16(text);
    return BuildTree(std::u16string_view(wide), platform, cancel);
}

// Unformatted: only our own reader reads this text, and indentation by depth would make an
// expression that nests once per operator cost memory with the square of its length.
std::string WriteXml(const pas::TSyntaxNode &root, const pas::TCancelFlag *cancel)
{
    return pas::TSyntaxTreeWriter::ToXMLUtf8(root, false, cancel);
}

} // namespace

std::string TSyntaxNodeHelper::ParseText(std::u16string_view text, std::string_view platform,
                                         const pas::TCancelFlag *cancel)
{
    return WriteXml(*BuildTree(text, platform, cancel), cancel);
}

std::string TSyntaxNodeHelper::ParseText(std::string_view text, std::string_view platform,
                                         const pas::TCancelFlag *cancel)
{
    return WriteXml(*BuildTree(text, platform, cancel), cancel);
}

std::string TSyntaxNodeHelper::ParseFile(const std::string &fileName, std::string_view platform,
                                         const pas::TCancelFlag *cancel)
{
    std::unique_ptr<pas::TSyntaxNode> root;
    {
        std::string text;
        if (!TSerializerUtils::LoadString(fileName, text))
            return {};
        root = BuildTree(std::string_view(text), platform, cancel);
    }
    return WriteXml(*root, cancel);
}

} // namespace ci
