// Grammar of typed constants: array constants, record constants and expressions, told
// apart by scanning ahead from an opening round bracket.
#include "PasParser.h"
#include "PasParser.TokenSet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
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

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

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
    // The table starts at the lexer's current token, an opening bracket.
    explicit TypedConstantScan(const TpsBasePasLex &lexer)
    {
        FLexer.InitFrom(lexer);
        Append(lexer.TokenID(), lexer.TokenPos());
    }

    // Index of the opening bracket at the text offset, or kNotFound when the table does
    // not hold one there.
    std::size_t IndexOfBracket(int tokenPos)
    {
        if (tokenPos < FGroups.front().pos)
            return kNotFound;
        while (FLastPos < tokenPos && FKinds.back() != ptNull)
            Extend();
        const auto it = std::lower_bound(FGroups.begin(), FGroups.end(), tokenPos,
                                         [](const Group &g, int pos) { return g.pos < pos; });
        if (it == FGroups.end() || it->pos != tokenPos)
            return kNotFound;
        return it->token;
    }

    // Kind of the token at which the scan starting at the index stops.
    TptTokenKind ScanStopKind(std::size_t start) { return Kind(ScanStop(start)); }

private:
    static constexpr std::uint32_t kUnknown = UINT32_MAX;

    // What is known about an opening bracket.
    struct Group {
        int pos;
        std::uint32_t token;
        std::uint32_t end = kUnknown;      // where the walk over the group ended
        std::uint32_t scanStop = kUnknown; // where a scan that passed the bracket stopped
    };

    void Append(TptTokenKind kind, int pos)
    {
        const auto index = static_cast<std::uint32_t>(FKinds.size());
        FKinds.push_back(kind);
        FLastPos = pos;
        if (kind == ptRoundOpen) {
            FMemo.push_back(static_cast<std::uint32_t>(FGroups.size()));
            FGroups.push_back({pos, index});
        } else {
            FMemo.push_back(kUnknown);
        }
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

    Group &GroupAt(std::size_t bracket) { return FGroups[FMemo[bracket]]; }

    std::uint32_t &ScanStopAt(std::size_t i)
    {
        return FKinds[i] == ptRoundOpen ? GroupAt(i).scanStop : FMemo[i];
    }

    // The next token a scan looks at after the one at the index.
    std::size_t Step(std::size_t i) { return Kind(i) == ptRoundOpen ? GroupEnd(i) : i + 1; }

    std::size_t ScanStop(std::size_t start)
    {
        std::size_t i = start;
        while (Kind(i) != ptSemiColon && !kScanStops.Contains(Kind(i)) && ScanStopAt(i) == kUnknown)
            i = Step(i);
        const bool known = i < FKinds.size() && !kScanStops.Contains(FKinds[i]) &&
                           FKinds[i] != ptSemiColon;
        const std::size_t stop = known ? ScanStopAt(i) : i;
        // Every token the scan passed stops where it stopped; walking the path again costs
        // no more than the first walk, the group ends being known now.
        for (std::size_t j = start; j != i; j = Step(j))
            ScanStopAt(j) = static_cast<std::uint32_t>(stop);
        return stop;
    }

    // Index after the bracket that closes the group opened at the index, or of the token
    // that ended the walk early. The walk records the ends of the groups nested in it too,
    // for the scans that will start inside them.
    std::size_t GroupEnd(std::size_t open)
    {
        if (GroupAt(open).end != kUnknown)
            return GroupAt(open).end;
        std::vector<std::size_t> opened;
        std::size_t i = open;
        for (;;) {
            const TptTokenKind k = Kind(i);
            if (kGroupStops.Contains(k)) {
                for (std::size_t o : opened)
                    GroupAt(o).end = static_cast<std::uint32_t>(i);
                return i;
            }
            if (k == ptRoundOpen) {
                opened.push_back(i);
            } else if (k == ptRoundClose) {
                GroupAt(opened.back()).end = static_cast<std::uint32_t>(i + 1);
                opened.pop_back();
                if (opened.empty())
                    return i + 1;
            }
            ++i;
        }
    }

    TpsBasePasLex FLexer;
    int FLastPos = 0;
    // One kind and one word per token, and a little more per bracket: a constant may hold
    // hundreds of thousands of tokens. Deques grow without moving what they hold.
    std::deque<TptTokenKind> FKinds;
    std::deque<std::uint32_t> FMemo; // a bracket's index in FGroups, else the scan stop
    std::deque<Group> FGroups;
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
    std::size_t at = FConstantScan ? FConstantScan->IndexOfBracket(FLexer->TokenPos()) : kNotFound;
    std::unique_ptr<TypedConstantScan> own;
    if (at == kNotFound) {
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
