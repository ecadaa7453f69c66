#pragma once
// Helpers shared by the syntax-tree, expression-tree and XML-writer tests.

#include "PasParser.SyntaxTree.h"
#include "PasParser.Text.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace treetest {

inline std::u16string U(std::string_view utf8)
{
    return pas::Utf8ToUtf16(utf8);
}

inline std::string S(std::u16string_view text)
{
    return pas::Utf16ToUtf8(text);
}

// Runs work on a thread with a small stack, so that recursion over a deep tree crashes the test
// instead of passing by luck on a large main-thread stack. Exceptions are passed on.
inline void RunOnSmallStack(const std::function<void()> &work)
{
    struct Job {
        const std::function<void()> *Work;
        std::exception_ptr Error;
    } job{&work, nullptr};
    auto entry = [](void *arg) -> void * {
        auto *j = static_cast<Job *>(arg);
        try {
            (*j->Work)();
        } catch (...) {
            j->Error = std::current_exception();
        }
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, entry, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        throw std::runtime_error("cannot start a thread");
    pthread_join(thread, nullptr);
    if (job.Error)
        std::rethrow_exception(job.Error);
}

// A chain of nested nodes of the given depth below (and including) a UNIT root.
inline std::unique_ptr<pas::TSyntaxNode> NestedChain(int depth)
{
    auto root = std::make_unique<pas::TSyntaxNode>(pas::ntUnit);
    pas::TSyntaxNode *tip = root.get();
    for (int i = 1; i < depth; ++i) {
        tip = tip->AddChild(pas::ntStatements);
        tip->SetLine(i);
    }
    return root;
}

// Depth of the tree (1 for a single node), counted without recursion.
inline int Depth(const pas::TSyntaxNode &root)
{
    int deepest = 0;
    std::vector<std::pair<const pas::TSyntaxNode *, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto &child : node->ChildNodes())
            pending.emplace_back(child.get(), depth + 1);
    }
    return deepest;
}

} // namespace treetest
