// Reading the unit model from the syntax-tree XML: XPath queries pick the declarations of the
// unit and of each type, child walks those of each routine.

#include "uParser.h"
#include "uUnit.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>

namespace ci {
namespace {

using Key = TParser::TNodeListKey;

// Compiled once per thread: compiling costs more than most evaluations, and a query object
// then never serves two threads at once.
struct TUnitQueries {
    pugi::xpath_query types{"/UNIT/INTERFACE/TYPESECTION/TYPEDECL"};
    pugi::xpath_query methods{"/UNIT/INTERFACE/METHOD"};
    pugi::xpath_query methodsDescription{"/UNIT/IMPLEMENTATION/METHOD"};
    pugi::xpath_query variables{"/UNIT/INTERFACE/VARIABLES/VARIABLE"};
    pugi::xpath_query constants{"/UNIT/INTERFACE/CONSTANTS/CONSTANT"};
    // The unit element itself, which carries the unit's name.
    pugi::xpath_query name{"/UNIT"};
    pugi::xpath_query uses{"/UNIT/INTERFACE/USES | /UNIT/IMPLEMENTATION/USES"};
};

// Relative to the element that holds a type's members, or to a visibility block.
struct TTypeQueries {
    pugi::xpath_query types{"TYPESECTION/TYPEDECL"};
    pugi::xpath_query methods{"METHOD"};
    pugi::xpath_query variables{"VARIABLES/VARIABLE"};
    pugi::xpath_query properties{"PROPERTY"};
    pugi::xpath_query privateBlocks{"PRIVATE"};
    pugi::xpath_query protectedBlocks{"PROTECTED"};
    pugi::xpath_query publicBlocks{"PUBLIC"};
    pugi::xpath_query publishedBlocks{"PUBLISHED"};
    pugi::xpath_query fields{"FIELD"};
};

const TUnitQueries &UnitQueries()
{
    thread_local const TUnitQueries queries;
    return queries;
}

const TTypeQueries &TypeQueries()
{
    thread_local const TTypeQueries queries;
    return queries;
}

// The visibility blocks, with the keys they are filed under and the sections they become.
struct TVisibilityBlock {
    Key key;
    const char *element;
    TSection section;
};

constexpr TVisibilityBlock kVisibilityBlocks[] = {
    {Key::nkPrivate, "PRIVATE", TSection::scPrivate},
    {Key::nkProtected, "PROTECTED", TSection::scProtected},
    {Key::nkPublic, "PUBLIC", TSection::scPublic},
    {Key::nkPublished, "PUBLISHED", TSection::scPublished},
};

pugi::xml_node FirstChildElement(pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

TXMLNodeList NamedChildren(pugi::xml_node parent, const char *name)
{
    TXMLNodeList nodes;
    for (const pugi::xml_node child : parent.children(name))
        nodes.push_back(child);
    return nodes;
}

// The keyword that opens a record type, in whatever case it was written.
bool IsRecordWord(std::string_view type)
{
    constexpr std::string_view record = "record";
    return type.size() == record.size() &&
           std::equal(type.begin(), type.end(), record.begin(), [](char a, char b) { return (a | 0x20) == b; });
}

// What an element is to the reader's recursion: one it descends by, one whose children it reads
// declarations from besides, or one it never looks into (statements, expressions, parameters,
// items). Called for every declaration element of a unit, so it decides on the first letter.
enum class TNesting : std::uint8_t { None, Holder, Level };

TNesting NestingOf(pugi::xml_node node)
{
    if (node.type() != pugi::node_element)
        return TNesting::None;
    const std::string_view name = node.name();
    const auto among = [name](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    switch (name.empty() ? '\0' : name.front()) {
    case 'M':
        return name == "METHOD" ? TNesting::Level : TNesting::None;
    case 'T':
        return name == "TYPEDECL" ? TNesting::Level : among({"TYPE", "TYPESECTION"}) ? TNesting::Holder : TNesting::None;
    case 'P':
        return among({"PRIVATE", "PROTECTED", "PUBLIC", "PUBLISHED"}) ? TNesting::Level : TNesting::None;
    case 'I':
        return among({"INTERFACE", "IMPLEMENTATION"}) ? TNesting::Holder : TNesting::None;
    default:
        return TNesting::None;
    }
}

// One walk over the declarations, without recursion: the reader recurses once per declaration
// level (see MaxDeclarationNesting), so a document nested beyond the bound is refused before the
// reader starts.
void CheckDeclarationNesting(pugi::xml_node root)
{
    int depth = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        const TNesting nesting = NestingOf(node);
        if (nesting == TNesting::Level && ++depth > MaxDeclarationNesting)
            throw EReaderError("Syntax tree: declarations nested deeper than " +
                               std::to_string(MaxDeclarationNesting) + " levels");
        if (const pugi::xml_node child = node.first_child(); child && nesting != TNesting::None) {
            node = child;
            continue;
        }
        // On to the next element, closing the levels left on the way up.
        for (;;) {
            if (NestingOf(node) == TNesting::Level)
                --depth;
            if (const pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
            if (node == root) {
                node = pugi::xml_node();
                break;
            }
        }
    }
}

// The constants of a type or visibility block in document order: those of its CONSTANTS
// elements, and those standing in it directly, as the builder writes a class's constants.
TXMLNodeList MemberConstants(pugi::xml_node members)
{
    TXMLNodeList constants;
    for (const pugi::xml_node child : members.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        if (name == "CONSTANT")
            constants.push_back(child);
        else if (name == "CONSTANTS")
            for (const pugi::xml_node constant : child.children("CONSTANT"))
                constants.push_back(constant);
    }
    return constants;
}

const TXMLNodeList *Find(const TXMLNodeDict &dict, Key key)
{
    const auto it = dict.find(TParser::Key(key));
    return it == dict.end() ? nullptr : &it->second;
}

} // namespace

// TUnitItem, TParameter, TStatements

bool TUnitItem::LoadFromXML(pugi::xml_node AXML)
{
    if (!AXML)
        return false;
    TParser::FindAndSetAttribute(AXML, {"NAME"}, "value", FName);
    if (FName.empty())
        TParser::SetAttribute(AXML, "name", FName);
    TParser::FindAndSetAttribute(AXML, {"TYPE"}, "name", FType);
    TParser::FindAndSetAttribute(AXML, {"VALUE", "EXPRESSION", "LITERAL"}, "value", FValue);
    return true;
}

bool TParameter::LoadFromXML(pugi::xml_node AXML)
{
    if (!AXML)
        return false;
    TUnitItem item;
    item.LoadFromXML(AXML);
    FName = std::move(item.FName);
    FType = std::move(item.FType);
    TParser::SetAttribute(AXML, "kind", FKind);
    return true;
}

bool TStatements::LoadFromXML(pugi::xml_node AXML)
{
    if (!AXML)
        return false;
    TParser::SetAttribute(AXML, "begin_line", FBegin.Y);
    TParser::SetAttribute(AXML, "begin_col", FBegin.X);
    TParser::SetAttribute(AXML, "end_line", FEnd.Y);
    TParser::SetAttribute(AXML, "end_col", FEnd.X);
    return true;
}

// TUnit

namespace {

// Attribute values keep their characters as written: no whitespace normalisation.
constexpr unsigned kAstParseOptions = pugi::parse_minimal | pugi::parse_escapes;

} // namespace

std::unique_ptr<TUnit> TUnit::LoadFromASTXml(std::string_view AXML)
{
    if (AXML.empty())
        return nullptr;
    pugi::xml_document document;
    document.load_buffer(AXML.data(), AXML.size(), kAstParseOptions, pugi::encoding_utf8);
    return LoadFromASTDocument(document);
}

std::unique_ptr<TUnit> TUnit::LoadFromOwnedASTXml(std::string AXML, const pas::TCancelFlag *ACancel)
{
    if (AXML.empty())
        return nullptr;
    pugi::xml_document document;
    document.load_buffer_inplace(AXML.data(), AXML.size(), kAstParseOptions, pugi::encoding_utf8);
    return LoadFromASTDocument(document, ACancel);
}

std::unique_ptr<TUnit> TUnit::LoadFromASTDocument(const pugi::xml_document &document, const pas::TCancelFlag *ACancel)
{
    // Each step below walks the whole document of a large unit; a cancelled read stops between them.
    pas::CheckCancelled(ACancel);
    const pugi::xml_node root = document.document_element();
    CheckDeclarationNesting(root);
    const TUnitQueries &queries = UnitQueries();
    std::vector<TXMLNodeList> lists(Key::nkName + 1);
    const std::pair<int, const pugi::xpath_query *> steps[] = {
        {Key::nkTypes, &queries.types},         {Key::nkMethods, &queries.methods},
        {Key::nkMethodsDescription, &queries.methodsDescription},
        {Key::nkVariables, &queries.variables}, {Key::nkConstants, &queries.constants},
        {Key::nkName, &queries.name},
    };
    for (const auto &[key, query] : steps) {
        pas::CheckCancelled(ACancel);
        lists[static_cast<std::size_t>(key)] = TParser::Select(root, *query);
    }
    pas::CheckCancelled(ACancel);
    const TXMLNodeDict dictionary = TParser::DictionaryFromArray(lists, TParser::NodeListKeys());
    auto unit = LoadFromDict(dictionary, TUnitType::utUnit);
    pas::CheckCancelled(ACancel);
    if (unit)
        unit->LoadUses(TParser::Select(root, queries.uses));
    return unit;
}

std::unique_ptr<TUnit> TUnit::LoadFromDict(const TXMLNodeDict &ADict, TUnitType UnitType)
{
    const TXMLNodeList *name = Find(ADict, Key::nkName);
    if (name == nullptr || name->empty())
        return nullptr;
    auto unit = std::make_unique<TUnit>();
    unit->FUnitType = UnitType;
    unit->ParseHeader(name->front());
    if (unit->IsEMpty())
        return nullptr;
    TUnitSection::LoadFromDict(ADict, TSection::scNone, *unit);
    return unit;
}

std::unique_ptr<TUnit> TUnit::LoadFromXMLNode(pugi::xml_node ANode)
{
    if (!FirstChildElement(ANode))
        return nullptr;
    return LoadFromDict(CreateDict(ANode, true), TUnitType::utClass);
}

TXMLNodeDict TUnit::CreateDict(pugi::xml_node ANode, bool NeedChild)
{
    // A declaration's members stand in its TYPE element. That is its first child, except for
    // a generic type, whose type parameters come first.
    const pugi::xml_node members = NeedChild ? ANode.child("TYPE") : ANode;
    const TTypeQueries &queries = TypeQueries();
    std::vector<TXMLNodeList> lists(Key::nkCount);
    lists[Key::nkTypes] = TParser::Select(members, queries.types);
    lists[Key::nkMethods] = TParser::Select(members, queries.methods);
    lists[Key::nkConstants] = MemberConstants(members);
    lists[Key::nkVariables] = TParser::Select(members, queries.variables);
    lists[Key::nkProperties] = TParser::Select(members, queries.properties);
    lists[Key::nkPrivate] = TParser::GetXMLListOneNode(TParser::Select(members, queries.privateBlocks));
    lists[Key::nkProtected] = TParser::GetXMLListOneNode(TParser::Select(members, queries.protectedBlocks));
    lists[Key::nkPublic] = TParser::GetXMLListOneNode(TParser::Select(members, queries.publicBlocks));
    lists[Key::nkPublished] = TParser::GetXMLListOneNode(TParser::Select(members, queries.publishedBlocks));
    lists[Key::nkFields] = TParser::Select(members, queries.fields);
    if (ANode)
        lists[Key::nkName] = {ANode};
    return TParser::DictionaryFromArray(lists, TParser::NodeListKeys());
}

std::unique_ptr<TUnit> TUnit::Create(const TXMLNodeList &Root, TUnitType UnitType)
{
    auto unit = std::make_unique<TUnit>();
    unit->FUnitType = UnitType;
    if (!Root.empty())
        unit->ParseHeader(Root.front());
    TUnitSection::Create(Root, TSection::scNone, *unit);
    return unit;
}

void TUnit::ParseHeader(pugi::xml_node ANode)
{
    TParser::SetAttribute(ANode, "name", FName);
    FType.clear();
    const pugi::xml_node type = ANode.child("TYPE");
    TParser::SetAttribute(type, "type", FType);
    if (FType.empty())
        TParser::SetAttribute(type, "name", FType);
    FIdentifiers = TParser::GetIdentifiers(ANode);
    FParent.clear();
    TParser::FindAndSetAttribute(ANode, {"TYPE", "TYPE"}, "name", FParent);
    bool helper = false;
    pugi::xml_node heritage;
    if (FParent.empty() && TParser::FindChild(ANode, {"TYPE", "HELPER", "TYPE"}, heritage)) {
        // The extended type is the last TYPE of the helper: any before it name the ancestor
        // helpers, and the helper is filed under the type it extends, not under its ancestor.
        helper = true;
        while (const pugi::xml_node next = heritage.next_sibling("TYPE"))
            heritage = next;
        TParser::SetAttribute(heritage, "name", FParent);
    }
    if (helper)
        FUnitType = TUnitType::utClassHelper;
    else if (FType == "enum")
        FUnitType = TUnitType::utEnum;
    else if (IsRecordWord(FType))
        FUnitType = TUnitType::utRecord;
    else if (FType == "pointer")
        FUnitType = TUnitType::utPointer;
}

void TUnit::LoadUses(const TXMLNodeList &UsesList)
{
    FUsesList = TParser::GetUses(UsesList);
}

// TUnit::TUnitSection

TUnit::TUnitSection *TUnit::TUnitSection::LoadFromDict(const TXMLNodeDict &ADict, TSection Section, TUnit &Parent)
{
    auto section = std::make_unique<TUnitSection>();
    section->FParent = &Parent;
    section->FSection = Section;
    if (const TXMLNodeList *types = Find(ADict, Key::nkTypes))
        for (auto &type : TParser::GetClasses(*types))
            section->AddUnit(std::move(type));
    if (const TXMLNodeList *methods = Find(ADict, Key::nkMethods))
        section->FMethods = TParser::GetMethods(*methods);
    if (const TXMLNodeList *descriptions = Find(ADict, Key::nkMethodsDescription))
        section->FMethodsDescription = TParser::GetMethods(*descriptions);
    if (const TXMLNodeList *variables = Find(ADict, Key::nkVariables))
        section->FVariables = TParser::GetConstOrVariables(*variables);
    if (const TXMLNodeList *constants = Find(ADict, Key::nkConstants))
        section->FConsts = TParser::GetConstOrVariables(*constants);
    if (const TXMLNodeList *properties = Find(ADict, Key::nkProperties))
        section->FProperties = TParser::GetConstOrVariables(*properties);
    // The visibility sections reach Parent before this one, so a type lists them first.
    for (const TVisibilityBlock &block : kVisibilityBlocks)
        if (const TXMLNodeList *blocks = Find(ADict, block.key); blocks != nullptr && !blocks->empty())
            LoadFromDict(TUnit::CreateDict(blocks->front(), false), block.section, Parent);
    if (const TXMLNodeList *fields = Find(ADict, Key::nkFields))
        section->FFields = TParser::GetConstOrVariables(*fields);
    if (section->IsEmpty())
        return nullptr;
    return Parent.AddSection(std::move(section));
}

TUnit::TUnitSection *TUnit::TUnitSection::Create(const TXMLNodeList &Root, TSection Section, TUnit &Parent)
{
    auto section = std::make_unique<TUnitSection>();
    section->FParent = &Parent;
    section->FSection = Section;
    if (!section->LoadFromXML(Root, Parent))
        return nullptr;
    return Parent.AddSection(std::move(section));
}

bool TUnit::TUnitSection::LoadFromXML(const TXMLNodeList &Root, TUnit &Owner)
{
    // One row per kind of element: each is applied for the first element of its kind only.
    std::optional<TXMLNodeList> constants, fields, methods, types, variables, properties, descriptions;
    bool visibilityDone[std::size(kVisibilityBlocks)] = {};
    const auto setNodeList = [](std::optional<TXMLNodeList> &list, pugi::xml_node parent, const char *name) {
        if (!list)
            list = NamedChildren(parent, name);
    };
    for (const pugi::xml_node element : Root) {
        const std::string_view name = element.name();
        if (name == "CONSTANTS")
            setNodeList(constants, element, "CONSTANT");
        else if (name == "FIELD")
            setNodeList(fields, element.parent(), "FIELD");
        else if (name == "METHOD")
            setNodeList(methods, element.parent(), "METHOD");
        else if (name == "TYPESECTION")
            setNodeList(types, element, "TYPEDECL");
        else if (name == "VARIABLES")
            setNodeList(variables, element, "VARIABLE");
        else if (name == "PROPERTY")
            setNodeList(properties, element.parent(), "PROPERTY");
        else if (name == "IMPLEMENTATION")
            setNodeList(descriptions, element, "METHOD");
        else
            for (std::size_t i = 0; i < std::size(kVisibilityBlocks); ++i)
                if (name == kVisibilityBlocks[i].element && !visibilityDone[i]) {
                    visibilityDone[i] = true;
                    const TXMLNodeList blocks = NamedChildren(element.parent(), kVisibilityBlocks[i].element);
                    Create(TParser::GetChildXMLNodeList(blocks), kVisibilityBlocks[i].section, Owner);
                }
    }
    if (constants)
        FConsts = TParser::GetConstOrVariables(*constants);
    if (fields)
        FFields = TParser::GetConstOrVariables(*fields);
    if (methods)
        FMethods = TParser::GetMethods(*methods);
    if (types)
        for (auto &type : TParser::GetClasses(*types))
            AddUnit(std::move(type));
    if (variables)
        FVariables = TParser::GetConstOrVariables(*variables);
    if (properties)
        FProperties = TParser::GetConstOrVariables(*properties);
    if (descriptions)
        FMethodsDescription = TParser::GetMethods(*descriptions);
    return !IsEmpty();
}

// TMethod

bool TMethod::LoadFromXML(pugi::xml_node AXML)
{
    if (!AXML)
        return false;
    if (const pugi::xml_node statements = AXML.child("STATEMENTS"))
        FStatements.LoadFromXML(statements);
    TParser::SetAttribute(AXML, "name", FName);
    TParser::SetAttribute(AXML, "kind", FKind);
    FClass = static_cast<bool>(AXML.attribute("class"));
    TXMLNodeList parameters;
    TParser::GetChildXMLNodeList(AXML.child("PARAMETERS"), parameters);
    for (const pugi::xml_node element : parameters) {
        TParameter parameter;
        parameter.LoadFromXML(element);
        AddParametr(parameter);
    }
    TParser::FindAndSetAttribute(AXML, {"RETURNTYPE", "TYPE"}, "name", FReturnType);

    // The locals are read as the one section of a unit made from the routine's children; the
    // routine then takes them over, and its types stop pointing at that section.
    TXMLNodeList children;
    TParser::GetChildXMLNodeList(AXML, children);
    const std::unique_ptr<TUnit> locals = TUnit::Create(children, TUnitType::utClass);
    if (!locals->Sections().empty()) {
        TUnit::TUnitSection &section = *locals->Sections().front();
        FConsts = std::move(section.Consts());
        FVariables = std::move(section.Variables());
        FMethods = std::move(section.Methods());
        for (auto &type : section.Classes()) {
            type->SetParentSection(nullptr);
            FClasses.push_back(std::move(type));
        }
        section.Classes().clear();
    }
    return true;
}

} // namespace ci
