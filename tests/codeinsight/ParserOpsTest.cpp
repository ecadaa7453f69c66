// The node-walking operations and the loaders on hand-made syntax-tree XML, for the shapes the
// parser does not produce on its own.

#include "uParser.h"
#include "uUnit.h"

#include <gtest/gtest.h>

using namespace ci;

namespace {

// A parse failure is recorded as a test failure, but the root of the document is still returned.
// The node points into the document, so the document must outlive it.
pugi::xml_node Load(pugi::xml_document &document, const char *xml)
{
    EXPECT_TRUE(document.load_string(xml));
    return document.document_element();
}

// Each node becomes "element:name", for example "M:a". A node without a name attribute gives an
// empty part after the colon.
std::vector<std::string> ElementNames(const TXMLNodeList &nodes)
{
    std::vector<std::string> names;
    for (const pugi::xml_node node : nodes)
        names.emplace_back(std::string(node.name()) + ":" + node.attribute("name").value());
    return names;
}

// FindChild takes one child name per path step and follows only the first match at each step.
TEST(ParserOps, FindChildFollowsThePath)
{
    pugi::xml_document document;
    const pugi::xml_node root = Load(document, R"(<A><B name="1"/><B name="2"><C name="c"/></B></A>)");
    pugi::xml_node found;
    EXPECT_FALSE(TParser::FindChild(pugi::xml_node(), {"B"}, found));
    // The first B has no C: the path does not go on to a later B.
    EXPECT_FALSE(TParser::FindChild(root, {"B", "C"}, found));
    // After the failed walk, found is still null.
    EXPECT_FALSE(found);
    ASSERT_TRUE(TParser::FindChild(root, {"B"}, found));
    EXPECT_STREQ(found.attribute("name").value(), "1");
    // An empty path succeeds and yields the start node itself.
    EXPECT_TRUE(TParser::FindChild(root, {}, found));
    EXPECT_EQ(found, root);
}

// A null node returns false and leaves out unchanged. An existing node with a missing attribute
// returns true and writes an empty string.
TEST(ParserOps, StringAttributes)
{
    pugi::xml_document document;
    const pugi::xml_node root = Load(document, R"(<A name="x"><B/></A>)");
    std::string out = "old";
    EXPECT_FALSE(TParser::SetAttribute(pugi::xml_node(), "name", out));
    EXPECT_EQ(out, "old");
    EXPECT_TRUE(TParser::SetAttribute(root, "missing", out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(TParser::SetAttribute(root, "name", out));
    EXPECT_EQ(out, "x");
    out = "old";
    // A path that finds nothing returns false and leaves out unchanged. A found node without the
    // attribute clears out.
    EXPECT_FALSE(TParser::FindAndSetAttribute(root, {"C"}, "name", out));
    EXPECT_EQ(out, "old");
    EXPECT_TRUE(TParser::FindAndSetAttribute(root, {"B"}, "name", out));
    EXPECT_EQ(out, "");
}

// xml is the document, value is the expected result, and raises marks a case that must throw
// EReaderError.
struct IntegerCase {
    const char *xml;
    std::int32_t value;
    bool raises;
};

class IntegerAttributes : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerAttributes, DecimalOrError)
{
    pugi::xml_document document;
    const pugi::xml_node root = Load(document, GetParam().xml);
    // Starting at 77 shows whether the call wrote the output.
    std::int32_t out = 77;
    if (GetParam().raises) {
        EXPECT_THROW(TParser::SetAttribute(root, "v", out), EReaderError);
    } else {
        EXPECT_TRUE(TParser::SetAttribute(root, "v", out));
        EXPECT_EQ(out, GetParam().value);
    }
}

// A missing attribute gives -1 and succeeds. Plain decimals with at most one leading sign are
// accepted. Empty text, letters, trailing characters, a leading space, a double sign and
// 99999999999 all throw; the last one exceeds the int32 maximum of 2147483647.
INSTANTIATE_TEST_SUITE_P(Table, IntegerAttributes,
                         ::testing::Values(IntegerCase{R"(<A/>)", -1, false}, IntegerCase{R"(<A v="12"/>)", 12, false},
                                           IntegerCase{R"(<A v="0"/>)", 0, false}, IntegerCase{R"(<A v="-3"/>)", -3, false},
                                           IntegerCase{R"(<A v="+4"/>)", 4, false}, IntegerCase{R"(<A v=""/>)", 0, true},
                                           IntegerCase{R"(<A v="abc"/>)", 0, true}, IntegerCase{R"(<A v="1x"/>)", 0, true},
                                           IntegerCase{R"(<A v=" 1"/>)", 0, true}, IntegerCase{R"(<A v="+-1"/>)", 0, true},
                                           IntegerCase{R"(<A v="99999999999"/>)", 0, true}));

TEST(ParserOps, IntegerAttributeOfAMissingNodeIsUntouched)
{
    std::int32_t out = 77;
    // Unlike a missing attribute, which gives -1, a null node writes nothing and returns false.
    EXPECT_FALSE(TParser::SetAttribute(pugi::xml_node(), "v", out));
    EXPECT_EQ(out, 77);
}

// GetUses collects the name of every UNIT under every USES block and keeps duplicates and unnamed
// entries. It sorts by byte value, so "" comes before "A", and "A" before "b" because uppercase
// letters sort before lowercase ones.
TEST(ParserOps, UsesNamesOfAllChildrenSorted)
{
    pugi::xml_document document;
    const pugi::xml_node root =
        Load(document, R"(<R><USES><UNIT name="b"/><UNIT name="A"/><UNIT/></USES><USES><UNIT name="A"/></USES></R>)");
    // The children of the root are the two USES blocks that GetUses searches.
    EXPECT_EQ(TParser::GetUses(TParser::GetChildXMLNodeList(TXMLNodeList{root})),
              (std::vector<std::string>{"", "A", "A", "b"}));
    EXPECT_TRUE(TParser::GetUses({}).empty());
}

// GetXMLListOneNode keeps the first block and appends the members of the later blocks, the last
// block first. Each block keeps its own member order, so the result is a, then c, then b1 and b2.
TEST(ParserOps, MergingBlocksTakesTheLastBlockFirst)
{
    pugi::xml_document document;
    const pugi::xml_node root = Load(document, R"(<TYPE><PUBLIC><M name="a"/></PUBLIC><PRIVATE/>)"
                                               R"(<PUBLIC><M name="b1"/><M name="b2"/></PUBLIC><PUBLIC><M name="c"/></PUBLIC></TYPE>)");
    TXMLNodeList blocks;
    // Only PUBLIC blocks are gathered, so the PRIVATE block takes no part in the merge.
    for (const pugi::xml_node block : root.children("PUBLIC"))
        blocks.push_back(block);
    const TXMLNodeList merged = TParser::GetXMLListOneNode(blocks);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0], blocks[0]);
    // The first block is changed in the document itself; the later ones stay as they were.
    TXMLNodeList members;
    // The first PUBLIC element is read back from the document to show the merge changed it in
    // place.
    TParser::GetChildXMLNodeList(root.child("PUBLIC"), members);
    EXPECT_EQ(ElementNames(members), (std::vector<std::string>{"M:a", "M:c", "M:b1", "M:b2"}));
    // An empty list of blocks gives an empty result.
    EXPECT_TRUE(TParser::GetXMLListOneNode({}).empty());
}

