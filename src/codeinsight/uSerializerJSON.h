#pragma once
// A second serializer the engine can select but never does. It writes the same JSON form of
// the unit model, in files with the extension "json".

#include "uSerializer.h"

namespace ci {

class TSerializerJSON : public TSerializer {
public:
    std::string Marshal(const TUnit &Value) const override;
    std::unique_ptr<TUnit> UnMarshal(std::string_view Value) const override;
    std::string Extension() const override { return "json"; }
};

} // namespace ci
