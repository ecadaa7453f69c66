#pragma once
// The JSON form of the unit model, the content of a cache file. Keys are written in a fixed
// order and arrays only when they hold something; reading takes the keys in any order and
// gives every missing key its empty value.

#include "uParser.h"
#include "uUnit.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace ci {

// An object keeps its keys in the order they were added.
using TJsonObject = nlohmann::ordered_json;

// Deeper JSON nesting than this is refused: the model read from it is used recursively. It is
// the deepest the writer writes for any model the syntax-tree reader builds, so that every cache
// file written can be read again: four levels per declaration level (a type's "FSections", the
// section, its "FClasses" or "FMethods" and the member), the unit object, and the items of the
// innermost declaration.
inline constexpr int MaxJsonDepth = 4 * MaxDeclarationNesting + 8;

struct TUnitHelper {
    static TJsonObject SaveToJson(const TUnit &unit);
    // Compact text, UTF-8; text that is not valid UTF-8 is written with U+FFFD in its place.
    static std::string ToJsonText(const TUnit &unit);
    // The text must hold one JSON object; anything else raises ECacheError.
    static std::unique_ptr<TUnit> LoadFromJson(std::string_view text);
    static std::unique_ptr<TUnit> LoadFromJson(const TJsonObject &json);
};

struct TUnitSectionHelper {
    static TJsonObject SaveToJson(const TUnit::TUnitSection &section);
    static std::unique_ptr<TUnit::TUnitSection> LoadFromJson(const TJsonObject &json);
};

struct TMethodHelper {
    static TJsonObject SaveToJson(const TMethod &method);
    static std::unique_ptr<TMethod> LoadFromJson(const TJsonObject &json);
};

struct TUnitItemHelper {
    static TJsonObject SaveToJson(const TUnitItem &item);
    static void LoadFromJson(TUnitItem &item, const TJsonObject &json);
};

struct TParameterHelper {
    static TJsonObject SaveToJson(const TParameter &parameter);
    static void LoadFromJson(TParameter &parameter, const TJsonObject &json);
};

struct TStatementsHelper {
    static TJsonObject SaveToJson(const TStatements &statements);
    static void LoadFromJson(TStatements &statements, const TJsonObject &json);
};

} // namespace ci
