#include "uHelper.SvStringTrie.h"

namespace ci {

std::string StringTrieKey(std::string_view key)
{
    std::string upper(key);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

TVarType ScopeKindOf(const TUnit &AUnit)
{
    // Records, enumerations, pointers and helpers are members of a type just as a class's are.
    return AUnit.UnitType() == TUnitType::utUnit ? TVarType::vtUnit : TVarType::vtClass;
}

} // namespace ci
