// Completion queries: the walk of a dotted expression through the identifier scope and the type
// index, the prefix filter and parameter-hint mode.

#include "uCodeCompleteInfo.h"

#include "uConst.h"
#include "uHelper.Levenshtein.h"

namespace ci {
namespace {

// The largest number of edits by which a typed prefix of three or more characters may differ
// from an entry.
constexpr int kMaxDistance = 2;

std::string_view Trim(std::string_view AText)
{
    // Blanks and control characters are the bytes up to 0x20; no byte of a longer UTF-8
    // sequence is among them.
    std::size_t first = 0;
    while (first < AText.size() && static_cast<unsigned char>(AText[first]) <= 0x20)
        ++first;
    std::size_t last = AText.size();
    while (last > first && static_cast<unsigned char>(AText[last - 1]) <= 0x20)
        --last;
    return AText.substr(first, last - first);
}

// Bytes of a UTF-8 sequence from its first byte, and the UTF-16 code units it stands for.
std::size_t SequenceBytes(unsigned char ALead)
{
    if (ALead >= 0xF0 && ALead <= 0xF7)
        return 4;
    if (ALead >= 0xE0 && ALead <= 0xEF)
        return 3;
    if (ALead >= 0xC0 && ALead <= 0xDF)
        return 2;
    return 1;
}

std::size_t SequenceUnits(unsigned char ALead)
{
    return SequenceBytes(ALead) == 4 ? 2 : 1;
}

std::size_t Utf16Length(std::string_view AText)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < AText.size(); i += SequenceBytes(static_cast<unsigned char>(AText[i])))
        units += SequenceUnits(static_cast<unsigned char>(AText[i]));
    return units;
}

// The first AUnits UTF-16 code units of the text; a character that would be cut in half is
// left out whole.
std::string_view Head(std::string_view AText, std::size_t AUnits)
{
    std::size_t i = 0;
    while (i < AText.size()) {
        const auto lead = static_cast<unsigned char>(AText[i]);
        if (SequenceUnits(lead) > AUnits)
            break;
        AUnits -= SequenceUnits(lead);
        i = std::min(AText.size(), i + SequenceBytes(lead));
    }
    return AText.substr(0, i);
}

// S split at every ".": an empty part between two dots stays, none follows a final dot.
std::vector<std::string_view> SplitParts(std::string_view S)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = S.find('.', start);
        if (dot == std::string_view::npos) {
            if (start < S.size())
                parts.push_back(S.substr(start));
            return parts;
        }
        parts.push_back(S.substr(start, dot - start));
        start = dot + 1;
    }
}

bool IsHelperKey(std::string_view AName)
{
    return AName.ends_with(TConst::GUID_CLASS_HELPER());
}

} // namespace

std::vector<const TUnit *> TCodeCompleteInfo::HelpersInScopeLocked(const std::string &AClassName) const
{
    // Every helper of the type that is in scope, in the order they entered the index: a helper
    // derived from another helper of the type adds its own members to those of its ancestor.
    std::vector<const TUnit *> helpers;
    const std::string key = AClassName + TConst::GUID_CLASS_HELPER();
    const std::vector<TVar> *entries = FVariablesTrie->FindAll(key);
    const std::vector<const TUnit *> *types = FSvStringTrie->FindAll(key);
    if (entries == nullptr || types == nullptr)
        return helpers;
    for (const TUnit *type : *types)
        if (std::any_of(entries->begin(), entries->end(),
                        [type](const TVar &entry) { return entry.FValue.Id() == type->Id(); }))
            helpers.push_back(type);
    return helpers;
}

const TUnit *TCodeCompleteInfo::FindDeclaredTypeLocked(const TUnitItem &AEntry,
                                                       const std::vector<const TUnit *> &AEnclosing) const
{
    // A nested type is filed under the full name of the type that declares it, a unit-level
    // type under its bare name. Of the types filed under those keys the one the entry was made
    // from is taken; an index that no longer holds it yields the first type under the first key.
    std::vector<std::string> keys;
    for (const TUnit *outer : AEnclosing)
        if (const std::string outerName = outer->GetFullName(); !outerName.empty())
            keys.push_back(outerName + "." + AEntry.FName);
    keys.push_back(AEntry.FName);
    const TUnit *first = nullptr;
    for (const std::string &key : keys) {
        const std::vector<const TUnit *> *types = FSvStringTrie->FindAll(key);
        if (types == nullptr)
            continue;
        for (const TUnit *candidate : *types)
            if (candidate->Id() == AEntry.Id())
                return candidate;
        if (first == nullptr && !types->empty())
            first = types->front();
    }
    return first;
}

void FilterList(bool AFilter, const TStringList &AList, std::string_view APrefix, TStringList &AResult)
{
    if (!AFilter)
        return;
    std::string prefix(APrefix);
    for (char &c : prefix)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::size_t length = Utf16Length(prefix);
    TStringList kept;
    for (const std::string &entry : AList)
        if (LevenshteinDistanceCheck(prefix, Head(Trim(entry), length), kMaxDistance))
            kept.push_back(entry);
    AResult = std::move(kept);
}

