/*
 * Tests the unit cache serializer: TSerializerJDO writes a unit model as compact JSON text, reads
 * that text back into a model with its owners and back links, refuses bad text with ECacheError,
 * and writes and reads cache files on disk. SmallUnit builds the one model the format, round-trip
 * and file tests share, and kSmallUnitJson is the exact text it must marshal to. Many reading
 * tests do not inspect fields; they re-marshal what was read and compare with kSmallUnitJson, so
 * they depend on the writer being exact. Nested builds deeply nested texts for the depth limit,
 * and the file tests use TempFolder and FileSizeLimit to make writes fail.
 */
#include "FileSizeLimit.h"
#include "ModelBuilders.h"
#include "TempFolder.h"
#include "uSerializerJDO.h"
#include "uSerializerJSON.h"
#include "uUnit.Helper.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ci;
using namespace citest;

namespace {

// A unit with one of everything the format holds.
std::unique_ptr<TUnit> SmallUnit()
{
    // A section added with scNone is written as "FSection":4, and TFoo's published section as 3.
    // Changing the enum's order changes the expected text.
    auto unit = MakeType("Small", TUnitType::utUnit);
    unit->UsesList() = {"Classes", "SysUtils"};
    TUnitSection &section = AddSection(*unit, TSection::scNone);
    section.Consts().push_back({"Max", "", "10"});
    section.Variables().push_back({"Count", "Integer", ""});
    // The declaration and the body share one signature. Only the body carries statements,
    // variables, a nested method and a local record, so the declaration's FStatements come out as
    // four zeros.
    section.Methods().push_back(MakeMethod("function", "Foo", {{"A", "Integer", "const"}}, "Boolean"));
    auto body = MakeMethod("function", "Foo", {{"A", "Integer", "const"}}, "Boolean");
    // The first pair gives FBeginX and FBeginY, the second FEndX and FEndY: {3, 12} and {4, 14}
    // are written as 3, 12, 4, 14.
    body->SetStatements({{3, 12}, {4, 14}});
    body->Variables().push_back({"I", "Integer", ""});
    auto nested = MakeMethod("procedure", "Inner");
    nested->SetStatements({{5, 10}, {8, 10}});
    body->Methods().push_back(std::move(nested));
    body->Classes().push_back(MakeType("TLocal", TUnitType::utRecord, "record"));
    section.MethodsDescription().push_back(std::move(body));
    TUnit &foo = AddType(section, "TFoo", TUnitType::utClass, "class", "TObject");
    TUnitSection &published = AddSection(foo, TSection::scPublished);
    published.Fields().push_back({"FItems", "TList", ""});
    published.Properties().push_back({"Items", "TList", ""});
    // The last argument becomes FClass. A method with no parameters gets no FPARAMETERS key at
    // all, as the Create and New entries in the expected text show.
    published.Methods().push_back(MakeMethod("constructor", "Create", {}, "", false));
    published.Methods().push_back(MakeMethod("function", "New", {}, "TFoo", true));
    TUnit &color = AddType(section, "TColor", TUnitType::utEnum, "enum");
    color.Identifiers() = {"clRed", "clBlue"};
    return unit;
}

// The keys come in a fixed order: FName, FType, FParent and FUnitType, then the arrays. An array
// that would be empty is left out, not written as [], which is why TLocal has no FSections key.
const char *const kSmallUnitJson =
    R"({"FName":"Small","FType":"","FParent":"","FUnitType":0,"FUsesList":["Classes","SysUtils"],)"
    R"("FSections":[{"FSection":4,"FConsts":[{"FName":"Max","FType":"","FValue":"10"}],)"
    R"("FVariables":[{"FName":"Count","FType":"Integer","FValue":""}],)"
    R"("FMethods":[{"FName":"Foo","FReturnTypeType":"Boolean","FKind":"function","FClass":false,)"
    R"("FStatements":{"FBeginX":0,"FBeginY":0,"FEndX":0,"FEndY":0},)"
    R"("FPARAMETERS":[{"FName":"A","FType":"Integer","FKind":"const"}]}],)"
    R"("FMethodsDescription":[{"FName":"Foo","FReturnTypeType":"Boolean","FKind":"function","FClass":false,)"
    R"("FStatements":{"FBeginX":3,"FBeginY":12,"FEndX":4,"FEndY":14},)"
    R"("FPARAMETERS":[{"FName":"A","FType":"Integer","FKind":"const"}],)"
    R"("FVariables":[{"FName":"I","FType":"Integer","FValue":""}],)"
    R"("FMethods":[{"FName":"Inner","FReturnTypeType":"","FKind":"procedure","FClass":false,)"
    R"("FStatements":{"FBeginX":5,"FBeginY":10,"FEndX":8,"FEndY":10}}],)"
    R"("FClasses":[{"FName":"TLocal","FType":"record","FParent":"","FUnitType":3}]}],)"
    R"("FClasses":[{"FName":"TFoo","FType":"class","FParent":"TObject","FUnitType":1,)"
    R"("FSections":[{"FSection":3,"FFields":[{"FName":"FItems","FType":"TList","FValue":""}],)"
    R"("FProperties":[{"FName":"Items","FType":"TList","FValue":""}],)"
    R"("FMethods":[{"FName":"Create","FReturnTypeType":"","FKind":"constructor","FClass":false,)"
    R"("FStatements":{"FBeginX":0,"FBeginY":0,"FEndX":0,"FEndY":0}},)"
    R"({"FName":"New","FReturnTypeType":"TFoo","FKind":"function","FClass":true,)"
    R"("FStatements":{"FBeginX":0,"FBeginY":0,"FEndX":0,"FEndY":0}}]}]},)"
    R"({"FName":"TColor","FType":"enum","FParent":"","FUnitType":4,"FIdentifiers":["clRed","clBlue"]}]}]})";

// This compares byte for byte, so any change of key order, spacing or the omission rule fails here
// first.
TEST(CacheFormat, SmallUnitIsWrittenExactly)
{
    EXPECT_EQ(TSerializerJDO().Marshal(*SmallUnit()), kSmallUnitJson);
}

TEST(CacheFormat, UnitWithoutArraysHasTheFourKeysOnly)
{
    // With no sections, uses or identifiers, only the four scalar keys remain.
    const auto unit = MakeType("U", TUnitType::utUnit);
    EXPECT_EQ(TSerializerJDO().Marshal(*unit), R"({"FName":"U","FType":"","FParent":"","FUnitType":0})");
}

TEST(CacheFormat, StringsAreEscapedAndNonAsciiKeptAsUtf8)
{
    auto unit = MakeType("U", TUnitType::utUnit);
    AddSection(*unit, TSection::scNone).Consts().push_back({"Größe", "", "a\"b\\c\td\x01/e\n"});
    EXPECT_EQ(TSerializerJDO().Marshal(*unit),
              R"({"FName":"U","FType":"","FParent":"","FUnitType":0,"FSections":[{"FSection":4,)"
              R"("FConsts":[{"FName":"Größe","FType":"","FValue":"a\"b\\c\td\u0001/e\n"}]}]})");
}

