// Lookups and enumeration of the identifier scope and the edit-distance filter, the work done on
// the GUI thread per keystroke.

#include "uHelper.Levenshtein.h"
#include "uHelper.SvStringTrie.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace ci;

// Builds count distinct names from two stems and the index: stem i % 8, then stem (i / 8) % 8,
// then i itself, so i = 9 gives "SetSet9" and i = 17 gives "SetItem17". The stems repeat every 64
// names, but the trailing index keeps each name unique.
std::vector<std::string> Identifiers(int count)
{
    static constexpr const char *kStems[] = {"Get", "Set", "Item", "Count", "Value", "Index", "Text", "List"};
    std::vector<std::string> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(kStems[i % 8]) + kStems[(i / 8) % 8] + std::to_string(i));
    return names;
}

// Each name is added as a vtUnit variable of type Integer under its own name, so the scope holds
// one entry per generated identifier.
TSvStringTrieList<TVar> Scope(const std::vector<std::string> &names)
{
    TSvStringTrieList<TVar> scope;
    for (const std::string &name : names)
        scope.Add(name, TVar{TVarType::vtUnit, TUnitItem(name, "Integer", "")});
    return scope;
}

void BM_ScopeFind(benchmark::State &state)
{
    const auto names = Identifiers(static_cast<int>(state.range(0)));
    const auto scope = Scope(names);
    std::vector<std::string> queries;
    // Every seventh name becomes a query, so 1000 names give 143 queries (indices 0, 7, … 994).
    // Each query is the name passed through StringTrieKey rather than the name as declared.
    for (std::size_t i = 0; i < names.size(); i += 7)
        queries.push_back(StringTrieKey(names[i])); // typed in another case than declared
    std::size_t next = 0;
    TVar found;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scope.Find(queries[next], found));
        // Cycling through the queries with wrap-around makes consecutive iterations look up
        // different keys across the whole scope instead of repeating one.
        next = (next + 1) % queries.size();
    }
}
BENCHMARK(BM_ScopeFind)->Arg(1000)->Arg(20000)->Arg(100000);

void BM_ScopeBuild(benchmark::State &state)
{
    const auto names = Identifiers(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Scope(names));
    // Items are counted as names added, so the rate reads as insertions per second rather than
    // scopes per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScopeBuild)->Arg(20000);

void BM_ScopeGetNames(benchmark::State &state)
{
    auto scope = Scope(Identifiers(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::vector<std::string> names;
        scope.GetNames(names);
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_ScopeGetNames)->Arg(20000);

// The filter of a completion list: every scope name's head against a three-letter prefix.
void BM_LevenshteinFilter(benchmark::State &state)
{
    const auto names = Identifiers(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int kept = 0;
        for (const std::string &name : names)
            kept += LevenshteinDistanceCheck("itm", std::string_view(name).substr(0, 3), 2);
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LevenshteinFilter)->Arg(20000);

} // namespace

BENCHMARK_MAIN();