// DictionaryFromArray pairs the list at each position with the key at the same position in
// NodeListKeys. Empty lists add no entry: of three lists, one is empty, so the dictionary has two
// entries.
TEST(ParserOps, DictionaryFromArrayByPosition)
{
    pugi::xml_document document;
    const pugi::xml_node root = Load(document, R"(<A><B/><C/></A>)");
    const TXMLNodeList one{root.child("B")};
    const TXMLNodeDict dictionary =
        TParser::DictionaryFromArray({one, {}, {root.child("C"), root.child("B")}}, TParser::NodeListKeys());
    ASSERT_EQ(dictionary.size(), 2u);
    EXPECT_EQ(dictionary.at("TYPESECTION/TYPEDECL"), one);
    EXPECT_EQ(dictionary.at("METHODDESCR").size(), 2u);
    // NodeListKeys holds one key per enumerator below nkCount.
    EXPECT_EQ(TParser::NodeListKeys().size(), static_cast<std::size_t>(TParser::nkCount));
    EXPECT_EQ(TParser::Key(TParser::nkFields), "FIELD");
    // Null pointers are skipped and the other lists are joined: 1 + 1 = 2 nodes.
    EXPECT_EQ(TParser::GetXMLNodeList({&one, nullptr, &one}).size(), 2u);
}

// --- loaders -------------------------------------------------------------------------------

TEST(Loaders, MissingElementsFailAndMissingPartsStayEmpty)
{
    // Each loader rejects a null node by returning false.
    TUnitItem item;
    EXPECT_FALSE(item.LoadFromXML(pugi::xml_node()));
    TMethod method;
    EXPECT_FALSE(method.LoadFromXML(pugi::xml_node()));
    TStatements statements;
    EXPECT_FALSE(statements.LoadFromXML(pugi::xml_node()));

    pugi::xml_document document;
    // With an empty NAME value, FName still ends up as the element's name attribute. The absent
    // type and value parts stay empty.
    const pugi::xml_node root = Load(document, R"(<VARIABLE name="ByAttribute"><NAME value=""/></VARIABLE>)");
    ASSERT_TRUE(item.LoadFromXML(root));
    EXPECT_EQ(item.FName, "ByAttribute");
    EXPECT_EQ(item.FType, "");
    EXPECT_EQ(item.FValue, "");
}