TEST(CacheFormat, InvalidUtf8IsReplacedNotRefused)
{
    auto unit = MakeType("U", TUnitType::utUnit);
    // The literal is split after \xFF because a hex escape would otherwise swallow the following B
    // as another hex digit. Each invalid byte is written as the replacement character EF BF BD.
    AddSection(*unit, TSection::scNone).Variables().push_back({"A\xFF" "B", "\xC3", ""});
    std::string text;
    ASSERT_NO_THROW(text = TSerializerJDO().Marshal(*unit));
    EXPECT_NE(text.find(R"("FName":"A)" "\xEF\xBF\xBD" R"(B","FType":")" "\xEF\xBF\xBD" R"(")"), std::string::npos)
        << text;
    // Once replaced, the text is valid UTF-8, so it reads back without an error.
    EXPECT_NO_THROW(TSerializerJDO().UnMarshal(text));
}

// --- reading -------------------------------------------------------------------------------

TEST(CacheRead, RoundTripGivesTheSameModel)
{
    const auto original = SmallUnit();
    const TSerializerJDO serializer;
    // The round trip is checked by marshalling the read model again, which covers every field the
    // text holds.
    const auto read = serializer.UnMarshal(serializer.Marshal(*original));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(serializer.Marshal(*read), kSmallUnitJson);

    // What the text cannot show: the back links and the owners the reader sets up.
    EXPECT_EQ(read->ParentSection(), nullptr);
    ASSERT_EQ(read->Sections().size(), 1u);
    const TUnitSection &section = *read->Sections()[0];
    EXPECT_EQ(section.GetParent(), read.get());
    const TUnit &foo = *section.Classes()[0];
    EXPECT_EQ(foo.ParentSection(), &section);
    EXPECT_EQ(foo.Sections()[0]->GetParent(), &foo);
    EXPECT_EQ(foo.GetClassName(), "TFoo");
    const TMethod &body = *section.MethodsDescription()[0];
    // A record local to a method body has no parent section, unlike TFoo, which points to the
    // section that lists it.
    EXPECT_EQ(body.Classes()[0]->ParentSection(), nullptr);
    EXPECT_EQ(body.Statements(), (TStatements{{3, 12}, {4, 14}}));
    // The second coordinate 13 lies between the body's 12 and 14, so the lookup by position
    // answers the body.
    EXPECT_EQ(read->MethodsDescription({5, 13}), &body);
    EXPECT_EQ(read->ToList(false, true), original->ToList(false, true));
    // Each entry joins the name, the signature and the kind with '^'.
    EXPECT_EQ(foo.ToList(true, true), (std::vector<std::string>{"Create^();^constructor", "New^(): TFoo;^function"}));
}

