// Pascal text to syntax tree to XML, the path of `pasparse --check`: any bytes give either the
// XML of the tree, well formed, or the first error with its place.

#include "FuzzCheck.h"

#include "Check.h"

#include <pugixml.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const pasparse::CheckResult result =
        pasparse::CheckSource(qbfuzz::Bytes(data, size), "MSWINDOWS", true, false);
    if (!result.ok) {
        qbfuzz::Require(!result.message.empty(), "an error says what is wrong");
        qbfuzz::Require(result.line >= 0 && result.column >= 0, "an error's place is not negative");
        return 0;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(result.xml.data(), result.xml.size());
    qbfuzz::Require(static_cast<bool>(parsed), "the syntax-tree XML is well formed");
    qbfuzz::Require(static_cast<bool>(doc.document_element()), "the syntax-tree XML has a root");
    return 0;
}
