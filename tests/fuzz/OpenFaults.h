#pragma once
// Properties the fuzz targets state but do not yet hold, each for one known fault that is being
// mended elsewhere. While a switch is false the target passes over just the inputs that fault
// explains (so fuzzing goes on finding other faults); set it to true once the mend is in, and
// the reproducer in the target's failures folder checks it for good.

namespace qbfuzz {

// Line ends of UTF-16 documents are sniffed from the raw bytes, so CRLF reads as CR.
inline constexpr bool Utf16LineEndsMended = false;
// An empty "[]" section header loses its keys to the section before it when written again.
inline constexpr bool EmptyIniSectionMended = false;
// "\u" escapes with fewer than four hexadecimal digits ("\u0x41") are accepted.
inline constexpr bool ShortUnicodeEscapeMended = false;
// Text that starts with U+FEFF after the file's byte-order mark loses that character on reading
// (the decoder takes it for a second mark): a document saves without it, and a settings file
// whose text starts with it loses it when written, so that what followed it can even become a
// section header.
inline constexpr bool TextStartingWithMarkMended = false;
// A unit with hundreds of nested classes is cached deeper than the cache reader reads.
inline constexpr bool DeepCacheMended = false;

} // namespace qbfuzz
