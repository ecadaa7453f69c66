// Grammar of whole files: programs, libraries, packages, units and headerless fragments,
// with their uses, requires and contains clauses.
#include "PasParser.h"
#include "PasParser.TokenSet.h"

namespace pas {
namespace {

// Hint directives accepted between the unit name and its semicolon; ptExperimental has no case of
// its own in UnitFile, so it is passed over as a plain token by the default branch.
constexpr TokenSet kUnitHints = {ptDeprecated, ptExperimental, ptLibrary, ptPlatform};

} // namespace

void TpsSimplePasPar::ProgramFile()
{
    Expected(ptProgram);
    UnitName();
    // An optional parenthesised identifier list may follow the program name, as in "program
    // P(Input, Output);".
    if (GetTokenID() == ptRoundOpen) {
        NextToken();
        IdentifierList();
        Expected(ptRoundClose);
    }
    // In interface-only mode parsing stops right after the heading, before its semicolon, so no
    // program block or final point is ever required.
    if (FInterfaceOnly)
        return;
    Semicolon();
    ProgramBlock();
    Expected(ptPoint);
}

void TpsSimplePasPar::ProgramBlock()
{
    if (GetTokenID() == ptUses)
        MainUsesClause();
    Block();
}

void TpsSimplePasPar::LibraryFile()
{
    Expected(ptLibrary);
    UnitName();
    Semicolon();
    LibraryBlock();
    Expected(ptPoint);
}

void TpsSimplePasPar::LibraryBlock()
{
    if (GetTokenID() == ptUses)
        MainUsesClause();
    DeclarationSections();
    if (GetTokenID() == ptBegin)
        CompoundStatement();
    else
        Expected(ptEnd);
}

void TpsSimplePasPar::PackageFile()
{
    ExpectedEx(ptPackage);
    UnitName();
    Semicolon();
    if (GetExID() == ptRequires)
        RequiresClause();
    if (GetExID() == ptContains)
        ContainsClause();
    // Any number of custom attributes may stand before the closing end; each pass runs while the
    // current token is '['.
    Repeat([&] { return GetTokenID() == ptSquareOpen; }, [&] {
        CustomAttribute();
    });
    Expected(ptEnd);
    Expected(ptPoint);
}

void TpsSimplePasPar::UnitFile()
{
    Expected(ptUnit);
    UnitName();
    // Each pass must consume at least one token; if a directive rule leaves the position
    // unchanged, the Progress check ends the loop.
    while (kUnitHints.Contains(GetExID())) {
        Progress pass(*this);
        switch (GetExID()) {
        case ptDeprecated:
            DirectiveDeprecated();
            break;
        case ptLibrary:
            DirectiveLibrary();
            break;
        case ptPlatform:
            DirectivePlatform();
            break;
        default:
            NextToken();
            break;
        }
        if (!pass.Progressed())
            break;
    }
    // The hints, if any, and the unit heading end with one semicolon, as in "unit A.B deprecated
    // 'text' platform;".
    Semicolon();
    InterfaceSection();
    // In interface-only mode the implementation section and the closing point are never read.
    if (FInterfaceOnly)
        return;
    ImplementationSection();
    // A unit ends in one of three ways: a begin..end block, a bare end, or an initialization
    // section with an optional finalization section and then end. Any other token falls to
    // Expected(ptPoint), which reports it.
    switch (GetTokenID()) {
    case ptBegin:
        CompoundStatement();
        break;
    case ptEnd:
        NextToken();
        break;
    case ptInitialization:
        InitializationSection();
        if (GetTokenID() == ptFinalization)
            FinalizationSection();
        Expected(ptEnd);
        break;
    default:
        break;
    }
    Expected(ptPoint);
}

void TpsSimplePasPar::IncludeFile()
{
    // A fragment may hold anything; what the declaration rules do not know is passed over
    // one token at a time, so every pass moves on even after an error.
    while (GetTokenID() != ptNull) {
        Progress pass(*this);
        switch (GetTokenID()) {
        case ptClass:
        case ptConstructor:
        case ptDestructor:
        case ptFunction:
        case ptProcedure:
            ProcedureDeclarationSection();
            break;
        case ptConst:
        case ptResourcestring:
            ConstSection();
            break;
        case ptType:
            TypeSection();
            break;
        case ptThreadvar:
        case ptVar:
            VarSection();
            break;
        case ptLabel:
            LabelDeclarationSection();
            break;
        case ptExports:
            ExportsClause();
            break;
        // Without consuming anything, one token of lookahead decides: a name followed by ':' or
        // '=' is a constant declaration, as in "X = 5;" or "X: Integer = 5;". Any other name is
        // skipped.
        case ptIdentifier:
            FLexer->InitAhead();
            if (FLexer->AheadTokenID() == ptColon || FLexer->AheadTokenID() == ptEqual) {
                ConstantDeclaration();
                OptionalSemicolon();
            } else {
                NextToken();
            }
            break;
        default:
            NextToken();
            break;
        }
        // If no branch consumed a token, for example a section rule that reported an error and
        // stayed put, one token is dropped so the outer loop always reaches ptNull.
        if (!pass.Progressed())
            NextToken();
    }
}

void TpsSimplePasPar::RequiresClause()
{
    ExpectedEx(ptRequires);
    RequiresIdentifier();
    // Requires entries are comma-separated dotted names, and the whole list ends with one
    // semicolon.
    while (GetTokenID() == ptComma) {
        NextToken();
        RequiresIdentifier();
    }
    Semicolon();
}

void TpsSimplePasPar::RequiresIdentifier()
{
    RequiresIdentifierId();
    // Dotted names such as "A.B.C" are read as identifier, point, identifier and so on, each part
    // through RequiresIdentifierId.
    while (GetTokenID() == ptPoint) {
        NextToken();
        RequiresIdentifierId();
    }
}

void TpsSimplePasPar::RequiresIdentifierId() { Expected(ptIdentifier); }

void TpsSimplePasPar::ContainsClause()
{
    ExpectedEx(ptContains);
    // Contains entries use the same form as the main uses clause, so each may carry an "in" part
    // with a file name.
    MainUsedUnitStatement();
    while (GetTokenID() == ptComma) {
        NextToken();
        MainUsedUnitStatement();
    }
    Semicolon();
}

// ---------------------------------------------------------------------------------------
// Names and uses clauses

void TpsSimplePasPar::UnitName()
{
    UnitId();
    // A unit name may be dotted; each part must be an identifier, so "A..B" fails at the second
    // point.
    while (GetTokenID() == ptPoint) {
        NextToken();
        UnitId();
    }
}

void TpsSimplePasPar::UnitId() { Expected(ptIdentifier); }

void TpsSimplePasPar::MainUsesClause()
{
    Expected(ptUses);
    MainUsedUnitStatement();
    while (GetTokenID() == ptComma) {
        NextToken();
        MainUsedUnitStatement();
    }
    Semicolon();
}

void TpsSimplePasPar::MainUsedUnitStatement()
{
    MainUsedUnitName();
    // "Name in 'path'" names the file of the unit; the file part is parsed as a constant
    // expression.
    if (GetTokenID() == ptIn) {
        NextToken();
        MainUsedUnitExpression();
    }
}

void TpsSimplePasPar::MainUsedUnitName() { UsedUnitName(); }

void TpsSimplePasPar::MainUsedUnitExpression() { ConstantExpression(); }

void TpsSimplePasPar::UsesClause()
{
    // Unlike MainUsesClause, this form accepts names only; an "in" part after a name is not
    // consumed here.
    Expected(ptUses);
    UsedUnitsList();
    Semicolon();
}

void TpsSimplePasPar::UsedUnitsList()
{
    UsedUnitName();
    while (GetTokenID() == ptComma) {
        NextToken();
        UsedUnitName();
    }
}

void TpsSimplePasPar::UsedUnitName()
{
    UnitId();
    while (GetTokenID() == ptPoint) {
        NextToken();
        UnitId();
    }
}

} // namespace pas