TEST(CacheRead, KeysInAnotherOrderReadBackToTheSameText)
{
    // Every object of the small unit with its keys reversed or shuffled.
    const char *shuffled =
        R"({"FSections":[{"FClasses":[{"FIdentifiers":["clRed","clBlue"],"FUnitType":4,"FParent":"","FType":"enum","FName":"TColor"}],)"
        R"("FMethodsDescription":[{"FClasses":[{"FUnitType":3,"FName":"TLocal","FType":"record","FParent":""}],)"
        R"("FMethods":[{"FStatements":{"FEndY":10,"FEndX":8,"FBeginY":10,"FBeginX":5},"FClass":false,"FKind":"procedure","FReturnTypeType":"","FName":"Inner"}],)"
        R"("FVariables":[{"FValue":"","FType":"Integer","FName":"I"}],)"
        R"("FPARAMETERS":[{"FKind":"const","FType":"Integer","FName":"A"}],)"
        R"("FStatements":{"FEndX":4,"FBeginY":12,"FEndY":14,"FBeginX":3},"FClass":false,"FKind":"function","FReturnTypeType":"Boolean","FName":"Foo"}],)"
        R"("FMethods":[{"FPARAMETERS":[{"FType":"Integer","FName":"A","FKind":"const"}],"FName":"Foo","FKind":"function","FReturnTypeType":"Boolean"}],)"
        R"("FVariables":[{"FType":"Integer","FName":"Count","FValue":""}],)"
        R"("FConsts":[{"FValue":"10","FName":"Max","FType":""}],"FSection":4}],)"
        R"("FUsesList":["Classes","SysUtils"],"FUnitType":0,"FParent":"","FType":"","FName":"Small"})";
    const TSerializerJDO serializer;
    // The expected text is the small unit's, minus what the shuffled text lacks.
    std::string expected = kSmallUnitJson;
    // The shuffled text leaves out TFoo; it also drops Foo's "FClass" and "FStatements", which
    // read as false and zeros and so are written as before.
    const auto fooStart = expected.find(R"({"FName":"TFoo")");
    const auto colorStart = expected.find(R"({"FName":"TColor")");
    // This erases from TFoo's opening brace up to TColor's, taking the comma between them, so
    // TColor is left as the only class and the text stays valid.
    expected.erase(fooStart, colorStart - fooStart);
    // The reader goes by key, not by position; the order in the output comes from the writer
    // alone.
    const auto read = serializer.UnMarshal(shuffled);
    EXPECT_EQ(serializer.Marshal(*read), expected);
}

