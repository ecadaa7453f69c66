// Grammar of the declaration level: the interface and implementation parts of a unit,
// blocks and their sections (label, const, resourcestring, type, var, threadvar, exports).
#include "PasParser.h"
#include "PasParser.TokenSet.h"

namespace pas {
namespace {

// The interface part allows no label sections and no class, constructor or destructor starts,
// since routine bodies belong to the implementation part.
constexpr TokenSet kInterfaceDeclarationStart = {
    ptConst, ptExports, ptFunction, ptProcedure, ptResourcestring,
    ptSquareOpen, ptThreadvar, ptType, ptVar};

// ptClass is here because "class procedure TFoo.Bar" begins a method body, which
// DeclarationSection hands to ProcedureDeclarationSection.
constexpr TokenSet kDeclarationStart = {
    ptClass, ptConst, ptConstructor, ptDestructor, ptExports, ptFunction, ptLabel,
    ptProcedure, ptResourcestring, ptSquareOpen, ptThreadvar, ptType, ptVar};

} // namespace

void TpsSimplePasPar::Hints()
{
    // Reads any run of hint words, such as "platform deprecated", and returns at the first other
    // word. A hint that consumed nothing also ends the loop instead of repeating forever.
    for (;;) {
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
            return;
        }
        if (!pass.Progressed())
            return;
    }
}

// ---------------------------------------------------------------------------------------
// Unit parts

void TpsSimplePasPar::InterfaceSection()
{
    Expected(ptInterface);
    // A uses clause is recognised only directly after the interface keyword.
    if (GetTokenID() == ptUses)
        UsesClause();
    Repeat([&] { return kInterfaceDeclarationStart.Contains(GetTokenID()); }, [&] {
        InterfaceDeclaration();
    });
}

void TpsSimplePasPar::InterfaceDeclaration()
{
    switch (GetTokenID()) {
    case ptConst:
    case ptResourcestring:
        ConstSection();
        break;
    case ptExports:
        ExportsClause();
        break;
    case ptFunction:
    case ptProcedure:
        // Routines in the interface part are headings only; their bodies come in the
        // implementation part.
        ExportedHeading();
        break;
    case ptSquareOpen:
        CustomAttribute();
        break;
    case ptThreadvar:
    case ptVar:
        VarSection();
        break;
    case ptType:
        TypeSection();
        break;
    default:
        SynError(TpsParseError::InvalidInterfaceDeclaration);
        break;
    }
}

void TpsSimplePasPar::ImplementationSection()
{
    Expected(ptImplementation);
    if (GetTokenID() == ptUses)
        UsesClause();
    // Unlike the interface part, this part accepts full declarations, including labels and routine
    // bodies.
    Repeat([&] { return kDeclarationStart.Contains(GetTokenID()); }, [&] {
        DeclarationSection();
    });
}

void TpsSimplePasPar::InitializationSection()
{
    Expected(ptInitialization);
    StatementList();
}

void TpsSimplePasPar::FinalizationSection()
{
    Expected(ptFinalization);
    StatementList();
}

// ---------------------------------------------------------------------------------------
// Blocks and declaration sections

void TpsSimplePasPar::Block()
{
    // The declarations come first, then the body, either an asm block or a compound statement.
    // AnonymousMethod uses the same Block, so anonymous methods may have local declarations too.
    DeclarationSections();
    if (GetTokenID() == ptAsm)
        AsmStatement();
    else
        CompoundStatement();
}

void TpsSimplePasPar::DeclarationSections()
{
    Repeat([&] { return kDeclarationStart.Contains(GetTokenID()); }, [&] {
        DeclarationSection();
    });
}

void TpsSimplePasPar::DeclarationSection()
{
    NestingGuard guard(*this);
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
    case ptExports:
        ExportsClause();
        break;
    case ptLabel:
        LabelDeclarationSection();
        break;
    case ptThreadvar:
    case ptVar:
        VarSection();
        break;
    case ptType:
        TypeSection();
        break;
    case ptSquareOpen:
        CustomAttribute();
        break;
    default:
        SynError(TpsParseError::InvalidDeclarationSection);
        break;
    }
}

void TpsSimplePasPar::LabelDeclarationSection()
{
    Expected(ptLabel);
    // Labels may be identifiers or integer constants, as in "label 10, Done;".
    LabelId();
    while (GetTokenID() == ptComma) {
        NextToken();
        LabelId();
    }
    Semicolon();
}

void TpsSimplePasPar::LabelId()
{
    if (GetTokenID() == ptIdentifier || GetTokenID() == ptIntegerConst)
        NextToken();
    else
        SynError(TpsParseError::InvalidLabelId);
}

// ---------------------------------------------------------------------------------------
// Constants and resource strings

void TpsSimplePasPar::ConstSection()
{
    switch (GetTokenID()) {
    case ptConst:
        NextToken();
        // Only const sections accept bracketed attributes before a constant. Both loops end at the
        // first token that is not a name, normally the next section keyword.
        Repeat([&] { return GetTokenID() == ptIdentifier || GetTokenID() == ptSquareOpen; }, [&] {
            if (GetTokenID() == ptSquareOpen) {
                CustomAttribute();
            } else {
                ConstantDeclaration();
                Semicolon();
            }
        });
        break;
    case ptResourcestring:
        NextToken();
        Repeat([&] { return GetTokenID() == ptIdentifier; }, [&] {
            ResourceDeclaration();
            Semicolon();
        });
        break;
    default:
        SynError(TpsParseError::InvalidConstSection);
        break;
    }
}