void TPrevList::SetIsParams(bool Value)
{
    if (FIsParams && !Value)
        FList.clear();
    FIsParams = Value;
}

std::unique_ptr<TStringList> TPrevList::GetList() const
{
    return std::make_unique<TStringList>(FList);
}

bool TCodeCompleteInfo::TryGetValue(std::string_view S, std::unique_ptr<TStringList> &AValue, bool AOnlyPublic,
                                    bool AParams)
{
    AValue.reset();
    // Queries read units, indexes and the kept list as one consistent state.
    std::lock_guard lock(FLock);

    // Parameter mode reduces each routine entry to the text between its brackets.
    const auto ParamCheck = [this](bool AIsParams, TStringList &AList) {
        FPrevList.SetIsParams(AIsParams);
        if (!AIsParams)
            return;
        TStringList parameters;
        for (const std::string &entry : AList) {
            const std::size_t open = entry.find('(');
            if (open == std::string::npos)
                continue;
            const std::size_t close = entry.find(')', open + 1);
            parameters.push_back(entry.substr(open + 1, close == std::string::npos ? close : close - open - 1));
        }
        AList = std::move(parameters);
    };

    if (AParams && FPrevList.FIsParams) {
        std::unique_ptr<TStringList> kept = FPrevList.GetList();
        if (kept->empty())
            return false;
        AValue = std::move(kept);
        return true;
    }
    if (S.empty())
        return false;

    const bool openEnded = S.back() != '.';
    std::vector<std::string_view> parts = SplitParts(S);
    std::string_view prefix;
    if (openEnded) {
        prefix = parts.back();
        parts.pop_back();
    }

    // The walk: each part is looked up in the scope that the part before it leads to. The
    // types whose members make up that scope are the ones a nested type is declared in; for the
    // first part, the type of the routine under the caret is.
    const TScope *scope = FVariablesTrie.get();
    std::unique_ptr<TScope> members;
    bool typeFound = false;
    bool unitFound = false;
    bool helperFound = false;
    const TUnit *type = nullptr;
    std::vector<const TUnit *> helpers;
    std::vector<const TUnit *> enclosing;
    if (FCurrentMethod)
        if (const TUnit *owner = FindTypeLocked(FCurrentMethod->GetParent()))
            enclosing.push_back(owner);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        typeFound = unitFound = helperFound = false;
        type = nullptr;
        helpers.clear();
        TVar found;
        const bool isFound = scope->Find(parts[i], found);
        // A type's own entry carries its ancestor (or the type it extends or points to) as its
        // type text, which is not the type it stands for: it leads to the type itself and to
        // that type's static members.
        const bool isTypeEntry = isFound && found.FValue.FValue == TUnit::S_UNIT_VALUE();
        if (isTypeEntry) {
            type = FindDeclaredTypeLocked(found.FValue, enclosing);
            unitFound = type != nullptr;
        } else if (isFound) {
            type = FindTypeLocked(found.FValue.FType);
            // A pointer leads to the type it points to, one step only.
            if (type != nullptr && type->UnitType() == TUnitType::utPointer)
                type = FindTypeLocked(type->GetParent());
            typeFound = type != nullptr;
        }
        const std::string className = (typeFound || unitFound) ? type->GetClassName()
                                      : isTypeEntry            ? found.FValue.FName
                                      : isFound                ? found.FValue.FType
                                                               : std::string();
        if (!className.empty()) {
            helpers = HelpersInScopeLocked(className);
            helperFound = !helpers.empty();
        }
        // A type known only through its helper still has the helper's members to walk into.
        if (!typeFound && !unitFound && !helperFound)
            break;
        if (i + 1 == parts.size())
            break;
        auto next = std::make_unique<TScope>();
        enclosing.clear();
        if (typeFound || unitFound) {
            next->LoadFromUnit(type, true);
            enclosing.push_back(type);
        }
        for (const TUnit *helper : helpers) {
            next->LoadFromUnit(helper, true);
            enclosing.push_back(helper);
        }
        members = std::move(next);
        scope = members.get();
    }

    if (typeFound || unitFound || helperFound) {
        auto list = std::make_unique<TStringList>();
        if (typeFound || unitFound)
            *list = type->ToList(unitFound, AOnlyPublic);
        for (const TUnit *helper : helpers) {
            TStringList helperEntries = helper->ToList(unitFound, AOnlyPublic);
            list->insert(list->end(), helperEntries.begin(), helperEntries.end());
        }
        FilterList(openEnded, *list, prefix, *list);
        ParamCheck(AParams, *list);
        FPrevList.FList = *list;
        if (list->empty())
            return false;
        AValue = std::move(list);
        return true;
    }
    if (openEnded && parts.empty()) {
        auto list = std::make_unique<TStringList>();
        FVariablesTrie->GetNames(*list);
        // A helper is in scope under an internal key that no one can type or use as a name.
        std::erase_if(*list, [](const std::string &name) { return IsHelperKey(name); });
        FilterList(true, *list, prefix, *list);
        if (list->empty())
            return false;
        AValue = std::move(list);
        return true;
    }
    return false;
}

} // namespace ci
