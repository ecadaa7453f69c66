#pragma once
// Conversions between the UTF-16 text the parser works on and the bytes of files and streams.

#include <cstddef>
#include <string>
#include <string_view>

namespace pas {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE };

// Length in bytes of the byte-order mark at the start of the bytes (0 when none), and the
// encoding it names (UTF-8 when there is none).
std::size_t DetectByteOrderMark(std::string_view bytes, TextEncoding &encoding);

// Decoding never fails: malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view bytes);
std::u16string Utf16BytesToUtf16(std::string_view bytes, bool bigEndian);
std::u16string DecodeBytes(std::string_view bytes, TextEncoding encoding);

// Lone surrogates are written as U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
void AppendUtf8(std::string &out, std::u16string_view text);

} // namespace pas