void TpsSimplePasPar::ConstantDeclaration()
{
    ConstantName();
    // "Max = 10" takes the untyped path, where the value is an Expression. "Max: Integer = 10"
    // takes the typed path through ConstantValueTyped. Hints are read after either.
    switch (GetTokenID()) {
    case ptColon:
        ConstantColon();
        break;
    case ptEqual:
        ConstantEqual();
        break;
    default:
        SynError(TpsParseError::InvalidConstantDeclaration);
        break;
    }
    Hints();
}

void TpsSimplePasPar::ConstantName() { Expected(ptIdentifier); }

void TpsSimplePasPar::ConstantColon()
{
    Expected(ptColon);
    ConstantType();
    Expected(ptEqual);
    ConstantValueTyped();
}

void TpsSimplePasPar::ConstantEqual()
{
    Expected(ptEqual);
    ConstantValue();
}

void TpsSimplePasPar::ConstantType() { TypeKind(); }

void TpsSimplePasPar::ConstantValue() { Expression(); }

void TpsSimplePasPar::ConstantValueTyped() { TypedConstant(); }

void TpsSimplePasPar::ResourceDeclaration()
{
    // Example "SHello = 'Hello, ' + 'world';": each part is a CharString, and parts are joined by
    // '+'.
    Identifier();
    Expected(ptEqual);
    CharString();
    while (GetTokenID() == ptPlus) {
        NextToken();
        CharString();
    }
    Hints();
}

// ---------------------------------------------------------------------------------------
// Types

void TpsSimplePasPar::TypeSection()
{
    Expected(ptType);
    // Attributes in brackets may precede any type declaration in the section.
    while (GetTokenID() == ptIdentifier || GetTokenID() == ptSquareOpen) {
        Progress pass(*this);
        if (GetTokenID() == ptSquareOpen) {
            CustomAttribute();
        } else {
            // Only "name =" or "name<params> =" declares a type; any other identifier
            // starts what follows the section.
            const TptTokenKind afterName = LookAhead([](TpsSimplePasPar &ahead) {
                // Inside the lookahead, a '<' after the name is read as type parameters, so
                // "TPair<K, V> =" still reports '='.
                if (ahead.GetTokenID() == ptLower)
                    ahead.TypeParams();
            });
            if (afterName != ptEqual)
                break;
            TypeDeclaration();
            // If '=' remains after the type declaration, it starts a typed constant, which is read
            // before the semicolon.
            if (GetTokenID() == ptEqual)
                TypedConstant();
            Semicolon();
        }
        if (!pass.Progressed())
            break;
    }
}

// ---------------------------------------------------------------------------------------
// Variables

void TpsSimplePasPar::VarSection()
{
    // var and threadvar share one section grammar. Any other token is reported, and the
    // declarations are still read.
    if (GetTokenID() == ptThreadvar || GetTokenID() == ptVar)
        NextToken();
    else
        SynError(TpsParseError::InvalidVarSection);
    // Attributes may precede a variable, and each declaration ends with its own semicolon.
    Repeat([&] { return GetTokenID() == ptIdentifier || GetTokenID() == ptSquareOpen; }, [&] {
        if (GetTokenID() == ptSquareOpen) {
            CustomAttribute();
        } else {
            VarDeclaration();
            Semicolon();
        }
    });
}

void TpsSimplePasPar::VarDeclaration()
{
    VarNameList();
    Expected(ptColon);
    TypeKind();
    // Hints are read both before and after an absolute clause or initial value, so "X: Integer
    // platform = 0" and "X: Integer = 0 platform" both parse.
    Hints();
    // This switch mixes absolute, which is elsewhere tested as an extended id, with the '=' token,
    // and it reads GetGenID for both.
    switch (GetGenID()) {
    case ptAbsolute:
        VarAbsolute();
        break;
    case ptEqual:
        VarEqual();
        break;
    default:
        break;
    }
    Hints();
}

void TpsSimplePasPar::VarNameList()
{
    VarName();
    while (GetTokenID() == ptComma) {
        NextToken();
        VarName();
    }
}

void TpsSimplePasPar::VarName() { Expected(ptIdentifier); }

void TpsSimplePasPar::VarAbsolute()
{
    // The target of "absolute Other" is read as a ConstantValue, that is, an Expression.
    ExpectedEx(ptAbsolute);
    ConstantValue();
}

void TpsSimplePasPar::VarEqual()
{
    Expected(ptEqual);
    ConstantValueTyped();
}

// ---------------------------------------------------------------------------------------
// Exports

void TpsSimplePasPar::ExportsClause()
{
    Expected(ptExports);
    ExportsElement();
    while (GetTokenID() == ptComma) {
        NextToken();
        ExportsElement();
    }
    Semicolon();
}

void TpsSimplePasPar::ExportsElement()
{
    // Each element reads a name, then optional parts in this order: "index" with an integer
    // literal, "name" with a SimpleExpression, and "resident". Example "Foo index 3 name 'Bar'
    // resident".
    Expected(ptIdentifier);
    if (GetExID() == ptIndex) {
        NextToken();
        Expected(ptIntegerConst);
    }
    if (GetExID() == ptName) {
        NextToken();
        SimpleExpression();
    }
    if (GetExID() == ptResident)
        NextToken();
}

} // namespace pas
