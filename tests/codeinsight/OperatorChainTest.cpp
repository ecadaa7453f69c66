// Units whose expressions nest one level per operator: the XML the engine reads stays linear in
// the source, and the unit still reads.

#include "uHelper.SyntaxNode.h"
#include "uUnit.h"

#include "PasParser.Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace ci;

namespace {

struct ChainCase {
    const char *name;
    const char *first;
    const char *link; // operator and operand repeated after the first operand
};

std::string ChainUnit(const ChainCase &chain, int links)
{
    std::string expression = chain.first;
    for (int i = 0; i < links; ++i)
        expression += chain.link;
    return "unit Chain;\ninterface\nconst Total = " + expression +
           ";\nimplementation\nprocedure P;\nvar a, x: Integer;\nbegin\n  x := " + expression + ";\nend;\nend.\n";
}

std::string EngineXml(const std::string &source)
{
    std::string xml;
    pas::RunWithLargeStack([&] { xml = TSyntaxNodeHelper::ParseText(std::string_view(source), "MSWINDOWS"); });
    return xml;
}

class OperatorChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(OperatorChain, EngineXmlGrowsLinearly)
{
    const std::string small = EngineXml(ChainUnit(GetParam(), 1000));
    const std::string large = EngineXml(ChainUnit(GetParam(), 4000));
    // Four times the links, so four times the elements; indentation by depth would make it
    // sixteen times the text.
    EXPECT_LT(large.size(), 4.2 * static_cast<double>(small.size()));
    // Nothing but the declaration line ends in a line break: the reader needs no layout.
    EXPECT_EQ(std::count(large.begin(), large.end(), '\n'), 1);
    EXPECT_TRUE(large.starts_with("<?xml version=\"1.0\"?>\n<UNIT "));
    EXPECT_TRUE(large.ends_with("</UNIT>"));

    // The engine reads its own text in place; a copy read from a view gives the same unit.
    std::unique_ptr<TUnit> unit;
    std::unique_ptr<TUnit> inPlace;
    pas::RunWithLargeStack([&] {
        unit = TUnit::LoadFromASTXml(large);
        inPlace = TUnit::LoadFromOwnedASTXml(large);
    });
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(inPlace, nullptr);
    EXPECT_EQ(unit->Name(), "Chain");
    EXPECT_EQ(inPlace->Name(), "Chain");
    EXPECT_FALSE(unit->ToList(true, false).empty());
    EXPECT_EQ(inPlace->ToList(true, false), unit->ToList(true, false));
}

INSTANTIATE_TEST_SUITE_P(Chains, OperatorChain,
                         ::testing::Values(ChainCase{"Plus", "a", "+a"}, ChainCase{"Dots", "a", ".b"},
                                           ChainCase{"Strings", "'x'", "+'x'"},
                                           ChainCase{"AndEqual", "a", " and a = a"}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
