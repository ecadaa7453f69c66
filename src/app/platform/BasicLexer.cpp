/*
 * Gives QScintilla what it needs to drive Scintilla's built-in VB lexer: the lexer id, a single
 * keyword set in lower case, and readable names for the lexer's style numbers.
 */
#include "BasicLexer.h"

#include <Qsci/qsciscintillabase.h>
#include <iterator>

int TBasicLexer::lexerId() const
{
    return QsciScintillaBase::SCLEX_VB;
}

const char *TBasicLexer::keywords(int set) const
{
    // The lexer compares lower-cased words.
    if (set == 1)
        return "addhandler addressof alias and andalso as boolean byref byte byval call case catch "
               "cbool cbyte cchar cdate cdbl cdec char cint class clng cobj const continue csbyte "
               "cshort csng cstr ctype cuint culng cushort date decimal declare default delegate "
               "dim directcast do double each else elseif end endif enum erase error event exit "
               "false finally for friend function get gettype global gosub goto handles if "
               "implements imports in inherits integer interface is isnot let lib like long loop "
               "me mod module mustinherit mustoverride mybase myclass namespace narrowing new next "
               "not nothing notinheritable notoverridable object of on operator option optional or "
               "orelse overloads overridable overrides paramarray partial private property "
               "protected public raiseevent readonly redim rem removehandler resume return sbyte "
               "select set shadows shared short single static step stop string structure sub "
               "synclock then throw to true try trycast typeof uinteger ulong ushort using variant "
               "wend when while widening with withevents writeonly xor";
    return nullptr;
}

QString TBasicLexer::description(int style) const
{
    // The names follow the style numbers 0 to 22 of TBasicLexer's enum, so a style indexes its own
    // name.
    static constexpr const char *Names[] = {
        "Default", "Comment", "Number", "Keyword", "String", "Preprocessor", "Operator",
        "Identifier", "Date", "Unclosed string", "Keyword set 2", "Keyword set 3",
        "Keyword set 4", "Constant", "Inline assembler", "Label", "Error", "Hexadecimal number",
        "Binary number", "Block comment", "Documentation line", "Documentation block",
        "Documentation keyword",
    };
    // A style outside the table gives an empty string instead of reading past the array.
    if (style < 0 || style >= static_cast<int>(std::size(Names)))
        return {};
    return QString::fromLatin1(Names[style]);
}
