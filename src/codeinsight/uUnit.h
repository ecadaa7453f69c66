#pragma once
// In-memory model of one parsed Pascal unit: the unit, every type it declares (modelled with the
// same class as the unit), their visibility sections, the routines with parameters, locals and
// body range, and the plain declarations. The model also writes the text of every completion
// entry the editor shows: name "^" detail "^" kind.
//
// A model is built once by one thread and afterwards only read. The object arrays never hold
// null.

#include "PasParser.Cancel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}

namespace ci {

// Elements of the syntax-tree XML (uParser.h has the operations on them), in document order
// where a query selected them, and such lists by key.
using TXMLNodeList = std::vector<pugi::xml_node>;
using TXMLNodeDict = std::map<std::string, TXMLNodeList, std::less<>>;

// The cache files store these by ordinal, so the order is fixed.
enum class TSection : std::uint8_t { scPrivate, scProtected, scPublic, scPublished, scNone };
enum class TUnitType : std::uint8_t { utUnit, utClass, utClassHelper, utRecord, utEnum, utPointer };

constexpr int Ord(TSection value) { return static_cast<int>(value); }
constexpr int Ord(TUnitType value) { return static_cast<int>(value); }

// Ordinals read from data are checked here, before they become an enumeration value that
// anything could index with: a number outside the enumeration yields nothing.
std::optional<TSection> SectionFromOrdinal(std::int64_t ordinal);
std::optional<TUnitType> UnitTypeFromOrdinal(std::int64_t ordinal);

// Ordinal comparison of UTF-8 texts in the order of their UTF-16 code units, the order in which
// uses lists and index keys are kept. Negative, zero or positive like std::string::compare.
int CompareOrdinal(std::string_view a, std::string_view b);

struct OrdinalLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareOrdinal(a, b) < 0; }
};

// Identity of one declaration. The identifier scope tells two declarations with identical texts
// apart by it; numbers are never handed out twice, unlike the addresses of freed objects.
using TDeclarationId = std::uint64_t;
TDeclarationId NewDeclarationId();

// X = column, Y = line, both as the syntax tree numbers them (from 1).
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPoint &) const = default;
};

// One constant, variable, field or property; also the scope form of a routine, parameter or
// type. A copy stands for the same declaration as its original.
struct TUnitItem {
    std::string FName;
    std::string FType;
    std::string FValue;

    TUnitItem();
    TUnitItem(std::string name, std::string type, std::string value);
    // The scope form of another declaration keeps that declaration's identity.
    TUnitItem(std::string name, std::string type, std::string value, TDeclarationId id);

    // Name "^" detail, without the kind.
    std::string GetText() const;
    // Reads a declaration element: the name, the type and a value written as one literal.
    // False only for a missing element.
    bool LoadFromXML(pugi::xml_node AXML);
    TDeclarationId Id() const { return FId; }

private:
    TDeclarationId FId;
};

struct TParameter {
    std::string FName;
    std::string FType;
    std::string FKind; // mode word as the syntax tree gives it; empty for a plain value parameter

    TParameter();
    TParameter(std::string name, std::string type, std::string kind);

    std::string GetText() const;
    TUnitItem ToUnitItem() const;
    bool LoadFromXML(pugi::xml_node AXML);
    TDeclarationId Id() const { return FId; }

private:
    TDeclarationId FId;
};

// First and last position of a routine body.
struct TStatements {
    TPoint FBegin;
    TPoint FEnd;
    bool operator==(const TStatements &) const = default;
    // Reads a STATEMENTS element; a coordinate without its attribute is -1.
    bool LoadFromXML(pugi::xml_node AXML);
};

class TMethod;

// A unit or a declared type.
class TUnit {
public:
    class TUnitSection;
    // A type-index key and the type filed under it; the pair owns nothing.
    using TTypePair = std::pair<std::string, const TUnit *>;

    TUnit();
    ~TUnit();
    TUnit(const TUnit &) = delete;
    TUnit &operator=(const TUnit &) = delete;

    // Reading from the syntax-tree XML. Every reader returns null when there is no named unit
    // or type to build.
    static std::unique_ptr<TUnit> LoadFromASTXml(std::string_view AXML);
    // The same from a text handed over: it is read in place instead of copied, so a large unit
    // holds its XML once, and it is gone afterwards. Once the cancel flag is set, the reading
    // stops at its next step with pas::EParseCancelled.
    static std::unique_ptr<TUnit> LoadFromOwnedASTXml(std::string AXML, const pas::TCancelFlag *ACancel = nullptr);
    // A unit or type from a node-list dictionary: its name carrier under "NAME", its members
    // under the other keys.
    static std::unique_ptr<TUnit> LoadFromDict(const TXMLNodeDict &ADict, TUnitType UnitType);
    // A declared type from its TYPEDECL element.
    static std::unique_ptr<TUnit> LoadFromXMLNode(pugi::xml_node ANode);
    // The dictionary of a type's members (NeedChild: ANode is a TYPEDECL, whose first child
    // holds them) or of a visibility block. Repeated visibility blocks are merged in the
    // document.
    static TXMLNodeDict CreateDict(pugi::xml_node ANode, bool NeedChild);
    // A unit read from a list of elements (a routine's children); its name is not used.
    static std::unique_ptr<TUnit> Create(const TXMLNodeList &Root, TUnitType UnitType);
    // Name, type text, identifiers, parent and kind from a name-carrying element.
    void ParseHeader(pugi::xml_node ANode);
    void LoadUses(const TXMLNodeList &UsesList);