TEST(Loaders, StatementsWithoutAttributesAreMinusOne)
{
    pugi::xml_document document;
    // Only begin_line and end_col are given. Going by the expected value, each pair is column then
    // line, and every absent position reads as -1.
    const pugi::xml_node root = Load(document, R"(<METHOD name="P" kind="procedure" class="false">)"
                                               R"(<STATEMENTS begin_line="4" end_col="9"/></METHOD>)");
    TMethod method;
    ASSERT_TRUE(method.LoadFromXML(root));
    EXPECT_EQ(method.Statements(), (TStatements{{-1, 4}, {9, -1}}));
    // Any class attribute makes a class routine, whatever its value.
    EXPECT_TRUE(method.IsClass());
}

TEST(Loaders, PositionThatIsNotANumberRaises)
{
    // A position that is not a number raises EReaderError through the whole-unit loader; it is not
    // turned into a null result.
    const char *xml = R"(<?xml version="1.0"?><UNIT name="U"><INTERFACE><METHOD name="P" kind="procedure"/></INTERFACE>)"
                      R"(<IMPLEMENTATION><METHOD name="P" kind="procedure"><STATEMENTS begin_line="x"/></METHOD>)"
                      R"(</IMPLEMENTATION></UNIT>)";
    EXPECT_THROW(TUnit::LoadFromASTXml(xml), EReaderError);
}

// what labels the case in test output, xml is the input, and unit says whether a unit must come
// back.
struct XmlCase {
    const char *what;
    const char *xml;
    bool unit;
};

// Makes gtest print the label instead of the raw XML bytes, which include control characters.
void PrintTo(const XmlCase &c, std::ostream *os) { *os << c.what; }

class LoadFromXml : public ::testing::TestWithParam<XmlCase> {};

TEST_P(LoadFromXml, NoCrashAndAUnitOnlyWithAName)
{
    // Every case must return normally. A unit comes back only when the root is a UNIT with a
    // non-empty name.
    EXPECT_EQ(TUnit::LoadFromASTXml(GetParam().xml) != nullptr, GetParam().unit);
}

// XML cut off after the name still gives a unit, and control characters in values do not prevent
// loading.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadFromXml,
    ::testing::Values(XmlCase{"no name", R"(<UNIT><INTERFACE/></UNIT>)", false},
                      XmlCase{"empty name", R"(<UNIT name=""/>)", false},
                      XmlCase{"other root", R"(<PROGRAM name="P"/>)", false},
                      XmlCase{"not XML", "unit U; interface", false}, XmlCase{"only a declaration", "<?xml?>", false},
                      XmlCase{"cut short", R"(<UNIT name="U"><INTERFACE><TYPESECTION><TYPEDECL name="T"><TYPE)", true},
                      XmlCase{"name only", R"(<UNIT name="U"/>)", true},
                      XmlCase{"control characters", "<UNIT name=\"U\x01\"><INTERFACE><CONSTANTS><CONSTANT>"
                                                    "<NAME value=\"\x02\"/></CONSTANT></CONSTANTS></INTERFACE></UNIT>",
                              true}));

TEST(Loaders, TypesWithoutChildrenOrNameAreSkipped)
{
    // The forwarded declaration has no children and the second one has no name, so both are
    // skipped.
    const char *xml = R"(<UNIT name="U"><INTERFACE><TYPESECTION>)"
                      R"(<TYPEDECL name="TFwd" forwarded="true"/>)"
                      R"(<TYPEDECL><TYPE type="class"/></TYPEDECL>)"
                      R"(<TYPEDECL name="TOk"><TYPE type="class"/></TYPEDECL>)"
                      R"(</TYPESECTION></INTERFACE></UNIT>)";
    const auto unit = TUnit::LoadFromASTXml(xml);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->Sections().size(), 1u);
    ASSERT_EQ(unit->Sections()[0]->Classes().size(), 1u);
    EXPECT_EQ(unit->Sections()[0]->Classes()[0]->Name(), "TOk");
}

