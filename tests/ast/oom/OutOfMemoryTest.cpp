// The builder when an allocation fails at any point of a parse: the failure comes out as
// std::bad_alloc, never as a syntax error nor as the end of the process, and nothing is left
// behind. Each allocation of a parse is made to fail in turn, so this has a binary of its own,
// which replaces the global allocation functions.
#include "FailingAllocation.h"
#include "PasParser.Builder.h"
#include "PasParser.SyntaxTree.h"
#include "PasParser.Text.h"
#include "PasParser.Writer.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUnit = R"(unit Sample.Shapes;
interface
uses SysUtils, Classes;
const
  Names: array[0..1] of string = ('alpha', 'a longer name');
type
  TKind = (kOne, kTwo);
  TRec = record A, B: Integer; case Tag: TKind of kOne: (X: Double); end;
  TShape = class(TObject)
  private
    FName: string;
    const Limit = 3;
  public
    constructor Create(const AName: string = 'default'); overload;
    function Area(X, Y: Integer): Double; virtual;
    property Name: string read FName write FName;
  end;
  TBox<T: class, constructor> = class Value: T; end;
procedure Swap<T>(var A, B: T);
implementation
procedure Swap<T>(var A, B: T);
var Tmp: T;
begin
  Tmp := A; A := B; B := Tmp;
end;
constructor TShape.Create(const AName: string);
var I: Integer;
begin
  inherited Create;
  FName := AName + ' ' + #13#10 + 'it''s';
  for I := 0 to 10 do
    if (I > 3) and not (I in [1, 2]) then Writeln(Names[I mod 2]:10)
    else FName := FName + IntToStr(I * 2 + Limit);
end;
function TShape.Area(X, Y: Integer): Double;
const Point: TPoint = (X: 1; Y: 2);
begin
  case X of
    0: Exit(0);
    1, 2: Result := @Point <> nil;
  else
    raise Exception.CreateFmt('bad %d', [X]);
  end;
  try
    with Self do Result := X * Y / 2;
  except
    on E: EConvertError do Writeln(E.Message);
  end;
  F := function(A: Integer): Integer begin Result := A * 2 end;
  asm
    mov eax, 1
  end;
end;
end.
)";

// A routine name that breaks off: the name built so far still reaches the routine.
constexpr std::string_view kBrokenUnit = R"(unit Broken;
interface
implementation
function TShape.LongerName.;
begin
end;
end.
)";

// The XML of the tree, or the syntax error as "[line, col] message" and the tree built up to it.
std::string Outcome(std::string_view source)
{
    pas::TPasSyntaxTreeBuilder builder;
    builder.InitDefinesDefinedByCompiler();
    try {
        return pas::TSyntaxTreeWriter::ToXMLUtf8(*builder.Run(source), false);
    } catch (const pas::ESyntaxTreeException &e) {
        return "[" + std::to_string(e.Line()) + ", " + std::to_string(e.Col()) + "] " +
               pas::Utf16ToUtf8(e.Message()) + "\n" + pas::TSyntaxTreeWriter::ToXMLUtf8(*e.SyntaxTree(), false);
    } catch (const pas::ESyntaxError &e) {
        return "[" + std::to_string(e.PosXY().Y) + ", " + std::to_string(e.PosXY().X) + "] " +
               pas::Utf16ToUtf8(e.Message());
    }
}

struct Case {
    std::string_view source;
    bool parses;
};

class FailingAllocation : public ::testing::TestWithParam<Case> {};

TEST_P(FailingAllocation, IsOutOfMemoryAtEveryPoint)
{
    const std::string expected = Outcome(GetParam().source);
    ASSERT_EQ(expected.starts_with("<?xml"), GetParam().parses) << expected;
    for (long failAt = 1;; ++failAt) {
        oomtest::FailAllocation(failAt);
        std::optional<std::string> outcome;
        try {
            outcome = Outcome(GetParam().source);
        } catch (const std::bad_alloc &) {
        }
        const bool failed = oomtest::AllocationCount() >= failAt;
        oomtest::FailAllocation(0);
        if (!failed) {
            EXPECT_EQ(outcome, expected);
            break;
        }
        EXPECT_FALSE(outcome.has_value()) << "allocation " << failAt << " failed, and the parse gave " << *outcome;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, FailingAllocation, ::testing::Values(Case{kUnit, true}, Case{kBrokenUnit, false}),
                         [](const ::testing::TestParamInfo<Case> &unit) {
                             return unit.param.parses ? "Complete" : "WithSyntaxError";
                         });

} // namespace
