// Typed constants whose brackets nest: the record/array/expression decision after every
// opening bracket scans ahead to the end of the declaration, so the work must stay linear
// in the size of the constant (the fitted complexity should read O(N)).

#include "PasParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A constant of n elements, each a bracket holding arrays, a record and a bracketed
// expression.
std::u16string NestedConstant(int n)
{
    std::u16string text = u"const C: T = (";
    for (int i = 0; i < n; ++i)
        text += u"((1, 2), (A: (3, 4); B: (5) * 6), ((7))), ";
    text += u"0);";
    return text;
}

// One bracket inside the next, n deep.
std::u16string DeepConstant(int n)
{
    return u"const C: T = " + std::u16string(static_cast<std::size_t>(n), u'(') + u"1" +
           std::u16string(static_cast<std::size_t>(n), u')') + u";";
}

void Parse(benchmark::State &state, const std::u16string &text)
{
    for (auto _ : state) {
        pas::TpsSimplePasPar parser;
        parser.Run(u"", std::u16string_view(text));
        benchmark::DoNotOptimize(parser.Lexer().TokenID());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}

void BM_TypedConstantSiblings(benchmark::State &state)
{
    Parse(state, NestedConstant(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TypedConstantSiblings)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

void BM_TypedConstantDepth(benchmark::State &state)
{
    Parse(state, DeepConstant(static_cast<int>(state.range(0))));
}
// The parser's nesting limit caps the depth below 1000.
BENCHMARK(BM_TypedConstantDepth)->RangeMultiplier(2)->Range(16, 512)->Complexity();

} // namespace

BENCHMARK_MAIN();
