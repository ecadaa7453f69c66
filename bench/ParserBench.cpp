// Parsing throughput over the Pascal corpus, the whole path from text to syntax-tree XML, and
// the cost of the look-ahead decisions on expressions that keep asking them (nested
// comparisons that might be generic arguments).

#include "Corpus.h"

#include "PasParser.Builder.h"
#include "PasParser.Thread.h"
#include "PasParser.Writer.h"
#include "PasParser.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// One text through the builder the way pasparse does it: a fresh builder per file with the
// platform symbol and the compiler's, the tree written as formatted UTF-8 XML and freed.
// Returns the size of the XML, or 0 on a syntax error.
std::size_t ParseToXml(const std::u16string &text)
{
    pas::TPasSyntaxTreeBuilder builder;
    builder.AddDefine(u"MSWINDOWS");
    builder.InitDefinesDefinedByCompiler();
    try {
        const std::unique_ptr<pas::TSyntaxNode> root = builder.Run(std::u16string_view(text));
        return pas::TSyntaxTreeWriter::ToXMLUtf8(*root, true).size();
    } catch (const pas::EParserException &) {
    } catch (const pas::ESyntaxError &) {
    }
    return 0;
}

// The files that parse without an error, so that every byte counted went through all steps.
struct ParsedCorpus {
    std::vector<const qbbench::SourceFile *> files;
    std::size_t utf8Bytes = 0;
};

const ParsedCorpus &FilesThatParse()
{
    static const ParsedCorpus parsed = [] {
        ParsedCorpus result;
        pas::RunWithLargeStack([&] {
            for (const qbbench::SourceFile &file : qbbench::SharedCorpus().files) {
                if (ParseToXml(file.text) > 0) {
                    result.files.push_back(&file);
                    result.utf8Bytes += file.utf8Bytes;
                }
            }
        });
        return result;
    }();
    return parsed;
}

// Parse, syntax tree and XML: the figure to hold against fcl-passrc (bench/compare-passrc.sh).
void BM_ParseBuildXmlCorpus(benchmark::State &state)
{
    const qbbench::Corpus &corpus = qbbench::SharedCorpus();
    if (corpus.empty()) {
        state.SkipWithError(corpus.MissingMessage().c_str());
        return;
    }
    const ParsedCorpus &parsed = FilesThatParse();
    std::int64_t xmlBytes = 0;
    for (auto _ : state) {
        pas::RunWithLargeStack([&] {
            for (const qbbench::SourceFile *file : parsed.files)
                xmlBytes += static_cast<std::int64_t>(ParseToXml(file->text));
        });
        benchmark::DoNotOptimize(xmlBytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(parsed.utf8Bytes));
    state.counters["files"] = static_cast<double>(parsed.files.size());
    state.counters["of files"] = static_cast<double>(corpus.files.size());
    state.counters["XML bytes/s"] =
        benchmark::Counter(static_cast<double>(xmlBytes), benchmark::Counter::kIsRate,
                           benchmark::Counter::kIs1024);
}

BENCHMARK(BM_ParseBuildXmlCorpus)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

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
