// Pascal text to tokens, as `pasparse --tokens` reads a file: the tokens, junk included, cover
// the text in order without overlap, and the only gaps are the include directives "{$I name}"
// that the lexer passes over; the scan ends, and skipping junk only ever moves forward.
// (Places are only computed: a token that spans lines has a negative column by design.)

#include "FuzzCheck.h"

#include "PasParser.Lexer.h"
#include "PasParser.Text.h"

#include <string>

namespace {

bool IsIncludeDirective(std::u16string_view text)
{
    if (text.size() < 3 || text.substr(0, 2) != u"{$")
        return false;
    return text[2] == u'I' || text[2] == u'i';
}

void InitLexer(pas::TpsPasLex &lexer, const std::u16string &text)
{
    lexer.AddDefine(u"MSWINDOWS");
    lexer.InitDefinesDefinedByCompiler();
    lexer.SetOrigin(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = qbfuzz::Bytes(data, size);
    pas::TextEncoding encoding;
    const std::size_t bom = pas::DetectByteOrderMark(bytes, encoding);
    const std::u16string text = pas::DecodeBytes(bytes.substr(bom), encoding);
    // The lexer takes the text up to its first #0.
    const std::size_t length = std::min(text.find(u'\0'), text.size());

    pas::TpsPasLex lexer;
    InitLexer(lexer, text);
    std::size_t end = 0;
    for (;;) {
        const auto start = static_cast<std::size_t>(lexer.TokenPos());
        qbfuzz::Require(start >= end, "tokens do not overlap");
        qbfuzz::Require(start == end || IsIncludeDirective(std::u16string_view(text).substr(end, start - end)),
                        "only an include directive lies between two tokens");
        (void)lexer.PosXY();
        if (lexer.TokenID() == pas::ptNull) {
            qbfuzz::Require(start == length, "the scan ends at the end of the text");
            break;
        }
        qbfuzz::Require(lexer.TokenLen() > 0, "every token but the last has text");
        end = start + static_cast<std::size_t>(lexer.TokenLen());
        lexer.Next();
    }

    pas::TpsPasLex noJunk;
    InitLexer(noJunk, text);
    if (noJunk.IsJunk())
        noJunk.NextNoJunk();
    int last = -1;
    while (noJunk.TokenID() != pas::ptNull) {
        qbfuzz::Require(noJunk.TokenPos() > last, "skipping junk moves forward");
        last = noJunk.TokenPos();
        noJunk.NextNoJunk();
    }
    return 0;
}
