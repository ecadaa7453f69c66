#include "Check.h"

#include "PasParser.Builder.h"
#include "PasParser.Text.h"
#include "PasParser.Thread.h"
#include "PasParser.Writer.h"

namespace pasparse {

CheckResult ParseSource(std::string_view bytes, const std::string &platform, std::string &xml,
                        bool formatted)
{
    CheckResult result;
    {
        pas::TPasSyntaxTreeBuilder builder;
        builder.AddDefine(pas::Utf8ToUtf16(platform));
        builder.InitDefinesDefinedByCompiler();
        try {
            const std::unique_ptr<pas::TSyntaxNode> root = builder.Run(bytes);
            pas::TSyntaxTreeWriter::WriteXMLUtf8(xml, *root, formatted);
        } catch (const pas::EParserException &e) {
            result = {false, e.Line(), e.Col(), pas::Utf16ToUtf8(e.Message()), {}};
        } catch (const pas::ESyntaxError &e) {
            result = {false, e.PosXY().Y, e.PosXY().X, pas::Utf16ToUtf8(e.Message()), {}};
        }
    }
    return result;
}

CheckResult CheckSource(std::string_view bytes, const std::string &platform, bool keepXml,
                        bool formatted)
{
    CheckResult result;
    pas::RunWithLargeStack([&] {
        std::string xml;
        result = ParseSource(bytes, platform, xml, formatted);
        if (keepXml && result.ok)
            result.xml = std::move(xml);
    });
    return result;
}

std::string FormatResult(const CheckResult &result)
{
    if (result.ok)
        return "OK";
    return "[" + std::to_string(result.line) + ", " + std::to_string(result.column) + "] " +
           result.message;
}

} // namespace pasparse
