// Expressions, designators, names and literals.
#include "PasParser.h"
#include "PasParser.TokenSet.h"

namespace pas {
namespace {

// RelationalStart is what starts the chain in Expression. RelativeOperators also holds as, which
// never starts that chain because SimpleExpression and VariableTail read it.
constexpr TokenSet RelationalStart{ptEqual,  ptGreater,    ptGreaterEqual, ptIn,
                                   ptIs,     ptLower,      ptLowerEqual,   ptNotEqual};
constexpr TokenSet RelativeOperators{ptAs,    ptEqual,      ptGreater,    ptGreaterEqual, ptIn,
                                     ptIs,    ptLower,      ptLowerEqual, ptNotEqual};
constexpr TokenSet AdditiveOperators{ptMinus, ptOr, ptPlus, ptXor};
constexpr TokenSet MultiplicativeOperators{ptAnd,  ptDiv,   ptMod, ptShl,
                                           ptShr,  ptSlash, ptStar};
// The string keyword may continue a character string but cannot start one.
constexpr TokenSet CharStringStart{ptAsciiChar, ptIdentifier, ptRoundOpen, ptStringConst};
constexpr TokenSet CharStringPart{ptAsciiChar, ptIdentifier, ptRoundOpen, ptString,
                                  ptStringConst};

} // namespace

// ---------------------------------------------------------------------------------------
// Operator levels

// Each operator level checks both sides of its operators: an operand that consumed no token
// left in place the token that cannot start one (a binary literal's "%", the second "<" of
// "<<"), and that token is the error. Without the check the operator would reach the tree
// builder short of an operand.

void TpsSimplePasPar::Expression()
{
    NestingGuard guard(*this);
    // The start position is kept so that an operator with nothing before it, as in "= 5", is
    // reported as a missing operand.
    const Progress first(*this);
    SimpleExpression();
    if (RelationalStart.Contains(GetTokenID())) {
        if (!first.Progressed())
            OperandExpected();
        // a = b = c is read as a chain.
        Repeat([&] { return RelationalStart.Contains(GetTokenID()); }, [&] {
            RelativeOperator();
            // Each right operand goes through RequiredOperand, so "a = " followed by a token that
            // cannot start an operand is reported rather than passed on short.
            RequiredOperand([this] { SimpleExpression(); });
        });
    } else if (GetTokenID() == ptColon && GetInRound()) {
        // Width and precision, as in Write(X:10:2); outside brackets a colon ends the
        // expression. They belong to a value.
        if (!first.Progressed())
            OperandExpected();
        // Example "Write(X:10:2)": X comes from SimpleExpression, then 10 and 2 are each read as
        // an AlignmentParameter after a colon.
        Repeat([&] { return GetTokenID() == ptColon; }, [&] {
            NextToken();
            AlignmentParameter();
        });
    }
}

void TpsSimplePasPar::RelativeOperator()
{
    StepOrError(RelativeOperators.Contains(GetTokenID()), TpsParseError::InvalidRelativeOperator);
}

void TpsSimplePasPar::AlignmentParameter() { SimpleExpression(); }

void TpsSimplePasPar::SimpleExpression()
{
    const Progress first(*this);
    Term();
    // as is included because "as TFoo" with nothing before it lacks an operand just as "+ 1" does.
    if (!first.Progressed() && (AdditiveOperators.Contains(GetTokenID()) || GetTokenID() == ptAs))
        OperandExpected();
    Repeat([&] { return AdditiveOperators.Contains(GetTokenID()); }, [&] {
        AdditiveOperator();
        RequiredOperand([this] { Term(); });
    });
    // as is read only after the whole additive chain. In "A + B as T", the cast's TypeId follows
    // the entire sum.
    if (GetTokenID() == ptAs) {
        AsOp();
        TypeId();
    }
}

void TpsSimplePasPar::AdditiveOperator()
{
    StepOrError(AdditiveOperators.Contains(GetTokenID()), TpsParseError::InvalidAdditiveOperator);
}

void TpsSimplePasPar::AsOp() { Expected(ptAs); }

void TpsSimplePasPar::Term()
{
    const Progress first(*this);
    Factor();
    if (!first.Progressed() && MultiplicativeOperators.Contains(GetTokenID()))
        OperandExpected();
    // Example "A * B div C": Factor reads A, then each pass takes one operator and one factor.
    Repeat([&] { return MultiplicativeOperators.Contains(GetTokenID()); }, [&] {
        MultiplicativeOperator();
        RequiredOperand([this] { Factor(); });
    });
}

void TpsSimplePasPar::MultiplicativeOperator()
{
    StepOrError(MultiplicativeOperators.Contains(GetTokenID()), TpsParseError::InvalidMultiplicativeOperator);
}

void TpsSimplePasPar::Factor()
{
    NestingGuard guard(*this);
    const Progress first(*this);
    switch (GetTokenID()) {
    case ptAsciiChar:
    case ptStringConst:
        CharString();
        break;
    case ptAddressOp:
    case ptDoubleAddressOp:
    case ptIdentifier:
    case ptInherited:
    case ptPointerSymbol:
        Designator();
        break;
    case ptFloat:
    case ptIntegerConst:
        Number();
        break;
    case ptNil:
        NilToken();
        break;
    // A unary operand is a single Factor. In "-A * B", -A is the factor and Term's loop then takes
    // "* B". In "not A = B", "= B" is left for Expression.
    case ptMinus:
        UnaryMinus();
        RequiredOperand([this] { Factor(); });
        break;
    case ptNot:
        NotOp();
        RequiredOperand([this] { Factor(); });
        break;
    case ptPlus:
        NextToken();
        RequiredOperand([this] { Factor(); });
        break;
    case ptRoundOpen:
        RoundOpen();
        ExpressionList();
        RoundClose();
        break;
    case ptSquareOpen:
        SetConstructor();
        break;
    case ptString:
        StringStatement();
        break;
    case ptFunction:
    case ptProcedure:
        AnonymousMethod();
        break;
    default:
        // The caller reports what it misses.
        break;
    }
    // Postfix parts follow any factor. Example "(P)^.Next": the bracket, then '^', then the dot
    // loop reads Next as a Factor.
    if (GetTokenID() == ptPointerSymbol)
        PointerSymbol();
    // A '(' or '[' right after a factor is read as another Factor, as when a bracketed expression
    // is called or indexed.
    if (GetTokenID() == ptRoundOpen || GetTokenID() == ptSquareOpen)
        Factor();
    if (!first.Progressed() && GetTokenID() == ptPoint)
        OperandExpected();
    Repeat([&] { return GetTokenID() == ptPoint; }, [&] {
        DotOp();
        RequiredOperand([this] { Factor(); });
    });
}

void TpsSimplePasPar::UnaryMinus() { Expected(ptMinus); }
void TpsSimplePasPar::NotOp() { Expected(ptNot); }
void TpsSimplePasPar::NilToken() { Expected(ptNil); }

void TpsSimplePasPar::Number()
{
    switch (GetTokenID()) {
    case ptFloat:
    case ptIntegerConst:
    case ptIdentifier:
        NextToken();
        break;
    default:
        SynError(TpsParseError::InvalidNumber);
    }
}

// This is only a SimpleExpression, so it stops before relational operators and '='. That lets "[I:
// Integer = 0]" and "index 3 read" end where they should.
void TpsSimplePasPar::ConstantExpression() { SimpleExpression(); }

void TpsSimplePasPar::ExpressionList()
{
    // Arguments, with name := value pairs accepted.
    Expression();
    if (GetTokenID() == ptAssign) {
        Expected(ptAssign);
        Expression();
    }
    Repeat([&] { return GetTokenID() == ptComma; }, [&] {
        NextToken();
        Expression();
        if (GetTokenID() == ptAssign) {
            Expected(ptAssign);
            Expression();
        }
    });
}

void TpsSimplePasPar::SetConstructor()
{
    Expected(ptSquareOpen);
    // "[]" is an empty set and reads no element.
    if (GetTokenID() != ptSquareClose) {
        SetElement();
        Repeat([&] { return GetTokenID() == ptComma; }, [&] {
            NextToken();
            SetElement();
        });
    }
    Expected(ptSquareClose);
}

void TpsSimplePasPar::SetElement()
{
    // Ranges may be mixed with single elements, as in "[1..5, 7]".
    Expression();
    if (GetTokenID() == ptDotDot) {
        NextToken();
        Expression();
    }
}

void TpsSimplePasPar::AnonymousMethod()
{
    // The heading has no name. The body goes through Block, so declarations may precede begin.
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
        break;
    }
    Block();
}

