#include "Check.h"

#include "PasParser.Text.h"
#include "PasParser.Thread.h"
#include "PasParser.h"

namespace pasparse {
namespace {

// Thrown by the message handler so that the parse ends at its first error, as it does in
// the tree builder.
struct FirstError {
    int line;
    int column;
    std::u16string message;
};

} // namespace

CheckResult CheckSource(std::string_view bytes, const std::string &platform)
{
    CheckResult result;
    pas::RunWithLargeStack([&] {
        pas::TpsSimplePasPar parser;
        parser.SetOnMessage([](pas::TMessageEventType type, const std::u16string &msg, int x, int y) {
            if (type == pas::TMessageEventType::meError)
                throw FirstError{y, x, msg};
        });
        parser.AddDefine(pas::Utf8ToUtf16(platform));
        parser.InitDefinesDefinedByCompiler();
        try {
            parser.Run(u"", bytes);
        } catch (const FirstError &e) {
            result = {false, e.line, e.column, pas::Utf16ToUtf8(e.message)};
        } catch (const pas::ESyntaxError &e) {
            result = {false, e.PosXY().Y, e.PosXY().X, pas::Utf16ToUtf8(e.Message())};
        }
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
