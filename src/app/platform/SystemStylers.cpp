// The ten stylers of the main window: names, extensions, elements and their first colours.
#include "SyntaxStyler.h"

#include "BasicLexer.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexersql.h>

namespace {

// Colours chosen to read on the light and on the dark editor background alike.
constexpr TAlphaColor Keyword = 0xFF3D7FD6u;
constexpr TAlphaColor Text = 0xFFD08545u;
constexpr TAlphaColor Symbol = 0xFF9A7AB8u;
// CommentGreen is both the first colour of every Multi line comment element and the Comment colour
// in Standard, so line and block comments start out alike; each can be changed apart afterwards.
constexpr TAlphaColor CommentGreen = 0xFF57A64Au;
// NumberColor serves as the Number colour in Standard and as the first colour of the Basic Date
// element.
constexpr TAlphaColor NumberColor = 0xFF2AA198u;
constexpr TAlphaColor Directive = 0xFFB0669Cu;
constexpr TAlphaColor Attribute = 0xFF4FA8A8u;
constexpr TAlphaColor HighlightText = 0xFF000000u;
constexpr TAlphaColor HighlightBack = 0xFFFFE58Au;
constexpr TAlphaColor Url = 0xFF3D7FD6u;

// Standard is in the order of QB_STYLER_COLORS (Comment, Number, Highlight, HighlightBackground,
// Url), since the styler's constructor copies it slot for slot and TStylerColor indexes it;
// reordering one without the other swaps colours.
constexpr TAlphaColor Standard[] = {CommentGreen, NumberColor, HighlightText, HighlightBack, Url};

namespace pascalStyles {
using L = QsciLexerPascal;
// Each array lists the lexer style numbers that one element or list colours; ApplyTo walks them
// one by one, so a style missing from every array keeps the default text colour.
constexpr int Keywords[] = {L::Keyword};
constexpr int Quoted[] = {L::SingleQuotedString, L::UnclosedString};
constexpr int Chars[] = {L::Character};
constexpr int Symbols[] = {L::Operator};
// The preprocessor styles sit in the block comment element, so preprocessor text is drawn in the
// multi-line comment colour.
constexpr int Block[] = {L::Comment, L::CommentParenthesis, L::PreProcessor, L::PreProcessorParenthesis};
constexpr int Comments[] = {L::CommentLine};
constexpr int Numbers[] = {L::Number, L::HexNumber};
// The element order is the order AllStyles shows and the index SetFontColor takes.
constexpr TElementDef Elements[] = {
    {"Pascal Standard Default", Keywords, Keyword},
    {"Simple Quote", Quoted, Text},
    {"Double Quote", Chars, Text},
    {"Symbols Delimiters", Symbols, Symbol},
    {"Multi line comment", Block, CommentGreen},
};
} // namespace pascalStyles

namespace css {
using L = QsciLexerCSS;
constexpr int Selectors[] = {L::Tag, L::ClassSelector, L::IDSelector, L::PseudoClass,
                             L::UnknownPseudoClass, L::PseudoElement, L::Attribute};
constexpr int Properties[] = {L::CSS1Property, L::CSS2Property, L::CSS3Property, L::UnknownProperty};
constexpr int Values[] = {L::Value, L::Important, L::Variable};
constexpr int AtRules[] = {L::AtRule, L::MediaRule};
constexpr int Double[] = {L::DoubleQuotedString};
constexpr int Single[] = {L::SingleQuotedString};
constexpr int Symbols[] = {L::Operator};
// CSS has no number list: its def passes an empty span, so ApplyTo gives no CSS style the Number
// colour.
constexpr int Comments[] = {L::Comment};
constexpr TElementDef Elements[] = {
    {"CSS Selectors", Selectors, Keyword},  {"CSS Properties", Properties, Attribute},
    {"CSS Values", Values, Text},           {"At-rules", AtRules, Directive},
    {"Double Quote", Double, Text},         {"Simple Quote", Single, Text},
    {"Symbols Delimiters", Symbols, Symbol},
};
} // namespace css

namespace vb {
using L = TBasicLexer;
// All four keyword sets take one colour, as one element.
constexpr int Keywords[] = {L::Keyword, L::Keyword2, L::Keyword3, L::Keyword4};
constexpr int Strings[] = {L::String, L::UnclosedString};
constexpr int Symbols[] = {L::Operator};
constexpr int Directives[] = {L::Preprocessor};
constexpr int Dates[] = {L::Date};
// Every Basic comment style, block and doc ones included, takes the Comment colour, so the Basic
// styler has no multi-line comment element.
constexpr int Comments[] = {L::Comment, L::CommentBlock, L::DocLine, L::DocBlock};
constexpr int Numbers[] = {L::Number, L::HexNumber, L::BinNumber};
constexpr TElementDef Elements[] = {
    {"Basic Standard Default", Keywords, Keyword}, {"Double Quote", Strings, Text},
    {"Symbols Delimiters", Symbols, Symbol},       {"Preprocessor", Directives, Directive},
    {"Date", Dates, NumberColor},
};
} // namespace vb

// The C family: C++, C#, Java and JavaScript share QScintilla's C++ lexer styles.
namespace cfamily {
using L = QsciLexerCPP;
// These arrays serve all four C-family element lists and the shared Comments and Numbers, so
// changing one changes every language that uses it.
constexpr int Keywords[] = {L::Keyword, L::KeywordSet2, L::GlobalClass};
constexpr int Single[] = {L::SingleQuotedString};
// Every string form the lexer tells apart, verbatim, raw and triple-quoted included, falls in
// Double Quote.
constexpr int Double[] = {L::DoubleQuotedString, L::UnclosedString, L::VerbatimString,
                          L::RawString, L::TripleQuotedVerbatimString};
constexpr int Symbols[] = {L::Operator};
constexpr int Block[] = {L::Comment, L::CommentDoc, L::CommentDocKeyword};
constexpr int Directives[] = {L::PreProcessor, L::PreProcessorComment};
constexpr int Regex[] = {L::Regex};
constexpr int Comments[] = {L::CommentLine, L::CommentLineDoc};
constexpr int Numbers[] = {L::Number};
constexpr TElementDef CppElements[] = {
    {"C++ Standard Default", Keywords, Keyword}, {"Simple Quote", Single, Text},
    {"Double Quote", Double, Text},              {"Symbols Delimiters", Symbols, Symbol},
    {"Multi line comment", Block, CommentGreen}, {"Preprocessor", Directives, Directive},
};
constexpr TElementDef CSharpElements[] = {
    {"C# Standard Default", Keywords, Keyword},  {"Simple Quote", Single, Text},
    {"Double Quote", Double, Text},              {"Symbols Delimiters", Symbols, Symbol},
    {"Multi line comment", Block, CommentGreen}, {"Preprocessor", Directives, Directive},
};
// Java has no Preprocessor element, so those styles keep the default colour under the Java styler.
constexpr TElementDef JavaElements[] = {
    {"Java Standard Default", Keywords, Keyword}, {"Simple Quote", Single, Text},
    {"Double Quote", Double, Text},               {"Symbols Delimiters", Symbols, Symbol},
    {"Multi line comment", Block, CommentGreen},
};
// JavaScript swaps Preprocessor for a Regular Expression element, drawn at first in the Directive
// colour.
constexpr TElementDef JavaScriptElements[] = {
    {"JavaScript Standard Default", Keywords, Keyword}, {"Simple Quote", Single, Text},
    {"Double Quote", Double, Text},                     {"Symbols Delimiters", Symbols, Symbol},
    {"Multi line comment", Block, CommentGreen},        {"Regular Expression", Regex, Directive},
};
} // namespace cfamily

namespace web {
using L = QsciLexerHTML;
// XMLTagEnd counts as a tag here but as a delimiter in the XML styler below.
constexpr int Tags[] = {L::Tag, L::UnknownTag, L::XMLTagEnd};
constexpr int Attributes[] = {L::Attribute, L::UnknownAttribute, L::HTMLValue};
constexpr int Double[] = {L::HTMLDoubleQuotedString};
constexpr int Single[] = {L::HTMLSingleQuotedString};
constexpr int Entities[] = {L::Entity};
constexpr int Symbols[] = {L::OtherInTag, L::XMLStart, L::XMLEnd};
// Script keywords are an element apart from HTML Tags, though they start in the same Keyword
// colour.
constexpr int Scripts[] = {L::JavaScriptKeyword, L::JavaScriptWord};
// Embedded script and SGML comments join HTML comments under the one Comment colour.
constexpr int Comments[] = {L::HTMLComment, L::JavaScriptComment, L::JavaScriptCommentLine,
                            L::JavaScriptCommentDoc, L::SGMLComment};
constexpr int Numbers[] = {L::HTMLNumber, L::JavaScriptNumber};
constexpr TElementDef Elements[] = {
    {"HTML Tags", Tags, Keyword},          {"HTML Attributes", Attributes, Attribute},
    {"Double Quote", Double, Text},        {"Simple Quote", Single, Text},
    {"Entities", Entities, Directive},     {"Symbols Delimiters", Symbols, Symbol},
    {"Script Keywords", Scripts, Keyword},
};
} // namespace web

namespace xml {
using L = QsciLexerHTML;
// The XML lexer uses the HTML lexer's style numbers; tags, attributes, entities and CDATA all fall
// in XML Default.
constexpr int Tags[] = {L::Tag, L::UnknownTag, L::Attribute, L::UnknownAttribute, L::Entity, L::CDATA};
constexpr int Single[] = {L::HTMLSingleQuotedString};
constexpr int Double[] = {L::HTMLDoubleQuotedString};
constexpr int Delimiters[] = {L::OtherInTag, L::XMLTagEnd, L::XMLStart, L::XMLEnd};
constexpr int Comments[] = {L::HTMLComment};
constexpr int Numbers[] = {L::HTMLNumber};
constexpr TElementDef Elements[] = {
    {"XML Default", Tags, Keyword},
    {"Single quote", Single, Text},
    {"Double Quote", Double, Text},
    {"XML delimiters", Delimiters, Symbol},
};
} // namespace xml

namespace sql {
using L = QsciLexerSQL;
constexpr int Keywords[] = {L::Keyword, L::PlusKeyword, L::KeywordSet5, L::KeywordSet6};
constexpr int Single[] = {L::SingleQuotedString};
constexpr int Double[] = {L::DoubleQuotedString, L::QuotedIdentifier};
constexpr int Symbols[] = {L::Operator, L::QuotedOperator};
constexpr int Block[] = {L::Comment, L::CommentDoc};
// Hash and plus comments count as line comments under the Comment colour; only the block forms are
// an element.
constexpr int Comments[] = {L::CommentLine, L::CommentLineHash, L::PlusComment};
constexpr int Numbers[] = {L::Number};
constexpr TElementDef Elements[] = {
    {"SQL Standard Default", Keywords, Keyword}, {"Simple Quote", Single, Text},
    {"Double Quote", Double, Text},              {"Symbols Delimiters", Symbols, Symbol},
    {"Multi line comment", Block, CommentGreen},
};
} // namespace sql

// A C array member cannot be initialised from another array, so the macro spells out Standard's
// five entries for each def's Colors.
#define QB_COLORS {Standard[0], Standard[1], Standard[2], Standard[3], Standard[4]}

// Each def gives the component name, description, styler name, semicolon-ended extension list,
// lexer kind, elements, comment styles, number styles and colours; the array order is the order
// SystemStylerDefs hands out.
constexpr TStylerDef Defs[] = {
    {"TMSFMXMemoPascalStyler1", "Pascal", "Pascal", "pas;dpr;dpk;dfm;fmx;inc;lpr;lfm;spr;",
     TLexerKind::Pascal, pascalStyles::Elements, pascalStyles::Comments, pascalStyles::Numbers, QB_COLORS},
    {"TMSFMXMemoCSSStyler1", "CSS", "Cascading Style Sheets", "css;", TLexerKind::Css,
     css::Elements, css::Comments, {}, QB_COLORS},
    {"TMSFMXMemoBasicStyler1", "Basic", "MS Visual Basic", "bas;", TLexerKind::Basic,
     vb::Elements, vb::Comments, vb::Numbers, QB_COLORS},
    {"TMSFMXMemoJavaScriptStyler1", "JavaScript", "JavaScript", "js;", TLexerKind::JavaScript,
     cfamily::JavaScriptElements, cfamily::Comments, cfamily::Numbers, QB_COLORS},
    {"TMSFMXMemoWebStyler1", "Web", "HTML document", "html;htm;", TLexerKind::Html,
     web::Elements, web::Comments, web::Numbers, QB_COLORS},
    {"TMSFMXMemoXMLStyler1", "XML", "XML Files",
     "xml;dproj;dproj.local;deployproj;lpi;sproj;dsk;sfm;plist;", TLexerKind::Xml, xml::Elements,
     xml::Comments, xml::Numbers, QB_COLORS},
    {"TMSFMXMemoSQLStyler1", "SQL", "SQL", "sql;", TLexerKind::Sql, sql::Elements, sql::Comments,
     sql::Numbers, QB_COLORS},
    {"TMSFMXMemoCSharpStyler1", "C#", "C# Styler", "cs;", TLexerKind::CSharp,
     cfamily::CSharpElements, cfamily::Comments, cfamily::Numbers, QB_COLORS},
    {"TMSFMXMemoCPPStyler", "C++", "C++ Files", "cpp;h;", TLexerKind::Cpp, cfamily::CppElements,
     cfamily::Comments, cfamily::Numbers, QB_COLORS},
    {"TMSFMXMemoJavaStyler", "JavaScript", "Java", "java;", TLexerKind::Java,
     cfamily::JavaElements, cfamily::Comments, cfamily::Numbers, QB_COLORS},
};

#undef QB_COLORS

} // namespace

// Defs has static storage, so the span and each TSyntaxStyler's reference into it stay valid for
// the program's life.
std::span<const TStylerDef> SystemStylerDefs()
{
    return Defs;
}
