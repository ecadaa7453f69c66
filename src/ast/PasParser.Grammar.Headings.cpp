// Formal parameter lists, result types and the directives that may follow a routine
// heading.
#include "PasParser.h"

namespace pas {

// ---------------------------------------------------------------------------------------
// Parameter lists and result types

void TpsSimplePasPar::FormalParameterList()
{
    // Sections are separated by semicolons; the Repeat runs while the current token is ';'. An
    // empty list "()" passes because FormalParameterSection consumes nothing on ')'.
    Expected(ptRoundOpen);
    FormalParameterSection();
    Repeat([&] { return GetTokenID() == ptSemiColon; }, [&] {
        Semicolon();
        FormalParameterSection();
    });
    Expected(ptRoundClose);
}

void TpsSimplePasPar::FormalParameterSection()
{
    Repeat([&] { return GetTokenID() == ptSquareOpen; }, [&] {
        CustomAttribute();
    });
    // The leading token picks the parameter kind. Any other token, such as the ')' of an empty
    // list, leaves the section empty without an error.
    switch (GetTokenID()) {
    case ptConst:
        ConstParameter();
        break;
    case ptVar:
        VarParameter();
        break;
    case ptIn:
        InParameter();
        break;
    // "out" comes as an identifier token whose extended ID is ptOut, so it is told apart from an
    // ordinary parameter name only by GetExID.
    case ptIdentifier:
        if (GetExID() == ptOut)
            OutParameter();
        else
            ParameterFormal();
        break;
    default:
        break;
    }
}

void TpsSimplePasPar::ConstParameter()
{
    Expected(ptConst);
    ParameterNameList();
    // The type of a const parameter is optional (untyped const). A default value is read only
    // after a type, as in "const A: Integer = 0".
    if (GetTokenID() == ptColon) {
        NextToken();
        FormalParameterType();
        if (GetTokenID() == ptEqual) {
            NextToken();
            TypedConstant();
        }
    }
}

void TpsSimplePasPar::InParameter()
{
    Expected(ptIn);
    ParameterNameList();
    if (GetTokenID() == ptColon) {
        NextToken();
        FormalParameterType();
        if (GetTokenID() == ptEqual) {
            NextToken();
            TypedConstant();
        }
    }
}

void TpsSimplePasPar::VarParameter()
{
    Expected(ptVar);
    ParameterNameList();
    // Var and out parameters may be untyped and never take a default value.
    if (GetTokenID() == ptColon) {
        NextToken();
        FormalParameterType();
    }
}

void TpsSimplePasPar::OutParameter()
{
    ExpectedEx(ptOut);
    ParameterNameList();
    if (GetTokenID() == ptColon) {
        NextToken();
        FormalParameterType();
    }
}

void TpsSimplePasPar::ParameterFormal()
{
    // This rule reports its own error without consuming anything when it is not at an identifier.
    if (GetTokenID() != ptIdentifier) {
        SynError(TpsParseError::InvalidParameter);
        return;
    }
    ParameterNameList();
    // A plain value parameter must have a colon and a type, unlike the const, in, var and out
    // forms.
    Expected(ptColon);
    FormalParameterType();
    if (GetTokenID() == ptEqual) {
        NextToken();
        TypedConstant();
    }
}

void TpsSimplePasPar::ParameterNameList()
{
    // Attributes may precede each name of the list, as in "[A] X, [B] Y".
    const auto attributes = [this] {
        Repeat([&] { return GetTokenID() == ptSquareOpen; }, [&] {
            CustomAttribute();
        });
    };
    attributes();
    ParameterName();
    Repeat([&] { return GetTokenID() == ptComma; }, [&] {
        NextToken();
        attributes();
        ParameterName();
    });
}

void TpsSimplePasPar::ParameterName() { Expected(ptIdentifier); }

// A type name, so that array of T and array of const are accepted here.
void TpsSimplePasPar::FormalParameterType() { TypeId(); }

void TpsSimplePasPar::ReturnType()
{
    // Attributes may precede the result type as well.
    Repeat([&] { return GetTokenID() == ptSquareOpen; }, [&] {
        CustomAttribute();
    });
    TypeId();
}

// ---------------------------------------------------------------------------------------
// Directives after headings

void TpsSimplePasPar::ProceduralDirective()
{
    // Dispatch is on the extended ID. Simple modifiers are consumed here; grouped ones go to
    // helper rules that check the same token set again. An unknown token is reported and not
    // consumed.
    switch (GetExID()) {
    case ptAbstract:
    case ptAssembler:
    case ptDelayed:
    case ptExperimental:
    case ptFinal:
    case ptInline:
    case ptStatic:
        NextToken();
        break;
    case ptCdecl:
    case ptPascal:
    case ptRegister:
    case ptSafeCall:
    case ptStdcall:
        DirectiveCalling();
        break;
    case ptDynamic:
    case ptMessage:
    case ptOverload:
    case ptOverride:
    case ptReintroduce:
    case ptVirtual:
        DirectiveBinding();
        break;
    case ptExport:
    case ptFar:
    case ptNear:
        Directive16Bit();
        break;
    case ptExternal:
        ExternalDirective();
        break;
    case ptDeprecated:
        DirectiveDeprecated();
        break;
    case ptLibrary:
        DirectiveLibrary();
        break;
    case ptPlatform:
        DirectivePlatform();
        break;
    case ptLocal:
        DirectiveLocal();
        break;
    case ptVarargs:
        DirectiveVarargs();
        break;
    // Reached, for example, by ptForward, which callers in the routine grammar handle themselves
    // before falling back to this rule.
    default:
        SynError(TpsParseError::InvalidProceduralDirective);
    }
}

void TpsSimplePasPar::DirectiveCalling()
{
    switch (GetExID()) {
    case ptCdecl:
    case ptPascal:
    case ptRegister:
    case ptSafeCall:
    case ptStdcall:
        NextToken();
        break;
    default:
        SynError(TpsParseError::InvalidDirectiveCalling);
    }
}

void TpsSimplePasPar::DirectiveBinding()
{
    switch (GetExID()) {
    case ptDynamic:
    case ptOverload:
    case ptOverride:
    case ptReintroduce:
    case ptVirtual:
        NextToken();
        break;
    case ptMessage:
        DirectiveBindingMessage();
        break;
    default:
        SynError(TpsParseError::InvalidDirectiveBinding);
    }
}

// Only called from DirectiveBinding on ptMessage. The message keyword is skipped and the value is
// read as a constant expression, as in "message 100".
void TpsSimplePasPar::DirectiveBindingMessage()
{
    NextToken();
    ConstantExpression();
}

void TpsSimplePasPar::Directive16Bit()
{
    switch (GetExID()) {
    case ptExport:
    case ptFar:
    case ptNear:
        NextToken();
        break;
    default:
        SynError(TpsParseError::InvalidDirective16Bit);
    }
}

void TpsSimplePasPar::ExternalDirective()
{
    // "external;" ends at once and consumes the semicolon. Otherwise a library expression may
    // follow, as in "external 'lib' name 'X'". When name comes directly after external, the
    // library part is skipped.
    ExpectedEx(ptExternal);
    if (GetTokenID() == ptSemiColon) {
        Semicolon();
        return;
    }
    if (GetExID() != ptName)
        SimpleExpression();
    ExternalDirectiveTwo();
}

void TpsSimplePasPar::ExternalDirectiveTwo()
{
    // An optional index or name part; IndexSpecifier reads the index form, and name is followed by
    // a simple expression. Any other token leaves this rule without consuming anything.
    if (GetExID() == ptIndex) {
        IndexSpecifier();
    } else if (GetExID() == ptName) {
        NextToken();
        SimpleExpression();
    }
}

void TpsSimplePasPar::ExternalDirectiveThree()
{
    // An optional minus and then one identifier or integer constant, as in "-3". Both parts are
    // optional, so other tokens are left untouched.
    if (GetTokenID() == ptMinus)
        NextToken();
    if (GetTokenID() == ptIdentifier || GetTokenID() == ptIntegerConst)
        NextToken();
}

void TpsSimplePasPar::DirectiveDeprecated()
{
    ExpectedEx(ptDeprecated);
    // Deprecated may carry a message string, as in "deprecated 'use Y'".
    if (GetTokenID() == ptStringConst)
        NextToken();
}

void TpsSimplePasPar::DirectiveLibrary() { ExpectedEx(ptLibrary); }
void TpsSimplePasPar::DirectivePlatform() { ExpectedEx(ptPlatform); }
void TpsSimplePasPar::DirectiveLocal() { ExpectedEx(ptLocal); }
void TpsSimplePasPar::DirectiveVarargs() { ExpectedEx(ptVarargs); }

} // namespace pas