TEST(CacheRead, MissingKeysReadAsEmptyValues)
{
    // Only the nesting is given. Every missing scalar reads as empty, false or zero, and every
    // missing array as empty.
    const auto unit = TSerializerJDO().UnMarshal(R"({"FSections":[{"FMethods":[{"FName":"P"}],"FClasses":[{}]}]})");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Name(), "");
    EXPECT_EQ(unit->TypeA(), "");
    EXPECT_EQ(unit->UnitType(), TUnitType::utUnit);
    EXPECT_TRUE(unit->UsesList().empty());
    ASSERT_EQ(unit->Sections().size(), 1u);
    const TUnitSection &section = *unit->Sections()[0];
    // A missing FSection reads as scPrivate, not as the scNone that SmallUnit writes as 4.
    EXPECT_EQ(section.Section(), TSection::scPrivate);
    const TMethod &method = *section.Methods()[0];
    EXPECT_EQ(method.Kind(), "");
    EXPECT_FALSE(method.IsClass());
    EXPECT_EQ(method.Statements(), TStatements{});
    EXPECT_TRUE(method.Parameters().empty());
    EXPECT_EQ(section.Classes()[0]->Name(), "");
    // Even an empty class object is given its owning section.
    EXPECT_EQ(section.Classes()[0]->ParentSection(), &section);
}

TEST(CacheRead, UnknownKeysAreIgnored)
{
    // Keys are ignored both when unknown and when known but out of place, such as FUnitType inside
    // a method or FValue in a section, whatever type their values have.
    const auto unit = TSerializerJDO().UnMarshal(
        R"({"FName":"U","Extra":{"FName":"X","FSections":[{"a":[[],{}]}]},"FUnitType":0,"More":[1,2.5,null,"s"],)"
        R"("FSections":[{"FSection":2,"FValue":7,"FMethods":[{"FName":"M","FUnitType":"x","FStatements":{"Z":1}}]}]})");
    EXPECT_EQ(unit->Name(), "U");
    ASSERT_EQ(unit->Sections().size(), 1u);
    // FSection 2 reads as scPublic.
    EXPECT_EQ(unit->Sections()[0]->Section(), TSection::scPublic);
    EXPECT_EQ(unit->Sections()[0]->Methods()[0]->Name(), "M");
}

TEST(CacheRead, BlanksBetweenTokensAndEscapes)
{
    const TSerializerJDO serializer;
    // dump(2) indents the text. Blanks around and between tokens, including a leading CR LF and
    // tab, read the same as the compact text.
    const std::string pretty = TJsonObject::parse(kSmallUnitJson).dump(2);
    EXPECT_EQ(serializer.Marshal(*serializer.UnMarshal("\r\n\t " + pretty + "\n")), kSmallUnitJson);
    const auto unit = serializer.UnMarshal(R"({"FName":"a\u00e4\u00C4\ud83d\ude00\n\t\/\"\\\b\f\r"})");
    EXPECT_EQ(unit->Name(), "a\xC3\xA4\xC3\x84\xF0\x9F\x98\x80\n\t/\"\\\b\f\r");
}

