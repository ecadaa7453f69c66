// Throughput of the syntax-tree XML writer on a large tree shaped like a parsed unit.
// Bytes processed are the UTF-8 size of the document for every variant, so the MB/s figures
// of the UTF-16 and UTF-8 writers compare directly.

#include "PasParser.SyntaxTree.h"
#include "PasParser.Writer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace pas;

// Adds a valued ntName child holding the text, stamped with the position, and returns it for
// further nesting.
TSyntaxNode *AddName(TSyntaxNode &parent, const std::u16string &value, int line, int col)
{
    auto *name = parent.AddChild(std::make_unique<TValuedSyntaxNode>(ntName));
    name->SetValue(value);
    name->SetLine(line);
    name->SetCol(col);
    return name;
}

TSyntaxNode *AddIdentifier(TSyntaxNode &parent, const std::u16string &name, int line, int col)
{
    // Unlike AddName, the text goes into the anName attribute of a plain ntIdentifier node, not
    // into a node value.
    TSyntaxNode *node = parent.AddChild(ntIdentifier);
    node->SetAttribute(anName, name);
    node->SetLine(line);
    node->SetCol(col);
    return node;
}

// One routine: heading with parameters, local variables and a body of assignments and calls.
void AddMethod(TSyntaxNode &section, int index, int &line)
{
    // The letter repeats every 26 methods: index 27 gives "_B".
    const std::u16string suffix = u"_" + std::u16string(1, static_cast<char16_t>(u'A' + index % 26));
    auto *method = section.AddChild(std::make_unique<TCompoundSyntaxNode>(ntMethod));
    method->SetLine(line);
    method->SetCol(1);
    method->SetAttribute(anKind, u"function");
    method->SetAttribute(anName, u"TCustomParser.Parse" + suffix);
    // Every third method (index 0, 3, 6 and so on) gets an override binding, so the tree mixes
    // nodes with and without that attribute.
    if (index % 3 == 0)
        method->SetAttribute(anMethodBinding, u"override");

    TSyntaxNode *params = method->AddChild(ntParameters);
    for (int p = 0; p < 3; ++p) {
        TSyntaxNode *param = params->AddChild(ntParameter);
        param->SetLine(line);
        // The three parameters sit 12 columns apart: 20, 32 and 44.
        param->SetCol(20 + p * 12);
        if (p == 0)
            param->SetAttribute(anKind, u"const");
        AddName(*param, u"AValue" + suffix, line, 20 + p * 12);
        param->AddChild(ntType)->SetAttribute(anName, u"string");
    }
    method->AddChild(ntReturnType)->AddChild(ntType)->SetAttribute(anName, u"Boolean");
    ++line;

    TSyntaxNode *vars = method->AddChild(ntVariables);
    for (int v = 0; v < 2; ++v) {
        TSyntaxNode *var = vars->AddChild(ntVariable);
        // Each variable takes its own line. The caller's line counter advances with it, so the
        // methods' positions keep increasing.
        var->SetLine(++line);
        var->SetCol(5);
        AddName(*var, u"LIndex" + suffix, line, 5);
        var->AddChild(ntType)->SetAttribute(anName, u"Integer");
    }

    auto *body = method->AddChild(std::make_unique<TCompoundSyntaxNode>(ntStatements));
    body->SetLine(++line);
    body->SetCol(1);
    // Eight statements of the form Result := FList.IndexOf(AValue) + literal. The odd ones carry a
    // string literal with quotes, angle brackets and an ampersand, so half the literals exercise
    // the writer's escaping.
    for (int s = 0; s < 8; ++s) {
        ++line;
        TSyntaxNode *assign = body->AddChild(ntAssign);
        assign->SetLine(line);
        assign->SetCol(3);
        AddIdentifier(*assign->AddChild(ntLHS), u"Result", line, 3);
        TSyntaxNode *expr = assign->AddChild(ntRHS)->AddChild(ntExpression);
        TSyntaxNode *add = expr->AddChild(ntAdd);
        TSyntaxNode *call = add->AddChild(ntCall);
        TSyntaxNode *dot = call->AddChild(ntDot);
        AddIdentifier(*dot, u"FList", line, 13);
        AddIdentifier(*dot, u"IndexOf", line, 19);
        AddIdentifier(*call->AddChild(ntExpressions), u"AValue" + suffix, line, 27);
        auto *literal = add->AddChild(std::make_unique<TValuedSyntaxNode>(ntLiteral));
        literal->SetValue(s % 2 ? u"it's <b> & \"q\"" : u"1");
        literal->SetAttribute(anType, s % 2 ? u"string" : u"numeric");
        literal->SetLine(line);
        literal->SetCol(40);
    }
    body->SetEndLine(++line);
    body->SetEndCol(5);
    method->SetEndLine(line);
    method->SetEndCol(5);
    ++line;
}

