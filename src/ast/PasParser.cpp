/*
 * Holds the parser core's own steps: stepping tokens, reporting errors, handling directives,
 * running look-ahead and dispatching on the file kind. A caller enters through Run, which resets
 * the look-ahead cache and starts ParseFile. The grammar rules then move forward through
 * NextToken, which counts tokens for progress and cancellation. Errors normally go out as messages
 * through OnMessage. ESyntaxError is thrown only when the text ends where a token is required, or
 * when nesting goes too deep. LookAhead runs a second parser on a copy of the lexer state and
 * caches its answers by text position in a memo that the parser shares with its look-ahead chain.
 */
#include "PasParser.h"

#include "PasParser.Text.h"

#include <functional>
#include <unordered_map>

namespace pas {
namespace {

// Builds, for example, 'Identifier' expected found 'x'. The quotes and wording are fixed, and
// found is inserted as it stands.
std::u16string ExpectedMessage(std::u16string_view expected, std::u16string_view found)
{
    std::u16string msg = u"'";
    msg += expected;
    msg += u"' expected found '";
    msg += found;
    msg += u"'";
    return msg;
}

} // namespace

// what() returns the UTF-8 form, and Message() keeps the original UTF-16 text.
ESyntaxError::ESyntaxError(const std::u16string &msg)
    : std::runtime_error(Utf16ToUtf8(msg)), FMessage(msg)
{
}

ESyntaxError::ESyntaxError(const std::u16string &msg, TTokenPoint posXY)
    : std::runtime_error(Utf16ToUtf8(msg)), FMessage(msg), FPosXY(posXY)
{
}

TpsSimplePasPar::NestingGuard::NestingGuard(TpsSimplePasPar &parser)
    : FParser(parser)
{
    // A constructor that throws runs no destructor, so the increment is undone here before the
    // throw. Otherwise every failed level would leave the count one higher.
    if (++FParser.FNesting > MaxNesting) {
        --FParser.FNesting;
        throw ESyntaxError(u"Nesting too deep", FParser.FLexer->PosXY());
    }
}

// Sends each directive the lexer meets to the matching virtual handler, so subclasses can override
// how directives are treated.
TpsSimplePasPar::TpsSimplePasPar()
    : FLexer(std::make_unique<TpsPasLex>())
{
    TpsPasLex &lex = *FLexer;
    lex.SetOnCompDirect([this](TpsBasePasLex &s) { HandlePtCompDirect(s); });
    lex.SetOnDefineDirect([this](TpsBasePasLex &s) { HandlePtDefineDirect(s); });
    lex.SetOnElseDirect([this](TpsBasePasLex &s) { HandlePtElseDirect(s); });
    lex.SetOnEndIfDirect([this](TpsBasePasLex &s) { HandlePtEndIfDirect(s); });
    lex.SetOnIfDefDirect([this](TpsBasePasLex &s) { HandlePtIfDefDirect(s); });
    lex.SetOnIfNDefDirect([this](TpsBasePasLex &s) { HandlePtIfNDefDirect(s); });
    lex.SetOnIfOptDirect([this](TpsBasePasLex &s) { HandlePtIfOptDirect(s); });
    lex.SetOnResourceDirect([this](TpsBasePasLex &s) { HandlePtResourceDirect(s); });
    lex.SetOnUnDefDirect([this](TpsBasePasLex &s) { HandlePtUndefDirect(s); });
    lex.SetOnIfDirect([this](TpsBasePasLex &s) { HandlePtIfDirect(s); });
    lex.SetOnIfEndDirect([this](TpsBasePasLex &s) { HandlePtIfEndDirect(s); });
    lex.SetOnElseIfDirect([this](TpsBasePasLex &s) { HandlePtElseIfDirect(s); });
}

TpsSimplePasPar::~TpsSimplePasPar()
{
    // The look-ahead parser goes first, before the lexer whose origin InitAhead handed to its
    // lexers.
    AheadParse.reset();
    FLexer.reset();
}

void TpsSimplePasPar::Run(std::u16string_view unitName, std::string_view bytes)
{
    TextEncoding encoding;
    const std::size_t mark = DetectByteOrderMark(bytes, encoding);
    // The decoded temporary lives until the inner Run returns, which covers the whole parse.
    Run(unitName, std::u16string_view(DecodeBytes(bytes.substr(mark), encoding)));
}

void TpsSimplePasPar::Run(std::u16string_view, std::u16string_view text)
{
    // Cached answers are keyed by the address of the text and a token position, so a new text at
    // the same address must not see them.
    FAheadMemo.reset();
    FLexer->SetOrigin(text);
    ParseFile();
}

void TpsSimplePasPar::Message(TMessageEventType typ, const std::u16string &msg)
{
    if (FOnMessage) {
        const TTokenPoint p = FLexer->PosXY();
        // Reports the position of the lexer's current token, not the position where the error
        // arose.
        FOnMessage(typ, msg, p.X, p.Y);
    }
}

// ---------------------------------------------------------------------------------------
// Stepping and errors

void TpsSimplePasPar::NextToken()
{
    // A step at the end of the text moves nowhere, so it is no progress.
    if (FLexer->TokenID() != ptNull) {
        // Each counted step is what Progress and Repeat measure. A pass that stays at the end of
        // the text therefore counts as no progress and ends its repetition.
        ++FTokensConsumed;
        if (FTokensConsumed % CancelCheckTokens == 0)
            CheckCancelled(FCancel);
    }
    FLexer->NextNoJunk();
}

void TpsSimplePasPar::Expected(TptTokenKind sym)
{
    // When the token does not match, the parser does not step. The mismatched token stays current
    // for the caller, and a Repeat pass that consumed nothing ends.
    if (sym == FLexer->TokenID()) {
        NextToken();
    } else if (GetTokenID() == ptNull) {
        ExpectedFatal(sym);
    } else if (FOnMessage) {
        Message(TMessageEventType::meError,
                ExpectedMessage(TokenNameU16(sym), FLexer->TokenView()));
    }
}

void TpsSimplePasPar::ExpectedEx(TptTokenKind sym)
{
    // Matches against the lexer's ExID rather than TokenID. The message carries an "EX:" prefix to
    // tell it apart.
    if (sym == FLexer->ExID()) {
        NextToken();
    } else if (FLexer->TokenID() == ptNull) {
        ExpectedFatal(sym);
    } else if (FOnMessage) {
        Message(TMessageEventType::meError,
                ExpectedMessage(u"EX:" + TokenNameU16(sym), FLexer->TokenView()));
    }
}

void TpsSimplePasPar::ExpectedFatal(TptTokenKind sym)
{
    if (sym == FLexer->TokenID()) {
        NextToken();
        return;
    }
    // At the end of the text, the message names "end of file" instead of an empty token.
    const std::u16string found =
        FLexer->TokenID() == ptNull ? std::u16string(u"end of file") : FLexer->Token();
    throw ESyntaxError(ExpectedMessage(TokenNameU16(sym), found), FLexer->PosXY());
}

void TpsSimplePasPar::OperandExpected()
{
    if (GetTokenID() == ptNull)
        ExpectedFatal(ptIdentifier);
    else
        Message(TMessageEventType::meError,
                ExpectedMessage(TokenNameU16(ptIdentifier), FLexer->TokenView()));
}

void TpsSimplePasPar::SynError(TpsParseError error)
{
    if (!FOnMessage)
        return;
    // The message is the error's printable name, followed by " found " and the current token.
    const std::string_view name = ParserErrorName(error);
    std::u16string msg(name.begin(), name.end());
    msg += u" found ";
    msg += FLexer->TokenView();
    Message(TMessageEventType::meError, msg);
}

void TpsSimplePasPar::Semicolon()
{
    // A semicolon is optional right before these tokens, which end a statement list or an
    // enclosing construct. Before them, nothing is consumed and no error is reported.
    switch (GetTokenID()) {
    case ptElse:
    case ptEnd:
    case ptExcept:
    case ptFinalization:
    case ptFinally:
    case ptRoundClose:
    case ptUntil:
        break;
    default:
        Expected(ptSemiColon);
    }
}

// ---------------------------------------------------------------------------------------
// Directives met by the lexer

void TpsSimplePasPar::HandleNotSupported(TpsBasePasLex &sender)
{
    // The directive is reported, then skipped.
    Message(TMessageEventType::meNotSupported, u"Currently not supported " + sender.Token());
    sender.Next();
}

void TpsSimplePasPar::HandleConditional(TpsBasePasLex &sender)
{
    // On this parser's own lexer, the step goes through NextToken, so it is counted and
    // cancellation is checked. Any other lexer, such as a look-ahead lexer, is stepped directly.
    if (&sender == FLexer.get())
        NextToken();
    else
        sender.Next();
}

void TpsSimplePasPar::HandlePtCompDirect(TpsBasePasLex &sender) { HandleNotSupported(sender); }
void TpsSimplePasPar::HandlePtIfOptDirect(TpsBasePasLex &sender) { HandleNotSupported(sender); }
void TpsSimplePasPar::HandlePtResourceDirect(TpsBasePasLex &sender) { HandleNotSupported(sender); }
void TpsSimplePasPar::HandlePtDefineDirect(TpsBasePasLex &sender) { sender.Next(); }
void TpsSimplePasPar::HandlePtUndefDirect(TpsBasePasLex &sender) { sender.Next(); }
void TpsSimplePasPar::HandlePtIfDirect(TpsBasePasLex &sender) { HandleConditional(sender); }
void TpsSimplePasPar::HandlePtIfDefDirect(TpsBasePasLex &sender) { HandleConditional(sender); }
void TpsSimplePasPar::HandlePtIfNDefDirect(TpsBasePasLex &sender) { HandleConditional(sender); }
void TpsSimplePasPar::HandlePtElseDirect(TpsBasePasLex &sender) { HandleConditional(sender); }
void TpsSimplePasPar::HandlePtElseIfDirect(TpsBasePasLex &sender) { HandleConditional(sender); }
void TpsSimplePasPar::HandlePtEndIfDirect(TpsBasePasLex &sender) { HandleConditional(sender); }
void TpsSimplePasPar::HandlePtIfEndDirect(TpsBasePasLex &sender) { HandleConditional(sender); }

// ---------------------------------------------------------------------------------------
// Look-ahead

struct TpsSimplePasPar::AheadMemo {
    // Two look-ahead questions are the same when they use the same probe at the same token
    // position of the same text, both inside or both outside parentheses.
    struct Key {
        AheadProbe probe;
        const char16_t *origin;
        int tokenPos;
        bool inRound;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &k) const
        {
            std::size_t h = std::hash<const void *>()(reinterpret_cast<const void *>(k.probe));
            h = h * 31 + std::hash<const void *>()(k.origin);
            h = h * 31 + std::hash<int>()(k.tokenPos);
            // The doubling leaves the lowest bit for inRound, so keys that differ only there hash
            // apart.
            return h * 2 + (k.inRound ? 1 : 0);
        }
    };
    std::unordered_map<Key, TptTokenKind, KeyHash> results;
};

