// The application's JSON reader: a value it reads is written and read back the same, and it
// takes exactly the texts a strict JSON reader takes, apart from the raw control characters it
// keeps inside strings and the nesting it refuses.

#include "FuzzCheck.h"

#include "JsonValue.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Raw control characters inside strings, which the strict reader refuses, as \u escapes.
std::string EscapeRawControls(std::string_view text)
{
    std::string out;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            } else if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                out += escape;
                continue;
            }
        } else if (c == '"') {
            inString = true;
        }
        out += c;
    }
    return out;
}

enum class TStrict { Accepted, Refused, Unsure };

// The strict reader's verdict. Numbers beyond a double and lone surrogates are left out: the
// application keeps a number's text and a string's UTF-16 as they stand.
TStrict StrictVerdict(const std::string &text)
{
    // The strict reader takes #0 for the end of the text and passes over a byte-order mark.
    if (text.find('\0') != std::string::npos || text.starts_with("\xEF\xBB\xBF"))
        return TStrict::Unsure;
    try {
        return nlohmann::json::parse(text).is_discarded() ? TStrict::Refused : TStrict::Accepted;
    } catch (const nlohmann::json::out_of_range &) {
        return TStrict::Unsure;
    } catch (const nlohmann::json::parse_error &error) {
        return std::string_view(error.what()).find("surrogate") != std::string_view::npos ? TStrict::Unsure
                                                                                          : TStrict::Refused;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = qbfuzz::Bytes(data, size);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString error;
    const std::optional<TJSONValue> value = ParseJSON(text, &error);

    const TStrict strict = StrictVerdict(EscapeRawControls(text.toStdString()));
    if (value) {
        qbfuzz::Require(strict != TStrict::Refused, "what the reader takes is JSON");
    } else {
        qbfuzz::Require(!error.isEmpty(), "a refused text has a reason");
        const bool tooDeep = error.contains(QLatin1String("too deep"));
        qbfuzz::Require(strict != TStrict::Accepted || tooDeep, "the reader takes JSON");
        return 0;
    }

    const QString written = ToCompactJSON(*value);
    const std::optional<TJSONValue> again = ParseJSON(written);
    qbfuzz::Require(again.has_value(), "written JSON reads back");
    qbfuzz::Require(ToCompactJSON(*again) == written, "written JSON reads back as the same value");
    return 0;
}
