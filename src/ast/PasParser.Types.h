/*
 * Defines the parser's error codes and their printable names from one X-macro list. That list
 * expands both into the enumeration here and into the name table in the matching source file, so
 * the two cannot drift apart in order.
 */
#pragma once
// Error vocabulary of the parser; the names are printed in messages and so are data.

#include <cstdint>
#include <string_view>

namespace pas {

// The order here fixes each enumerator's value and its index in the name table. Append new errors
// at the end and raise ParseErrorCount to match.
#define QB_PARSE_ERRORS(X) \
    X(InvalidAdditiveOperator) X(InvalidAccessSpecifier) X(InvalidCharString) \
    X(InvalidClassMethodHeading) X(InvalidConstantDeclaration) X(InvalidConstSection) \
    X(InvalidDeclarationSection) X(InvalidDirective16Bit) X(InvalidDirectiveBinding) \
    X(InvalidDirectiveCalling) X(InvalidExportedHeading) X(InvalidForStatement) \
    X(InvalidInitializationSection) X(InvalidInterfaceDeclaration) X(InvalidInterfaceType) \
    X(InvalidLabelId) X(InvalidLabeledStatement) X(InvalidMethodHeading) \
    X(InvalidMultiplicativeOperator) X(InvalidNumber) X(InvalidOrdinalIdentifier) \
    X(InvalidParameter) X(InvalidParseFile) X(InvalidProceduralDirective) \
    X(InvalidProceduralType) X(InvalidProcedureDeclarationSection) \
    X(InvalidProcedureMethodDeclaration) X(InvalidRealIdentifier) X(InvalidRelativeOperator) \
    X(InvalidStorageSpecifier) X(InvalidStringIdentifier) X(InvalidStructuredType) \
    X(InvalidTryStatement) X(InvalidTypeKind) X(InvalidVariantIdentifier) X(InvalidVarSection) \
    X(vchInvalidClass) X(vchInvalidMethod) X(vchInvalidProcedure) X(vchInvalidCircuit) \
    X(vchInvalidIncludeFile)

// Holds one byte per code, so the list can hold at most 256 entries.
enum class TpsParseError : std::uint8_t {
#define X(name) name,
    QB_PARSE_ERRORS(X)
#undef X
};

// This count is kept by hand. The static_assert below fails when it no longer equals the length of
// the list, for example after adding a new entry to the list but leaving this count at 41.
inline constexpr int ParseErrorCount = 41;
static_assert(static_cast<int>(TpsParseError::vchInvalidIncludeFile) == ParseErrorCount - 1);

std::string_view ParserErrorName(TpsParseError value);

} // namespace pas
