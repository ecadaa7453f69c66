// Grammar of custom attributes: bracketed groups of attributes, each with an optional
// target and positional or named arguments.
#include "PasParser.h"

namespace pas {

void TpsSimplePasPar::CustomAttribute() { AttributeSections(); }

void TpsSimplePasPar::AttributeSections()
{
    // Each opening square bracket starts another section, so adjacent groups such as [A][B] are
    // all read as part of the same custom attribute.
    Repeat([&] { return GetTokenID() == ptSquareOpen; }, [&] {
        AttributeSection();
    });
}

void TpsSimplePasPar::AttributeSection()
{
    Expected(ptSquareOpen);
    FLexer->InitAhead();
    // A colon one token ahead means the current token is a target, as in [property: X], rather
    // than the first attribute name.
    if (FLexer->AheadTokenID() == ptColon)
        AttributeTargetSpecifier();
    AttributeList();
    Repeat([&] { return GetTokenID() == ptComma; }, [&] {
        FLexer->InitAhead();
        if (FLexer->AheadTokenID() == ptColon)
            AttributeTargetSpecifier();
        AttributeList();
    });
    Expected(ptSquareClose);
}

void TpsSimplePasPar::AttributeTargetSpecifier()
{
    AttributeTarget();
    Expected(ptColon);
}

void TpsSimplePasPar::AttributeTarget()
{
    switch (GetTokenID()) {
    case ptProperty:
        Expected(ptProperty);
        break;
    case ptType:
        Expected(ptType);
        break;
    // Targets other than the property and type keywords must be identifiers.
    default:
        Expected(ptIdentifier);
        break;
    }
}

void TpsSimplePasPar::AttributeList()
{
    // The list nests one level per comma; a loop reads the same tokens and calls the
    // same rules without the depth.
    Attribute();
    while (GetTokenID() == ptComma) {
        Expected(ptComma);
        Attribute();
    }
}

void TpsSimplePasPar::Attribute()
{
    AttributeName();
    // Arguments are optional: an attribute with no round bracket after its name has none.
    if (GetTokenID() == ptRoundOpen)
        AttributeArguments();
}

void TpsSimplePasPar::AttributeName()
{
    switch (GetTokenID()) {
    // These keywords are accepted as attribute names and taken as they stand.
    case ptConst:
    case ptIn:
    case ptOut:
    case ptUnsafe:
    case ptVar:
        NextToken();
        break;
    default:
        Expected(ptIdentifier);
        break;
    }
}

void TpsSimplePasPar::AttributeArguments()
{
    Expected(ptRoundOpen);
    // Empty brackets, as in [A()], carry no arguments.
    if (GetTokenID() != ptRoundClose) {
        FLexer->InitAhead();
        // An equals sign after the first token marks a named argument, Name = value; otherwise the
        // list starts with positional arguments.
        if (FLexer->AheadTokenID() == ptEqual)
            NamedArgumentList();
        else
            PositionalArgumentList();
        if (GetTokenID() == ptEqual)
            NamedArgumentList();
    }
    Expected(ptRoundClose);
}

void TpsSimplePasPar::PositionalArgumentList()
{
    PositionalArgument();
    while (GetTokenID() == ptComma) {
        Expected(ptComma);
        PositionalArgument();
    }
}

void TpsSimplePasPar::PositionalArgument() { AttributeArgumentExpression(); }

void TpsSimplePasPar::NamedArgumentList()
{
    NamedArgument();
    while (GetTokenID() == ptComma) {
        Expected(ptComma);
        NamedArgument();
    }
}

void TpsSimplePasPar::NamedArgument()
{
    AttributeArgumentName();
    Expected(ptEqual);
    AttributeArgumentExpression();
}

// Unlike attribute names, argument names admit no keywords.
void TpsSimplePasPar::AttributeArgumentName() { Expected(ptIdentifier); }

// An argument value is parsed as a full expression.
void TpsSimplePasPar::AttributeArgumentExpression() { Expression(); }

} // namespace pas
