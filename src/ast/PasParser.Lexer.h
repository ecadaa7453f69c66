#pragma once
// The Pascal lexer: one call of Next yields one token (junk included) with its kind, its
// directive-word kind and its position. Compiler directives and conditional symbols are
// handled here too, so that text excluded by conditional compilation arrives as junk.

#include "PasParser.Lexer.Types.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pas {

// "A".."Z" and "a".."z" are 1..26, "_" is 31, every other ASCII character 0.
extern const std::array<int, 128> LetterValue;

class TpsBasePasLex;
using TDirectiveEvent = std::function<void(TpsBasePasLex &sender)>;

class TpsBasePasLex {
    friend class TpsPasLex;

public:
    TpsBasePasLex();
    virtual ~TpsBasePasLex();
    TpsBasePasLex(const TpsBasePasLex &) = delete;
    TpsBasePasLex &operator=(const TpsBasePasLex &) = delete;

    // Scanning.
    void Next();
    void NextNoJunk();
    void NextNoSpace();
    void NextID(TptTokenKind id);
    char16_t CharAhead();
    bool FirstInLine() const;
    void Init();
    void InitFrom(const TpsBasePasLex &lexer);

    // Conditional symbols.
    void AddDefine(const std::u16string &define);
    void RemoveDefine(const std::u16string &define);
    bool IsDefined(std::u16string_view define) const;
    void ClearDefines();
    void CloneDefinesFrom(const TpsBasePasLex &lexer);
    void InitDefinesDefinedByCompiler();
    const std::vector<std::u16string> &Defines() const { return FDefines; }
    int DefineStack() const { return FDefineStack; }
    bool EvaluateConditionalExpression(std::u16string_view params) const;

    // Text. SetOrigin copies the text up to its first #0; SetLine scans the given string
    // in place, so it must outlive the scan.
    virtual void SetOrigin(std::u16string_view text);
    virtual void SetLine(const std::u16string &line);
    void SetSharedOrigin(const char16_t *text);
    const char16_t *Origin() const { return FOrigin; }
    std::size_t BufferSize() const { return FBufferChars * sizeof(char16_t); }

    // The current token.
    TptTokenKind TokenID() const { return FTokenID; }
    TptTokenKind ExID() const { return FExID; }
    TptTokenKind GenID() const
    {
        return (FTokenID == ptIdentifier && FExID != ptUnknown) ? FExID : FTokenID;
    }
    int TokenPos() const { return FTokenPos; }
    int TokenLen() const { return Run - FTokenPos; }
    std::u16string_view TokenView() const
    {
        return std::u16string_view(FOrigin + FTokenPos, static_cast<std::size_t>(Run - FTokenPos));
    }
    std::u16string Token() const { return std::u16string(TokenView()); }
    TTokenPoint PosXY() const;
    int RunPos() const { return Run; }
    void SetRunPos(int value);
    int LineNumber() const { return FLineNumber; }
    int LinePos() const { return FLinePos; }

    TCommentState CommentState() const { return FCommentState; }
    void SetCommentState(TCommentState state) { FCommentState = state; }
    std::u16string CompilerDirective() const;
    std::u16string DirectiveParam() const;
    std::u16string StringContent() const;
    const char16_t *DirectiveParamOrigin() const { return FDirectiveParamOrigin; }

    bool IsJunk() const
    {
        return IsTokenIDJunk(FTokenID) || (FUseDefines && FDefineStack > 0 && FTokenID != ptNull);
    }
    bool IsSpace() const { return FTokenID == ptCRLF || FTokenID == ptSpace; }
    bool IsOrdIdent() const;
    bool IsOrdinalType() const;
    bool IsRealType() const;
    bool IsStringType() const;
    bool IsVariantType() const;
    bool IsAddOperator() const;
    bool IsMulOperator() const;
    bool IsRelativeOperator() const;
    bool IsCompilerDirective() const;

    bool AsmCode() const { return FAsmCode; }
    void SetAsmCode(bool value) { FAsmCode = value; }
    bool UseDefines() const { return FUseDefines; }
    void SetUseDefines(bool value) { FUseDefines = value; }
    IIncludeHandler *IncludeHandler() const { return FIncludeHandler; }
    void SetIncludeHandler(IIncludeHandler *handler) { FIncludeHandler = handler; }

    const TMessageEvent &OnMessage() const { return FOnMessage; }
    void SetOnMessage(TMessageEvent handler) { FOnMessage = std::move(handler); }

    virtual void SetOnCompDirect(TDirectiveEvent e) { FOnCompDirect = std::move(e); }
    virtual void SetOnDefineDirect(TDirectiveEvent e) { FOnDefineDirect = std::move(e); }
    virtual void SetOnElseDirect(TDirectiveEvent e) { FOnElseDirect = std::move(e); }
    virtual void SetOnEndIfDirect(TDirectiveEvent e) { FOnEndIfDirect = std::move(e); }
    virtual void SetOnIfDefDirect(TDirectiveEvent e) { FOnIfDefDirect = std::move(e); }
    virtual void SetOnIfNDefDirect(TDirectiveEvent e) { FOnIfNDefDirect = std::move(e); }
    virtual void SetOnIfOptDirect(TDirectiveEvent e) { FOnIfOptDirect = std::move(e); }
    virtual void SetOnIncludeDirect(TDirectiveEvent e) { FOnIncludeDirect = std::move(e); }
    virtual void SetOnResourceDirect(TDirectiveEvent e) { FOnResourceDirect = std::move(e); }
    virtual void SetOnUnDefDirect(TDirectiveEvent e) { FOnUnDefDirect = std::move(e); }
    virtual void SetOnIfDirect(TDirectiveEvent e) { FOnIfDirect = std::move(e); }
    virtual void SetOnIfEndDirect(TDirectiveEvent e) { FOnIfEndDirect = std::move(e); }
    void SetOnElseIfDirect(TDirectiveEvent e) { FOnElseIfDirect = std::move(e); }