void TpsSimplePasPar::InitAhead()
{
    // Always the plain parser: it builds nothing and, having no message handler, stays
    // silent about errors.
    if (!AheadParse)
        AheadParse = std::make_unique<TpsSimplePasPar>();
    // Puts the copy on the current token. The copy's FInRound and FNesting equal this parser's, so
    // it sees the same context and the same depth limit.
    AheadParse->FLexer->InitFrom(*FLexer);
    // The copy's own token look-ahead (the rules it runs use one too) must read the same
    // text; copying the lexer state leaves it on no text at all.
    TpsBasePasLex &copyAhead = AheadParse->FLexer->AheadLex();
    if (copyAhead.Origin() != FLexer->Origin())
        copyAhead.SetSharedOrigin(FLexer->Origin());
    AheadParse->FInRound = FInRound;
    AheadParse->FNesting = FNesting;
    if (!FAheadMemo)
        FAheadMemo = std::make_shared<AheadMemo>();
    // Every parser in a look-ahead chain adds to one memo, so a probe that nested look-ahead has
    // already answered is not run again.
    AheadParse->FAheadMemo = FAheadMemo;
}

TptTokenKind TpsSimplePasPar::LookAhead(AheadProbe probe)
{
    if (!FAheadMemo)
        FAheadMemo = std::make_shared<AheadMemo>();
    // The memo is created on first use, so calls made before Run still work.
    const AheadMemo::Key key{probe, FLexer->Origin(), FLexer->TokenPos(), FInRound > 0};
    if (const auto hit = FAheadMemo->results.find(key); hit != FAheadMemo->results.end())
        return hit->second;
    InitAhead();
    // The look-ahead parser first steps past the current token, then the probe runs its rules from
    // there. The answer is the kind of token where the probe stops.
    AheadParse->NextToken();
    if (probe)
        probe(*AheadParse);
    const TptTokenKind result = AheadParse->GetTokenID();
    // The result is stored only after the probe returns. If the probe throws, for example at the
    // end of the text, nothing is cached and the exception goes to the caller.
    FAheadMemo->results.emplace(key, result);
    return result;
}

