#include "uUnit.Helper.h"

#include "uSerializer.h"

#include <limits>

namespace ci {
namespace {

// The keys of the cache format.
constexpr const char *kName = "FName";
constexpr const char *kType = "FType";
constexpr const char *kValue = "FValue";
constexpr const char *kKind = "FKind";
constexpr const char *kParent = "FParent";
constexpr const char *kUnitType = "FUnitType";
constexpr const char *kUsesList = "FUsesList";
constexpr const char *kIdentifiers = "FIdentifiers";
constexpr const char *kSections = "FSections";
constexpr const char *kSection = "FSection";
constexpr const char *kConsts = "FConsts";
constexpr const char *kVariables = "FVariables";
constexpr const char *kFields = "FFields";
constexpr const char *kProperties = "FProperties";
constexpr const char *kMethods = "FMethods";
constexpr const char *kMethodsDescription = "FMethodsDescription";
constexpr const char *kClasses = "FClasses";
constexpr const char *kReturnType = "FReturnTypeType";
constexpr const char *kClass = "FClass";
constexpr const char *kStatements = "FStatements";
constexpr const char *kParameters = "FPARAMETERS";
constexpr const char *kBeginX = "FBeginX";
constexpr const char *kBeginY = "FBeginY";
constexpr const char *kEndX = "FEndX";
constexpr const char *kEndY = "FEndY";

// --- writing ------------------------------------------------------------------------------

void PutStrings(TJsonObject &json, const char *key, const std::vector<std::string> &values)
{
    if (!values.empty())
        json[key] = values;
}

template <class T, class Save>
void PutArray(TJsonObject &json, const char *key, const std::vector<T> &values, Save save)
{
    if (values.empty())
        return;
    TJsonObject array = TJsonObject::array();
    for (const T &value : values)
        array.push_back(save(value));
    json[key] = std::move(array);
}

TJsonObject SaveItem(const TUnitItem &item) { return TUnitItemHelper::SaveToJson(item); }
TJsonObject SaveParameter(const TParameter &parameter) { return TParameterHelper::SaveToJson(parameter); }
TJsonObject SaveMethod(const std::unique_ptr<TMethod> &method) { return TMethodHelper::SaveToJson(*method); }
TJsonObject SaveUnit(const std::unique_ptr<TUnit> &unit) { return TUnitHelper::SaveToJson(*unit); }
TJsonObject SaveSection(const std::unique_ptr<TUnit::TUnitSection> &section)
{
    return TUnitSectionHelper::SaveToJson(*section);
}

// --- reading ------------------------------------------------------------------------------

[[noreturn]] void ThrowBadMember(const char *key, const char *expected)
{
    throw ECacheError(std::string("Cache file: \"") + key + "\" is not " + expected);
}

const TJsonObject *Member(const TJsonObject &json, const char *key)
{
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

std::string GetString(const TJsonObject &json, const char *key)
{
    const TJsonObject *member = Member(json, key);
    if (member == nullptr)
        return {};
    if (!member->is_string())
        ThrowBadMember(key, "a string");
    return member->get<std::string>();
}

std::int64_t GetInteger(const TJsonObject &json, const char *key)
{
    const TJsonObject *member = Member(json, key);
    if (member == nullptr)
        return 0;
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            ThrowBadMember(key, "a number in range");
        return static_cast<std::int64_t>(value);
    }
    if (!member->is_number_integer())
        ThrowBadMember(key, "an integer");
    return member->get<std::int64_t>();
}

std::int32_t GetInt32(const TJsonObject &json, const char *key)
{
    const std::int64_t value = GetInteger(json, key);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        ThrowBadMember(key, "a 32-bit integer");
    return static_cast<std::int32_t>(value);
}

bool GetBoolean(const TJsonObject &json, const char *key)
{
    const TJsonObject *member = Member(json, key);
    if (member == nullptr)
        return false;
    if (!member->is_boolean())
        ThrowBadMember(key, "true or false");
    return member->get<bool>();
}

// Calls read for each element of the array under the key; a missing key is an empty array.
template <class Read>
void ForEach(const TJsonObject &json, const char *key, bool elementsAreObjects, Read read)
{
    const TJsonObject *member = Member(json, key);
    if (member == nullptr)
        return;
    if (!member->is_array())
        ThrowBadMember(key, "an array");
    for (const TJsonObject &element : *member) {
        if (elementsAreObjects ? !element.is_object() : !element.is_string())
            ThrowBadMember(key, elementsAreObjects ? "an array of objects" : "an array of strings");
        read(element);
    }
}

std::vector<std::string> GetStrings(const TJsonObject &json, const char *key)
{
    std::vector<std::string> values;
    ForEach(json, key, false, [&](const TJsonObject &element) { values.push_back(element.get<std::string>()); });
    return values;
}

std::vector<TUnitItem> GetItems(const TJsonObject &json, const char *key)
{
    std::vector<TUnitItem> items;
    ForEach(json, key, true, [&](const TJsonObject &element) {
        TUnitItem item;
        TUnitItemHelper::LoadFromJson(item, element);
        TArrayHelper::Add(items, std::move(item));
    });
    return items;
}

void GetMethods(const TJsonObject &json, const char *key, std::vector<std::unique_ptr<TMethod>> &methods)
{
    ForEach(json, key, true,
            [&](const TJsonObject &element) { TArrayHelper::Add(methods, TMethodHelper::LoadFromJson(element)); });
}

// Nothing but brackets outside strings counts, so one pass over the bytes tells the depth
// before the parser builds anything.
void CheckDepth(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MaxJsonDepth)
                throw ECacheError("Cache file: nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
}

} // namespace

// TUnitHelper

TJsonObject TUnitHelper::SaveToJson(const TUnit &unit)
{
    TJsonObject json = TJsonObject::object();
    json[kName] = unit.Name();
    json[kType] = unit.TypeA();
    json[kParent] = unit.GetParent();
    json[kUnitType] = Ord(unit.UnitType());
    PutStrings(json, kUsesList, unit.UsesList());
    PutStrings(json, kIdentifiers, unit.Identifiers());
    PutArray(json, kSections, unit.Sections(), SaveSection);
    return json;
}

std::string TUnitHelper::ToJsonText(const TUnit &unit)
{
    return SaveToJson(unit).dump(-1, ' ', false, TJsonObject::error_handler_t::replace);
}

std::unique_ptr<TUnit> TUnitHelper::LoadFromJson(std::string_view text)
{
    CheckDepth(text);
    TJsonObject json;
    try {
        json = TJsonObject::parse(text);
    } catch (const TJsonObject::parse_error &e) {
        throw ECacheError(std::string("Cache file is not valid JSON: ") + e.what());
    }
    return LoadFromJson(json);
}

std::unique_ptr<TUnit> TUnitHelper::LoadFromJson(const TJsonObject &json)
{
    if (!json.is_object())
        throw ECacheError("Cache file: the text is not a JSON object");
    auto unit = std::make_unique<TUnit>();
    unit->SetName(GetString(json, kName));
    unit->SetTypeA(GetString(json, kType));
    unit->SetParent(GetString(json, kParent));
    const auto unitType = UnitTypeFromOrdinal(GetInteger(json, kUnitType));
    if (!unitType)
        ThrowBadMember(kUnitType, "a unit kind from 0 to 5");
    unit->SetUnitType(*unitType);
    unit->UsesList() = GetStrings(json, kUsesList);
    unit->Identifiers() = GetStrings(json, kIdentifiers);
    ForEach(json, kSections, true,
            [&](const TJsonObject &element) { unit->AddSection(TUnitSectionHelper::LoadFromJson(element)); });
    return unit;
}

// TUnitSectionHelper

TJsonObject TUnitSectionHelper::SaveToJson(const TUnit::TUnitSection &section)
{
    TJsonObject json = TJsonObject::object();
    json[kSection] = Ord(section.Section());
    PutArray(json, kConsts, section.Consts(), SaveItem);
    PutArray(json, kVariables, section.Variables(), SaveItem);
    PutArray(json, kFields, section.Fields(), SaveItem);
    PutArray(json, kProperties, section.Properties(), SaveItem);
    PutArray(json, kMethods, section.Methods(), SaveMethod);
    PutArray(json, kMethodsDescription, section.MethodsDescription(), SaveMethod);
    PutArray(json, kClasses, section.Classes(), SaveUnit);
    return json;
}

std::unique_ptr<TUnit::TUnitSection> TUnitSectionHelper::LoadFromJson(const TJsonObject &json)
{
    auto section = std::make_unique<TUnit::TUnitSection>();
    const auto visibility = SectionFromOrdinal(GetInteger(json, kSection));
    if (!visibility)
        ThrowBadMember(kSection, "a section from 0 to 4");
    section->SetSection(*visibility);
    section->Consts() = GetItems(json, kConsts);
    section->Variables() = GetItems(json, kVariables);
    section->Fields() = GetItems(json, kFields);
    section->Properties() = GetItems(json, kProperties);
    GetMethods(json, kMethods, section->Methods());
    GetMethods(json, kMethodsDescription, section->MethodsDescription());
    ForEach(json, kClasses, true,
            [&](const TJsonObject &element) { section->AddUnit(TUnitHelper::LoadFromJson(element)); });
    return section;
}

// TMethodHelper

TJsonObject TMethodHelper::SaveToJson(const TMethod &method)
{
    TJsonObject json = TJsonObject::object();
    json[kName] = method.Name();
    json[kReturnType] = method.ReturnType();
    json[kKind] = method.Kind();
    json[kClass] = method.IsClass();
    json[kStatements] = TStatementsHelper::SaveToJson(method.Statements());
    PutArray(json, kParameters, method.Parameters(), SaveParameter);
    PutArray(json, kConsts, method.Consts(), SaveItem);
    PutArray(json, kVariables, method.Variables(), SaveItem);
    PutArray(json, kMethods, method.Methods(), SaveMethod);
    PutArray(json, kClasses, method.Classes(), SaveUnit);
    return json;
}

std::unique_ptr<TMethod> TMethodHelper::LoadFromJson(const TJsonObject &json)
{
    auto method = std::make_unique<TMethod>();
    method->SetName(GetString(json, kName));
    method->SetReturnType(GetString(json, kReturnType));
    method->SetKind(GetString(json, kKind));
    method->SetClass(GetBoolean(json, kClass));
    TStatements statements;
    if (const TJsonObject *member = Member(json, kStatements)) {
        if (!member->is_object())
            ThrowBadMember(kStatements, "an object");
        TStatementsHelper::LoadFromJson(statements, *member);
    }
    method->SetStatements(statements);
    ForEach(json, kParameters, true, [&](const TJsonObject &element) {
        TParameter parameter;
        TParameterHelper::LoadFromJson(parameter, element);
        method->AddParametr(parameter);
    });
    method->Consts() = GetItems(json, kConsts);
    method->Variables() = GetItems(json, kVariables);
    GetMethods(json, kMethods, method->Methods());
    ForEach(json, kClasses, true, [&](const TJsonObject &element) {
        TArrayHelper::Add(method->Classes(), TUnitHelper::LoadFromJson(element));
    });
    return method;
}

// Record helpers

TJsonObject TUnitItemHelper::SaveToJson(const TUnitItem &item)
{
    TJsonObject json = TJsonObject::object();
    json[kName] = item.FName;
    json[kType] = item.FType;
    json[kValue] = item.FValue;
    return json;
}

void TUnitItemHelper::LoadFromJson(TUnitItem &item, const TJsonObject &json)
{
    item.FName = GetString(json, kName);
    item.FType = GetString(json, kType);
    item.FValue = GetString(json, kValue);
}

TJsonObject TParameterHelper::SaveToJson(const TParameter &parameter)
{
    TJsonObject json = TJsonObject::object();
    json[kName] = parameter.FName;
    json[kType] = parameter.FType;
    json[kKind] = parameter.FKind;
    return json;
}

void TParameterHelper::LoadFromJson(TParameter &parameter, const TJsonObject &json)
{
    parameter.FName = GetString(json, kName);
    parameter.FType = GetString(json, kType);
    parameter.FKind = GetString(json, kKind);
}

TJsonObject TStatementsHelper::SaveToJson(const TStatements &statements)
{
    TJsonObject json = TJsonObject::object();
    json[kBeginX] = statements.FBegin.X;
    json[kBeginY] = statements.FBegin.Y;
    json[kEndX] = statements.FEnd.X;
    json[kEndY] = statements.FEnd.Y;
    return json;
}

void TStatementsHelper::LoadFromJson(TStatements &statements, const TJsonObject &json)
{
    statements.FBegin.X = GetInt32(json, kBeginX);
    statements.FBegin.Y = GetInt32(json, kBeginY);
    statements.FEnd.X = GetInt32(json, kEndX);
    statements.FEnd.Y = GetInt32(json, kEndY);
}

} // namespace ci