TEST(CacheRead, ObjectFormsReadLikeTheText)
{
    const auto unit = SmallUnit();
    // The object path goes SaveToJson, then LoadFromJson, then ToJsonText, and must give the same
    // text as Marshal.
    EXPECT_EQ(TUnitHelper::ToJsonText(*TUnitHelper::LoadFromJson(TUnitHelper::SaveToJson(*unit))), kSmallUnitJson);

    const TJsonObject method = TJsonObject::parse(R"({"FKind":"function","FPARAMETERS":[{"FName":"A"}],)"
                                                  R"("FStatements":{"FEndY":9},"FClasses":[{"FName":"L"}]})");
    // Fields missing from the object read as empty, so FEndY 9 alone gives {{0, 0}, {0, 9}}.
    const auto read = TMethodHelper::LoadFromJson(method);
    EXPECT_EQ(read->Kind(), "function");
    EXPECT_EQ(read->Name(), "");
    ASSERT_EQ(read->Parameters().size(), 1u);
    EXPECT_EQ(read->Parameters()[0].FName, "A");
    EXPECT_EQ(read->Statements(), (TStatements{{0, 0}, {0, 9}}));
    EXPECT_EQ(read->Classes()[0]->ParentSection(), nullptr);

    const auto section = TUnitSectionHelper::LoadFromJson(TJsonObject::parse(R"({"FClasses":[{"FName":"T"}]})"));
    EXPECT_EQ(section->Section(), TSection::scPrivate);
    EXPECT_EQ(section->Classes()[0]->ParentSection(), section.get());

    // Loading into an existing item resets the fields the object lacks instead of keeping the old
    // values; statements behave the same below.
    TUnitItem item{"old", "old", "old"};
    TUnitItemHelper::LoadFromJson(item, TJsonObject::parse(R"({"FValue":"1"})"));
    EXPECT_EQ(item.FName, "");
    EXPECT_EQ(item.FValue, "1");
    TParameter parameter{"old", "old", "old"};
    TParameterHelper::LoadFromJson(parameter, TJsonObject::parse(R"({"FKind":"var"})"));
    EXPECT_EQ(parameter.FName, "");
    EXPECT_EQ(parameter.FKind, "var");
    TStatements statements{{1, 2}, {3, 4}};
    TStatementsHelper::LoadFromJson(statements, TJsonObject::parse(R"({"FBeginX":5})"));
    EXPECT_EQ(statements, (TStatements{{5, 0}, {0, 0}}));

    // A wrong shape or type inside an already parsed object raises ECacheError, not the JSON
    // library's own exception.
    EXPECT_THROW(TUnitHelper::LoadFromJson(TJsonObject::array()), ECacheError);
    EXPECT_THROW(TMethodHelper::LoadFromJson(TJsonObject::parse(R"({"FClass":"yes"})")), ECacheError);
    TJsonObject deep = TJsonObject::object();
    // Wrapping the empty object MaxJsonDepth times gives MaxJsonDepth + 1 levels, one past the
    // limit. The helpers check depth too, not only the text reader.
    for (int i = 0; i < MaxJsonDepth; ++i)
        deep = TJsonObject{{"x", std::move(deep)}};
    ASSERT_TRUE(deep.is_object());
    EXPECT_THROW(TUnitHelper::LoadFromJson(deep), ECacheError);
}

TEST(CacheRead, BracketsInsideStringsDoNotCountAsNesting)
{
    // Five thousand '[' inside a string must not count toward the depth limit, and the escaped
    // quote must not end the string early.
    const std::string name(5000, '[');
    const auto unit = TSerializerJDO().UnMarshal(R"({"FName":")" + name + R"(\"{{"})");
    EXPECT_EQ(unit->Name(), name + "\"{{");
}

// Each level adds a section object, a FClasses array, a type object and a FSections array: four
// JSON levels. The unit object and its FSections array add two more, so depth d nests 2 + 4d
// levels.
std::string Nested(int depth)
{
    std::string text = R"({"FName":"U","FSections":[)";
    std::string closing = "]}";
    // The closing text is built by prepending "]}]}", which closes the type's sections, the type,
    // the classes and the section, innermost first.
    for (int i = 0; i < depth; ++i) {
        text += R"({"FClasses":[{"FName":"T","FSections":[)";
        closing = "]}]}" + closing;
    }
    return text + closing;
}

TEST(CacheRead, TypesNestedDeeplyButSanelyAreRead)
{
    // Four levels of JSON per nested type.
    EXPECT_NO_THROW(TSerializerJDO().UnMarshal(Nested(MaxJsonDepth / 4 - 1)));
}

// what names the case in test output; text is what the reader is given.
struct BadText {
    const char *what;
    std::string text;
};

// This lets gtest print the short description instead of the text, which for the deep cases runs
// to 200000 characters.
void PrintTo(const BadText &c, std::ostream *os) { *os << c.what; }

class CacheReadRefuses : public ::testing::TestWithParam<BadText> {};

