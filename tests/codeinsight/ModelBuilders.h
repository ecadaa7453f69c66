/*
 * Builds TMethod, TUnit and TUnit::TUnitSection objects for test fixtures by default-constructing
 * each one and filling it only through its setters. The Make functions return owning pointers.
 * AddSection and AddType hand that ownership to the enclosing unit or section and return a
 * reference to the object it now holds, so a fixture can be nested type by type.
 */
#pragma once
// Small builders for unit-model fixtures.

#include "uUnit.h"

#include <memory>
#include <string>
#include <vector>

namespace citest {

using ci::TMethod;
using ci::TParameter;
using ci::TSection;
using ci::TUnit;
using ci::TUnitItem;
using ci::TUnitType;
using TUnitSection = ci::TUnit::TUnitSection;

inline std::unique_ptr<TMethod> MakeMethod(std::string kind, std::string name,
                                           std::vector<TParameter> parameters = {},
                                           std::string returnType = {}, bool isClass = false)
{
    auto method = std::make_unique<TMethod>();
    method->SetKind(std::move(kind));
    method->SetName(std::move(name));
    // Parameters are added one at a time in the given order, so the default empty list adds none.
    for (const TParameter &parameter : parameters)
        method->AddParametr(parameter);
    method->SetReturnType(std::move(returnType));
    method->SetClass(isClass);
    return method;
}

// The type string goes to SetTypeA, and an empty parent is still set.
inline std::unique_ptr<TUnit> MakeType(std::string name, TUnitType unitType, std::string type = {},
                                       std::string parent = {})
{
    auto unit = std::make_unique<TUnit>();
    unit->SetName(std::move(name));
    unit->SetUnitType(unitType);
    unit->SetTypeA(std::move(type));
    unit->SetParent(std::move(parent));
    return unit;
}

inline std::unique_ptr<TUnitSection> MakeSection(TSection visibility)
{
    auto section = std::make_unique<TUnitSection>();
    section->SetSection(visibility);
    return section;
}

// Adds a section of the given visibility to the unit and returns it for filling.
inline TUnitSection &AddSection(TUnit &unit, TSection visibility)
{
    return *unit.AddSection(MakeSection(visibility));
}

// Adds a nested type to the section and returns it.
inline TUnit &AddType(TUnitSection &section, std::string name, TUnitType unitType = TUnitType::utClass,
                      std::string type = "class", std::string parent = {})
{
    section.AddUnit(MakeType(std::move(name), unitType, std::move(type), std::move(parent)));
    // The reference points into the section's Classes() storage, so it stays valid only while the
    // section keeps that entry.
    return *section.Classes().back();
}

} // namespace citest