TEST(Loaders, AttributeValuesKeepTheirCharacters)
{
    // Tab and newline inside the attribute must come back unchanged, and the five entities must be
    // decoded.
    const char *xml = "<UNIT name=\"U\"><INTERFACE><CONSTANTS><CONSTANT><NAME value=\"C\"/><VALUE><EXPRESSION>"
                      "<LITERAL value=\"a\tb\nc&amp;&lt;&quot;&apos;\"/></EXPRESSION></VALUE></CONSTANT></CONSTANTS>"
                      "</INTERFACE></UNIT>";
    const auto unit = TUnit::LoadFromASTXml(xml);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Sections()[0]->Consts()[0].FValue, "a\tb\nc&<\"'");
}

// A routine's children: only the first block of each kind is read, and members named under a
// block's parent are all taken.
TEST(Loaders, SectionFromAListOfElements)
{
    pugi::xml_document document;
    const pugi::xml_node root = Load(
        document, R"(<METHOD name="P" kind="procedure">)"
                  R"(<CONSTANTS><CONSTANT><NAME value="C1"/></CONSTANT></CONSTANTS>)"
                  R"(<VARIABLES><VARIABLE><NAME value="V1"/></VARIABLE></VARIABLES>)"
                  R"(<CONSTANTS><CONSTANT><NAME value="C2"/></CONSTANT></CONSTANTS>)"
                  R"(<VARIABLES><VARIABLE><NAME value="V2"/></VARIABLE></VARIABLES>)"
                  R"(<FIELD><NAME value="F1"/></FIELD><PROPERTY name="Q"/><FIELD><NAME value="F2"/></FIELD>)"
                  R"(<PUBLIC><METHOD name="Pub1"/></PUBLIC><PUBLIC><METHOD name="Pub2"/></PUBLIC>)"
                  R"(<PRIVATE/>)"
                  R"(<METHOD name="N1"/><STATEMENTS/><METHOD name="N2"/>)"
                  R"(<IMPLEMENTATION><METHOD name="Body"/></IMPLEMENTATION><UNKNOWN/>)"
                  R"(</METHOD>)");
    TXMLNodeList children;
    TParser::GetChildXMLNodeList(root, children);
    // Create reads the list of elements directly, with no enclosing element.
    const auto unit = TUnit::Create(children, TUnitType::utClass);
    // The name is read from the first element, which is no declaration.
    EXPECT_EQ(unit->Name(), "");
    ASSERT_EQ(unit->Sections().size(), 2u);
    // The public blocks become a section of their own before the one being read; the empty
    // private block leaves none.
    const TUnit::TUnitSection &visible = *unit->Sections()[0];
    EXPECT_EQ(visible.Section(), TSection::scPublic);
    ASSERT_EQ(visible.Methods().size(), 1u);
    // Only the first PUBLIC block is read, so Pub2 is dropped.
    EXPECT_EQ(visible.Methods()[0]->Name(), "Pub1");
    const TUnit::TUnitSection &section = *unit->Sections()[1];
    EXPECT_EQ(section.Section(), TSection::scNone);
    ASSERT_EQ(section.Consts().size(), 1u);
    // C2 and V2 are in the second CONSTANTS and VARIABLES blocks, so they are not read.
    EXPECT_EQ(section.Consts()[0].FName, "C1");
    ASSERT_EQ(section.Variables().size(), 1u);
    EXPECT_EQ(section.Variables()[0].FName, "V1");
    // FIELD elements sit directly under the parent, so both are taken, even with a PROPERTY
    // between them.
    ASSERT_EQ(section.Fields().size(), 2u);
    EXPECT_EQ(section.Fields()[1].FName, "F2");
    EXPECT_EQ(section.Properties().size(), 1u);
    // The STATEMENTS element between N1 and N2 does not stop the methods from being collected.
    ASSERT_EQ(section.Methods().size(), 2u);
    EXPECT_EQ(section.Methods()[1]->Name(), "N2");
    // The methods under IMPLEMENTATION become method descriptions, and the UNKNOWN element is
    // ignored.
    ASSERT_EQ(section.MethodsDescription().size(), 1u);
    EXPECT_EQ(section.MethodsDescription()[0]->Name(), "Body");

    // An empty list of elements gives a unit with no sections.
    EXPECT_EQ(TUnit::Create({}, TUnitType::utClass)->Sections().size(), 0u);
}

TEST(Loaders, IdentifiersInDocumentOrder)
{
    pugi::xml_document document;
    const pugi::xml_node root = Load(document, R"(<TYPEDECL name="T"><TYPE name="enum"><IDENTIFIER name="b"/>)"
                                               R"(<IDENTIFIER name="a"/><IDENTIFIER/></TYPE></TYPEDECL>)");
    // Unlike GetUses, GetIdentifiers keeps document order and drops identifiers without a name. A
    // null node gives an empty list.
    EXPECT_EQ(TParser::GetIdentifiers(root), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(TParser::GetIdentifiers(pugi::xml_node()).empty());
}

} // namespace
