#pragma once
// The symbol indexes of the completion engine: a map from a name to the list of values filed
// under it, with keys compared without regard to the case of ASCII letters, and the entry of
// the identifier scope together with the rules that fill the scope from the unit model.

#include "uUnit.h"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ci {

// The key as the map holds it: ASCII letters upper-cased, every other character as it is.
std::string StringTrieKey(std::string_view key);

// A map from a text key to a value that it owns. Keys are held upper-cased, so lookups ignore
// the case of ASCII letters; enumeration yields them in ascending order of UTF-16 code units,
// a key before every longer key that begins with it. An ordered tree serves where a character
// trie might: whole-key lookups stay logarithmic and enumeration is ordered for free.
template <class V>
class TStringTrie {
    using TItems = std::map<std::string, V, OrdinalLess>;

public:
    using const_iterator = typename TItems::const_iterator;

    // Stores the value under the key, replacing the value stored there before.
    // An empty key is refused with std::invalid_argument.
    void Add(std::string_view key, V value)
    {
        if (key.empty())
            ThrowEmptyKey();
        FItems.insert_or_assign(StringTrieKey(key), std::move(value));
    }

    // The value stored under the whole key, or null; an empty key is never found.
    V *Find(std::string_view key)
    {
        const auto it = FItems.find(StringTrieKey(key));
        return it == FItems.end() ? nullptr : &it->second;
    }

    const V *Find(std::string_view key) const
    {
        const auto it = FItems.find(StringTrieKey(key));
        return it == FItems.end() ? nullptr : &it->second;
    }

    // Removes the key and frees its value; false when the key is not there.
    bool Remove(std::string_view key) { return FItems.erase(StringTrieKey(key)) > 0; }

    std::size_t Count() const { return FItems.size(); }
    const_iterator begin() const { return FItems.begin(); }
    const_iterator end() const { return FItems.end(); }

private:
    [[noreturn]] static void ThrowEmptyKey();

    TItems FItems;
};

template <class V>
void TStringTrie<V>::ThrowEmptyKey()
{
    throw std::invalid_argument("An index key must not be empty");
}

// Kind of place a scope entry was found in. Only vtLocal, vtClass and vtUnit are assigned.
enum class TVarType : std::uint8_t { vtLocal, vtParam, vtClass, vtUnit, vtGlobal };

// One declaration in the identifier scope with the kind of place it was found in.
struct TVar {
    TVarType FType = TVarType::vtLocal;
    TUnitItem FValue;

    // The same kind and the same declaration: a second declaration with identical texts is a
    // different value.
    friend bool operator==(const TVar &a, const TVar &b)
    {
        return a.FType == b.FType && a.FValue.Id() == b.FValue.Id();
    }
};

// The scope kind of the members of a unit (vtUnit) or of any declared type (vtClass).
TVarType ScopeKindOf(const TUnit &AUnit);

// The units of the list, in list order, whose name equals (case-sensitively) one of the uses
// names. The list may hold plain or owning pointers; null ones are passed over.
template <class TUnitList>
std::vector<const TUnit *> GetFoundUnits(const TUnitList &AValues, const std::vector<std::string> &AUses)
{
    const std::unordered_set<std::string_view> uses(AUses.begin(), AUses.end());
    std::vector<const TUnit *> found;
    for (const auto &entry : AValues) {
        const TUnit *unit = std::to_address(entry);
        if (unit != nullptr && uses.contains(unit->Name()))
            found.push_back(unit);
    }
    return found;
}

// A map from a name to the values filed under it, in the order added, none twice. The engine
// keeps two: the type index (T = const TUnit *, equal when the same object) and the identifier
// scope (T = TVar, equal as TVar says).
template <class T>
class TSvStringTrieList {
    static constexpr bool IsScope = std::same_as<T, TVar>;

public:
    // Appends the value to the name's list unless an equal value is there already.
    // An empty name is refused with std::invalid_argument.
    void Add(std::string_view S, const T &AValue)
    {
        if (std::vector<T> *list = FTrie.Find(S)) {
            if (std::find(list->begin(), list->end(), AValue) == list->end())
                list->push_back(AValue);
            return;
        }
        FTrie.Add(S, std::vector<T>{AValue});
    }

    // Removes the first value equal to AValue; a name left without values disappears.
    void Remove(std::string_view S, const T &AValue)
    {
        std::vector<T> *list = FTrie.Find(S);
        if (list == nullptr)
            return;
        const auto it = std::find(list->begin(), list->end(), AValue);
        if (it == list->end())
            return;
        list->erase(it);
        if (list->empty())
            FTrie.Remove(S);
    }

    // The value added first under the name.
    bool Find(std::string_view AName, T &AValue) const
    {
        const std::vector<T> *list = FTrie.Find(AName);
        if (list == nullptr || list->empty())
            return false;
        AValue = list->front();
        return true;
    }

    // Every value filed under the name, in the order added; null when there is none.
    const std::vector<T> *FindAll(std::string_view AName) const { return FTrie.Find(AName); }

    // Appends every name, upper-cased and in the map's order, and keeps the result.
    void GetNames(std::vector<std::string> &ANames)
    {
        for (const auto &entry : FTrie)
            ANames.push_back(entry.first);
        FNames = ANames;
    }

    // The names returned by the last GetNames.
    const std::vector<std::string> &Names() const { return FNames; }

    // The public members of every unit of the list that the uses list names.
    template <class TUnitList>
    void AddUnits(const TUnitList &ASourses, const std::vector<std::string> &AUses)
        requires IsScope
    {
        for (const TUnit *unit : GetFoundUnits(ASourses, AUses))
            LoadFromUnit(unit, true);
    }

    void LoadFromUnit(const TUnit *AUnit, bool OnlyPublic)
        requires IsScope
    {
        if (AUnit != nullptr)
            AddUnitItem(AUnit->GetVariables(OnlyPublic, false), ScopeKindOf(*AUnit));
    }

    void RemoveFromUnit(const TUnit *AUnit, bool OnlyPublic)
        requires IsScope
    {
        if (AUnit != nullptr)
            RemoveUnitItem(AUnit->GetVariables(OnlyPublic, false), ScopeKindOf(*AUnit));
    }

    // The routine's own declarations as vtLocal, then every member of its parent unit or type.
    void LoadFromMethod(const TMethod *AMethod, const TUnit *AParentUnit)
        requires IsScope
    {
        if (AMethod == nullptr)
            return;
        AddUnitItem(AMethod->GetVariables(), TVarType::vtLocal);
        LoadFromUnit(AParentUnit, false);
    }

    void RemoveFromMethod(const TMethod *AMethod, const TUnit *AParentUnit)
        requires IsScope
    {
        if (AMethod == nullptr)
            return;
        RemoveUnitItem(AMethod->GetVariables(), TVarType::vtLocal);
        RemoveFromUnit(AParentUnit, false);
    }

    // A declaration without a name cannot be keyed; it is passed over so that filling the
    // scope never stops half-way.
    void AddUnitItem(const std::vector<TUnitItem> &AItems, TVarType AType)
        requires IsScope
    {
        for (const TUnitItem &item : AItems)
            if (!item.FName.empty())
                Add(item.FName, TVar{AType, item});
    }

    void RemoveUnitItem(const std::vector<TUnitItem> &AItems, TVarType AType)
        requires IsScope
    {
        for (const TUnitItem &item : AItems)
            if (!item.FName.empty())
                Remove(item.FName, TVar{AType, item});
    }

private:
    TStringTrie<std::vector<T>> FTrie;
    std::vector<std::string> FNames;
};

} // namespace ci
