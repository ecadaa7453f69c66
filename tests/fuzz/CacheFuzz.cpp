// A cache file to the unit model: any text gives a unit or ECacheError, and a unit once read
// is written and read again unchanged.

#include "FuzzCheck.h"

#include "uSerializer.h"
#include "uSerializerJDO.h"
#include "uUnit.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const ci::TSerializerJDO serializer;
    std::unique_ptr<ci::TUnit> unit;
    try {
        unit = serializer.UnMarshal(qbfuzz::Bytes(data, size));
    } catch (const ci::ECacheError &) {
        return 0;
    }
    qbfuzz::Require(unit != nullptr, "an accepted cache file gives a unit");
    const std::string written = serializer.Marshal(*unit);
    std::unique_ptr<ci::TUnit> again;
    try {
        again = serializer.UnMarshal(written);
    } catch (const ci::ECacheError &) {
        qbfuzz::Require(false, "a cache file written from an accepted one reads back");
    }
    qbfuzz::Require(again != nullptr, "a cache file written from an accepted one reads back");
    qbfuzz::Require(serializer.Marshal(*again) == written, "a written cache file reads back unchanged");
    return 0;
}
