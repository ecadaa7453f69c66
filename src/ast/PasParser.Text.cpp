/*
 * Converts between source bytes and UTF-16 text. DetectByteOrderMark picks an encoding and tells
 * how many mark bytes to skip. DecodeBytes turns the remaining bytes into UTF-16, and AppendUtf8
 * and Utf16ToUtf8 write UTF-16 back as UTF-8. Bad input is never rejected: a malformed UTF-8
 * sequence, an odd trailing byte or, when writing UTF-8, an unpaired surrogate becomes U+FFFD.
 */
#include "PasParser.Text.h"

namespace pas {

// Returns the length of the mark and sets the encoding from it. Without a mark the result is UTF-8
// and 0; the caller passes the bytes after the returned count to DecodeBytes.
std::size_t DetectByteOrderMark(std::string_view bytes, TextEncoding &encoding)
{
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF")) {
        encoding = TextEncoding::Utf8;
        return 3;
    }
    if (starts("\xFF\xFE")) {
        encoding = TextEncoding::Utf16LE;
        return 2;
    }
    if (starts("\xFE\xFF")) {
        encoding = TextEncoding::Utf16BE;
        return 2;
    }
    encoding = TextEncoding::Utf8;
    return 0;
}

std::u16string Utf8ToUtf16(std::string_view bytes)
{
    // Sized once for the worst case (one unit per byte) and trimmed at the end: most source
    // text is ASCII, and growing character by character dominated decoding.
    std::u16string out(bytes.size(), u'\0');
    char16_t *o = out.data();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        int len;
        char32_t cp;
        char32_t min;
        // The lead byte sets the sequence length, its payload bits and the least code point that
        // length may encode, so an overlong form such as C0 80 fails the min check below. A stray
        // continuation byte or an F8 to FF byte becomes one U+FFFD.
        if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            *o++ = 0xFFFD;
            ++i;
            continue;
        }
        // Continuation bytes are taken only while present and of the form 10xxxxxx. k counts the
        // bytes read, lead included.
        int k = 1;
        for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (p[i + k] & 0x3F);
        // A short, overlong, out-of-range or surrogate sequence yields one U+FFFD and skips only
        // the k bytes read. In E2 41, k stops at 1, so 41 is decoded afresh as 'A'.
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            *o++ = 0xFFFD;
            i += k;
            continue;
        }
        i += len;
        // Split into a surrogate pair. For U+1F600, cp becomes 0xF600, giving 0xD83D and then
        // 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(cp);
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::u16string Utf16BytesToUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string out;
    out.reserve(bytes.size() / 2 + 1);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    // Reads units pairwise in the chosen byte order and passes surrogates through unchecked; the
    // +1 reserved above leaves room for the U+FFFD of an odd byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(bigEndian ? static_cast<char16_t>((p[i] << 8) | p[i + 1])
                                : static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
    if (bytes.size() % 2 != 0)
        out.push_back(0xFFFD);
    return out;
}

// Any encoding not matched in the switch is decoded as UTF-8.
std::u16string DecodeBytes(std::string_view bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE: return Utf16BytesToUtf16(bytes, false);
    case TextEncoding::Utf16BE: return Utf16BytesToUtf16(bytes, true);
    case TextEncoding::Utf8: break;
    }
    return Utf8ToUtf16(bytes);
}

void AppendUtf8(std::string &out, std::u16string_view text)
{
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other surrogate becomes U+FFFD, which then
        // takes the three-byte form.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // One byte per unit is exact for ASCII; text beyond ASCII grows the string as it is appended.
    out.reserve(text.size());
    AppendUtf8(out, text);
    return out;
}

} // namespace pas