    std::string GetText() const;
    std::string GetFullName() const;
    // The key the type index files this unit or type under.
    std::string GetClassName() const;
    // The sections to show, in order; with OnlyPublic only public, published and unsectioned ones.
    std::vector<const TUnitSection *> GetSections(bool OnlyPublic) const;
    // Type-index pairs: this unit or type, then its nested types' public views, pre-order.
    std::vector<TTypePair> ToList(bool OnlyPublic) const;
    // Completion entries of the members; an enumeration adds its identifiers bare.
    std::vector<std::string> ToList(bool IsStatic, bool OnlyPublic) const;
    std::vector<TUnitItem> GetVariables(bool OnlyPublic, bool OnlyStatic) const;
    TUnitItem ToUnitItem() const;
    // The implementation routine whose body holds the position, or null.
    const TMethod *MethodsDescription(const TPoint &APos) const;
    bool IsEMpty() const { return FName.empty(); }
    // Value text of a type's scope entry, by which a type is told from a variable.
    static std::string S_UNIT_VALUE();

    const TUnitSection *ParentSection() const { return FParentSection; }
    void SetParentSection(const TUnitSection *value) { FParentSection = value; }
    const std::string &Name() const { return FName; }
    void SetName(std::string value) { FName = std::move(value); }
    TUnitType UnitType() const { return FUnitType; }
    void SetUnitType(TUnitType value) { FUnitType = value; }
    const std::string &TypeA() const { return FType; }
    void SetTypeA(std::string value) { FType = std::move(value); }
    // Ancestor, helper target or pointed-to type.
    const std::string &GetParent() const { return FParent; }
    void SetParent(std::string value) { FParent = std::move(value); }
    const std::vector<std::unique_ptr<TUnitSection>> &Sections() const { return FSections; }
    // Appends the section (null is ignored) and makes this unit its parent.
    TUnitSection *AddSection(std::unique_ptr<TUnitSection> section);
    const std::vector<std::string> &UsesList() const { return FUsesList; }
    std::vector<std::string> &UsesList() { return FUsesList; }
    const std::vector<std::string> &Identifiers() const { return FIdentifiers; }
    std::vector<std::string> &Identifiers() { return FIdentifiers; }
    TDeclarationId Id() const { return FId; }

private:
    static std::unique_ptr<TUnit> LoadFromASTDocument(const pugi::xml_document &document,
                                                      const pas::TCancelFlag *ACancel = nullptr);

    const TUnitSection *FParentSection = nullptr;
    std::string FName;
    TUnitType FUnitType = TUnitType::utUnit;
    std::string FType;
    std::string FParent;
    std::vector<std::unique_ptr<TUnitSection>> FSections;
    std::vector<std::string> FUsesList;
    std::vector<std::string> FIdentifiers;
    TDeclarationId FId;
};

// One visibility section of a unit or type. It owns its routines and types.
class TUnit::TUnitSection {
public:
    TUnitSection();
    ~TUnitSection();
    TUnitSection(const TUnitSection &) = delete;
    TUnitSection &operator=(const TUnitSection &) = delete;

    // Reads a section of the given visibility for Parent from the dictionary; the visibility
    // blocks under its keys become Parent's sections first. A section that is not empty is
    // appended to Parent and returned; an empty one is dropped (null).
    static TUnitSection *LoadFromDict(const TXMLNodeDict &ADict, TSection Section, TUnit &Parent);
    // The same from a list of elements (a routine's children, or a visibility block's).
    static TUnitSection *Create(const TXMLNodeList &Root, TSection Section, TUnit &Parent);
    // Reads the declarations of the elements: of each kind of block only the first is read,
    // of each kind of member all under the block's parent. The visibility blocks become
    // separate sections of Owner. True when this section is not empty.
    bool LoadFromXML(const TXMLNodeList &Root, TUnit &Owner);

    // Type-index pairs of the section's types, each with its public view.
    std::vector<TTypePair> ToList() const;
    std::vector<std::string> ToList(bool IsStatic) const;
    std::vector<TUnitItem> GetVariables(bool OnlyStatic) const;
    // Implementation routines count: a unit whose interface declares nothing keeps its
    // unit-level section for them, or the routine under the caret could not be found.
    bool IsEmpty() const;
    // Appends the type (null is ignored) and makes this section its parent section.
    void AddUnit(std::unique_ptr<TUnit> Value);

