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

// Builds the tree and hands it to write; the tree is freed before the result is returned.
template <typename Write> CheckResult Parse(std::string_view bytes, const std::string &platform, Write &&write)
{
    try {
        std::unique_ptr<pas::TSyntaxNode> root;
        {
            // The builder goes before the XML is written, and with it its copy of the text.
            pas::TPasSyntaxTreeBuilder builder;
            builder.AddDefine(pas::Utf8ToUtf16(platform));
            builder.InitDefinesDefinedByCompiler();
            root = builder.Run(bytes);
        }
        write(*root);
    } catch (const pas::EParserException &e) {
        return SyntaxError(e.Line(), e.Col(), e.Message());
    } catch (const pas::ESyntaxError &e) {
        return SyntaxError(e.PosXY().Y, e.PosXY().X, e.Message());
    } catch (const std::bad_alloc &) {
        return OutOfMemory();
    }
    return {};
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
    CheckResult result =
        Parse(bytes, platform, [&](const pas::TSyntaxNode &root) { pas::TSyntaxTreeWriter::WriteXMLUtf8(xml, root, formatted); });
    // The text that did not fit goes too, so the next file starts with the memory this one had.
    if (result.outOfMemory)
        std::string().swap(xml);
    return result;
}

CheckResult CheckSource(std::string_view bytes, const std::string &platform, bool keepXml, bool formatted)
{
    CheckResult result;
    pas::RunWithLargeStack([&] {
        std::string xml;
        // Measured before it is written, so that the text is allocated once at its size
        // instead of growing to as much as twice of it.
        result = Parse(bytes, platform,
                       [&](const pas::TSyntaxNode &root) { xml = pas::TSyntaxTreeWriter::ToXMLUtf8(root, formatted); });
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
