#pragma once
// Vocabulary of the syntax tree: node types and attribute names with their texts. The texts
// become element and attribute names of the syntax-tree XML, so order and spelling are data.

#include <array>
#include <cstdint>
#include <string_view>

namespace pas {

// The ordinals index the node-name table and the operator table: the order is fixed
// (ntNotEqual before ntNot, ntProtected before ntPrivate, ntXor before the last six).
#define QB_SYNTAX_NODE_TYPES(X) \
    X(ntUnknown) X(ntAdd) X(ntAddr) X(ntAlignmentParam) X(ntAnd) X(ntAnonymousMethod) \
    X(ntArguments) X(ntAs) X(ntAssign) X(ntAt) X(ntAttribute) X(ntAttributes) X(ntBounds) \
    X(ntCall) X(ntCase) X(ntCaseElse) X(ntCaseLabel) X(ntCaseLabels) X(ntCaseSelector) \
    X(ntClassConstraint) X(ntConstant) X(ntConstants) X(ntConstraints) \
    X(ntConstructorConstraint) X(ntContains) X(ntDefault) X(ntDeref) X(ntDimension) X(ntDiv) \
    X(ntDot) X(ntDownTo) X(ntElement) X(ntElse) X(ntEmptyStatement) X(ntEnum) X(ntEqual) \
    X(ntExcept) X(ntExceptionHandler) X(ntExports) X(ntExpression) X(ntExpressions) X(ntFDiv) \
    X(ntField) X(ntFields) X(ntFinalization) X(ntFinally) X(ntFor) X(ntFrom) X(ntGeneric) \
    X(ntGoto) X(ntGreater) X(ntGreaterEqual) X(ntGuid) X(ntHelper) X(ntIdentifier) X(ntIf) \
    X(ntImplementation) X(ntImplements) X(ntIn) X(ntIndexed) X(ntInherited) \
    X(ntInitialization) X(ntInterface) X(ntIs) X(ntLabel) X(ntLHS) X(ntLiteral) X(ntLower) \
    X(ntLowerEqual) X(ntMessage) X(ntMethod) X(ntMod) X(ntMul) X(ntName) X(ntNamedArgument) \
    X(ntNotEqual) X(ntNot) X(ntOr) X(ntPackage) X(ntParameter) X(ntParameters) X(ntPath) \
    X(ntPositionalArgument) X(ntProtected) X(ntPrivate) X(ntProperty) X(ntPublic) \
    X(ntPublished) X(ntRaise) X(ntRead) X(ntRecordConstraint) X(ntRepeat) X(ntRequires) \
    X(ntReturnType) X(ntRHS) X(ntRoundClose) X(ntRoundOpen) X(ntSet) X(ntShl) X(ntShr) \
    X(ntStatement) X(ntStatements) X(ntSub) X(ntSubrange) X(ntThen) X(ntTo) X(ntTry) \
    X(ntType) X(ntTypeArgs) X(ntTypeDecl) X(ntTypeParam) X(ntTypeParams) X(ntTypeSection) \
    X(ntValue) X(ntVariable) X(ntVariables) X(ntXor) X(ntUnaryMinus) X(ntUnit) X(ntUses) \
    X(ntWhile) X(ntWith) X(ntWrite)

enum class TSyntaxNodeType : std::uint8_t {
#define X(name) name,
    QB_SYNTAX_NODE_TYPES(X)
#undef X
};

inline constexpr int SyntaxNodeTypeCount = 123;
static_assert(static_cast<int>(TSyntaxNodeType::ntWrite) == SyntaxNodeTypeCount - 1);

#define X(name) inline constexpr TSyntaxNodeType name = TSyntaxNodeType::name;
QB_SYNTAX_NODE_TYPES(X)
#undef X

#define QB_ATTRIBUTE_NAMES(X) \
    X(anType, "type") X(anClass, "class") X(anForwarded, "forwarded") X(anKind, "kind") \
    X(anName, "name") X(anVisibility, "visibility") \
    X(anCallingConvention, "callingconvention") X(anPath, "path") \
    X(anMethodBinding, "methodbinding") X(anReintroduce, "reintroduce") \
    X(anOverload, "overload") X(anAbstract, "abstract")

enum class TAttributeName : std::uint8_t {
#define X(name, text) name,
    QB_ATTRIBUTE_NAMES(X)
#undef X
};

inline constexpr int AttributeNameCount = 12;
static_assert(static_cast<int>(TAttributeName::anAbstract) == AttributeNameCount - 1);

#define X(name, text) inline constexpr TAttributeName name = TAttributeName::name;
QB_ATTRIBUTE_NAMES(X)
#undef X

namespace detail {

// A short ASCII name held in place, so that derived name tables can be built at compile time.
template <typename CharT> struct FixedName {
    static constexpr std::size_t Capacity = 32;
    std::array<CharT, Capacity> Text{};
    std::size_t Size = 0;

    constexpr void Append(char c) { Text[Size++] = static_cast<CharT>(c); }
    constexpr void Append(std::string_view s)
    {
        for (char c : s)
            Append(c);
    }
    constexpr std::basic_string_view<CharT> View() const { return {Text.data(), Size}; }
};

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// "ntTypeDecl" gives "typedecl".
constexpr FixedName<char> NodeNameFromDeclared(std::string_view declared)
{
    FixedName<char> n;
    for (char c : declared.substr(2))
        n.Append(AsciiLower(c));
    return n;
}

inline constexpr std::array<FixedName<char>, SyntaxNodeTypeCount> NodeNames = {
#define X(name) NodeNameFromDeclared(#name),
    QB_SYNTAX_NODE_TYPES(X)
#undef X
};

inline constexpr std::array<std::string_view, AttributeNameCount> AttributeTexts = {
#define X(name, text) text,
    QB_ATTRIBUTE_NAMES(X)
#undef X
};

} // namespace detail

// The node-name table: "typedecl" for ntTypeDecl, "unaryminus" for ntUnaryMinus.
constexpr std::string_view SyntaxNodeName(TSyntaxNodeType typ)
{
    return detail::NodeNames[static_cast<std::size_t>(typ)].View();
}

constexpr std::string_view AttributeNameText(TAttributeName name)
{
    return detail::AttributeTexts[static_cast<std::size_t>(name)];
}

// The attribute's text as the tree's strings hold it.
std::u16string_view AttributeNameToStr(TAttributeName name);

} // namespace pas
