// Statements: compound, simple, structured, exception handling and assembler blocks.
#include "PasParser.h"
#include "PasParser.TokenSet.h"

namespace pas {
namespace {

// Declarations inside a statement list are not part of the language: var and const end
// the list.
constexpr TokenSet StatementStart{
    ptAddressOp, ptAsm,     ptBegin,    ptCase,   ptDoubleAddressOp, ptFor,    ptGoto,
    ptIdentifier, ptIf,     ptInherited, ptInline, ptIntegerConst,   ptPointerSymbol,
    ptRaise,     ptRepeat,  ptRoundOpen, ptSemiColon, ptString,      ptTry,    ptWhile,
    ptWith};

// Words that cannot stand in assembler text; meeting one means the block lost its end.
constexpr TokenSet AsmStoppers{ptBegin, ptCase, ptFunction, ptIf, ptProcedure, ptRepeat,
                               ptWhile};

} // namespace

// Nothing is required between begin and end: Statements runs zero times when the next token is
// end, so an empty begin end block is accepted.
void TpsSimplePasPar::CompoundStatement()
{
    Expected(ptBegin);
    Statements();
    Expected(ptEnd);
}

// The list ends at the first token outside StatementStart, such as end, until, except, finally or
// else, which is how repeat, try and case find where their bodies stop.
void TpsSimplePasPar::Statements()
{
    // A statement that consumes nothing (one starting with a caret, say) must not keep
    // the list going round at the same token.
    Repeat([&] { return StatementStart.Contains(GetTokenID()); }, [&] {
        // A lone semicolon is in StatementStart, so a run like ;; gives one Statement that reaches
        // EmptyStatement and consumes nothing, followed by Semicolon, which takes the semicolon.
        Statement();
        Semicolon();
    });
}

// Used where a statement sequence stands without begin and end: the bodies of repeat, try, except,
// finally and case else.
void TpsSimplePasPar::StatementList() { Statements(); }

void TpsSimplePasPar::Statement()
{
    NestingGuard guard(*this);
    switch (GetTokenID()) {
    case ptAsm:
        AsmStatement();
        break;
    case ptBegin:
        CompoundStatement();
        break;
    case ptCase:
        CaseStatement();
        break;
    case ptFor:
        ForStatement();
        break;
    case ptIf:
        IfStatement();
        break;
    case ptIdentifier:
        // One token of lookahead tells a label (L: ...) from an assignment or call that starts
        // with the same identifier, without consuming it.
        Lexer().InitAhead();
        if (Lexer().AheadTokenID() == ptColon)
            LabeledStatement();
        else
            SimpleStatement();
        break;
    case ptInherited:
        InheritedStatement();
        break;
    case ptInline:
        InlineStatement();
        break;
    case ptIntegerConst:
        Lexer().InitAhead();
        if (Lexer().AheadTokenID() == ptColon) {
            LabeledStatement();
        } else {
            // A number not followed by a colon cannot start a statement; the token is skipped
            // after the error so the statement list does not stay on it.
            SynError(TpsParseError::InvalidLabeledStatement);
            NextToken();
        }
        break;
    case ptRaise:
        RaiseStatement();
        break;
    case ptRepeat:
        RepeatStatement();
        break;
    case ptSemiColon:
        EmptyStatement();
        break;
    case ptTry:
        TryStatement();
        break;
    case ptWhile:
        WhileStatement();
        break;
    case ptWith:
        WithStatement();
        break;
    // Tokens such as @, @@, an opening bracket, string, goto and ^ arrive here; SimpleStatement
    // consumes nothing for ^ and for any other token it does not list.
    default:
        SimpleStatement();
        break;
    }
}

// The semicolon itself is left for the caller.
void TpsSimplePasPar::EmptyStatement() {}

void TpsSimplePasPar::SimpleStatement()
{
    switch (GetTokenID()) {
    case ptIdentifier:
    case ptAddressOp:
    case ptDoubleAddressOp:
    case ptRoundOpen:
    case ptString:
        // An assignment, or a call or other designator used as a statement.
        Designator();
        // With no := after it, the designator stands alone as a call or similar, so Foo(1) and X
        // := Foo(1) share one path up to this test.
        if (GetTokenID() == ptAssign) {
            AssignOp();
            RequiredOperand([this] { Expression(); });
        }
        break;
    case ptGoto:
        GotoStatement();
        break;
    default:
        break;
    }
}

void TpsSimplePasPar::AssignOp() { Expected(ptAssign); }

void TpsSimplePasPar::LabeledStatement()
{
    switch (GetTokenID()) {
    case ptIdentifier:
    case ptIntegerConst:
        NextToken();
        Expected(ptColon);
        // The labeled part is parsed by Statement again, so a chain such as L1: L2: X := 1 nests.
        Statement();
        break;
    default:
        // The token is not consumed here.
        SynError(TpsParseError::InvalidLabeledStatement);
    }
}

void TpsSimplePasPar::GotoStatement()
{
    Expected(ptGoto);
    LabelId();
}

void TpsSimplePasPar::IfStatement()
{
    Expected(ptIf);
    Expression();
    ThenStatement();
    // The innermost if takes the else.
    if (GetTokenID() == ptElse)
        ElseStatement();
}

void TpsSimplePasPar::ThenStatement()
{
    Expected(ptThen);
    Statement();
}

void TpsSimplePasPar::ElseStatement()
{
    Expected(ptElse);
    Statement();
}

// The first selector is required; after that each semicolon may be followed by else or end, so a
// trailing semicolon is accepted.
void TpsSimplePasPar::CaseStatement()
{
    Expected(ptCase);
    Expression();
    Expected(ptOf);
    CaseSelector();
    // For case X of 1: A; 2: B; else C end, the loop takes the first semicolon and then selector
    // 2, and takes the second semicolon but skips the selector because else follows. It then
    // stops, since the current token is no longer a semicolon.
    Repeat([&] { return GetTokenID() == ptSemiColon; }, [&] {
        Semicolon();
        if (GetTokenID() != ptElse && GetTokenID() != ptEnd)
            CaseSelector();
    });
    if (GetTokenID() == ptElse)
        CaseElseStatement();
    Expected(ptEnd);
}

void TpsSimplePasPar::CaseSelector()
{
    CaseLabelList();
    Expected(ptColon);
    // A branch may be empty (1: ;); the semicolon stays for the loop in CaseStatement.
    if (GetTokenID() == ptSemiColon)
        EmptyStatement();
    else
        Statement();
}

void TpsSimplePasPar::CaseLabelList()
{
    CaseLabel();
    Repeat([&] { return GetTokenID() == ptComma; }, [&] {
        NextToken();
        CaseLabel();
    });
}

void TpsSimplePasPar::CaseLabel()
{
    ConstantExpression();
    // Labels may be single values or ranges, such as 1..5, and a list can mix them: 1, 3..5.
    if (GetTokenID() == ptDotDot) {
        NextToken();
        ConstantExpression();
    }
}

void TpsSimplePasPar::CaseElseStatement()
{
    Expected(ptElse);
    // Unlike a selector, else takes a whole statement list, and it ends at end.
    StatementList();
    Semicolon();
}

void TpsSimplePasPar::ForStatement()
{
    Expected(ptFor);
    QualifiedIdentifier();
    // After the control variable, := starts a counted loop and in starts a for-in loop.
    switch (Lexer().TokenID()) {
    case ptAssign:
        Expected(ptAssign);
        ForStatementFrom();
        switch (Lexer().TokenID()) {
        case ptTo:
            ForStatementTo();
            break;
        case ptDownto:
            ForStatementDownTo();
            break;
        default:
            // The direction word is not consumed; Expected(ptDo) comes next.
            SynError(TpsParseError::InvalidForStatement);
        }
        break;
    case ptIn:
        ForStatementIn();
        break;
    // With neither := nor in, parsing goes straight on to Expected(ptDo).
    default:
        break;
    }
    Expected(ptDo);
    Statement();
}

void TpsSimplePasPar::ForStatementFrom() { Expression(); }

void TpsSimplePasPar::ForStatementTo()
{
    Expected(ptTo);
    Expression();
}

void TpsSimplePasPar::ForStatementDownTo()
{
    Expected(ptDownto);
    Expression();
}

void TpsSimplePasPar::ForStatementIn()
{
    Expected(ptIn);
    Expression();
}

void TpsSimplePasPar::WhileStatement()
{
    Expected(ptWhile);
    Expression();
    Expected(ptDo);
    Statement();
}

void TpsSimplePasPar::RepeatStatement()
{
    Expected(ptRepeat);
    // No begin is needed: until ends the list because it is not in StatementStart.
    StatementList();
    Expected(ptUntil);
    Expression();
}

void TpsSimplePasPar::WithStatement()
{
    Expected(ptWith);
    WithExpressionList();
    Expected(ptDo);
    Statement();
}

void TpsSimplePasPar::WithExpressionList()
{
    Expression();
    // Several records may be opened at once, as in with A, B do.
    Repeat([&] { return GetTokenID() == ptComma; }, [&] {
        NextToken();
        Expression();
    });
}

// ---------------------------------------------------------------------------------------
// Exceptions

void TpsSimplePasPar::TryStatement()
{
    Expected(ptTry);
    // The protected list stops at except or finally, since neither can start a statement.
    StatementList();
    switch (GetTokenID()) {
    case ptExcept:
        NextToken();
        ExceptBlock();
        Expected(ptEnd);
        break;
    case ptFinally:
        NextToken();
        FinallyBlock();
        Expected(ptEnd);
        break;
    default:
        SynError(TpsParseError::InvalidTryStatement);
    }
}

void TpsSimplePasPar::FinallyBlock() { StatementList(); }

void TpsSimplePasPar::ExceptBlock()
{
    // on is tested through GetExID, as at and reference are elsewhere. Without a leading on, the
    // except part is a plain statement list.
    if (GetExID() == ptOn) {
        ExceptionHandlerList();
        if (GetTokenID() == ptElse)
            ExceptionBlockElseBranch();
    } else {
        StatementList();
    }
}

void TpsSimplePasPar::ExceptionHandlerList()
{
    // Each handler is followed by Semicolon; the loop ends at the first token whose extended kind
    // is not on, such as else or end.
    Repeat([&] { return GetExID() == ptOn; }, [&] {
        ExceptionHandler();
        Semicolon();
    });
}

void TpsSimplePasPar::ExceptionHandler()
{
    ExpectedEx(ptOn);
    ExceptionIdentifier();
    Expected(ptDo);
    Statement();
}

void TpsSimplePasPar::ExceptionIdentifier()
{
    // A colon after the first word means a named variable, as in on E: Exception do; otherwise the
    // word is the class type alone.
    Lexer().InitAhead();
    if (Lexer().AheadTokenID() == ptColon)
        ExceptionVariable();
    else
        ExceptionClassTypeIdentifier();
}

void TpsSimplePasPar::ExceptionVariable()
{
    Expected(ptIdentifier);
    Expected(ptColon);
    ExceptionClassTypeIdentifier();
}

void TpsSimplePasPar::ExceptionClassTypeIdentifier() { TypeKind(); }

void TpsSimplePasPar::ExceptionBlockElseBranch()
{
    // The caller has already checked else, so the token is skipped without checking it again.
    NextToken();
    StatementList();
}

void TpsSimplePasPar::RaiseStatement()
{
    Expected(ptRaise);
    // The expression is parsed only when its first token can begin a designator. A bare raise goes
    // straight to the optional at part.
    switch (GetTokenID()) {
    case ptAddressOp:
    case ptDoubleAddressOp:
    case ptIdentifier:
    case ptRoundOpen:
        Expression();
        break;
    default:
        break;
    }
    if (GetExID() == ptAt)
        AtExpression();
}

void TpsSimplePasPar::AtExpression()
{
    ExpectedEx(ptAt);
    Expression();
}

// ---------------------------------------------------------------------------------------
// Other statements

void TpsSimplePasPar::InheritedStatement()
{
    Expected(ptInherited);
    // Without a following identifier, inherited stands alone; with one, the rest is parsed as a
    // statement, as in inherited Create(A).
    if (GetTokenID() == ptIdentifier)
        Statement();
}

void TpsSimplePasPar::InlineStatement()
{
    Expected(ptInline);
    Expected(ptRoundOpen);
    Expected(ptIntegerConst);
    // The integer constants are separated by slashes, as in inline(1/2/3).
    Repeat([&] { return GetTokenID() == ptSlash; }, [&] {
        NextToken();
        Expected(ptIntegerConst);
    });
    Expected(ptRoundClose);
}

// The word string used as a cast, such as string(P), continues as a statement.
void TpsSimplePasPar::StringStatement()
{
    Expected(ptString);
    Statement();
}

void TpsSimplePasPar::AsmStatement()
{
    // The text between asm and end is passed over, not parsed; the lexer reads it in its
    // assembler mode.
    Lexer().SetAsmCode(true);
    // Assembler mode is turned on before asm is consumed so that the token read after asm is
    // already lexed in that mode.
    Expected(ptAsm);
    while (GetTokenID() != ptEnd) {
        Progress pass(*this);
        const TptTokenKind kind = Lexer().TokenID();
        if (kind == ptNull) {
            // A block that reaches the end of the text is reported through the same path as any
            // missing end.
            Expected(ptEnd); // raises at the end of the text
            return;
        }
        if (AsmStoppers.Contains(kind))
            break;
        if (kind == ptAddressOp || kind == ptDoubleAddressOp) {
            // The label name after the at sign may be spelled like a keyword, end included.
            NextToken();
            NextToken();
        } else {
            NextToken();
        }
        // If NextToken did not move, the loop is left instead of looping at the same token.
        if (!pass.Progressed())
            break;
    }
    // Assembler mode is switched off before end is consumed, so the token after end is lexed
    // normally.
    Lexer().SetAsmCode(false);
    Expected(ptEnd);
}

} // namespace pas
