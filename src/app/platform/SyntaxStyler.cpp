/*
 * Turns a static TStylerDef into an editable styler and colours QScintilla lexers from it. The
 * constructor copies the def's element colours and extra colours, and the setters change those
 * copies and signal Changed. CreateLexer and ApplyTo then give an editor a lexer in the current
 * colours. Names, lexer kind and the comment and number styles stay read from the def.
 */
#include "SyntaxStyler.h"

#include "BasicLexer.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercsharp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>

// Keys lists the settings names in the X-macro's order, the same order that numbers the enum, so
// an enum value indexes its own name: Number is 1 and gives NumberStyle.
const char *StylerColorKey(TStylerColor color)
{
    static constexpr const char *Keys[] = {
#define QB_STYLER_COLOR_KEY(name, key) key,
        QB_STYLER_COLORS(QB_STYLER_COLOR_KEY)
#undef QB_STYLER_COLOR_KEY
    };
    return Keys[static_cast<std::size_t>(color)];
}

// The def is kept by reference, so it must outlive the styler; the static system definitions do.
TSyntaxStyler::TSyntaxStyler(const TStylerDef &def, QObject *parent)
    : QObject(parent), FDef(def), FComponentName(QString::fromLatin1(def.ComponentName)),
      FDescription(QString::fromLatin1(def.Description)), FStylerName(QString::fromLatin1(def.StylerName)),
      FExtensions(QString::fromLatin1(def.Extensions))
{
    setObjectName(FComponentName);
    for (const TElementDef &e : def.Elements)
        FElements.push_back({QString::fromLatin1(e.Info), e.FontColor, e.LexerStyles});
    std::copy(std::begin(def.Colors), std::end(def.Colors), std::begin(FColors));
}

// An index past the element list is ignored, and Changed fires only when the colour really
// differs.
void TSyntaxStyler::SetFontColor(std::size_t element, TAlphaColor color)
{
    if (element >= FElements.size() || FElements[element].FontColor == color)
        return;
    FElements[element].FontColor = color;
    emit Changed();
}

TAlphaColor TSyntaxStyler::Color(TStylerColor which) const
{
    return FColors[static_cast<std::size_t>(which)];
}

void TSyntaxStyler::SetColor(TStylerColor which, TAlphaColor color)
{
    TAlphaColor &slot = FColors[static_cast<std::size_t>(which)];
    if (slot == color)
        return;
    slot = color;
    emit Changed();
}

void TSyntaxStyler::AddAutoCompletionWords(const QStringList &words)
{
    FListAuto += words;
}

// The final nullptr is reached only by a value outside the enumerators.
QsciLexer *TSyntaxStyler::CreateLexer(QObject *parent) const
{
    switch (FDef.Lexer) {
    case TLexerKind::Pascal: return new QsciLexerPascal(parent);
    case TLexerKind::Css: return new QsciLexerCSS(parent);
    case TLexerKind::Basic: return new TBasicLexer(parent);
    case TLexerKind::JavaScript: return new QsciLexerJavaScript(parent);
    case TLexerKind::Html: return new QsciLexerHTML(parent);
    case TLexerKind::Xml: return new QsciLexerXML(parent);
    case TLexerKind::Sql: return new QsciLexerSQL(parent);
    case TLexerKind::CSharp: return new QsciLexerCSharp(parent);
    case TLexerKind::Cpp: return new QsciLexerCPP(parent);
    case TLexerKind::Java: return new QsciLexerJava(parent);
    }
    return nullptr;
}

void TSyntaxStyler::ApplyTo(QsciLexer &lexer, const QFont &font, TAlphaColor textColor, TAlphaColor paper) const
{
    lexer.setDefaultFont(font);
    lexer.setDefaultColor(ToQColor(textColor));
    lexer.setDefaultPaper(ToQColor(paper));
    // Style -1 sets every style at once, giving a base that the loops below then override.
    lexer.setFont(font, -1);
    lexer.setColor(ToQColor(textColor), -1);
    lexer.setPaper(ToQColor(paper), -1);
    for (const TStylerElement &e : FElements)
        for (int style : e.LexerStyles)
            lexer.setColor(ToQColor(e.FontColor), style);
    // Comments and numbers are coloured after the elements, so a style listed in both takes the
    // comment or number colour.
    for (int style : FDef.CommentStyles)
        lexer.setColor(ToQColor(Color(TStylerColor::Comment)), style);
    for (int style : FDef.NumberStyles)
        lexer.setColor(ToQColor(Color(TStylerColor::Number)), style);
}
