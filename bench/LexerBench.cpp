// Lexing throughput over the Pascal corpus: every file cut into its tokens that are not junk,
// measured in bytes of source text (UTF-8) per second on one core.

#include "Corpus.h"

#include "PasParser.Lexer.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Lexes one text the way the parser will: a fresh lexer per file (conditional symbols and open
// blocks must not leak from one file into the next), the platform symbol plus the compiler's.
std::int64_t LexNoJunk(const std::u16string &text)
{
    pas::TpsPasLex lexer;
    lexer.AddDefine(u"MSWINDOWS");
    lexer.InitDefinesDefinedByCompiler();
    lexer.SetOrigin(text);
    std::int64_t tokens = 0;
    if (lexer.IsJunk())
        lexer.NextNoJunk();
    while (lexer.TokenID() != pas::ptNull) {
        ++tokens;
        lexer.NextNoJunk();
    }
    return tokens;
}

void BM_LexCorpusNoJunk(benchmark::State &state)
{
    const qbbench::Corpus &corpus = qbbench::SharedCorpus();
    if (corpus.empty()) {
        state.SkipWithError(corpus.MissingMessage().c_str());
        return;
    }
    std::int64_t tokens = 0;
    for (auto _ : state) {
        for (const qbbench::SourceFile &file : corpus.files)
            tokens += LexNoJunk(file.text);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.utf8Bytes));
    state.counters["files"] = static_cast<double>(corpus.files.size());
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LexCorpusNoJunk)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
