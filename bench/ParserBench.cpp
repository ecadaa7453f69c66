// Parsing throughput over the Pascal corpus, and the cost of the look-ahead decisions on
// expressions that keep asking them (nested comparisons that might be generic arguments).

#include "Corpus.h"

#include "PasParser.Thread.h"
#include "PasParser.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// A fresh parser per file, as the system uses one; the plain parser has no handler, so it
// walks each file to its end even past syntax errors. Returns whether the text ended early.
bool ParsePlain(const std::u16string &text)
{
    pas::TpsSimplePasPar parser;
    parser.AddDefine(u"MSWINDOWS");
    parser.InitDefinesDefinedByCompiler();
    try {
        parser.Run(u"", std::u16string_view(text));
    } catch (const pas::ESyntaxError &) {
        return true;
    }
    return false;
}

void BM_ParseCorpus(benchmark::State &state)
{
    const qbbench::Corpus &corpus = qbbench::SharedCorpus();
    if (corpus.empty()) {
        state.SkipWithError(corpus.MissingMessage().c_str());
        return;
    }
    std::int64_t endedEarly = 0;
    for (auto _ : state) {
        pas::RunWithLargeStack([&] {
            for (const qbbench::SourceFile &file : corpus.files)
                endedEarly += ParsePlain(file.text) ? 1 : 0;
        });
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.utf8Bytes));
    state.counters["files"] = static_cast<double>(corpus.files.size());
    state.counters["ended early"] =
        static_cast<double>(endedEarly) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// X := a0 < b0(a1 < b1(... z ...)): every less-than sign is a generic-argument question
// whose look-ahead parse meets all the deeper ones.
std::u16string NestedComparisons(int depth)
{
    std::u16string body = u"program P; begin X := ";
    for (int i = 0; i < depth; ++i)
        body += u"a < b(";
    body += u"z";
    body.append(static_cast<std::size_t>(depth), u')');
    return body + u" end.";
}

void BM_ParseNestedComparisons(benchmark::State &state)
{
    const std::u16string text = NestedComparisons(static_cast<int>(state.range(0)));
    for (auto _ : state)
        pas::RunWithLargeStack([&] { benchmark::DoNotOptimize(ParsePlain(text)); });
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ParseNestedComparisons)->RangeMultiplier(2)->Range(8, 128)->UseRealTime()->Complexity();

} // namespace

BENCHMARK_MAIN();
