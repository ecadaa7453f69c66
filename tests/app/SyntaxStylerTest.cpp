/*
 * Checks that SystemStylerDefs gives ten styler definitions in a fixed order, each with the names,
 * extensions and lexer language in the table. It also checks the element lists of Pascal and XML.
 * The Basic styler must use Scintilla's built-in VB lexer and, through TCodeEditor, colour "Dim"
 * as a keyword. TSyntaxStyler must emit Changed once for each real colour change and never for a
 * change that alters nothing.
 */
#include "CodeEditor.h"
#include "SyntaxStyler.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintillabase.h>
#include <gtest/gtest.h>

namespace {

TEST(SyntaxStylerTest, TheTenStylersInDeclarationOrder)
{
    struct Row {
        const char *Component, *Description, *Name, *Extensions, *Language;
    };
    const Row rows[] = {
        {"TMSFMXMemoPascalStyler1", "Pascal", "Pascal", "pas;dpr;dpk;dfm;fmx;inc;lpr;lfm;spr;", "Pascal"},
        {"TMSFMXMemoCSSStyler1", "CSS", "Cascading Style Sheets", "css;", "CSS"},
        {"TMSFMXMemoBasicStyler1", "Basic", "MS Visual Basic", "bas;", "Basic"},
        {"TMSFMXMemoJavaScriptStyler1", "JavaScript", "JavaScript", "js;", "JavaScript"},
        {"TMSFMXMemoWebStyler1", "Web", "HTML document", "html;htm;", "HTML"},
        {"TMSFMXMemoXMLStyler1", "XML", "XML Files", "xml;dproj;dproj.local;deployproj;lpi;sproj;dsk;sfm;plist;", "XML"},
        {"TMSFMXMemoSQLStyler1", "SQL", "SQL", "sql;", "SQL"},
        {"TMSFMXMemoCSharpStyler1", "C#", "C# Styler", "cs;", "C#"},
        {"TMSFMXMemoCPPStyler", "C++", "C++ Files", "cpp;h;", "C++"},
        {"TMSFMXMemoJavaStyler", "JavaScript", "Java", "java;", "Java"},
    };
    const auto defs = SystemStylerDefs();
    // The count is checked first, so the loop never reads past the end of rows when the number of
    // definitions changes.
    ASSERT_EQ(defs.size(), std::size(rows));
    for (std::size_t i = 0; i < defs.size(); ++i) {
        TSyntaxStyler styler(defs[i]);
        SCOPED_TRACE(rows[i].Component);
        EXPECT_EQ(styler.ComponentName(), rows[i].Component);
        EXPECT_EQ(styler.Description(), rows[i].Description);
        EXPECT_EQ(styler.StylerName(), rows[i].Name);
        EXPECT_EQ(styler.Extensions(), rows[i].Extensions);
        // The lexer is made with no parent and held by unique_ptr, so each iteration deletes its
        // own lexer.
        std::unique_ptr<QsciLexer> lexer(styler.CreateLexer(nullptr));
        ASSERT_NE(lexer, nullptr);
        EXPECT_STREQ(lexer->language(), rows[i].Language);
        EXPECT_FALSE(styler.AllStyles().empty());
    }
}

TEST(SyntaxStylerTest, ElementsOfPascalAndXml)
{
    // Gathers each element's Info text in the order AllStyles lists them.
    auto infos = [](const TStylerDef &def) {
        QStringList names;
        const TSyntaxStyler styler(def);
        for (const TStylerElement &e : styler.AllStyles())
            names << e.Info;
        return names;
    };
    // Index 0 is Pascal and index 5 is XML, as the order in the first test fixes.
    EXPECT_EQ(infos(SystemStylerDefs()[0]), QStringList({"Pascal Standard Default", "Simple Quote", "Double Quote",
                                                        "Symbols Delimiters", "Multi line comment"}));
    EXPECT_EQ(infos(SystemStylerDefs()[5]), QStringList({"XML Default", "Single quote", "Double Quote", "XML delimiters"}));
}

TEST(SyntaxStylerTest, BasicUsesScintillasVbLexer)
{
    TSyntaxStyler basic(SystemStylerDefs()[2]);
    std::unique_ptr<QsciLexer> lexer(basic.CreateLexer(nullptr));
    // A null lexer() name with the SCLEX_VB id means the lexer is chosen by id, not by name.
    EXPECT_EQ(lexer->lexer(), nullptr);
    EXPECT_EQ(lexer->lexerId(), QsciScintillaBase::SCLEX_VB);
    EXPECT_TRUE(QString::fromLatin1(lexer->keywords(1)).split(' ').contains("dim"));

    // The editor colours "Dim" as a keyword: the lexer compares lower-cased words.
    TCodeEditor editor;
    editor.SetSyntaxStyles(&basic);
    editor.LoadText("Dim x As Integer\n");
    // Colouring from 0 to -1 styles the whole text at once, so the style queries below do not wait
    // on idle-time lexing.
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    // Position 0 is the start of "Dim" and position 4 is "x".
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0), 3); // keyword
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 4), 7); // identifier
}

TEST(SyntaxStylerTest, ColourChangesAreAnnouncedOnce)
{
    TSyntaxStyler styler(SystemStylerDefs()[0]);
    int changes = 0;
    QObject::connect(&styler, &TSyntaxStyler::Changed, [&] { ++changes; });
    const TAlphaColor old = styler.AllStyles()[1].FontColor;
    // The same colour again and index 99, past Pascal's five elements, must both leave changes at
    // 0.
    styler.SetFontColor(1, old);
    styler.SetFontColor(99, 0xFF000000u);
    EXPECT_EQ(changes, 0);
    // XOR with 0xFF flips the low byte, so the colour surely differs; with the Url change this
    // makes two signals.
    styler.SetFontColor(1, old ^ 0xFFu);
    styler.SetColor(TStylerColor::Url, 0xFF010203u);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(styler.Color(TStylerColor::Url), 0xFF010203u);
    EXPECT_STREQ(StylerColorKey(TStylerColor::HighlightBackground), "HighlightStyleBackground");
}

} // namespace