const TSyntaxNode &LargeTree()
{
    // The function-local static builds the 1000-method tree once, on first use. Every benchmark
    // and every DocumentBytes call shares it, and the build happens before any timing loop starts.
    static const std::unique_ptr<TSyntaxNode> root = [] {
        auto unit = std::make_unique<TSyntaxNode>(ntUnit);
        unit->SetLine(1);
        unit->SetCol(1);
        unit->SetAttribute(anName, u"Benchmark.Units.Parser");
        auto *impl = unit->AddChild(std::make_unique<TCompoundSyntaxNode>(ntImplementation));
        int line = 2;
        for (int i = 0; i < 1000; ++i)
            AddMethod(*impl, i, line);
        impl->SetEndLine(line);
        return unit;
    }();
    return *root;
}

std::size_t DocumentBytes(bool formatted)
{
    // The whole document is written once more with the UTF-8 writer to measure its length. Callers
    // run this after the timing loop, so the extra write is not timed.
    return TSyntaxTreeWriter::ToXMLUtf8(LargeTree(), formatted).size();
}

void Report(benchmark::State &state, std::size_t documentBytes)
{
    // Bytes processed are iterations times document bytes. The counter uses decimal megabytes:
    // 25,000,000 bytes show as 25.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentBytes));
    state.counters["document_MB"] = static_cast<double>(documentBytes) / 1e6;
}

// What a caller pays: every document is a new string.
template <typename Write> void WholeDocument(benchmark::State &state, Write write)
{
    // Arg(1) selects the formatted document and Arg(0) the unformatted one.
    const bool formatted = state.range(0) != 0;
    const TSyntaxNode &root = LargeTree();
    for (auto _ : state) {
        // Each iteration builds a new document. DoNotOptimize keeps the result from being
        // discarded.
        auto text = write(root, formatted);
        benchmark::DoNotOptimize(text.data());
    }
    Report(state, DocumentBytes(formatted));
}

// The writing alone: the builder keeps its memory from one document to the next.
template <typename Text, typename Append> void ReusedBuilder(benchmark::State &state, Append append)
{
    const bool formatted = state.range(0) != 0;
    const TSyntaxNode &root = LargeTree();
    Text builder;
    for (auto _ : state) {
        // Only the content is cleared. The same builder object serves every iteration.
        builder.clear();
        append(builder, root, formatted);
        benchmark::DoNotOptimize(builder.data());
    }
    Report(state, DocumentBytes(formatted));
}

void BM_ToXMLUtf8(benchmark::State &state)
{
    // The lambda gives the UTF-8 writer the same two-argument call that WholeDocument makes.
    WholeDocument(state, [](const TSyntaxNode &root, bool formatted) { return TSyntaxTreeWriter::ToXMLUtf8(root, formatted); });
}

void BM_ToXMLUtf16(benchmark::State &state)
{
    WholeDocument(state, TSyntaxTreeWriter::ToXML);
}

void BM_NodeToXMLUtf8(benchmark::State &state)
{
    // The append function writes into the builder passed as its first argument, in the same call
    // shape that ReusedBuilder uses.
    ReusedBuilder<std::string>(state, TSyntaxTreeWriter::NodeToXMLUtf8);
}

void BM_NodeToXMLUtf16(benchmark::State &state)
{
    ReusedBuilder<std::u16string>(state, TSyntaxTreeWriter::NodeToXML);
}

// Each benchmark runs twice, formatted first and then unformatted, and reports in milliseconds.
BENCHMARK(BM_ToXMLUtf8)->ArgName("formatted")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToXMLUtf16)->ArgName("formatted")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeToXMLUtf8)->ArgName("formatted")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeToXMLUtf16)->ArgName("formatted")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
