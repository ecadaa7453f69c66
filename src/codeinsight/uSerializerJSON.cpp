/*
 * Converts units exactly as the JDO serializer does, through the same helper functions; only the
 * extension differs.
 */
#include "uSerializerJSON.h"

#include "uUnit.Helper.h"

namespace ci {

std::string TSerializerJSON::Marshal(const TUnit &Value) const
{
    return TUnitHelper::ToJsonText(Value);
}

std::unique_ptr<TUnit> TSerializerJSON::UnMarshal(std::string_view Value) const
{
    return TUnitHelper::LoadFromJson(Value);
}

} // namespace ci
