// Grammar of type declarations and type expressions: simple and subrange types,
// enumerations, sets, arrays, files, pointers, strings, procedural and method-reference
// types, class references and forward declarations.
#include "PasParser.h"
#include "PasParser.TokenSet.h"

namespace pas {
namespace {

// OrdinalIdentifier accepts this whole set, which is wider than kSimpleOrdinalNames. Cardinal,
// ByteBool, LongBool and WordBool pass this check but are never routed to it by TypeSimple.
constexpr TokenSet kOrdinalIdentifiers = {
    ptBoolean, ptByte, ptByteBool, ptCardinal, ptChar, ptDWORD, ptInt64, ptInteger,
    ptLongBool, ptLongint, ptLongword, ptPChar, ptShortint, ptSmallint, ptWideChar, ptWord,
    ptWordBool};

// TypeSimple reads a subset of the ordinal names through OrdinalIdentifier; the Boolean
// kinds other than Boolean itself are plain identifiers there.
constexpr TokenSet kSimpleOrdinalNames = {
    ptBoolean, ptByte, ptChar, ptDWORD, ptInt64, ptInteger, ptLongint, ptLongword, ptPChar,
    ptShortint, ptSmallint, ptWideChar, ptWord};

// Used both to send a name to RealIdentifier in TypeSimple and as the check in RealIdentifier.
constexpr TokenSet kRealIdentifiers = {
    ptComp, ptCurrency, ptDouble, ptExtended, ptReal, ptReal48, ptSingle};

constexpr TokenSet kStringIdentifiers = {ptAnsiString, ptShortString, ptWideString};

constexpr TokenSet kVariantIdentifiers = {ptOleVariant, ptVariant};

// Matched on extended kinds by ProceduralType, so these words are recognised as directives after a
// procedural type.
constexpr TokenSet kProceduralTypeDirectives = {
    ptAbstract, ptCdecl, ptDynamic, ptExport, ptExternal, ptFar, ptInline, ptMessage, ptNear,
    ptOverload, ptOverride, ptPascal, ptRegister, ptReintroduce, ptSafeCall, ptStatic,
    ptStdcall, ptVirtual};

} // namespace

// ---------------------------------------------------------------------------------------
// Type declarations

void TpsSimplePasPar::TypeDeclaration()
{
    TypeName();
    Expected(ptEqual);
    // The token after the one following the equals sign decides between forms that start alike:
    // class of, class; and a class body.
    FLexer->InitAhead();
    const TptTokenKind next = FLexer->AheadTokenID();
    if (GetTokenID() == ptType) {
        if (next == ptOf) {
            // type of T is a type-reference type and ends here after its hints.
            TypeReferenceType();
            TypeDirective();
            return;
        }
        // A distinct type (type Integer) consumes the type word and goes on to parse the type
        // after it through the switch below.
        ExplicitType();
    }
    switch (GetTokenID()) {
    case ptClass:
        // class of T is a class reference, class; is a forward declaration, and anything else
        // opens a class body.
        if (next == ptOf)
            ClassReferenceType();
        else if (next == ptSemiColon)
            ClassForward();
        else
            ClassType();
        break;
    case ptInterface:
        if (next == ptSemiColon)
            InterfaceForward();
        else
            InterfaceType();
        break;
    case ptDispinterface:
        if (next == ptSemiColon)
            DispInterfaceForward();
        else
            InterfaceType();
        break;
    case ptObject:
        if (next == ptSemiColon)
            ObjectForward();
        else
            ObjectType();
        break;
    case ptPointerSymbol:
        PointerType();
        break;
    default:
        // reference to is recognised through its extended kind; every other form goes to TypeKind.
        if (GetExID() == ptReference)
            AnonymousMethodType();
        else
            TypeKind();
        break;
    }
    TypeDirective();
}

void TpsSimplePasPar::TypeName()
{
    Expected(ptIdentifier);
    // A generic declaration such as TList<T> carries its parameters on the name.
    if (GetTokenID() == ptLower)
        TypeParams();
}

void TpsSimplePasPar::ExplicitType() { Expected(ptType); }

void TpsSimplePasPar::TypeReferenceType()
{
    Expected(ptType);
    Expected(ptOf);
    TypeId();
}

void TpsSimplePasPar::TypeDirective() { Hints(); }

void TpsSimplePasPar::ClassForward() { Expected(ptClass); }

void TpsSimplePasPar::InterfaceForward() { Expected(ptInterface); }

void TpsSimplePasPar::DispInterfaceForward() { Expected(ptDispinterface); }

void TpsSimplePasPar::ObjectForward() { Expected(ptObject); }

void TpsSimplePasPar::ClassReferenceType()
{
    Expected(ptClass);
    Expected(ptOf);
    TypeId();
}

// ---------------------------------------------------------------------------------------
// Type expressions

void TpsSimplePasPar::TypeKind()
{
    NestingGuard guard(*this);
    switch (GetTokenID()) {
    case ptAsciiChar:
    case ptFloat:
    // A literal or a sign starts a constant subrange, such as -1..10 or 'a'..'z', so these go to
    // SimpleType.
    case ptIntegerConst:
    case ptMinus:
    case ptNil:
    case ptPlus:
    case ptStringConst:
        SimpleType();
        break;
    case ptIdentifier:
        SubrangeOrTypeId();
        break;
    case ptRoundOpen:
        EnumeratedType();
        break;
    case ptSquareOpen:
        SubrangeType();
        break;
    case ptArray:
    case ptFile:
    case ptPacked:
    case ptRecord:
    case ptSet:
        // packed is skipped, so StructuredType only sees array, file, record or set.
        if (GetTokenID() == ptPacked)
            NextToken();
        StructuredType();
        break;
    case ptFunction:
    case ptProcedure:
        ProceduralType();
        break;
    case ptPointerSymbol:
        PointerType();
        break;
    case ptString:
        // Through TypeId and TypeSimple, string reaches StringType, which also takes string[20].
        TypeId();
        break;
    default:
        // The token is not consumed.
        SynError(TpsParseError::InvalidTypeKind);
        break;
    }
}

void TpsSimplePasPar::SubrangeOrTypeId()
{
    // A subrange may start with an identifier (Low(T)..High(T), A.B..C): only parsing the
    // expression after it shows whether two dots follow.
    if (LookAhead([](TpsSimplePasPar &ahead) { ahead.SimpleExpression(); }) == ptDotDot) {
        // The trial parse consumed nothing for good, so the real parse starts again at the
        // identifier: lower bound, two dots, then upper bound.
        SimpleExpression();
        Expected(ptDotDot);
        SimpleExpression();
    } else {
        TypeId();
    }
}

void TpsSimplePasPar::TypeArgs()
{
    // Each argument is a full TypeKind, so arguments may themselves be generic or inline types, as
    // in TDictionary<string, TList<Integer>>.
    TypeKind();
    while (GetTokenID() == ptComma) {
        NextToken();
        TypeKind();
    }
}

void TpsSimplePasPar::TypeId()
{
    TypeSimple();
    // A dotted name such as Unit.TType is read part by part, and each part may carry type
    // arguments.
    while (GetTokenID() == ptPoint) {
        Expected(ptPoint);
        TypeSimple();
    }
    if (GetTokenID() == ptRoundOpen) {
        Expected(ptRoundOpen);
        SimpleExpression();
        Expected(ptRoundClose);
    }
}

void TpsSimplePasPar::TypeSimple()
{
    NestingGuard guard(*this);
    const TptTokenKind kind = GetGenID();
    if (kSimpleOrdinalNames.Contains(kind)) {
        OrdinalIdentifier();
    } else if (kRealIdentifiers.Contains(kind)) {
        RealIdentifier();
    } else if (kStringIdentifiers.Contains(kind)) {
        StringIdentifier();
    } else if (kVariantIdentifiers.Contains(kind)) {
        VariantIdentifier();
    } else if (kind == ptString) {
        StringType();
    } else if (kind == ptFile) {
        FileType();
    } else if (kind == ptArray) {
        NextToken();
        Expected(ptOf);
        if (GetTokenID() == ptConst)
            NextToken();
        else
            TypeId();
    } else {
        Expected(ptIdentifier);
    }
    // Any simple type name may take type arguments in angle brackets, as in TList<Integer>.
    if (GetTokenID() == ptLower) {
        Expected(ptLower);
        TypeArgs();
        Expected(ptGreater);
    }
}

void TpsSimplePasPar::SimpleType()
{
    // For -5..5 the sign is skipped and 5 is an integer constant. OrdinalType parses it as a
    // constant expression and then reads ..5 as the upper bound.
    if (GetTokenID() == ptMinus || GetTokenID() == ptPlus)
        NextToken();
    switch (FLexer->TokenID()) {
    case ptAsciiChar:
    case ptIntegerConst:
        OrdinalType();
        break;
    case ptFloat:
        RealType();
        break;
    case ptIdentifier:
        SubrangeOrTypeId();
        break;
    default:
        // nil, string constants and other forms not listed above end up in VariableReference.
        VariableReference();
        break;
    }
}

void TpsSimplePasPar::OrdinalType()
{
    switch (GetTokenID()) {
    case ptIdentifier:
        FLexer->InitAhead();
        // One token ahead decides: .. or ( means a constant expression such as Low(T), a dot means
        // a qualified value read as a full expression, and anything else is a type name.
        switch (FLexer->AheadTokenID()) {
        case ptDotDot:
        case ptRoundOpen:
            ConstantExpression();
            break;
        case ptPoint:
            Expression();
            break;
        default:
            TypeId();
            break;
        }
        break;
    case ptRoundOpen:
        EnumeratedType();
        break;
    case ptSquareOpen:
        NextToken();
        SubrangeType();
        Expected(ptSquareClose);
        break;
    default:
        ConstantExpression();
        break;
    }
    // Whatever form the lower bound took, two dots add an upper bound.
    if (GetTokenID() == ptDotDot) {
        NextToken();
        ConstantExpression();
    }
}

void TpsSimplePasPar::OrdinalIdentifier()
{
    // The check uses the extended kind, while TypeSimple chose this path through GetGenID.
    StepOrError(kOrdinalIdentifiers.Contains(GetExID()), TpsParseError::InvalidOrdinalIdentifier);
}

void TpsSimplePasPar::RealIdentifier()
{
    StepOrError(kRealIdentifiers.Contains(GetExID()), TpsParseError::InvalidRealIdentifier);
}

void TpsSimplePasPar::StringIdentifier()
{
    StepOrError(kStringIdentifiers.Contains(GetExID()), TpsParseError::InvalidStringIdentifier);
}

void TpsSimplePasPar::VariantIdentifier()
{
    StepOrError(kVariantIdentifiers.Contains(GetExID()), TpsParseError::InvalidVariantIdentifier);
}

void TpsSimplePasPar::RealType()
{
    if (GetTokenID() == ptMinus || GetTokenID() == ptPlus)
        NextToken();
    if (GetTokenID() == ptFloat)
        NextToken();
    else
        VariableReference();
}

void TpsSimplePasPar::StringType()
{
    if (GetTokenID() != ptString) {
        VariableReference();
        return;
    }
    NextToken();
    // string[N] gives a length in square brackets.
    if (GetTokenID() == ptSquareOpen) {
        NextToken();
        ConstantExpression();
        Expected(ptSquareClose);
    }
}

void TpsSimplePasPar::SubrangeType()
{
    ConstantExpression();
    // The upper bound is optional, so a single constant also passes as a subrange.
    if (GetTokenID() == ptDotDot) {
        NextToken();
        ConstantExpression();
    }
}

void TpsSimplePasPar::EnumeratedType()
{
    Expected(ptRoundOpen);
    EnumeratedTypeItem();
    while (GetTokenID() == ptComma) {
        NextToken();
        EnumeratedTypeItem();
    }
    Expected(ptRoundClose);
}

void TpsSimplePasPar::EnumeratedTypeItem()
{
    QualifiedIdentifier();
    // An item may carry an explicit value, as in (A, B = 5, C).
    if (GetTokenID() == ptEqual) {
        Expected(ptEqual);
        ConstantExpression();
    }
}

void TpsSimplePasPar::PointerType()
{
    Expected(ptPointerSymbol);
    TypeId();
}

// ---------------------------------------------------------------------------------------
// Structured types

void TpsSimplePasPar::StructuredType()
{
    switch (GetTokenID()) {
    case ptArray:
        ArrayType();
        break;
    case ptFile:
        FileType();
        break;
    case ptObject:
        ObjectType();
        break;
    case ptRecord:
        RecordType();
        break;
    case ptSet:
        SetType();
        break;
    default:
        SynError(TpsParseError::InvalidStructuredType);
        break;
    }
}

void TpsSimplePasPar::ArrayType()
{
    Expected(ptArray);
    ArrayBounds();
    Expected(ptOf);
    TypeKind();
}

void TpsSimplePasPar::ArrayBounds()
{
    // Without brackets the array has no bounds (array of T), and nothing is consumed.
    if (GetTokenID() != ptSquareOpen)
        return;
    NextToken();
    ArrayDimension();
    // Dimensions are separated by commas, as in [1..3, 0..9].
    while (GetTokenID() == ptComma) {
        NextToken();
        ArrayDimension();
    }
    Expected(ptSquareClose);
}

void TpsSimplePasPar::ArrayDimension() { OrdinalType(); }

void TpsSimplePasPar::SetType()
{
    Expected(ptSet);
    Expected(ptOf);
    OrdinalType();
}

void TpsSimplePasPar::FileType()
{
    Expected(ptFile);
    // A bare file is allowed as well as file of T.
    if (GetTokenID() == ptOf) {
        NextToken();
        TypeId();
    }
}

// ---------------------------------------------------------------------------------------
// Procedural types

void TpsSimplePasPar::ProceduralType()
{
    switch (GetTokenID()) {
    case ptFunction:
        NextToken();
        OptionalFormalParameterList();
        Expected(ptColon);
        ReturnType();
        break;
    case ptProcedure:
        NextToken();
        OptionalFormalParameterList();
        break;
    default:
        SynError(TpsParseError::InvalidProceduralType);
        break;
    }
    // of object is accepted both before the directives and after them.
    if (GetTokenID() == ptOf)
        ProceduralDirectiveOf();
    // A directive may follow the semicolon that ends the type (procedure; stdcall;); that
    // semicolon then belongs to the type.
    auto directive = [this] {
        if (GetTokenID() != ptSemiColon)
            return GetExID();
        // At a semicolon, the directive test looks at the token after it. In procedure; stdcall;
        // the first semicolon is consumed with stdcall, and the second stays when what follows it
        // is not a directive.
        FLexer->InitAhead();
        return FLexer->AheadExID();
    };
    Repeat([&] { return kProceduralTypeDirectives.Contains(directive()); }, [&] {
        OptionalSemicolon();
        ProceduralDirective();
    });
    if (GetTokenID() == ptOf)
        ProceduralDirectiveOf();
}

void TpsSimplePasPar::ProceduralDirectiveOf()
{
    NextToken();
    Expected(ptObject);
}

void TpsSimplePasPar::AnonymousMethodType()
{
    ExpectedEx(ptReference);
    Expected(ptTo);
    switch (GetTokenID()) {
    case ptFunction:
        NextToken();
        OptionalFormalParameterList();
        Expected(ptColon);
        ReturnType();
        break;
    case ptProcedure:
        NextToken();
        OptionalFormalParameterList();
        break;
    default:
        // Neither function nor procedure after to is reported here; the token is left unconsumed.
        break;
    }
}

} // namespace pas
