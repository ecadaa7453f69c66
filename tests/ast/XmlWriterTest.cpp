/*
 * Checks the exact XML text that TSyntaxTreeWriter makes from hand-built trees, and the XMLEncode
 * escaping it relies on. Most tests read the UTF-16 result through Formatted or Unformatted, which
 * convert it to UTF-8 with S. Other tests compare the UTF-8 writers with that UTF-8 form: on odd
 * text, with attributes in a changing order, into a reused output string, and on trees deep enough
 * that recursion would overflow a small thread stack.
 */
#include "PasParser.Writer.h"
#include "TreeTestUtil.h"

#include <gtest/gtest.h>

using namespace pas;
using namespace treetest;

namespace {

std::string Formatted(const TSyntaxNode &root)
{
    // true asks for a line break after every element and two spaces of indent per depth level.
    return S(TSyntaxTreeWriter::ToXML(root, true));
}

std::string Unformatted(const TSyntaxNode &root)
{
    return S(TSyntaxTreeWriter::ToXML(root, false));
}

// A UNIT at 1:1 named U holding an INTERFACE from 2:1 to 3:1.
std::unique_ptr<TSyntaxNode> SmallUnit()
{
    auto unit = std::make_unique<TSyntaxNode>(ntUnit);
    unit->SetLine(1);
    unit->SetCol(1);
    unit->SetAttribute(anName, u"U");
    // A TCompoundSyntaxNode is written with begin_line, begin_col, end_line and end_col instead of
    // line and col.
    auto *section = unit->AddChild(std::make_unique<TCompoundSyntaxNode>(ntInterface));
    section->SetLine(2);
    section->SetCol(1);
    section->SetEndLine(3);
    section->SetEndCol(1);
    return unit;
}

TEST(XmlWriter, FormattedDocument)
{
    // A childless element closes itself with "/>", and the formatted document ends with a line
    // break.
    EXPECT_EQ(Formatted(*SmallUnit()),
              "<?xml version=\"1.0\"?>\n"
              "<UNIT line=\"1\" col=\"1\" name=\"U\">\n"
              "  <INTERFACE begin_line=\"2\" begin_col=\"1\" end_line=\"3\" end_col=\"1\"/>\n"
              "</UNIT>\n");
}

TEST(XmlWriter, UnformattedDocument)
{
    // Unformatted text keeps only the line break after the declaration and has none at the end.
    EXPECT_EQ(Unformatted(*SmallUnit()),
              "<?xml version=\"1.0\"?>\n"
              "<UNIT line=\"1\" col=\"1\" name=\"U\">"
              "<INTERFACE begin_line=\"2\" begin_col=\"1\" end_line=\"3\" end_col=\"1\"/>"
              "</UNIT>");
}

TEST(XmlWriter, SingleNode)
{
    TSyntaxNode node(ntEmptyStatement);
    // Line and col are written even when never set, as 0.
    EXPECT_EQ(Formatted(node), "<?xml version=\"1.0\"?>\n<EMPTYSTATEMENT line=\"0\" col=\"0\"/>\n");
    EXPECT_EQ(Unformatted(node), "<?xml version=\"1.0\"?>\n<EMPTYSTATEMENT line=\"0\" col=\"0\"/>");
}

TEST(XmlWriter, ValuedNodes)
{
    TSyntaxNode root(ntExpression);
    // A TValuedSyntaxNode writes value even when empty, before its other attributes. A plain NAME,
    // as in IndentationByDepth, has no value attribute.
    root.AddChild(std::make_unique<TValuedSyntaxNode>(ntName));
    auto *literal = root.AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral));
    literal->SetValue(u"a'b\"c&<>");
    literal->SetAttribute(anType, u"string");
    // Negative positions are written with their minus sign.
    literal->SetLine(-1);
    literal->SetCol(-1);
    EXPECT_EQ(Formatted(root),
              "<?xml version=\"1.0\"?>\n"
              "<EXPRESSION line=\"0\" col=\"0\">\n"
              "  <NAME line=\"0\" col=\"0\" value=\"\"/>\n"
              "  <LITERAL line=\"-1\" col=\"-1\" value=\"a&apos;b&quot;c&amp;&lt;&gt;\" "
              "type=\"string\"/>\n"
              "</EXPRESSION>\n");
}

TEST(XmlWriter, CompoundLeftByAnErrorWritesZeroEnd)
{
    TCompoundSyntaxNode method(ntMethod);
    method.SetLine(4);
    method.SetCol(3);
    method.SetAttribute(anKind, u"procedure");
    method.SetAttribute(anName, u"P");
    // Without SetEndLine and SetEndCol the end attributes are still written, as 0.
    EXPECT_EQ(Unformatted(method),
              "<?xml version=\"1.0\"?>\n<METHOD begin_line=\"4\" begin_col=\"3\" end_line=\"0\" "
              "end_col=\"0\" name=\"P\" kind=\"procedure\"/>");
}