TEST_P(CacheReadRefuses, WithACacheError)
{
    // Only ECacheError passes. Any other exception, or a unit returned, fails the case.
    EXPECT_THROW(TSerializerJDO().UnMarshal(GetParam().text), ECacheError);
}

// The edges here: 4294967296 is 2^32 and must not be cut to fit; 18446744073709551615 must not
// wrap; 1e0 is refused although it equals 1; and a section of 5 is refused while the 4 written for
// scNone is read.
INSTANTIATE_TEST_SUITE_P(
    Table, CacheReadRefuses,
    ::testing::Values(
        BadText{"empty text", ""}, BadText{"blanks", " \n"}, BadText{"an array", "[]"}, BadText{"a number", "42"},
        BadText{"a string", R"("FName")"}, BadText{"null", "null"}, BadText{"cut short", R"({"FName":"U")"},
        BadText{"text after the object", R"({"FName":"U"}x)"}, BadText{"malformed UTF-8", "{\"FName\":\"\xFF\"}"},
        BadText{"name is a number", R"({"FName":5})"}, BadText{"kind above the range", R"({"FUnitType":6})"},
        BadText{"negative kind", R"({"FUnitType":-1})"}, BadText{"fractional kind", R"({"FUnitType":1.5})"},
        BadText{"huge kind", R"({"FUnitType":18446744073709551615})"},
        BadText{"section above the range", R"({"FSections":[{"FSection":5}]})"},
        BadText{"sections not an array", R"({"FSections":{}})"},
        BadText{"section not an object", R"({"FSections":[4]})"},
        BadText{"uses entry not a string", R"({"FUsesList":["A",1]})"},
        BadText{"class flag not a boolean", R"({"FSections":[{"FMethods":[{"FClass":1}]}]})"},
        BadText{"statements not an object", R"({"FSections":[{"FMethods":[{"FStatements":[]}]}]})"},
        BadText{"coordinate beyond 32 bits",
                R"({"FSections":[{"FMethods":[{"FStatements":{"FBeginX":4294967296}}]}]})"},
        BadText{"parameter not an object", R"({"FSections":[{"FMethods":[{"FPARAMETERS":["A"]}]}]})"},
        BadText{"arrays nested far too deep", std::string(100000, '[') + std::string(100000, ']')},
        BadText{"objects nested far too deep", std::string(R"({"a":)") + std::string(MaxJsonDepth, '[') + std::string(MaxJsonDepth, ']') + "}"},
        BadText{"types nested too deep", Nested(MaxJsonDepth / 4 + 1)},
        BadText{"two objects", "{}{}"}, BadText{"trailing comma", R"({"FName":"U",})"},
        BadText{"missing colon", R"({"FName" "U"})"}, BadText{"key not a string", R"({FName:"U"})"},
        BadText{"cut literal", R"({"X":tru})"}, BadText{"leading zero", R"({"FUnitType":01})"},
        BadText{"lone minus", R"({"FUnitType":-})"}, BadText{"bad escape", R"({"FName":"a\x"})"},
        BadText{"lone high surrogate", R"({"FName":"\ud83d"})"}, BadText{"lone low surrogate", R"({"FName":"\ude00"})"},
        BadText{"short unicode escape", R"({"FName":"\u12"})"}, BadText{"raw line break in a string", "{\"FName\":\"a\nb\"}"},
        BadText{"unterminated string", R"({"FName":"abc)"}, BadText{"unclosed array", R"({"FUsesList":["A")"},
        BadText{"mismatched brackets", R"({"FUsesList":["A"}})"},
        BadText{"exponent for a kind", R"({"FUnitType":1e0})"}));

// There are text.size() cuts and eleven substitutions for each byte. readsOrRefuses swallows
// ECacheError only, so any other exception, or a crash, fails the test.
TEST(CacheRead, DamagedTextGivesAUnitOrACacheError)
{
    // Every cut and every single changed byte of a real cache text.
    const std::string text = kSmallUnitJson;
    const TSerializerJDO serializer;
    const auto readsOrRefuses = [&](const std::string &damaged) {
        try {
            serializer.UnMarshal(damaged);
        } catch (const ECacheError &) {
        }
    };
    for (std::size_t length = 0; length < text.size(); ++length)
        EXPECT_NO_THROW(readsOrRefuses(text.substr(0, length))) << "cut at " << length;
    for (std::size_t i = 0; i < text.size(); ++i)
        for (const char c : {'\0', '"', '\\', '{', '[', ']', '}', ',', ':', '9', '\xFF'}) {
            std::string damaged = text;
            damaged[i] = c;
            EXPECT_NO_THROW(readsOrRefuses(damaged)) << "byte " << i;
        }
}

// --- files ---------------------------------------------------------------------------------

TEST(CacheFile, NamesAndPatterns)
{
    const TSerializerJDO jdo;
    const TSerializerJSON json;
    // The two patterns differ in the case of their extensions as well as in the name.
    EXPECT_EQ(jdo.SEARCH_PATTERN(), "*.JDO");
    EXPECT_EQ(json.SEARCH_PATTERN(), "*.json");
    // A trailing slash on the folder is not doubled, and the dots of a dotted name stay in the
    // file name rather than making folders.
    EXPECT_EQ(jdo.CacheFileName("/c/Cache/MSWINDOWS/", "System.SysUtils"), "/c/Cache/MSWINDOWS/System.SysUtils.JDO");
    EXPECT_EQ(jdo.CacheFileName("/c/Cache/IOS", "Größe"), "/c/Cache/IOS/Größe.JDO");
    // UnitFileName gives the base path with no extension; MarshalToFile adds the serializer's own
    // extension, as the read of base + ".JDO" below shows.
    EXPECT_EQ(TSerializer::UnitFileName("/c", "uMain"), "/c/uMain");
}

class UnitNames : public ::testing::TestWithParam<std::pair<std::string, bool>> {};

TEST_P(UnitNames, OnlyDottedIdentifiersNameFiles)
{
    // Validity and file naming must agree: every name IsValidUnitName accepts makes a file name,
    // and every other one throws.
    const auto &[name, valid] = GetParam();
    EXPECT_EQ(IsValidUnitName(name), valid);
    if (valid)
        EXPECT_NO_THROW(TSerializer::UnitFileName("/c", name));
    else
        EXPECT_THROW(TSerializer::UnitFileName("/c", name), ECacheError);
}

// A name of exactly MaxUnitNameLength characters passes and one more fails. Every part of a dotted
// name must start with a letter or underscore. Path separators, empty parts and raw non-letter
// bytes are refused, while Größe, whose letters lie outside ASCII, is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitNames,
    ::testing::Values(std::pair<std::string, bool>{"System", true}, std::pair<std::string, bool>{"System.SysUtils", true},
                      std::pair<std::string, bool>{"_x1.y_2", true}, std::pair<std::string, bool>{"Größe", true},
                      std::pair<std::string, bool>{std::string(MaxUnitNameLength, 'a'), true},
                      std::pair<std::string, bool>{std::string(MaxUnitNameLength + 1, 'a'), false},
                      std::pair<std::string, bool>{"", false}, std::pair<std::string, bool>{".", false},
                      std::pair<std::string, bool>{"..", false}, std::pair<std::string, bool>{"../etc/passwd", false},
                      std::pair<std::string, bool>{"a/b", false}, std::pair<std::string, bool>{"/abs", false},
                      std::pair<std::string, bool>{"a\\b", false}, std::pair<std::string, bool>{"a..b", false},
                      std::pair<std::string, bool>{".a", false}, std::pair<std::string, bool>{"a.", false},
                      std::pair<std::string, bool>{"1abc", false}, std::pair<std::string, bool>{"a.1b", false},
                      std::pair<std::string, bool>{"a b", false}, std::pair<std::string, bool>{"a\x01", false},
                      std::pair<std::string, bool>{"a\xFF", false}, std::pair<std::string, bool>{"a\xC0\xAE", false},
                      std::pair<std::string, bool>{"a\xC2\x85", false}, std::pair<std::string, bool>{"a*", false}));

TEST(CacheFile, WriteThenReadBack)
{
    TempFolder temp;
    const TSerializerJDO serializer;
    const auto unit = SmallUnit();
    // base is the cache folder plus the unit name, with no extension yet.
    const std::string base = serializer.UnitFileName(temp / "Cache/MSWINDOWS", unit->Name());
    // The folders are made on the way.
    EXPECT_EQ(serializer.MarshalToFile(*unit, base), kSmallUnitJson);
    // UTF-8 without byte-order mark, no line end after the text.
    EXPECT_EQ(ReadBytes(base + ".JDO"), kSmallUnitJson);
    const auto read = serializer.UnMarshalFromFile(base + ".JDO");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(serializer.Marshal(*read), kSmallUnitJson);

    // The JSON serializer writes its own extension and is checked against its own Marshal.
    const TSerializerJSON other;
    other.MarshalToFile(*unit, base);
    EXPECT_EQ(other.Marshal(*other.UnMarshalFromFile(base + ".json")), other.Marshal(*unit));
}

TEST(CacheFile, UnreadableFileGivesNoUnitAndBadTextRaises)
{
    TempFolder temp;
    const TSerializerJDO serializer;
    // A missing file, a folder and an empty path each give no unit without raising.
    EXPECT_EQ(serializer.UnMarshalFromFile(temp / "Missing.JDO"), nullptr);
    EXPECT_EQ(serializer.UnMarshalFromFile(temp.Path().string()), nullptr);
    EXPECT_EQ(serializer.UnMarshalFromFile(""), nullptr);
    // A file that exists but holds bad text raises instead. An empty file counts as bad text, not
    // as a missing file.
    EXPECT_THROW(serializer.UnMarshalFromFile(temp.Write("Bad.JDO", "[1,2]")), ECacheError);
    EXPECT_THROW(serializer.UnMarshalFromFile(temp.Write("Empty.JDO", "")), ECacheError);
}

TEST(CacheFile, UnitWithABadNameIsNotWritten)
{
    TempFolder temp;
    // The name climbs out of the folder. It is refused before anything is made, so the folder
    // stays empty.
    const auto unit = MakeType("../../Evil", TUnitType::utUnit);
    EXPECT_THROW(TSerializerJDO().MarshalToFile(*unit, temp / "Evil"), ECacheError);
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

TEST(CacheFile, FolderThatCannotBeMadeIsAFailure)
{
    TempFolder temp;
    // A plain file stands where the cache folder must be made, and it must keep its one byte.
    const std::string blocker = temp.Write("NotAFolder", "x");
    const auto unit = MakeType("U", TUnitType::utUnit);
    EXPECT_THROW(TSerializerJDO().MarshalToFile(*unit, blocker + "/Cache/U"), ECacheError);
    EXPECT_EQ(ReadBytes(blocker), "x");
}

TEST(CacheFile, TargetThatIsAFolderRaisesAndStays)
{
    TempFolder temp;
    temp.Write("U.JDO/inside", "kept");
    const auto unit = MakeType("U", TUnitType::utUnit);
    // The target name is taken by a folder, so the write fails and the folder's contents stay.
    EXPECT_THROW(TSerializerJDO().MarshalToFile(*unit, temp / "U"), ECacheError);
    EXPECT_EQ(ReadBytes(temp / "U.JDO/inside"), "kept");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(CacheFile, FailedWriteRaisesAndKeepsTheOldFile)
{
    TempFolder temp;
    const TSerializerJDO serializer;
    const auto small = MakeType("U", TUnitType::utUnit);
    const std::string base = temp / "U";
    serializer.MarshalToFile(*small, base);
    const std::string before = ReadBytes(base + ".JDO");

    auto large = SmallUnit();
    // The large unit is renamed so that it writes over the same file as the small one.
    large->SetName("U");
    {
        // The limit is ten bytes above the old file's size, below the size of the small unit's
        // full text, so the write fails partway.
        FileSizeLimit limit(before.size() + 10);
        EXPECT_THROW(serializer.MarshalToFile(*large, base), ECacheError);
    }
    // The old text survives the failed write, and no second file is left beside it.
    EXPECT_EQ(ReadBytes(base + ".JDO"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), std::filesystem::directory_iterator()), 1);
}

} // namespace
