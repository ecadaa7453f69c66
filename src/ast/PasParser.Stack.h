/*
 * A thin wrapper over std::vector that pushes and pops at its back. Pop and both Peek overloads
 * check for an item first, so an empty stack throws EListError with the unbalanced-operation text
 * instead of touching memory past the end.
 */
#pragma once
// A last-in-first-out stack whose misuse raises instead of reading past its end.

#include "PasParser.PlatformErrors.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pas {

template <typename T> class TStack {
public:
    void Push(T value) { FItems.push_back(std::move(value)); }

    T Pop()
    {
        RequireItem();
        // Moved out before pop_back, which destroys the element.
        T value = std::move(FItems.back());
        FItems.pop_back();
        return value;
    }

    T &Peek()
    {
        RequireItem();
        return FItems.back();
    }

    const T &Peek() const
    {
        RequireItem();
        return FItems.back();
    }

    void Clear() { FItems.clear(); }
    std::size_t Count() const { return FItems.size(); }
    bool Empty() const { return FItems.empty(); }

private:
    void RequireItem() const
    {
        if (FItems.empty())
            throw EListError(std::string(SUnbalancedOperation));
    }

    std::vector<T> FItems;
};

} // namespace pas
