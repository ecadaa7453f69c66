// Grammar of typed constants: array constants, record constants and expressions, told
// apart by scanning ahead from an opening round bracket.
#include "PasParser.h"
#include "PasParser.TokenSet.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace pas {
namespace {

// Tokens that end the scan after an opening bracket: a record field's colon, an operator
// that makes the bracket part of an expression, or a word that cannot stand in a constant.
constexpr TokenSet kScanStops = {
    ptAnd, ptBegin, ptCase, ptColon, ptElse, ptEnd, ptIf, ptMinus, ptNull, ptOr, ptPlus,
    ptShl, ptShr, ptSlash, ptStar, ptWhile, ptWith, ptXor};

// Tokens that end the walk over a bracketed group and with it the whole scan.
constexpr TokenSet kGroupStops = {ptBegin, ptCase, ptElse, ptEnd, ptIf, ptNull, ptWhile, ptWith};

constexpr TokenSet kExpressionStops = {
    ptAnd, ptMinus, ptOr, ptPlus, ptShl, ptShr, ptSlash, ptStar, ptXor};

constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

} // namespace

// The scan from a bracket may run to the end of the declaration, and every bracket nested
// in a constant scans again from its own position: done literally that is quadratic in the
// size of the constant. The outermost constant therefore reads the significant tokens into
// a table once, and every scan within it works on the table and keeps what it found: where
// the walk over each bracketed group ends, and where the scan from each token stops. A scan
// that reaches a token visited by an earlier scan stops where that one stopped, so every
// token is examined a bounded number of times.
class TpsSimplePasPar::TypedConstantScan {
public:
    // The table starts at the lexer's current token.
    explicit TypedConstantScan(const TpsBasePasLex &lexer)
    {
        FLexer.InitFrom(lexer);
        Append(lexer.TokenID(), lexer.TokenPos());
    }

    // Index of the token at the text offset, or kUnknown when the table does not hold it.
    std::size_t IndexOf(int tokenPos)
    {
        if (tokenPos < FPositions.front())
            return kUnknown;
        while (FPositions.back() < tokenPos && FKinds.back() != ptNull)
            Extend();
        const auto it = std::lower_bound(FPositions.begin(), FPositions.end(), tokenPos);
        if (it == FPositions.end() || *it != tokenPos)
            return kUnknown;
        return static_cast<std::size_t>(it - FPositions.begin());
    }

    // Kind of the token at which the scan starting at the index stops.
    TptTokenKind ScanStopKind(std::size_t start) { return Kind(ScanStop(start)); }

private:
    void Append(TptTokenKind kind, int pos)
    {
        FKinds.push_back(kind);
        FPositions.push_back(pos);
        FGroupEnd.push_back(kUnknown);
        FScanStop.push_back(kUnknown);
    }

    void Extend()
    {
        FLexer.NextNoJunk();
        Append(FLexer.TokenID(), FLexer.TokenPos());
    }

    // Past the end of the text every token reads as its end.
    TptTokenKind Kind(std::size_t i)
    {
        while (i >= FKinds.size() && FKinds.back() != ptNull)
            Extend();
        return i < FKinds.size() ? FKinds[i] : ptNull;
    }

    std::size_t ScanStop(std::size_t start)
    {
        std::vector<std::size_t> visited;
        std::size_t i = start;
        std::size_t stop = kUnknown;
        for (;;) {
            const TptTokenKind k = Kind(i);
            if (i < FScanStop.size() && FScanStop[i] != kUnknown) {
                stop = FScanStop[i];
                break;
            }
            if (k == ptSemiColon || kScanStops.Contains(k)) {
                stop = i;
                break;
            }
            visited.push_back(i);
            i = k == ptRoundOpen ? GroupEnd(i) : i + 1;
        }
        for (std::size_t v : visited)
            FScanStop[v] = stop;
        return stop;
    }

    // Index after the bracket that closes the group opened at the index, or of the token
    // that ended the walk early. The walk records the ends of the groups nested in it too,
    // for the scans that will start inside them.
    std::size_t GroupEnd(std::size_t open)
    {
        if (FGroupEnd[open] != kUnknown)
            return FGroupEnd[open];
        std::vector<std::size_t> opened;
        std::size_t i = open;
        for (;;) {
            const TptTokenKind k = Kind(i);
            if (kGroupStops.Contains(k)) {
                for (std::size_t o : opened)
                    FGroupEnd[o] = i;
                return i;
            }
            if (k == ptRoundOpen) {
                opened.push_back(i);
            } else if (k == ptRoundClose) {
                FGroupEnd[opened.back()] = i + 1;
                opened.pop_back();
                if (opened.empty())
                    return i + 1;
            }
            ++i;
        }
    }

    TpsBasePasLex FLexer;
    std::vector<TptTokenKind> FKinds;
    std::vector<int> FPositions;
    std::vector<std::size_t> FGroupEnd;
    std::vector<std::size_t> FScanStop;
};

void TpsSimplePasPar::TypedConstant()
{
    NestingGuard guard(*this);
    if (GetTokenID() != ptRoundOpen) {
        ConstantExpression();
        return;
    }
    // The outermost bracketed constant owns the token table; the constants nested in it
    // find their bracket in it.
    std::size_t at = FConstantScan ? FConstantScan->IndexOf(FLexer->TokenPos()) : kUnknown;
    std::unique_ptr<TypedConstantScan> own;
    if (at == kUnknown) {
        own = std::make_unique<TypedConstantScan>(*FLexer);
        at = 0;
    }
    class Share {
    public:
        Share(TpsSimplePasPar &parser, TypedConstantScan *scan)
            : FParser(parser), FOuter(parser.FConstantScan)
        {
            if (scan)
                parser.FConstantScan = scan;
        }
        ~Share() { FParser.FConstantScan = FOuter; }
        Share(const Share &) = delete;
        Share &operator=(const Share &) = delete;

    private:
        TpsSimplePasPar &FParser;
        TypedConstantScan *FOuter;
    } share(*this, own.get());

    const TptTokenKind stop = FConstantScan->ScanStopKind(at + 1);
    if (stop == ptColon)
        RecordConstant();
    else if (kExpressionStops.Contains(stop))
        ConstantExpression();
    else if (stop != ptNull)
        ArrayConstant();
}

void TpsSimplePasPar::ArrayConstant()
{
    Expected(ptRoundOpen);
    TypedConstant();
    if (GetTokenID() == ptDotDot) {
        NextToken();
        TypedConstant();
    }
    while (GetTokenID() == ptComma) {
        NextToken();
        TypedConstant();
        if (GetTokenID() == ptDotDot) {
            NextToken();
            TypedConstant();
        }
    }
    Expected(ptRoundClose);
}

void TpsSimplePasPar::RecordConstant()
{
    Expected(ptRoundOpen);
    RecordFieldConstant();
    while (GetTokenID() == ptSemiColon) {
        Semicolon();
        if (GetTokenID() != ptRoundClose)
            RecordFieldConstant();
    }
    Expected(ptRoundClose);
}

void TpsSimplePasPar::RecordFieldConstant()
{
    Expected(ptIdentifier);
    Expected(ptColon);
    TypedConstant();
}

} // namespace pas