void TpsSimplePasPar::RoundOpen()
{
    Expected(ptRoundOpen);
    // FInRound counts round brackets opened here and is lowered in RoundClose, so the two calls
    // must stay paired.
    ++FInRound;
}

void TpsSimplePasPar::RoundClose()
{
    Expected(ptRoundClose);
    --FInRound;
}

// ---------------------------------------------------------------------------------------
// Designators and names

void TpsSimplePasPar::Designator() { VariableReference(); }

void TpsSimplePasPar::VariableReference()
{
    NestingGuard guard(*this);
    // Example "(Sender as TButton).Caption": the bracketed expression is read, then VariableTail
    // takes the dot and Caption.
    switch (GetTokenID()) {
    case ptRoundOpen:
        RoundOpen();
        RequiredOperand([this] { Expression(); });
        RoundClose();
        VariableTail();
        break;
    case ptSquareOpen:
        SetConstructor();
        break;
    case ptAddressOp:
        AddressOp();
        // "@Foo" and "@@Proc" read the rest as another reference.
        VariableReference();
        break;
    case ptDoubleAddressOp:
        NextToken();
        VariableReference();
        break;
    case ptInherited:
        InheritedVariableReference();
        break;
    default:
        Variable();
        break;
    }
}

void TpsSimplePasPar::AddressOp() { Expected(ptAddressOp); }