    const TUnit *GetParent() const { return FParent; }
    void SetParent(const TUnit *value) { FParent = value; }
    TSection Section() const { return FSection; }
    void SetSection(TSection value) { FSection = value; }
    const std::vector<TUnitItem> &Consts() const { return FConsts; }
    std::vector<TUnitItem> &Consts() { return FConsts; }
    const std::vector<TUnitItem> &Variables() const { return FVariables; }
    std::vector<TUnitItem> &Variables() { return FVariables; }
    const std::vector<std::unique_ptr<TMethod>> &Methods() const { return FMethods; }
    std::vector<std::unique_ptr<TMethod>> &Methods() { return FMethods; }
    const std::vector<std::unique_ptr<TUnit>> &Classes() const { return FClasses; }
    // Types put here directly keep their parent section as it was; AddUnit sets it.
    std::vector<std::unique_ptr<TUnit>> &Classes() { return FClasses; }
    const std::vector<TUnitItem> &Fields() const { return FFields; }
    std::vector<TUnitItem> &Fields() { return FFields; }
    const std::vector<TUnitItem> &Properties() const { return FProperties; }
    std::vector<TUnitItem> &Properties() { return FProperties; }
    const std::vector<std::unique_ptr<TMethod>> &MethodsDescription() const { return FMethodsDescription; }
    std::vector<std::unique_ptr<TMethod>> &MethodsDescription() { return FMethodsDescription; }

private:
    const TUnit *FParent = nullptr;
    TSection FSection = TSection::scNone;
    std::vector<TUnitItem> FConsts;
    std::vector<TUnitItem> FVariables;
    std::vector<std::unique_ptr<TMethod>> FMethods;
    std::vector<std::unique_ptr<TUnit>> FClasses;
    std::vector<TUnitItem> FFields;
    std::vector<TUnitItem> FProperties;
    std::vector<std::unique_ptr<TMethod>> FMethodsDescription;
};

// One routine. It owns its nested routines and local types.
class TMethod {
public:
    TMethod();
    ~TMethod();
    TMethod(const TMethod &) = delete;
    TMethod &operator=(const TMethod &) = delete;

    // Reads a METHOD element: header, parameters, result type, body range and the local
    // declarations. False only for a missing element.
    bool LoadFromXML(pugi::xml_node AXML);

    // Name "^" "(" parameters ")" [": " result type] ";", without the kind.
    std::string GetText() const;
    // The owner's name: everything before the last "." of the name.
    std::string GetParent() const;
    bool GetIsStatic() const;
    bool IsMePos(const TPoint &APos) const;
    std::vector<TUnitItem> GetVariables() const;
    TUnitItem ToUnitItem() const;
    void AddParametr(const TParameter &par);

    // Braced upper-case GUID text made at construction.
    const std::string &GUID() const { return FGUID; }
    const std::vector<TUnitItem> &Consts() const { return FConsts; }
    std::vector<TUnitItem> &Consts() { return FConsts; }
    const std::vector<TUnitItem> &Variables() const { return FVariables; }
    std::vector<TUnitItem> &Variables() { return FVariables; }
    const std::vector<std::unique_ptr<TMethod>> &Methods() const { return FMethods; }
    std::vector<std::unique_ptr<TMethod>> &Methods() { return FMethods; }
    // Local types have no parent section.
    const std::vector<std::unique_ptr<TUnit>> &Classes() const { return FClasses; }
    std::vector<std::unique_ptr<TUnit>> &Classes() { return FClasses; }
    const std::string &Kind() const { return FKind; }
    void SetKind(std::string value) { FKind = std::move(value); }
    const std::string &Name() const { return FName; }
    void SetName(std::string value) { FName = std::move(value); }
    bool IsClass() const { return FClass; }
    void SetClass(bool value) { FClass = value; }
    const std::vector<TParameter> &Parameters() const { return FPARAMETERS; }
    const TStatements &Statements() const { return FStatements; }
    void SetStatements(const TStatements &value) { FStatements = value; }
    const std::string &ReturnType() const { return FReturnType; }
    void SetReturnType(std::string value) { FReturnType = std::move(value); }
    TDeclarationId Id() const { return FId; }

private:
    std::string FGUID;
    std::vector<TUnitItem> FConsts;
    std::vector<TUnitItem> FVariables;
    std::vector<std::unique_ptr<TMethod>> FMethods;
    std::vector<std::unique_ptr<TUnit>> FClasses;
    std::string FKind;
    std::string FName;
    bool FClass = false;
    std::vector<TParameter> FPARAMETERS;
    TStatements FStatements;
    std::string FReturnType;
    TDeclarationId FId;
};

// The two array operations the model's builders and owners use.
struct TArrayHelper {
    template <class T>
    static void Add(std::vector<T> &Arr, T Value)
    {
        Arr.push_back(std::move(Value));
    }

    // Frees every object from first to last; the array keeps its length (its slots are then
    // empty) and is released by its owner.
    template <class T>
    static void Free(std::vector<std::unique_ptr<T>> &Arr) noexcept
    {
        for (auto &object : Arr)
            object.reset();
    }
};

} // namespace ci
