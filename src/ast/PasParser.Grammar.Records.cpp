// Grammar of record types and their variant parts.
#include "PasParser.h"

namespace pas {

void TpsSimplePasPar::RecordType()
{
    // The guard is held for the whole record, so a record nested in a variant part re-enters
    // nesting at each level.
    NestingGuard guard(*this);
    Expected(ptRecord);
    // "record;" ends the type at once, with no member list and no end.
    if (GetTokenID() == ptSemiColon)
        return;
    if (GetExID() == ptHelper)
        ClassHelper();
    if (GetTokenID() == ptRoundOpen) {
        ClassHeritage();
        // A heritage list directly followed by ';' also ends the type without members.
        if (GetTokenID() == ptSemiColon)
            return;
    }
    ClassMemberList();
    Expected(ptEnd);
    ClassTypeEnd();
}

void TpsSimplePasPar::VariantSection()
{
    NestingGuard guard(*this);
    Expected(ptCase);
    TagField();
    Expected(ptOf);
    RecordVariant();
    while (GetTokenID() == ptSemiColon) {
        Semicolon();
        // A semicolon after the last variant is allowed before end or before the ')' that closes
        // an enclosing variant.
        if (GetTokenID() != ptEnd && GetTokenID() != ptRoundClose)
            RecordVariant();
    }
}

void TpsSimplePasPar::TagField()
{
    TagFieldName();
    if (GetTokenID() == ptColon) {
        NextToken();
        TagFieldTypeName();
    }
}

void TpsSimplePasPar::TagFieldName() { Expected(ptIdentifier); }

void TpsSimplePasPar::TagFieldTypeName() { OrdinalType(); }

void TpsSimplePasPar::RecordVariant()
{
    ConstantExpression();
    while (GetTokenID() == ptComma) {
        NextToken();
        ConstantExpression();
    }
    Expected(ptColon);
    Expected(ptRoundOpen);
    // An empty variant such as "1: ()" is accepted.
    if (GetTokenID() != ptRoundClose)
        FieldList();
    Expected(ptRoundClose);
}

void TpsSimplePasPar::FieldList()
{
    Repeat([&] { return GetTokenID() == ptIdentifier; }, [&] {
        FieldDeclaration();
        Semicolon();
    });
    // A variant part may only come after the fixed fields, as the last part of the list.
    if (GetTokenID() == ptCase)
        VariantSection();
}

void TpsSimplePasPar::FieldDeclaration()
{
    FieldNameList();
    Expected(ptColon);
    TypeKind();
    Hints();
}

void TpsSimplePasPar::FieldNameList()
{
    FieldName();
    while (GetTokenID() == ptComma) {
        NextToken();
        FieldName();
    }
}

void TpsSimplePasPar::FieldName() { Expected(ptIdentifier); }

} // namespace pas
