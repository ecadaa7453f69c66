#pragma once
// The serializer the engine uses: the compact JSON form of the unit model in files with the
// extension "JDO".

#include "uSerializer.h"

namespace ci {

class TSerializerJDO : public TSerializer {
public:
    std::string Marshal(const TUnit &Value) const override;
    std::unique_ptr<TUnit> UnMarshal(std::string_view Value) const override;
    std::string Extension() const override { return "JDO"; }
};

} // namespace ci
