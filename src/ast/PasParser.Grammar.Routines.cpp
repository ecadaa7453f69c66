// Grammar of implemented routines (heading, directives and body) and of the routine
// headings an interface section exports.
#include "PasParser.h"
#include "PasParser.TokenSet.h"

namespace pas {
namespace {

// Directives that may follow an implemented routine's heading. ptForward is in the set but has no
// case in ProceduralDirective, so FunctionProcedureBlock handles it separately.
constexpr TokenSet kBlockDirectives = {
    ptAbstract, ptAssembler, ptCdecl, ptDeprecated, ptDelayed, ptDynamic, ptExperimental,
    ptExport, ptExternal, ptFar, ptForward, ptInline, ptLibrary, ptLocal, ptMessage, ptNear,
    ptOverload, ptOverride, ptPascal, ptPlatform, ptRegister, ptReintroduce, ptSafeCall,
    ptStatic, ptStdcall, ptVarargs, ptVirtual};

constexpr TokenSet kHeadingDirectives = {
    ptAbstract, ptAssembler, ptCdecl, ptDeprecated, ptDelayed, ptDynamic, ptExport,
    ptExternal, ptFar, ptForward, ptInline, ptLibrary, ptLocal, ptMessage, ptNear, ptOverload,
    ptOverride, ptPascal, ptPlatform, ptRegister, ptReintroduce, ptSafeCall, ptStatic,
    ptStdcall, ptVarargs, ptVirtual};

} // namespace

void TpsSimplePasPar::ProcedureDeclarationSection()
{
    NestingGuard guard(*this);
    // A leading "class" is consumed first; the next token then picks the kind of routine.
    if (GetTokenID() == ptClass)
        ClassMethod();
    switch (GetTokenID()) {
    case ptConstructor:
    case ptDestructor:
    case ptProcedure:
        ProcedureProcedureName();
        break;
    case ptFunction:
        FunctionMethodDeclaration();
        break;
    default:
        // "operator" is an identifier token whose extended ID is ptOperator, as in "class operator
        // Add(...)".
        if (GetTokenID() == ptIdentifier && GetExID() == ptOperator)
            FunctionMethodDeclaration();
        else
            SynError(TpsParseError::InvalidProcedureDeclarationSection);
        break;
    }
}

void TpsSimplePasPar::ClassMethod() { Expected(ptClass); }

void TpsSimplePasPar::ProcedureProcedureName()
{
    MethodKind();
    FunctionProcedureName();
    OptionalFormalParameterList();
    FunctionProcedureBlock();
}

void TpsSimplePasPar::FunctionMethodDeclaration()
{
    if (GetTokenID() == ptIdentifier && GetExID() == ptOperator)
        NextToken();
    else
        MethodKind();
    FunctionProcedureName();
    OptionalFormalParameterList();
    // A semicolon right after the parameters means no result type is written.
    if (GetTokenID() == ptSemiColon) {
        FunctionProcedureBlock();
    } else {
        Expected(ptColon);
        ReturnType();
        FunctionProcedureBlock();
    }
}

void TpsSimplePasPar::MethodKind()
{
    switch (GetTokenID()) {
    case ptConstructor:
    case ptDestructor:
    case ptFunction:
    case ptProcedure:
        NextToken();
        break;
    default:
        SynError(TpsParseError::InvalidProcedureMethodDeclaration);
        break;
    }
}

void TpsSimplePasPar::FunctionProcedureName() { ObjectNameOfMethod(); }

void TpsSimplePasPar::ObjectNameOfMethod()
{
    NestingGuard guard(*this);
    // "in" is a keyword token, so it is accepted on its own as a name part.
    if (GetTokenID() == ptIn)
        Expected(ptIn);
    else
        Expected(ptIdentifier);
    // Generic parameters and dotted parts recurse, so "TList<T>.Add" is read as "TList", "<T>",
    // ".", "Add".
    if (GetTokenID() == ptLower)
        TypeParams();
    if (GetTokenID() == ptPoint) {
        Expected(ptPoint);
        ObjectNameOfMethod();
    }
}

void TpsSimplePasPar::FunctionProcedureBlock()
{
    // External and forward routines have their body elsewhere.
    bool hasBody = true;
    OptionalSemicolon();
    // Each directive may be followed by an optional semicolon. The Progress check ends the loop if
    // a pass consumed nothing, for example on a directive that ProceduralDirective rejects.
    while (kBlockDirectives.Contains(GetExID())) {
        Progress pass(*this);
        switch (GetExID()) {
        case ptExternal:
            ProceduralDirective();
            hasBody = false;
            break;
        case ptForward:
            ForwardDeclaration();
            hasBody = false;
            break;
        default:
            ProceduralDirective();
            break;
        }
        OptionalSemicolon();
        if (!pass.Progressed())
            break;
    }
    // External and forward routines stop here, without reading a body or a closing semicolon.
    if (!hasBody)
        return;
    // The body is either an asm statement or a block, and a semicolon must follow its end.
    if (GetTokenID() == ptAsm)
        AsmStatement();
    else
        Block();
    Semicolon();
}

void TpsSimplePasPar::ForwardDeclaration()
{
    // The forward keyword is skipped, and then a semicolon is required.
    NextToken();
    Semicolon();
}

void TpsSimplePasPar::ExportedHeading()
{
    switch (GetTokenID()) {
    case ptFunction:
        FunctionHeading();
        break;
    case ptProcedure:
        ProcedureHeading();
        break;
    default:
        SynError(TpsParseError::InvalidExportedHeading);
        break;
    }
    OptionalSemicolon();
    // Headings exported from an interface never have a body, so only directives are read;
    // assembler is consumed directly.
    while (kHeadingDirectives.Contains(GetExID())) {
        Progress pass(*this);
        switch (GetExID()) {
        case ptAssembler:
            NextToken();
            break;
        case ptForward:
            ForwardDeclaration();
            break;
        default:
            ProceduralDirective();
            break;
        }
        OptionalSemicolon();
        if (!pass.Progressed())
            break;
    }
}

void TpsSimplePasPar::FunctionHeading()
{
    Expected(ptFunction);
    FunctionProcedureName();
    OptionalFormalParameterList();
    // In a heading the function result type is optional.
    if (GetTokenID() == ptColon) {
        Expected(ptColon);
        ReturnType();
    }
}

void TpsSimplePasPar::ProcedureHeading()
{
    Expected(ptProcedure);
    FunctionProcedureName();
    OptionalFormalParameterList();
}

} // namespace pas
