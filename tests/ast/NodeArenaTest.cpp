#include "LexerTestUtil.h"
#include "PasParser.Builder.h"
#include "PasParser.NodeArena.h"
#include "PasParser.Thread.h"
#include "PasParser.Writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace pas;
using namespace pastest;

namespace {

// The memory of arena nodes must stay valid for as long as any of them lives, whichever of the
// arena and its nodes goes first and on whatever thread; the sanitizer build catches a node
// that outlives its memory and blocks that are never freed.

TEST(NodeArena, NodesOutliveTheArena)
{
    std::unique_ptr<TSyntaxNode> root;
    {
        TNodeArena arena;
        root = arena.Make<TSyntaxNode>(ntUnit);
        TValuedSyntaxNode *name = root->AddChild(arena.Make<TValuedSyntaxNode>(ntName));
        name->SetValue(u"a value longer than the short-string buffer");
        name->SetAttribute(anName, u"an attribute longer than the short-string buffer");
        root->AddChild(arena.Make<TCompoundSyntaxNode>(ntStatements))->SetEndLine(7);
    }
    ASSERT_EQ(root->ChildNodes().size(), 2u);
    EXPECT_EQ(root->ChildNodes()[0]->AsValued()->Value(),
              u"a value longer than the short-string buffer");
    EXPECT_EQ(root->ChildNodes()[1]->AsCompound()->EndLine(), 7);
}

TEST(NodeArena, HeapAndArenaNodesMixInOneTree)
{
    TNodeArena arena;
    auto root = std::make_unique<TSyntaxNode>(ntUnit);
    TSyntaxNode *fromArena = root->AddChild(arena.Make<TSyntaxNode>(ntInterface));
    fromArena->AddChild(ntUses)->SetAttribute(anName, u"SysUtils");
    TSyntaxNode *copy = root->AddChild(fromArena->Clone());
    EXPECT_EQ(copy->ChildNodes()[0]->GetAttribute(anName), u"SysUtils");
    std::unique_ptr<TSyntaxNode> taken = root->ExtractChild(fromArena);
    root.reset();
    EXPECT_EQ(taken->ChildNodes()[0]->GetAttribute(anName), u"SysUtils");
}

std::unique_ptr<TSyntaxNode> BuildOnOwnThread(std::string_view source)
{
    std::unique_ptr<TSyntaxNode> root;
    RunWithLargeStack([&] {
        TPasSyntaxTreeBuilder builder;
        root = builder.Run(std::u16string_view(U(source)));
    });
    return root;
}

constexpr std::string_view kUnit = "unit U; interface\n"
                                   "const A: array[0..2] of Integer = (1, 2, 3);\n"
                                   "type TC = class private F, G: Integer; public procedure P; end;\n"
                                   "procedure Q(const X, Y: string);\n"
                                   "implementation\n"
                                   "procedure Q(const X, Y: string); begin Writeln(X + Y) end;\n"
                                   "end.\n";

// Subtrees of one parse, freed at the same time on several threads, after the builder and
// the root are gone.
TEST(NodeArena, SubtreesOfOneParseFreedOnSeveralThreads)
{
    auto root = BuildOnOwnThread(kUnit);
    const std::string xml = TSyntaxTreeWriter::ToXMLUtf8(*root, true);
    std::vector<std::unique_ptr<TSyntaxNode>> parts = root->ExtractChildren();
    ASSERT_GE(parts.size(), 2u);
    root.reset();
    std::vector<std::thread> threads;
    for (auto &part : parts)
        threads.emplace_back([node = std::move(part)]() mutable {
            EXPECT_FALSE(TSyntaxTreeWriter::ToXMLUtf8(*node, true).empty());
            node.reset();
        });
    for (std::thread &thread : threads)
        thread.join();
    // A second parse of the same text gives the same tree: nothing of the first is reused.
    EXPECT_EQ(TSyntaxTreeWriter::ToXMLUtf8(*BuildOnOwnThread(kUnit), true), xml);
}

// Children arrays come from the arena while it makes nodes; a tree changed after its parse,
// on another thread, takes new arrays from the heap and lets go of the old ones.
TEST(NodeArena, ChildrenAddedAfterTheParseOnAnotherThread)
{
    auto root = BuildOnOwnThread(kUnit);
    const std::size_t before = root->ChildNodes().size();
    std::thread([&] {
        for (int i = 0; i < 40; ++i)
            root->AddChild(ntUses)->SetLine(i);
        TSyntaxNode *interfaceNode = root->FindNode(ntInterface);
        ASSERT_NE(interfaceNode, nullptr);
        interfaceNode->AddChild(ntUses);
        root->DeleteChild(interfaceNode);
    }).join();
    ASSERT_EQ(root->ChildNodes().size(), before + 39);
    EXPECT_EQ(root->ChildNodes().back()->Line(), 39);
    EXPECT_EQ(root->FindNode(ntInterface), nullptr);
    root.reset();
}

TEST(NodeArena, PartialTreeOutlivesTheBuilder)
{
    std::shared_ptr<TSyntaxNode> partial;
    RunWithLargeStack([&] {
        TPasSyntaxTreeBuilder builder;
        try {
            builder.Run(std::u16string_view(u"unit U; interface const C = 1; type = ; end."));
        } catch (const ESyntaxTreeException &e) {
            partial = e.SyntaxTree();
        }
    });
    ASSERT_NE(partial, nullptr);
    ASSERT_NE(partial->FindNode(ntInterface), nullptr);
    EXPECT_NE(partial->FindNode(ntInterface)->FindNode(ntConstants), nullptr);
}

// Trees of different parses share nothing: each can be freed without the others.
TEST(NodeArena, OneBuilderManyTrees)
{
    std::vector<std::unique_ptr<TSyntaxNode>> trees;
    RunWithLargeStack([&] {
        TPasSyntaxTreeBuilder builder;
        for (int i = 0; i < 3; ++i)
            trees.push_back(builder.Run(std::u16string_view(U(kUnit))));
    });
    const std::string xml = TSyntaxTreeWriter::ToXMLUtf8(*trees[2], true);
    trees[2].reset();
    trees[0].reset();
    EXPECT_EQ(TSyntaxTreeWriter::ToXMLUtf8(*trees[1], true), xml);
}

} // namespace