TEST(XmlWriter, AttributeOrderFollowsTheMapAndChangesWithClone)
{
    TSyntaxNode decl(ntTypeDecl);
    decl.SetAttribute(anName, u"TFoo");
    decl.SetAttribute(anForwarded, u"true");
    // forwarded comes out before name here, but name before kind below. The order is that of the
    // node's attribute storage, not the order of the SetAttribute calls.
    EXPECT_EQ(Unformatted(decl), "<?xml version=\"1.0\"?>\n"
                                 "<TYPEDECL line=\"0\" col=\"0\" forwarded=\"true\" name=\"TFoo\"/>");

    TSyntaxNode method(ntMethod);
    method.SetAttribute(anKind, u"function");
    method.SetAttribute(anName, u"F");
    EXPECT_EQ(Unformatted(method), "<?xml version=\"1.0\"?>\n"
                                   "<METHOD line=\"0\" col=\"0\" name=\"F\" kind=\"function\"/>");
    // The clone writes the same two attributes as kind then name, so the order can differ between
    // equal trees.
    EXPECT_EQ(Unformatted(*method.Clone()),
              "<?xml version=\"1.0\"?>\n<METHOD line=\"0\" col=\"0\" kind=\"function\" name=\"F\"/>");
}

TEST(XmlWriter, IndentationByDepth)
{
    TSyntaxNode root(ntUnit);
    TSyntaxNode *a = root.AddChild(ntImplementation);
    TSyntaxNode *b = a->AddChild(ntStatements);
    b->AddChild(ntIdentifier)->AddChild(ntName);
    b->AddChild(ntEmptyStatement);
    a->AddChild(ntEmptyStatement);
    EXPECT_EQ(Formatted(root), "<?xml version=\"1.0\"?>\n"
                               "<UNIT line=\"0\" col=\"0\">\n"
                               "  <IMPLEMENTATION line=\"0\" col=\"0\">\n"
                               "    <STATEMENTS line=\"0\" col=\"0\">\n"
                               "      <IDENTIFIER line=\"0\" col=\"0\">\n"
                               "        <NAME line=\"0\" col=\"0\"/>\n"
                               "      </IDENTIFIER>\n"
                               "      <EMPTYSTATEMENT line=\"0\" col=\"0\"/>\n"
                               "    </STATEMENTS>\n"
                               "    <EMPTYSTATEMENT line=\"0\" col=\"0\"/>\n"
                               "  </IMPLEMENTATION>\n"
                               "</UNIT>\n");
}

TEST(XmlWriter, NodeToXmlAppends)
{
    std::u16string builder = u"[";
    // NodeToXML appends to the given text without a declaration. The start node gets no indent,
    // and in formatted form it is still followed by a line break.
    TSyntaxTreeWriter::NodeToXML(builder, *SmallUnit()->ChildNodes()[0], true);
    EXPECT_EQ(S(builder), "[<INTERFACE begin_line=\"2\" begin_col=\"1\" end_line=\"3\" "
                          "end_col=\"1\"/>\n");
    std::string utf8 = "[";
    TSyntaxTreeWriter::NodeToXMLUtf8(utf8, *SmallUnit(), false);
    // substr(22) drops the 22 characters of "<?xml version=\"1.0\"?>\n", so NodeToXMLUtf8 must
    // append exactly the document body.
    EXPECT_EQ(utf8, "[" + Unformatted(*SmallUnit()).substr(22));
}

TEST(XmlWriter, EveryElementName)
{
    for (int i = 0; i < SyntaxNodeTypeCount; ++i) {
        const auto typ = static_cast<TSyntaxNodeType>(i);
        TSyntaxNode node(typ);
        // The NAME child forces separate opening and closing tags for every node type.
        node.AddChild(ntName);
        std::string upper;
        // The element name is SyntaxNodeName shifted from 'a'..'z' to 'A'..'Z', character by
        // character.
        for (char c : SyntaxNodeName(typ))
            upper += static_cast<char>(c - 'a' + 'A');
        EXPECT_EQ(Unformatted(node), "<?xml version=\"1.0\"?>\n<" + upper +
                                         " line=\"0\" col=\"0\"><NAME line=\"0\" col=\"0\"/></" +
                                         upper + ">");
    }
}

TEST(XmlEncode, Characters)
{
    // Only the five characters ' " & < > are replaced, and existing entities are escaped again, so
    // "&amp;" becomes "&amp;amp;".
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"", u""},
        {u"plain", u"plain"},
        {u"a'b\"c&<>", u"a&apos;b&quot;c&amp;&lt;&gt;"},
        {u"&amp;", u"&amp;amp;"},
        {u"\"\"", u"&quot;&quot;"},
        // Control characters, line breaks and non-ASCII text pass unchanged.
        {u"\x01\t\r\nÄ€\xD83D\xDE00\xD800", u"\x01\t\r\nÄ€\xD83D\xDE00\xD800"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(XMLEncode(input), expected) << S(input);
}

