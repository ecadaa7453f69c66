#pragma once
// Token vocabulary of the Pascal lexer, the event and message types it raises, and the
// include-handler interface.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pas {

// The declared names are data: parser messages print them, so the order and spelling
// here are fixed.
#define QB_TOKEN_KINDS(X) \
    X(ptAbort) X(ptAbsolute) X(ptAbstract) X(ptAdd) X(ptAddressOp) X(ptAmpersand) \
    X(ptAnd) X(ptAnsiComment) X(ptAnsiString) X(ptArray) X(ptAs) X(ptAsciiChar) \
    X(ptAsm) X(ptAssembler) X(ptAssign) X(ptAt) X(ptAutomated) X(ptBegin) \
    X(ptBoolean) X(ptBorComment) X(ptBraceClose) X(ptBraceOpen) X(ptBreak) X(ptByte) \
    X(ptByteBool) X(ptCardinal) X(ptCase) X(ptCdecl) X(ptChar) X(ptClass) \
    X(ptClassForward) X(ptClassFunction) X(ptClassProcedure) X(ptColon) X(ptComma) X(ptComp) \
    X(ptCompDirect) X(ptConst) X(ptConstructor) X(ptContains) X(ptContinue) X(ptCRLF) \
    X(ptCRLFCo) X(ptCurrency) X(ptDefault) X(ptDefineDirect) X(ptDeprecated) X(ptDestructor) \
    X(ptDispid) X(ptDispinterface) X(ptDiv) X(ptDo) X(ptDotDot) X(ptDouble) \
    X(ptDoubleAddressOp) X(ptDownto) X(ptDWORD) X(ptDynamic) X(ptElse) X(ptElseDirect) \
    X(ptEnd) X(ptEndIfDirect) X(ptEqual) X(ptError) X(ptExcept) X(ptExit) \
    X(ptExport) X(ptExports) X(ptExtended) X(ptExternal) X(ptFar) X(ptFile) \
    X(ptFinal) X(ptExperimental) X(ptDelayed) X(ptFinalization) X(ptFinally) X(ptFloat) \
    X(ptFor) X(ptForward) X(ptFunction) X(ptGoto) X(ptGreater) X(ptGreaterEqual) \
    X(ptHalt) X(ptHelper) X(ptIdentifier) X(ptIf) X(ptIfDirect) X(ptIfEndDirect) \
    X(ptElseIfDirect) X(ptIfDefDirect) X(ptIfNDefDirect) X(ptIfOptDirect) X(ptImplementation) X(ptImplements) \
    X(ptIn) X(ptIncludeDirect) X(ptIndex) X(ptInherited) X(ptInitialization) X(ptInline) \
    X(ptInt64) X(ptInteger) X(ptIntegerConst) X(ptInterface) X(ptIs) X(ptLabel) \
    X(ptLibrary) X(ptLocal) X(ptLongBool) X(ptLongint) X(ptLongword) X(ptLower) \
    X(ptLowerEqual) X(ptMessage) X(ptMinus) X(ptMod) X(ptName) X(ptNear) \
    X(ptNil) X(ptNodefault) X(ptNone) X(ptNot) X(ptNotEqual) X(ptNull) \
    X(ptObject) X(ptOf) X(ptOleVariant) X(ptOn) X(ptOperator) X(ptOr) \
    X(ptOut) X(ptOverload) X(ptOverride) X(ptPackage) X(ptPacked) X(ptPascal) \
    X(ptPChar) X(ptPlatform) X(ptPlus) X(ptPoint) X(ptPointerSymbol) X(ptPrivate) \
    X(ptProcedure) X(ptProgram) X(ptProperty) X(ptProtected) X(ptPublic) X(ptPublished) \
    X(ptRaise) X(ptRead) X(ptReadonly) X(ptReal) X(ptReal48) X(ptRecord) \
    X(ptReference) X(ptRegister) X(ptReintroduce) X(ptRemove) X(ptRepeat) X(ptRequires) \
    X(ptResident) X(ptResourceDirect) X(ptResourcestring) X(ptRoundClose) X(ptRoundOpen) X(ptRunError) \
    X(ptSafeCall) X(ptSealed) X(ptSemiColon) X(ptSet) X(ptShl) X(ptShortint) \
    X(ptShortString) X(ptShr) X(ptSingle) X(ptSlash) X(ptSlashesComment) X(ptSmallint) \
    X(ptSpace) X(ptSquareClose) X(ptSquareOpen) X(ptStar) X(ptStatic) X(ptStdcall) \
    X(ptStored) X(ptStrict) X(ptString) X(ptStringConst) X(ptStringDQConst) X(ptStringresource) \
    X(ptSymbol) X(ptThen) X(ptThreadvar) X(ptTo) X(ptTry) X(ptType) \
    X(ptUndefDirect) X(ptUnit) X(ptUnknown) X(ptUnsafe) X(ptUntil) X(ptUses) \
    X(ptVar) X(ptVarargs) X(ptVariant) X(ptVirtual) X(ptWhile) X(ptWideChar) \
    X(ptWideString) X(ptWith) X(ptWord) X(ptWordBool) X(ptWrite) X(ptWriteonly) \
    X(ptXor)

enum class TptTokenKind : std::uint8_t {
#define X(name) name,
    QB_TOKEN_KINDS(X)
#undef X
};

inline constexpr int TokenKindCount = 217;
static_assert(static_cast<int>(TptTokenKind::ptXor) == TokenKindCount - 1);

// Pulls the enumerators into scope as plain names, so grammar code reads like the grammar.
#define X(name) inline constexpr TptTokenKind name = TptTokenKind::name;
QB_TOKEN_KINDS(X)
#undef X

// "ptSemiColon"
std::string_view ptTokenName(TptTokenKind value);
// "SemiColon": the declared name without its two-letter prefix.
std::string_view TokenName(TptTokenKind value);
std::u16string TokenNameU16(TptTokenKind value);
bool IsTokenIDJunk(TptTokenKind value);

enum class TCommentState : std::uint8_t { csAnsi, csBor, csNo };

enum class TMessageEventType { meError, meNotSupported };

// The sender of the original event model is carried by the closure instead.
using TMessageEvent =
    std::function<void(TMessageEventType typ, const std::u16string &msg, int x, int y)>;

struct TTokenPoint {
    int X = 0; // column
    int Y = 0; // line
    bool operator==(const TTokenPoint &) const = default;
};

struct TpsPasLexStatus {
    TCommentState CommentState = TCommentState::csNo;
    TptTokenKind ExID = ptUnknown;
    int LineNumber = 0;
    int LinePos = 0;
    const char16_t *Origin = nullptr;
    int RunPos = 0;
    int TokenPos = 0;
    TptTokenKind TokenID = ptAbort;
};

// One open conditional block ({$IF...} ... {$ENDIF}).
struct TDefineRec {
    bool Defined = false;    // one of the block's conditions has held
    int StartCount = 0;      // inactive depth when the block was opened
    std::unique_ptr<TDefineRec> Next; // the enclosing block
};

// Supplies the text of an include file named by {$I name}.
class IIncludeHandler {
public:
    virtual ~IIncludeHandler() = default;
    virtual std::u16string LoadIncludeText(const std::u16string &fileName) = 0;
};

class EIncludeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace pas
