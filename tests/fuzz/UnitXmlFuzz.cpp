// Syntax-tree XML to the unit model, as the engine reads what the builder wrote, and on to the
// cache file the engine then writes: any XML gives a unit, none or the reader's own error, and
// whatever unit the reader builds, its cache file reads back as the same unit.

#include "FuzzCheck.h"

#include "PasParser.Thread.h"
#include "uParser.h"
#include "uSerializer.h"
#include "uSerializerJDO.h"
#include "uUnit.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view xml = qbfuzz::Bytes(data, size);
    // The engine reads on a thread of its own with the parser's large stack.
    pas::RunWithLargeStack([&] {
        std::unique_ptr<ci::TUnit> unit;
        try {
            unit = ci::TUnit::LoadFromASTXml(xml);
        } catch (const ci::EReaderError &) {
            return;
        }
        if (!unit)
            return;
        const ci::TSerializerJDO serializer;
        const std::string cache = serializer.Marshal(*unit);
        std::unique_ptr<ci::TUnit> again;
        try {
            again = serializer.UnMarshal(cache);
        } catch (const ci::ECacheError &) {
            qbfuzz::Require(false, "the cache file of a unit read from XML reads back");
        }
        qbfuzz::Require(again != nullptr, "the cache file of a unit read from XML reads back");
        qbfuzz::Require(serializer.Marshal(*again) == cache, "the cache file reads back as the same unit");
    });
    return 0;
}