// The UTF-8 writer produces exactly the UTF-8 form of the UTF-16 text.
TEST(XmlWriter, Utf8TextEqualsUtf16Text)
{
    TSyntaxNode root(ntUnit);
    root.SetAttribute(anName, u"Ünït");
    root.SetAttribute(anPath, u"dir\\file 'x'.pas");
    auto *literal = root.AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral));
    // The literal mixes a surrogate pair, lone surrogates and the code points 0x7F/0x80,
    // 0x7FF/0x800 and 0xFFFF, at which UTF-8 changes length. Whatever the conversion does with
    // them, both writers must agree.
    literal->SetValue(u"€ \xD83D\xDE00 lone \xDC00\xD800 end <&> \x7F\x80\u07FF\u0800\uFFFF");
    auto *method = root.AddChild(std::make_unique<TCompoundSyntaxNode>(ntMethod));
    method->SetLine(-1);
    method->SetCol(2147483647);
    method->SetEndLine(-2147483647 - 1);
    // Every attribute name gets a value with a quote and i copies of 'ä', so escaping and
    // non-ASCII text are exercised in each attribute.
    for (int i = 0; i < AttributeNameCount; ++i)
        method->SetAttribute(static_cast<TAttributeName>(i), u"v\"" + std::u16string(i, u'ä'));
    // Each of the 5000 apostrophes grows to "&apos;", which makes a long escaped run.
    method->AddChild(ntIdentifier)->SetAttribute(anName, std::u16string(5000, u'\''));
    for (bool formatted : {true, false})
        EXPECT_EQ(TSyntaxTreeWriter::ToXMLUtf8(root, formatted),
                  Utf16ToUtf8(TSyntaxTreeWriter::ToXML(root, formatted)));
    // The smallest int must print as -2147483648.
    EXPECT_NE(TSyntaxTreeWriter::ToXMLUtf8(root, true).find("end_line=\"-2147483648\""),
              std::string::npos);
}

// Writing into a string that held a longer document before leaves exactly the new document,
// whether the text fits the old memory or outgrows it.
TEST(XmlWriter, WriteIntoReusedStringReplacesItsContent)
{
    TSyntaxNode big(ntUnit);
    for (int i = 0; i < 2000; ++i)
        big.AddChild(ntIdentifier)->SetAttribute(anName, u"name<" + std::u16string(i % 7, u'\x00e9'));
    const std::unique_ptr<TSyntaxNode> smallTree = SmallUnit();
    const TSyntaxNode &small = *smallTree;
    // Small, then big, then small checks writing into memory that is too small and into memory
    // that is too large. "stale" must be replaced, not appended to as with NodeToXMLUtf8.
    for (bool formatted : {true, false}) {
        std::string out = "stale";
        TSyntaxTreeWriter::WriteXMLUtf8(out, small, formatted);
        EXPECT_EQ(out, TSyntaxTreeWriter::ToXMLUtf8(small, formatted));
        TSyntaxTreeWriter::WriteXMLUtf8(out, big, formatted);
        EXPECT_EQ(out, TSyntaxTreeWriter::ToXMLUtf8(big, formatted));
        TSyntaxTreeWriter::WriteXMLUtf8(out, small, formatted);
        EXPECT_EQ(out, TSyntaxTreeWriter::ToXMLUtf8(small, formatted));
    }
}

std::size_t Occurrences(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    // The next search starts one past the last match, so overlapping matches are counted too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// 100,000 nested elements are written on a thread with a small stack.
TEST(XmlWriter, DeepTreeWithoutRecursion)
{
    // The work runs on a 512 KiB stack, and failures are thrown so that RunOnSmallStack rethrows
    // them on the test thread.
    RunOnSmallStack([] {
        const auto root = NestedChain(100000);
        const std::string utf8 = TSyntaxTreeWriter::ToXMLUtf8(*root, false);
        if (utf8 != Utf16ToUtf8(TSyntaxTreeWriter::ToXML(*root, false)))
            throw std::runtime_error("writers differ");
        if (utf8.find("<STATEMENTS line=\"99999\" col=\"0\"/></STATEMENTS>") == std::string::npos ||
            Occurrences(utf8, "</STATEMENTS>") != 99998 ||
            !utf8.ends_with("</STATEMENTS></UNIT>"))
            throw std::runtime_error("wrong nesting");
    });
    // Formatted text grows with the square of the depth, so it is checked less deep.
    const auto root = NestedChain(2000);
    const std::string text = TSyntaxTreeWriter::ToXMLUtf8(*root, true);
    // The deepest STATEMENTS sits 1999 levels below UNIT, so 3998 spaces of indent; its parent
    // closes one level up.
    EXPECT_NE(text.find("\n" + std::string(2 * 1999, ' ') + "<STATEMENTS line=\"1999\" col=\"0\"/>\n" +
                        std::string(2 * 1998, ' ') + "</STATEMENTS>\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("\n  </STATEMENTS>\n</UNIT>\n"));
    // The count is one line for the declaration, an opening and a closing line for UNIT and each
    // of the 1998 outer STATEMENTS (2 × 1999), and one line for the self-closed deepest
    // STATEMENTS, each ending in a line break.
    EXPECT_EQ(Occurrences(text, "\n"), 1 + 2 * 1999u + 1);
}

} // namespace