    // Keyword recognition, exposed for tests.
    static bool IsIdentifiers(char16_t c);
    static std::uint64_t HashValue(char16_t c) { return c < 128 ? LetterValue[c] : c; }

protected:
    using Proc = void (TpsBasePasLex::*)();
    struct ProcTable;
    static const ProcTable kProcTable;

    // Steps over a two-character operator when the next character is second, else over the
    // one-character operator.
    void PairOrSingle(char16_t second, TptTokenKind pair, TptTokenKind single);
    // Scanning procedures, one per kind of token start.
    void AddressOpProc();
    void AmpersandOpProc();
    void AnsiProc();
    void AsciiCharProc();
    void BorProc();
    void BraceCloseProc();
    void BraceOpenProc();
    void ColonProc();
    void CommaProc();
    void CRProc();
    void EqualProc();
    void GreaterProc();
    void IdentProc();
    void IntegerProc();
    void LFProc();
    void LowerProc();
    void MinusProc();
    void NullProc();
    void NumberProc();
    void PlusProc();
    void PointerSymbolProc();
    void PointProc();
    void RoundCloseProc();
    void RoundOpenProc();
    void SemiColonProc();
    void SlashProc();
    void SpaceProc();
    void SquareCloseProc();
    void SquareOpenProc();
    void StarProc();
    void StringProc();
    void StringDQProc();
    void SymbolProc();
    void UnknownProc();

    std::uint64_t KeyHash();
    bool KeyComp(std::u16string_view key) const;
    TptTokenKind IdentKind();
    TptTokenKind GetDirectiveKind();
    void EnterDefineBlock(bool defined);
    void ExitDefineBlock();
    void IncludeFile();

    void InitLine();
    void ScanComment(char16_t closer);
    void StepLineEnd();
    void DirectiveActions(TDirectiveEvent *event);
    void RaiseDirective(TDirectiveEvent *event);
    void ReportMessage(const char16_t *msg);
    void ScanOne();
    void ReleaseBuffer();
    void AllocateBuffer(std::size_t chars);
    void ShareOrigin(const char16_t *text);

    TCommentState FCommentState = TCommentState::csNo;
    const char16_t *FOrigin = nullptr;
    int Run = 0;
    int RunAhead = 0;
    // 0 until a text is set, so that a lexer without text reports the position (-1, -1);
    // Init makes it -1.
    int EndOfIncludedArea = 0;
    int IncludedLineCount = 0;
    std::unique_ptr<char16_t[]> FBuffer; // owned text; FOrigin points into it unless shared
    std::size_t FBufferChars = 0;
    int FTokenPos = 0;
    int FLineNumber = 0;
    TptTokenKind FTokenID = ptAbort;
    int FLinePos = 0;
    TptTokenKind FExID = ptUnknown;
    TMessageEvent FOnMessage;
    TDirectiveEvent FOnCompDirect, FOnElseDirect, FOnEndIfDirect, FOnIfDefDirect,
        FOnIfNDefDirect, FOnResourceDirect, FOnIncludeDirect, FOnDefineDirect, FOnIfOptDirect,
        FOnIfDirect, FOnIfEndDirect, FOnElseIfDirect, FOnUnDefDirect;
    const char16_t *FDirectiveParamOrigin = nullptr;
    bool FAsmCode = false;
    std::vector<std::u16string> FDefines;
    int FDefineStack = 0;
    std::unique_ptr<TDefineRec> FTopDefineRec;
    bool FUseDefines = true;
    IIncludeHandler *FIncludeHandler = nullptr;
    bool FUseSharedOrigin = false;

private:
    // A directive handler moves the lexer on by calling Next or NextNoJunk. Running those
    // calls inside the handler would nest one stack frame per consecutive directive, so
    // while a handler runs they are only recorded and Next carries them out afterwards.
    enum class Step : std::uint8_t { None, Raw, NoJunk };
    TDirectiveEvent *FPendingEvent = nullptr;
    bool FSkipToken = false; // an include directive without a handler yields no token
    bool FInEvent = false;
    Step FRequested = Step::None;
};

class TpsPasLex : public TpsBasePasLex {
public:
    TpsPasLex();
    ~TpsPasLex() override;

    void SetOrigin(std::u16string_view text) override;
    void SetLine(const std::u16string &line) override;

    void InitAhead();
    void AheadNext();

    TpsBasePasLex &AheadLex() { return *FAheadLex; }
    std::u16string AheadToken() const { return FAheadLex->Token(); }
    TptTokenKind AheadTokenID() const { return FAheadLex->TokenID(); }
    TptTokenKind AheadExID() const { return FAheadLex->ExID(); }
    TptTokenKind AheadGenID() const { return FAheadLex->GenID(); }

    TpsPasLexStatus Status() const;
    void SetStatus(const TpsPasLexStatus &status);

private:
    std::unique_ptr<TpsBasePasLex> FAheadLex;
};

} // namespace pas
