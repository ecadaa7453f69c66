/*
 * Converts a unit to cache-file text and back, both ways through the unit helper's JSON functions.
 */
#include "uSerializerJDO.h"

#include "uUnit.Helper.h"

namespace ci {

std::string TSerializerJDO::Marshal(const TUnit &Value) const
{
    return TUnitHelper::ToJsonText(Value);
}

std::unique_ptr<TUnit> TSerializerJDO::UnMarshal(std::string_view Value) const
{
    return TUnitHelper::LoadFromJson(Value);
}

} // namespace ci
