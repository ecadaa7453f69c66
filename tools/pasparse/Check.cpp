#include "Check.h"

#include "PasParser.Builder.h"
#include "PasParser.Text.h"
#include "PasParser.Thread.h"
#include "PasParser.Writer.h"

#include <new>

namespace pasparse {
namespace {

CheckResult SyntaxError(int line, int column, const std::u16string &message)
{
    CheckResult result;
    result.ok = false;
    result.line = line;
    result.column = column;
    result.message = pas::Utf16ToUtf8(message);
    return result;
}

} // namespace

CheckResult OutOfMemory()
{
    CheckResult result;
    result.ok = false;
    result.message = "out of memory";
    result.outOfMemory = true;
    return result;
}

CheckResult ParseSource(std::string_view bytes, const std::string &platform, std::string &xml, bool formatted)
{
    try {
        pas::TPasSyntaxTreeBuilder builder;
        builder.AddDefine(pas::Utf8ToUtf16(platform));
        builder.InitDefinesDefinedByCompiler();
        const std::unique_ptr<pas::TSyntaxNode> root = builder.Run(bytes);
        pas::TSyntaxTreeWriter::WriteXMLUtf8(xml, *root, formatted);
    } catch (const pas::EParserException &e) {
        return SyntaxError(e.Line(), e.Col(), e.Message());
    } catch (const pas::ESyntaxError &e) {
        return SyntaxError(e.PosXY().Y, e.PosXY().X, e.Message());
    } catch (const std::bad_alloc &) {
        // The tree is gone by now; the text that did not fit goes too, so the next file
        // starts with the memory this one had.
        std::string().swap(xml);
        return OutOfMemory();
    }
    return {};
}

CheckResult CheckSource(std::string_view bytes, const std::string &platform, bool keepXml, bool formatted)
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
    if (result.outOfMemory)
        return result.message;
    return "[" + std::to_string(result.line) + ", " + std::to_string(result.column) + "] " +
           result.message;
}

} // namespace pasparse