// ---------------------------------------------------------------------------------------
// Entry and junk

void TpsSimplePasPar::ParseFile()
{
    SkipJunk();
    // Anything other than a library, package, program or unit header is parsed as an include file.
    switch (GetGenID()) {
    case ptLibrary:
        LibraryFile();
        break;
    case ptPackage:
        PackageFile();
        break;
    case ptProgram:
        ProgramFile();
        break;
    case ptUnit:
        UnitFile();
        break;
    default:
        IncludeFile();
        break;
    }
}

void TpsSimplePasPar::SkipJunk()
{
    // Handles at most one run of junk per call, and "[" counts as junk here, handled as a custom
    // attribute. The last position and length then record whatever token is current.
    if (FLexer->IsJunk()) {
        switch (GetTokenID()) {
        case ptAnsiComment:
            SkipAnsiComment();
            break;
        case ptBorComment:
            SkipBorComment();
            break;
        case ptSlashesComment:
            SkipSlashesComment();
            break;
        case ptSpace:
            SkipSpace();
            break;
        case ptCRLFCo:
            SkipCRLFco();
            break;
        case ptCRLF:
            SkipCRLF();
            break;
        case ptSquareOpen:
            CustomAttribute();
            break;
        default:
            FLexer->Next();
            break;
        }
    }
    FLastNoJunkPos = FLexer->TokenPos();
    FLastNoJunkLen = FLexer->TokenLen();
}

namespace {
template <typename Parser>
void SkipRun(Parser &p, TpsPasLex &lexer, TptTokenKind kind)
{
    p.Expected(kind);
    while (lexer.TokenID() == kind)
        lexer.Next();
}
} // namespace

void TpsSimplePasPar::SkipAnsiComment() { SkipRun(*this, *FLexer, ptAnsiComment); }
void TpsSimplePasPar::SkipBorComment() { SkipRun(*this, *FLexer, ptBorComment); }
// Takes one slashes comment per call, since each one ends at its line break.
void TpsSimplePasPar::SkipSlashesComment() { Expected(ptSlashesComment); }
void TpsSimplePasPar::SkipSpace() { SkipRun(*this, *FLexer, ptSpace); }
void TpsSimplePasPar::SkipCRLFco() { SkipRun(*this, *FLexer, ptCRLFCo); }
void TpsSimplePasPar::SkipCRLF() { SkipRun(*this, *FLexer, ptCRLF); }

} // namespace pas
