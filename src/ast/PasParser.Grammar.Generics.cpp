// Grammar of generic type parameters with their constraints, and of the closing of a
// parameter list written against the equals sign (TList<T>=class).
#include "PasParser.h"

namespace pas {

void TpsSimplePasPar::TypeParams()
{
    Expected(ptLower);
    TypeParamDeclList();
    if (GetTokenID() == ptGreaterEqual) {
        // ">=" is one token; moving back one character rescans "=" alone, so the ">" is
        // consumed and the equals sign of the declaration becomes current.
        FLexer->SetRunPos(FLexer->RunPos() - 1);
    } else {
        Expected(ptGreater);
    }
}

void TpsSimplePasPar::TypeParamDeclList()
{
    TypeParamDecl();
    while (GetTokenID() == ptSemiColon) {
        NextToken();
        TypeParamDecl();
    }
}

void TpsSimplePasPar::TypeParamDecl()
{
    TypeParamList();
    if (GetTokenID() == ptColon) {
        NextToken();
        ConstraintList();
    }
}

void TpsSimplePasPar::TypeParamList()
{
    if (GetTokenID() == ptSquareOpen)
        AttributeSection();
    TypeSimple();
    while (GetTokenID() == ptComma) {
        NextToken();
        if (GetTokenID() == ptSquareOpen)
            AttributeSection();
        TypeSimple();
    }
}

void TpsSimplePasPar::ConstraintList()
{
    // The list steps over each comma it meets, and a constraint missing at its start or
    // after such a comma (T:,) is reported, so that the list always moves on.
    auto constraint = [this] {
        Progress pass(*this);
        Constraint();
        if (!pass.Progressed())
            Expected(ptIdentifier);
    };
    constraint();
    while (GetTokenID() == ptComma) {
        NextToken();
        constraint();
    }
}

void TpsSimplePasPar::Constraint()
{
    for (;;) {
        Progress pass(*this);
        switch (GetTokenID()) {
        case ptClass:
            ClassConstraint();
            break;
        case ptConstructor:
            ConstructorConstraint();
            break;
        case ptRecord:
            RecordConstraint();
            break;
        case ptIdentifier:
            TypeId();
            break;
        default:
            return;
        }
        if (GetTokenID() == ptComma)
            NextToken();
        if (!pass.Progressed())
            return;
    }
}

void TpsSimplePasPar::ClassConstraint() { Expected(ptClass); }

void TpsSimplePasPar::ConstructorConstraint() { Expected(ptConstructor); }

void TpsSimplePasPar::RecordConstraint() { Expected(ptRecord); }

} // namespace pas
