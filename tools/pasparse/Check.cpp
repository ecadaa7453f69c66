#include "Check.h"

#include "PasParser.Builder.h"
#include "PasParser.Text.h"
#include "PasParser.Thread.h"
#include "PasParser.Writer.h"

namespace pasparse {

CheckResult ParseSource(std::string_view bytes, const std::string &platform, bool keepXml,
                        bool formatted)
{
    CheckResult result;
    {
        pas::TPasSyntaxTreeBuilder builder;
        builder.AddDefine(pas::Utf8ToUtf16(platform));
        builder.InitDefinesDefinedByCompiler();
        try {
            const std::unique_ptr<pas::TSyntaxNode> root = builder.Run(bytes);
            if (keepXml) {
                result.xml = pas::TSyntaxTreeWriter::ToXMLUtf8(*root, formatted);
            } else {
                // A run over many files writes each document over the last one's memory
                // instead of fetching fresh pages for every file.
                thread_local std::string scratch;
                pas::TSyntaxTreeWriter::WriteXMLUtf8(scratch, *root, formatted);
            }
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
    pas::RunWithLargeStack([&] { result = ParseSource(bytes, platform, keepXml, formatted); });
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