void TpsSimplePasPar::InheritedVariableReference()
{
    Expected(ptInherited);
    // A bare "inherited" with no name is accepted. "inherited Create(X)" reads Create and its
    // arguments as a reference.
    if (GetTokenID() == ptIdentifier)
        VariableReference();
}

void TpsSimplePasPar::Variable()
{
    QualifiedIdentifier();
    VariableTail();
}

void TpsSimplePasPar::VariableTail()
{
    NestingGuard guard(*this);
    switch (GetTokenID()) {
    case ptLower:
        // TList<Integer>.Create is a designator while a < b is a comparison: the generic
        // reading is taken only when the type arguments end on a closing angle bracket.
        if (LookAhead([](TpsSimplePasPar &ahead) { ahead.TypeArgs(); }) == ptGreater) {
            // Trace "TList<Integer>.Create": the lookahead from after '<' reads Integer and lands
            // on '>'. NextToken then takes '<', TypeArgs reads Integer, and Expected takes '>'.
            // The '.' sends control to VariableTail, which reads Create. In "a < b" the lookahead
            // lands elsewhere, so '<' is left for Expression.
            NextToken();
            TypeArgs();
            Expected(ptGreater);
            switch (GetTokenID()) {
            case ptAddressOp:
            case ptDoubleAddressOp:
            case ptIdentifier:
                VariableReference();
                break;
            case ptPoint:
            case ptPointerSymbol:
            case ptRoundOpen:
            case ptSquareOpen:
                VariableTail();
                break;
            default:
                break;
            }
        }
        break;
    case ptPointerSymbol:
        PointerSymbol();
        break;
    case ptRoundOpen:
        RoundOpen();
        ExpressionList();
        RoundClose();
        break;
    case ptSquareOpen:
        IndexOp();
        break;
    default:
        break;
    }
    // The second switch continues the chain after each part, so "A[1]^.B(X)" reads index, pointer,
    // dot and call in turn.
    switch (GetTokenID()) {
    case ptPointerSymbol:
    case ptRoundOpen:
    case ptSquareOpen:
        VariableTail();
        break;
    case ptPoint:
        DotOp();
        Variable();
        break;
    case ptAs:
        // A cast inside a designator, as in (Sender as TButton).Caption.
        AsOp();
        RequiredOperand([this] { SimpleExpression(); });
        break;
    default:
        break;
    }
}

void TpsSimplePasPar::QualifiedIdentifier()
{
    // Example "System.SysUtils.Format": one Identifier per dotted part.
    Identifier();
    Repeat([&] { return GetTokenID() == ptPoint; }, [&] {
        DotOp();
        Identifier();
    });
}

// Any token is taken as a name here, keywords included.
void TpsSimplePasPar::Identifier() { NextToken(); }

void TpsSimplePasPar::IdentifierList()
{
    Identifier();
    Repeat([&] { return GetTokenID() == ptComma; }, [&] {
        NextToken();
        Identifier();
    });
}

void TpsSimplePasPar::DotOp() { Expected(ptPoint); }
void TpsSimplePasPar::PointerSymbol() { Expected(ptPointerSymbol); }

void TpsSimplePasPar::IndexOp()
{
    // Multiple indices are comma-separated, as in "M[I, J]".
    Expected(ptSquareOpen);
    Expression();
    Repeat([&] { return GetTokenID() == ptComma; }, [&] {
        NextToken();
        Expression();
    });
    Expected(ptSquareClose);
}

// ---------------------------------------------------------------------------------------
// Literals

void TpsSimplePasPar::CharString()
{
    // A token that cannot start a string is reported and nothing is consumed.
    if (!CharStringStart.Contains(GetTokenID())) {
        SynError(TpsParseError::InvalidCharString);
        return;
    }
    while (CharStringPart.Contains(GetTokenID())) {
        Progress pass(*this);
        switch (GetTokenID()) {
        case ptIdentifier:
        case ptRoundOpen:
            // A name whose extended id is index ends the string and is left for the caller.
            if (GetExID() == ptIndex)
                return;
            VariableReference();
            break;
        case ptString:
            StringStatement();
            break;
        default:
            StringConst();
            break;
        }
        // A '.' after a part continues with a reference, so a member of the string value can
        // follow.
        if (GetTokenID() == ptPoint) {
            NextToken();
            VariableReference();
        }
        // A pass that consumed nothing ends the loop, so the same token is not read again.
        if (!pass.Progressed())
            break;
    }
}

void TpsSimplePasPar::StringConst()
{
    // Adjacent parts such as 'a'#13#10'b' form one string.
    StringConstSimple();
    Repeat([&] { return GetTokenID() == ptAsciiChar || GetTokenID() == ptStringConst; }, [&] {
        StringConstSimple();
    });
}

void TpsSimplePasPar::StringConstSimple() { NextToken(); }

} // namespace pas
