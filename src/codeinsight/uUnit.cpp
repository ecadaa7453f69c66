/*
 * Implements the unit model: the text entries shown in completion lists, full and class names,
 * declaration ids and routine GUIDs, checked enum conversions, and an ordering of UTF-8 text that
 * matches UTF-16 order. A unit owns sections, and each section owns constants, variables, fields,
 * properties, routines and nested types. Each nested type points back at its section, and the
 * section points at its unit, so names are built by walking those links upward. Lists are gathered
 * by going through the sections a visibility filter lets through and then into each section's
 * members. Ids come from one process-wide counter, GUIDs from one generator per thread.
 */
#include "uUnit.h"

#include "uConst.h"

#include <algorithm>
#include <atomic>
#include <random>

namespace ci {
namespace {

// The entry kinds of the plain declarations and of types; a routine's kind is its own word.
constexpr std::string_view kKindConst = "const";
constexpr std::string_view kKindField = "field";
constexpr std::string_view kKindProperty = "property";
constexpr std::string_view kKindVar = "var";
constexpr std::string_view kKindType = "type";

static_assert(TConst::DELIMITER() < 0x80, "the delimiter is written as one UTF-8 byte");
// The assertion above makes this cast lossless. Every entry is an item's text, this byte, then its
// kind.
constexpr char kDelimiter = static_cast<char>(TConst::DELIMITER());

// Removes leading and trailing characters at or below U+0020; in UTF-8 those are exactly the
// bytes at or below 0x20.
std::string Trim(std::string text)
{
    // Compared as unsigned, so bytes of multi-byte UTF-8 sequences (0x80 and up, negative as
    // signed char) are never taken for blanks.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    // The tail is cut first, so the erase at the front moves fewer bytes.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank).base();
    text.erase(last, text.end());
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    text.erase(text.begin(), first);
    return text;
}

// For example, text "X" and kind "var" give "X", the delimiter, then "var".
std::string Entry(std::string text, std::string_view kind)
{
    text += kDelimiter;
    text += kind;
    return text;
}

void AppendEntries(std::vector<std::string> &out, const std::vector<TUnitItem> &items,
                   std::string_view kind)
{
    for (const TUnitItem &item : items)
        out.push_back(Entry(item.GetText(), kind));
}

// Moving overload, for vectors built by a callee (pairs, entries, items). An rvalue argument binds
// here in preference to the copying overload below.
template <class T>
void Append(std::vector<T> &out, std::vector<T> &&more)
{
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Copying overload, for the lists a section or routine keeps.
void Append(std::vector<TUnitItem> &out, const std::vector<TUnitItem> &more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A GUID needs randomness per routine; one generator per thread keeps construction cheap
// without any state shared between threads.
std::string NewGuidText()
{
    // Seeded once per thread from four random_device values.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::uint64_t high = generator();
    std::uint64_t low = generator();
    // Clears bits 12 to 15 and sets them to 4, so the third group of the text always starts with
    // 4. The next line sets the top two bits of low to 10, so the fourth group starts with 8, 9, A
    // or B.
    high = (high & ~0xF000ULL) | 0x4000ULL;                     // version 4
    low = (low & ~(0xC0ULL << 56)) | (0x80ULL << 56);           // RFC 4122 variant
    // Written by hand: a formatted print per routine shows up when thousands are read at once.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "{00000000-0000-0000-0000-000000000000}";
    // Writes the digits from last to first, taking the low nibble each time. Bits beyond the given
    // digit count are dropped. The offsets 1, 10, 15, 20 and 25 skip the brace and the dashes of
    // the template.
    const auto put = [&](std::size_t at, std::uint64_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value >>= 4)
            text[at + static_cast<std::size_t>(i)] = kHex[value & 0xF];
    };
    put(1, high >> 32, 8);
    put(10, (high >> 16) & 0xFFFF, 4);
    put(15, high & 0xFFFF, 4);
    put(20, low >> 48, 4);
    put(25, low & 0xFFFFFFFFFFFFULL, 12);
    return text;
}

// Rank of a byte at the first difference of two UTF-8 texts. Lead bytes 0xEE and 0xEF start
// U+E000..U+FFFF, which UTF-16 orders after the surrogates of the characters from U+10000 on
// (lead bytes 0xF0..0xF4); every other difference already falls in UTF-16 order. The ranks
// stay distinct, so malformed text still gets a strict order.
int OrdinalRank(unsigned char b)
{
    // Example: U+FFFD (EF BF BD) against U+1F600 (F0 9F 98 80) differ at EF against F0. The ranks
    // 0x1EF and 0xF0 put U+FFFD after U+1F600, as its UTF-16 unit FFFD does against the surrogate
    // D83D.
    return (b == 0xEE || b == 0xEF) ? b + 0x100 : b;
}

} // namespace

std::optional<TSection> SectionFromOrdinal(std::int64_t ordinal)
{
    // Ordinals outside 0 to Ord(scNone) give nullopt rather than an enumerator cast from an
    // out-of-range number.
    if (ordinal < 0 || ordinal > Ord(TSection::scNone))
        return std::nullopt;
    return static_cast<TSection>(ordinal);
}

std::optional<TUnitType> UnitTypeFromOrdinal(std::int64_t ordinal)
{
    if (ordinal < 0 || ordinal > Ord(TUnitType::utPointer))
        return std::nullopt;
    return static_cast<TUnitType>(ordinal);
}

int CompareOrdinal(std::string_view a, std::string_view b)
{
    // mismatch stops at the end of the shorter text, so a proper prefix sorts first: "ab" against
    // "abc" gives -1.
    const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (diff.first == a.end())
        return diff.second == b.end() ? 0 : -1;
    if (diff.second == b.end())
        return 1;
    return OrdinalRank(static_cast<unsigned char>(*diff.first)) <
                   OrdinalRank(static_cast<unsigned char>(*diff.second))
               ? -1
               : 1;
}

TDeclarationId NewDeclarationId()
{
    // Starts at 1, so this counter never hands out 0. Relaxed order is enough, because only
    // uniqueness of the returned values is needed.
    static std::atomic<TDeclarationId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// TUnitItem

TUnitItem::TUnitItem() : FId(NewDeclarationId()) {}

TUnitItem::TUnitItem(std::string name, std::string type, std::string value)
    : TUnitItem(std::move(name), std::move(type), std::move(value), NewDeclarationId())
{
}

// Used by the ToUnitItem methods, so an item and the declaration it stands for share one id.
TUnitItem::TUnitItem(std::string name, std::string type, std::string value, TDeclarationId id)
    : FName(std::move(name)), FType(std::move(type)), FValue(std::move(value)), FId(id)
{
}

std::string TUnitItem::GetText() const
{
    // Trim removes the blanks left by empty parts. For example, name "A" with empty value and type
    // gives "A", the delimiter, ": ", then " ", and that trims to "A", the delimiter and ":".
    return Trim(FName + kDelimiter + ": " + FValue + " " + FType);
}

// TParameter

TParameter::TParameter() : FId(NewDeclarationId()) {}

TParameter::TParameter(std::string name, std::string type, std::string kind)
    : FName(std::move(name)), FType(std::move(type)), FKind(std::move(kind)), FId(NewDeclarationId())
{
}

std::string TParameter::GetText() const
{
    return FKind + " " + FName + ": " + FType;
}

TUnitItem TParameter::ToUnitItem() const
{
    return TUnitItem(FName, FType, {}, FId);
}

// TUnit

TUnit::TUnit() : FId(NewDeclarationId()) {}

TUnit::~TUnit() = default;

std::string TUnit::S_UNIT_VALUE()
{
    // A fixed text: ToUnitItem puts it in the value of every item made from a type.
    return "{BCC3D7FB-E0D1-4A8F-A37E-AD4776C0A6E3}";
}

std::string TUnit::GetText() const
{
    return Trim(FName + kDelimiter + ": " + FType + " " + FParent);
}

std::string TUnit::GetFullName() const
{
    // The chain of types whose owner contributes to the name: each link has a parent section,
    // and the walk ends at an owner without one (the unit, or a routine's local type).
    std::vector<const TUnit *> chain;
    // Example: type B nested in type A, which stands in a section of unit U. B is pushed, then A.
    // U has no parent section, so the walk stops there and the name is "A.B", without the unit's
    // name.
    for (const TUnit *type = this; type->FParentSection != nullptr;) {
        chain.push_back(type);
        type = type->FParentSection->GetParent();
        if (type == nullptr)
            break;
    }
    // Appended in place: building each prefix anew would cost the square of the depth.
    std::size_t length = 0;
    // One extra byte per link for the dot, which covers every separator.
    for (const TUnit *type : chain)
        length += type->FName.size() + 1;
    std::string fullName;
    fullName.reserve(length);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!fullName.empty())
            fullName += '.';
        fullName += (*it)->FName;
    }
    return fullName;
}

std::string TUnit::GetClassName() const
{
    switch (FUnitType) {
    case TUnitType::utUnit:
        return FName;
    case TUnitType::utClassHelper:
        // A helper is named after the type it extends, plus a fixed suffix, not after its own
        // name.
        return FParent + TConst::GUID_CLASS_HELPER();
    case TUnitType::utClass:
    case TUnitType::utRecord:
    case TUnitType::utEnum:
    case TUnitType::utPointer:
        break;
    }
    return GetFullName();
}

std::vector<const TUnit::TUnitSection *> TUnit::GetSections(bool OnlyPublic) const
{
    std::vector<const TUnitSection *> sections;
    for (const auto &section : FSections) {
        // With OnlyPublic, only public, published and scNone sections are kept. scNone is the
        // section of declarations outside any visibility block.
        const TSection visibility = section->Section();
        if (OnlyPublic && visibility != TSection::scPublic && visibility != TSection::scPublished &&
            visibility != TSection::scNone)
            continue;
        sections.push_back(section.get());
    }
    return sections;
}

std::vector<TUnit::TTypePair> TUnit::ToList(bool OnlyPublic) const
{
    std::vector<TTypePair> pairs;
    // The type itself comes first, then its nested types in section order. Each nested type
    // recurses with OnlyPublic set, so deeper private types are left out whatever the caller
    // asked.
    pairs.emplace_back(GetClassName(), this);
    for (const TUnitSection *section : GetSections(OnlyPublic))
        Append(pairs, section->ToList());
    return pairs;
}

std::vector<std::string> TUnit::ToList(bool IsStatic, bool OnlyPublic) const
{
    std::vector<std::string> entries;
    for (const TUnitSection *section : GetSections(OnlyPublic))
        Append(entries, section->ToList(IsStatic));
    // An enum's identifiers are appended as they stand, with no delimiter or kind.
    if (FUnitType == TUnitType::utEnum)
        entries.insert(entries.end(), FIdentifiers.begin(), FIdentifiers.end());
    return entries;
}

std::vector<TUnitItem> TUnit::GetVariables(bool OnlyPublic, bool OnlyStatic) const
{
    std::vector<TUnitItem> items;
    for (const TUnitSection *section : GetSections(OnlyPublic))
        Append(items, section->GetVariables(OnlyStatic));
    return items;
}

TUnitItem TUnit::ToUnitItem() const
{
    // Same naming rule as GetClassName for helpers. The type field carries FParent, and the value
    // marks the item as a type.
    std::string name = FUnitType == TUnitType::utClassHelper ? FParent + TConst::GUID_CLASS_HELPER() : FName;
    return TUnitItem(std::move(name), FParent, S_UNIT_VALUE(), FId);
}

const TMethod *TUnit::MethodsDescription(const TPoint &APos) const
{
    // Sections and routines are searched in order, and the first routine whose statements hold the
    // position wins.
    for (const auto &section : FSections)
        for (const auto &method : section->MethodsDescription())
            if (method->IsMePos(APos))
                return method.get();
    return nullptr;
}

TUnit::TUnitSection *TUnit::AddSection(std::unique_ptr<TUnitSection> section)
{
    if (!section)
        return nullptr;
    // Set here as well, so the section's owner is this unit whatever the caller set before.
    section->SetParent(this);
    FSections.push_back(std::move(section));
    return FSections.back().get();
}

// TUnit::TUnitSection

TUnit::TUnitSection::TUnitSection() = default;

TUnit::TUnitSection::~TUnitSection()
{
    TArrayHelper::Free(FMethods);
    TArrayHelper::Free(FMethodsDescription);
    TArrayHelper::Free(FClasses);
}

std::vector<TUnit::TTypePair> TUnit::TUnitSection::ToList() const
{
    std::vector<TTypePair> pairs;
    for (const auto &type : FClasses)
        Append(pairs, type->ToList(true));
    return pairs;
}

std::vector<std::string> TUnit::TUnitSection::ToList(bool IsStatic) const
{
    std::vector<std::string> entries;
    AppendEntries(entries, FConsts, kKindConst);
    if (!IsStatic) {
        AppendEntries(entries, FFields, kKindField);
        AppendEntries(entries, FProperties, kKindProperty);
        AppendEntries(entries, FVariables, kKindVar);
    }
    for (const auto &method : FMethods)
        if (!IsStatic || method->GetIsStatic())
            entries.push_back(Entry(method->GetText(), method->Kind()));
    for (const auto &type : FClasses)
        entries.push_back(Entry(type->GetText(), kKindType));
    return entries;
}

std::vector<TUnitItem> TUnit::TUnitSection::GetVariables(bool OnlyStatic) const
{
    // Order: constants, then variables, fields and properties, then routines, then nested types.
    std::vector<TUnitItem> items(FConsts);
    if (!OnlyStatic) {
        Append(items, FVariables);
        Append(items, FFields);
        Append(items, FProperties);
    }
    for (const auto &method : FMethods)
        if (!OnlyStatic || method->GetIsStatic())
            items.push_back(method->ToUnitItem());
    for (const auto &type : FClasses)
        items.push_back(type->ToUnitItem());
    return items;
}

bool TUnit::TUnitSection::IsEmpty() const
{
    return FConsts.empty() && FVariables.empty() && FFields.empty() && FMethods.empty() &&
           FClasses.empty() && FProperties.empty() && FMethodsDescription.empty();
}

void TUnit::TUnitSection::AddUnit(std::unique_ptr<TUnit> Value)
{
    if (!Value)
        return;
    // The back link that GetFullName follows upward.
    Value->SetParentSection(this);
    FClasses.push_back(std::move(Value));
}

// TMethod

TMethod::TMethod() : FGUID(NewGuidText()), FId(NewDeclarationId()) {}

TMethod::~TMethod()
{
    TArrayHelper::Free(FMethods);
    TArrayHelper::Free(FClasses);
}

void TMethod::AddParametr(const TParameter &par)
{
    TArrayHelper::Add(FPARAMETERS, par);
}

std::string TMethod::GetText() const
{
    // Example: routine "F" with one parameter of kind "const", name "A" and type "Integer",
    // returning "string", gives "F", the delimiter, "(const A: Integer): string;".
    std::string text = FName;
    text += kDelimiter;
    text += '(';
    for (std::size_t i = 0; i < FPARAMETERS.size(); ++i) {
        if (i > 0)
            text += ';';
        text += FPARAMETERS[i].GetText();
    }
    text += ')';
    if (!FReturnType.empty())
        text += ": " + FReturnType;
    text += ';';
    return text;
}

std::string TMethod::GetParent() const
{
    // "TFoo.Bar" gives "TFoo"; a name without a dot gives an empty string.
    const auto dot = FName.rfind('.');
    return dot == std::string::npos ? std::string() : FName.substr(0, dot);
}

bool TMethod::GetIsStatic() const
{
    return FClass || FKind == "constructor" || FKind == "destructor";
}

bool TMethod::IsMePos(const TPoint &APos) const
{
    const TPoint &first = FStatements.FBegin;
    const TPoint &last = FStatements.FEnd;
    return (first.Y < APos.Y && APos.Y < last.Y) || (APos.Y == last.Y && APos.X <= last.X) ||
           (APos.Y == first.Y && APos.X >= first.X);
}

std::vector<TUnitItem> TMethod::GetVariables() const
{
    // Order: constants, variables, nested routines, local types, then parameters.
    std::vector<TUnitItem> items(FConsts);
    Append(items, FVariables);
    for (const auto &method : FMethods)
        items.push_back(method->ToUnitItem());
    for (const auto &type : FClasses)
        items.push_back(type->ToUnitItem());
    for (const TParameter &parameter : FPARAMETERS)
        items.push_back(parameter.ToUnitItem());
    return items;
}

TUnitItem TMethod::ToUnitItem() const
{
    // The return type stands as the item's type, and the value stays empty.
    return TUnitItem(FName, FReturnType, {}, FId);
}

} // namespace ci
