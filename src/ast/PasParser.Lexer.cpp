/*
 * Turns a UTF-16 Pascal source text into tokens, one per call to Next, and books
 * conditional-compilation symbols while it scans. ScanOne dispatches on the current character
 * through a 128-entry table of scanning procedures. Characters above 127 go to IdentProc. Each
 * procedure advances Run past one token and sets FTokenID. Identifiers are matched to reserved and
 * directive words through a keyword table bucketed by hash. Brace directives update the symbol
 * list and a chain of conditional blocks, and may queue one directive event that Next calls after
 * the token is complete; include directives splice the loaded text into the owned buffer in place.
 * TpsPasLex adds a second lexer that shares the same text for looking ahead, plus snapshots that
 * restore a position in it.
 */
#include "PasParser.Lexer.h"

#include "PasParser.Unicode.h"

#include <algorithm>
#include <cstring>

namespace pas {

// Maps each ASCII letter, in either case, to 1..26 and '_' to 31; every other code, digits
// included, maps to 0. IsIdentifiers treats a nonzero value as an identifier character, and
// KeyComp compares words by these values, so 'BEGIN' and 'begin' match.
const std::array<int, 128> LetterValue = [] {
    std::array<int, 128> v{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        v[c] = c - 'A' + 1;
        v[c - 'A' + 'a'] = c - 'A' + 1;
    }
    v['_'] = 31;
    return v;
}();

namespace {

// Keyword hashes at or above this count are never keywords: IdentKind returns ptIdentifier for
// them without a lookup, and kHashSlots has one slot per lower hash. The largest hash in kKeywords
// is 191, which just fits.
constexpr int kIdentHashes = 192;
constexpr std::size_t kIncludeRoom = 1048576; // spare characters for spliced include text
// What a lexer scans before it is given a text: just the end.
constexpr char16_t kNoText[1] = {0};

// One keyword: the hash that KeyHash must produce for the word, its spelling for KeyComp, and the
// two kinds IdentKind reports through FTokenID and FExID.
struct Keyword {
    int hash;
    std::u16string_view word;
    TptTokenKind reserved;  // ptIdentifier when the word is no reserved word
    TptTokenKind directive; // ptUnknown when the word is no directive word
};

// Entries of equal hash must stay adjacent, which sorting by hash ensures: MakeHashSlots records
// only the first index of each hash and a count, and IdentKind scans that contiguous run. A word
// may be both reserved and a directive, as Inline is; words such as Read stay identifiers and only
// set FExID.
constexpr Keyword kKeywords[] = {
// hash, word, reserved kind (ptIdentifier when none), directive kind (ptUnknown when none)
    {9, u"Add", ptIdentifier, ptAdd},
    {15, u"If", ptIf, ptUnknown},
    {19, u"Do", ptDo, ptUnknown},
    {19, u"And", ptAnd, ptUnknown},
    {20, u"As", ptAs, ptUnknown},
    {21, u"Of", ptOf, ptUnknown},
    {21, u"At", ptIdentifier, ptAt},
    {23, u"End", ptEnd, ptUnknown},
    {23, u"In", ptIn, ptUnknown},
    {25, u"Far", ptIdentifier, ptFar},
    {27, u"Cdecl", ptIdentifier, ptCdecl},
    {28, u"Case", ptCase, ptUnknown},
    {28, u"Is", ptIs, ptUnknown},
    {28, u"Read", ptIdentifier, ptRead},
    {29, u"On", ptIdentifier, ptOn},
    {30, u"Char", ptIdentifier, ptChar},
    {32, u"File", ptFile, ptUnknown},
    {32, u"Label", ptLabel, ptUnknown},
    {32, u"Mod", ptMod, ptUnknown},
    {33, u"Or", ptOr, ptUnknown},
    {33, u"Asm", ptAsm, ptUnknown},
    {33, u"Name", ptIdentifier, ptName},
    {35, u"Nil", ptNil, ptUnknown},
    {35, u"To", ptTo, ptUnknown},
    {35, u"Div", ptDiv, ptUnknown},
    {36, u"Real", ptIdentifier, ptReal},
    {36, u"Real48", ptIdentifier, ptReal48},
    {37, u"Begin", ptBegin, ptUnknown},
    {37, u"Break", ptIdentifier, ptBreak},
    {38, u"Near", ptIdentifier, ptNear},
    {39, u"For", ptFor, ptUnknown},
    {39, u"Shl", ptShl, ptUnknown},
    {40, u"Packed", ptPacked, ptUnknown},
    {41, u"Var", ptVar, ptUnknown},
    {41, u"Else", ptElse, ptUnknown},
    {41, u"Halt", ptIdentifier, ptHalt},
    {42, u"Final", ptIdentifier, ptFinal},
    {43, u"Int64", ptIdentifier, ptInt64},
    {43, u"local", ptIdentifier, ptLocal},
    {44, u"Set", ptSet, ptUnknown},
    {44, u"Package", ptIdentifier, ptPackage},
    {45, u"Shr", ptShr, ptUnknown},
    {46, u"Sealed", ptSealed, ptUnknown},
    {46, u"PChar", ptIdentifier, ptPChar},
    {47, u"Then", ptThen, ptUnknown},
    {47, u"Comp", ptIdentifier, ptComp},
    {49, u"Not", ptNot, ptUnknown},
    {52, u"Raise", ptRaise, ptUnknown},
    {52, u"Byte", ptIdentifier, ptByte},
    {52, u"Pascal", ptIdentifier, ptPascal},
    {54, u"Class", ptClass, ptUnknown},
    {55, u"Object", ptObject, ptUnknown},
    {56, u"Index", ptIdentifier, ptIndex},
    {56, u"Out", ptIdentifier, ptOut},
    {56, u"Abort", ptIdentifier, ptAbort},
    {56, u"Delayed", ptIdentifier, ptDelayed},
    {57, u"While", ptWhile, ptUnknown},
    {57, u"Xor", ptXor, ptUnknown},
    {57, u"Goto", ptGoto, ptUnknown},
    {58, u"Exit", ptIdentifier, ptExit},
    {59, u"Safecall", ptIdentifier, ptSafeCall},
    {59, u"Double", ptIdentifier, ptDouble},
    {60, u"With", ptWith, ptUnknown},
    {60, u"Word", ptIdentifier, ptWord},
    {61, u"Dispid", ptIdentifier, ptDispid},
    {62, u"Cardinal", ptIdentifier, ptCardinal},
    {63, u"Array", ptArray, ptUnknown},
    {63, u"Inline", ptInline, ptInline},
    {63, u"Record", ptRecord, ptUnknown},
    {63, u"Try", ptTry, ptUnknown},
    {63, u"Public", ptIdentifier, ptPublic},
    {64, u"Uses", ptUses, ptUnknown},
    {64, u"Unit", ptUnit, ptUnknown},
    {64, u"Boolean", ptIdentifier, ptBoolean},
    {64, u"DWORD", ptIdentifier, ptDWORD},
    {64, u"Helper", ptIdentifier, ptHelper},
    {65, u"Repeat", ptRepeat, ptUnknown},
    {66, u"Type", ptType, ptUnknown},
    {66, u"Unsafe", ptUnsafe, ptUnknown},
    {66, u"Single", ptIdentifier, ptSingle},
    {69, u"Default", ptIdentifier, ptDefault},
    {69, u"Dynamic", ptIdentifier, ptDynamic},
    {69, u"Message", ptIdentifier, ptMessage},
    {71, u"Const", ptConst, ptUnknown},
    {71, u"WideChar", ptIdentifier, ptWideChar},
    {71, u"Stdcall", ptIdentifier, ptStdcall},
    {72, u"Static", ptIdentifier, ptStatic},
    {73, u"Except", ptExcept, ptUnknown},
    {75, u"Write", ptIdentifier, ptWrite},
    {76, u"Until", ptUntil, ptUnknown},
    {78, u"Integer", ptIdentifier, ptInteger},
    {78, u"Remove", ptIdentifier, ptRemove},
    {79, u"Finally", ptFinally, ptUnknown},
    {79, u"Reference", ptIdentifier, ptReference},
    {81, u"Interface", ptInterface, ptUnknown},
    {81, u"Extended", ptIdentifier, ptExtended},
    {81, u"Stored", ptIdentifier, ptStored},
    {81, u"Deprecated", ptIdentifier, ptDeprecated},
    {84, u"Abstract", ptIdentifier, ptAbstract},
    {85, u"Library", ptLibrary, ptUnknown},
    {85, u"Forward", ptIdentifier, ptForward},
    {85, u"Variant", ptIdentifier, ptVariant},
    {86, u"Varargs", ptIdentifier, ptVarargs},
    {87, u"String", ptString, ptUnknown},
    {88, u"Program", ptProgram, ptUnknown},
    {89, u"Strict", ptStrict, ptUnknown},
    {91, u"Downto", ptDownto, ptUnknown},
    {91, u"Private", ptIdentifier, ptPrivate},
    {91, u"Longint", ptIdentifier, ptLongint},
    {92, u"Inherited", ptInherited, ptUnknown},
    {92, u"LongBool", ptIdentifier, ptLongBool},
    {92, u"Overload", ptIdentifier, ptOverload},
    {94, u"Resident", ptIdentifier, ptResident},
    {94, u"Readonly", ptIdentifier, ptReadonly},
    {94, u"Assembler", ptIdentifier, ptAssembler},
    {95, u"Contains", ptIdentifier, ptContains},
    {95, u"Absolute", ptIdentifier, ptAbsolute},
    {96, u"ByteBool", ptIdentifier, ptByteBool},
    {96, u"Override", ptIdentifier, ptOverride},
    {96, u"Published", ptIdentifier, ptPublished},
    {97, u"Threadvar", ptThreadvar, ptUnknown},
    {98, u"Export", ptIdentifier, ptExport},
    {98, u"Nodefault", ptIdentifier, ptNodefault},
    {99, u"External", ptIdentifier, ptExternal},
    {100, u"Automated", ptIdentifier, ptAutomated},
    {100, u"Smallint", ptIdentifier, ptSmallint},
    {101, u"Register", ptIdentifier, ptRegister},
    {101, u"Platform", ptIdentifier, ptPlatform},
    {101, u"Continue", ptIdentifier, ptContinue},
    {102, u"Function", ptFunction, ptUnknown},
    {103, u"Virtual", ptIdentifier, ptVirtual},
    {104, u"WordBool", ptIdentifier, ptWordBool},
    {105, u"Procedure", ptProcedure, ptUnknown},
    {106, u"Protected", ptIdentifier, ptProtected},
    {107, u"Currency", ptIdentifier, ptCurrency},
    {108, u"Longword", ptIdentifier, ptLongword},
    {108, u"Operator", ptIdentifier, ptOperator},
    {112, u"Requires", ptIdentifier, ptRequires},
    {117, u"Exports", ptExports, ptUnknown},
    {117, u"OleVariant", ptIdentifier, ptOleVariant},
    {123, u"Shortint", ptIdentifier, ptShortint},
    {126, u"Implements", ptIdentifier, ptImplements},
    {127, u"Runerror", ptIdentifier, ptRunError},
    {128, u"WideString", ptIdentifier, ptWideString},
    {129, u"Dispinterface", ptDispinterface, ptUnknown},
    {130, u"AnsiString", ptIdentifier, ptAnsiString},
    {132, u"Reintroduce", ptIdentifier, ptReintroduce},
    {133, u"Property", ptProperty, ptUnknown},
    {136, u"Finalization", ptFinalization, ptUnknown},
    {141, u"Writeonly", ptIdentifier, ptWriteonly},
    {142, u"experimental", ptIdentifier, ptExperimental},
    {143, u"Destructor", ptDestructor, ptUnknown},
    {166, u"Constructor", ptConstructor, ptUnknown},
    {166, u"Implementation", ptImplementation, ptUnknown},
    {167, u"ShortString", ptIdentifier, ptShortString},
    {168, u"Initialization", ptInitialization, ptUnknown},
    {191, u"Resourcestring", ptResourcestring, ptUnknown},
    {191, u"Stringresource", ptIdentifier, ptStringresource},
};

// First keyword of each hash and how many follow it; the table is sorted by hash.
struct HashSlot {
    // Index into kKeywords; as a uint8_t it limits the table to 256 entries.
    std::uint8_t first = 0;
    std::uint8_t count = 0;
};

// Built at compile time in one pass: the first time a hash is seen, its index is stored, and each
// further entry of that hash only raises the count. Do and And share hash 19 at indexes 2 and 3,
// so that slot becomes first 2, count 2.
constexpr std::array<HashSlot, kIdentHashes> MakeHashSlots()
{
    std::array<HashSlot, kIdentHashes> slots{};
    for (std::size_t i = 0; i < std::size(kKeywords); ++i) {
        HashSlot &s = slots[kKeywords[i].hash];
        if (s.count == 0)
            s.first = static_cast<std::uint8_t>(i);
        ++s.count;
    }
    return slots;
}

// Slots for hashes with no keyword keep count 0, so IdentKind's loop over them does not run.
constexpr std::array<HashSlot, kIdentHashes> kHashSlots = MakeHashSlots();

// A directive name that GetDirectiveKind recognizes after '{$' or '(*$'; hash and name are checked
// the same way as for keywords.
struct DirectiveName {
    int hash;
    std::u16string_view name;
    TptTokenKind kind;
    bool notBeforeSign; // "I" and "R" followed by "+" or "-" are switches, not file names
};

constexpr DirectiveName kDirectiveNames[] = {
    {9, u"I", ptIncludeDirect, true},         {15, u"IF", ptIfDirect, false},
    {18, u"R", ptResourceDirect, true},       {30, u"IFDEF", ptIfDefDirect, false},
    {38, u"ENDIF", ptEndIfDirect, false},     {38, u"IFEND", ptIfEndDirect, false},
    {41, u"ELSE", ptElseDirect, false},       {43, u"DEFINE", ptDefineDirect, false},
    {44, u"IFNDEF", ptIfNDefDirect, false},   {50, u"UNDEF", ptUndefDirect, false},
    {56, u"ELSEIF", ptElseIfDirect, false},   {66, u"IFOPT", ptIfOptDirect, false},
    {68, u"INCLUDE", ptIncludeDirect, false}, {104, u"Resource", ptResourceDirect, false},
};

// Symbols that InitDefinesDefinedByCompiler adds to the conditional-symbol list.
constexpr const char16_t *kFixedSymbols[] = {
    u"POSIX", u"POSIX32", u"CPU386", u"CPUX86", u"MACOS", u"MACOS32", u"NATIVECODE",
    u"CONDITIONALEXPRESSIONS", u"UNICODE", u"ALIGN_STACK", u"ASSEMBLER",
    u"PC_MAPPED_EXCEPTIONS", u"PIC", u"UNDERSCOREIMPORTNAME"};

// Blanks and control characters within a line. #0 is excluded so scans stop at the text end, and
// CR and LF are left for the line-end procedures that count lines.
inline bool IsBlankNotLineEnd(char16_t c)
{
    return c >= 1 && c <= 32 && c != 10 && c != 13;
}

inline bool IsHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

inline bool IsAsciiLetter(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool IsDecimalDigit(char16_t c)
{
    // Digits above 127 are accepted through IsUnicodeDigit; they count only for the decimal form
    // of '#' character codes.
    return (c >= '0' && c <= '9') || (c >= 128 && IsUnicodeDigit(c));
}

inline char16_t AsciiUpper(char16_t c)
{
    // Only a-z is changed; other characters, including non-ASCII letters, pass unchanged.
    return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
}

// Case-insensitive only for ASCII letters; symbol names are compared with it.
bool SameTextAscii(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

std::u16string_view TrimLeftBlanks(std::u16string_view s)
{
    std::size_t i = 0;
    // Anything up to 32 counts as a blank here, line ends and #0 included.
    while (i < s.size() && s[i] <= 32)
        ++i;
    return s.substr(i);
}

int CountLineEnds(std::u16string_view s)
{
    // A CR LF pair counts once, and a lone CR or LF once each: 'a\r\nb\rc\n' gives 3.
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 10) {
            ++n;
        } else if (s[i] == 13) {
            ++n;
            if (i + 1 < s.size() && s[i + 1] == 10)
                ++i;
        }
    }
    return n;
}

} // namespace

// Dispatch table indexed by the current character code 0..127; ScanOne calls the procedure stored
// for it.
struct TpsBasePasLex::ProcTable {
    std::array<Proc, 128> procs{};

    ProcTable()
    {
        // Order matters: 1..32 are first set to SpaceProc, then 0, LF and CR are overwritten.
        // Likewise 33..127 start as UnknownProc and the recognised characters replace them, so any
        // character not named below is reported as unknown.
        for (int c = 1; c <= 32; ++c)
            procs[c] = &TpsBasePasLex::SpaceProc;
        procs[0] = &TpsBasePasLex::NullProc;
        procs[10] = &TpsBasePasLex::LFProc;
        procs[13] = &TpsBasePasLex::CRProc;
        for (int c = 33; c < 128; ++c)
            procs[c] = &TpsBasePasLex::UnknownProc;
        for (int c = 'A'; c <= 'Z'; ++c) {
            procs[c] = &TpsBasePasLex::IdentProc;
            procs[c + 32] = &TpsBasePasLex::IdentProc;
        }
        procs['_'] = &TpsBasePasLex::IdentProc;
        for (int c = '0'; c <= '9'; ++c)
            procs[c] = &TpsBasePasLex::NumberProc;
        procs['$'] = &TpsBasePasLex::IntegerProc;
        procs['#'] = &TpsBasePasLex::AsciiCharProc;
        procs['\''] = &TpsBasePasLex::StringProc;
        procs['"'] = &TpsBasePasLex::StringDQProc;
        procs['&'] = &TpsBasePasLex::AmpersandOpProc;
        procs['@'] = &TpsBasePasLex::AddressOpProc;
        procs['^'] = &TpsBasePasLex::PointerSymbolProc;
        procs['{'] = &TpsBasePasLex::BraceOpenProc;
        procs['}'] = &TpsBasePasLex::BraceCloseProc;
        procs['('] = &TpsBasePasLex::RoundOpenProc;
        procs[')'] = &TpsBasePasLex::RoundCloseProc;
        procs['*'] = &TpsBasePasLex::StarProc;
        procs['+'] = &TpsBasePasLex::PlusProc;
        procs[','] = &TpsBasePasLex::CommaProc;
        procs['-'] = &TpsBasePasLex::MinusProc;
        procs['.'] = &TpsBasePasLex::PointProc;
        procs['/'] = &TpsBasePasLex::SlashProc;
        procs[':'] = &TpsBasePasLex::ColonProc;
        procs[';'] = &TpsBasePasLex::SemiColonProc;
        procs['<'] = &TpsBasePasLex::LowerProc;
        procs['='] = &TpsBasePasLex::EqualProc;
        procs['>'] = &TpsBasePasLex::GreaterProc;
        procs['['] = &TpsBasePasLex::SquareOpenProc;
        procs[']'] = &TpsBasePasLex::SquareCloseProc;
        for (char c : {'!', '%', '?', '~', '\\', '`'})
            procs[static_cast<unsigned char>(c)] = &TpsBasePasLex::SymbolProc;
        procs['|'] = &TpsBasePasLex::UnknownProc;
        procs[127] = &TpsBasePasLex::UnknownProc;
    }
};

// Built once at static initialization and shared by all lexers.
const TpsBasePasLex::ProcTable TpsBasePasLex::kProcTable;

// ---------------------------------------------------------------------------------------
// Construction and text

TpsBasePasLex::TpsBasePasLex()
{
    // No buffer yet: parsers create lexers (and look-ahead lexers) by the dozen, and each
    // gets its text later.
    FOrigin = kNoText;
    // Until a text is set, FOrigin points at a lone #0, so Next on a fresh lexer yields ptNull at
    // once.
    FUseSharedOrigin = true;
}

TpsBasePasLex::~TpsBasePasLex()
{
    // Also unlinks the conditional-block chain, through ClearDefines.
    ClearDefines();
}

void TpsBasePasLex::AllocateBuffer(std::size_t chars)
{
    // The array is left uninitialized; SetOrigin fills the used part and writes the #0 terminator
    // itself.
    FBuffer = std::make_unique_for_overwrite<char16_t[]>(chars);
    FBufferChars = chars;
}

void TpsBasePasLex::ReleaseBuffer()
{
    FBuffer.reset();
    FBufferChars = 0;
}

void TpsBasePasLex::SetOrigin(std::u16string_view text)
{
    // The text is cut at its first #0, if any, because the scanners treat #0 as the end.
    const std::size_t len = std::min(text.find(char16_t(0)), text.size());
    ReleaseBuffer();
    FUseSharedOrigin = false;
    // Spare room only serves include text spliced in place, so only a lexer that can read
    // include files pays for it.
    AllocateBuffer(len + 1 + (FIncludeHandler != nullptr ? kIncludeRoom : 0));
    // The copy plus terminator take len + 1 characters; the rest of the buffer is spare room for
    // IncludeFile. An include handler set only after this call finds no spare room.
    std::memcpy(FBuffer.get(), text.data(), len * sizeof(char16_t));
    FBuffer[len] = 0;
    FOrigin = FBuffer.get();
    // Init resets the counters and comment state, then Next scans the first token so that FTokenID
    // is valid on return.
    Init();
    Next();
}

void TpsBasePasLex::ShareOrigin(const char16_t *text)
{
    // The lexer does not copy or own the text: the caller keeps it alive and #0-terminated while
    // this lexer scans it, and IncludeFile refuses to splice into it. No token is scanned here.
    ReleaseBuffer();
    FUseSharedOrigin = true;
    FOrigin = text;
    Init();
}

void TpsBasePasLex::SetSharedOrigin(const char16_t *text)
{
    // Like ShareOrigin, but the first token is scanned as well.
    ShareOrigin(text);
    Next();
}

void TpsBasePasLex::SetLine(const std::u16string &line)
{
    // Points at the caller's string, which must outlive the scan. InitLine keeps FCommentState, so
    // a comment left open at the end of one line continues into the next line given here, through
    // BorProc or AnsiProc.
    ReleaseBuffer();
    FUseSharedOrigin = true;
    FOrigin = line.c_str();
    InitLine();
    Next();
}

void TpsBasePasLex::Init()
{
    FCommentState = TCommentState::csNo;
    FLineNumber = 0;
    FLinePos = 0;
    Run = 0;
    // -1 means there is no included area, so PosXY reports positions for any Run.
    EndOfIncludedArea = -1;
    IncludedLineCount = 0;
}

void TpsBasePasLex::InitLine()
{
    FLineNumber = 0;
    FLinePos = 0;
    Run = 0;
}

void TpsBasePasLex::SetRunPos(int value)
{
    // Jumps to a character offset in the current text and scans the token there; FLineNumber and
    // FLinePos are left as they are.
    Run = value;
    Next();
}

void TpsBasePasLex::InitFrom(const TpsBasePasLex &lexer)
{
    // The first token of the shared text is not scanned: the position is overwritten at
    // once and the caller advances with Next.
    ShareOrigin(lexer.FOrigin);
    // Copies the position but keeps this lexer's own FUseDefines and handlers; the symbols and
    // conditional blocks are copied through CloneDefinesFrom.
    FCommentState = lexer.FCommentState;
    FLineNumber = lexer.FLineNumber;
    FLinePos = lexer.FLinePos;
    Run = lexer.Run;
    CloneDefinesFrom(lexer);
}

// ---------------------------------------------------------------------------------------
// Stepping

void TpsBasePasLex::Next()
{
    // A Next call from inside a directive handler does not scan. It only records that the handler
    // wants to go on, and the loop below scans after the handler returns. A NoJunk request already
    // recorded by NextNoJunk is not downgraded.
    if (FInEvent) {
        if (FRequested == Step::None)
            FRequested = Step::Raw;
        return;
    }
    // Set when a handler asked for NextNoJunk; from then on, junk tokens after the directive are
    // skipped as well.
    bool skipJunk = false;
    for (;;) {
        ScanOne();
        // Tokens flagged by the scanner, such as an include directive without a handler or one
        // just spliced in, are dropped, and the next token is scanned in the same call.
        if (FSkipToken) {
            FSkipToken = false;
            continue;
        }
        // A directive event queued by RaiseDirective runs only now, after the directive token is
        // fully scanned, so the handler sees it as the current token.
        if (FPendingEvent != nullptr) {
            TDirectiveEvent *event = FPendingEvent;
            FPendingEvent = nullptr;
            FRequested = Step::None;
            FInEvent = true;
            // Clears FInEvent even when the handler throws, so later Next calls scan again.
            struct EventScope {
                bool &flag;
                ~EventScope() { flag = false; }
            } scope{FInEvent};
            (*event)(*this);
            const Step requested = FRequested;
            FRequested = Step::None;
            // If the handler did not advance, the directive stays the current token; otherwise
            // scanning goes on past it as the handler asked.
            if (requested == Step::None)
                return;
            if (requested == Step::NoJunk)
                skipJunk = true;
            continue;
        }
        if (skipJunk && IsJunk())
            continue;
        return;
    }
}

void TpsBasePasLex::NextNoJunk()
{
    // Inside a handler this only records the request; Next then skips junk once the handler
    // returns.
    if (FInEvent) {
        FRequested = Step::NoJunk;
        return;
    }
    do
        Next();
    while (IsJunk());
}

void TpsBasePasLex::NextNoSpace()
{
    do
        Next();
    while (IsSpace());
}

void TpsBasePasLex::NextID(TptTokenKind id)
{
    // At the text end nothing moves. Otherwise at least one token is always consumed, so a current
    // token equal to id is passed over and the next occurrence is found.
    if (FTokenID == ptNull)
        return;
    do
        Next();
    while (FTokenID != id && FTokenID != ptNull);
}

void TpsBasePasLex::ScanOne()
{
    // Each token starts with no directive kind and begins where the previous one ended.
    FExID = ptUnknown;
    FTokenPos = Run;
    // A comment left open by an earlier scan, one that hit #0 before its closer, is continued
    // before any dispatch on the character.
    switch (FCommentState) {
    case TCommentState::csAnsi:
        AnsiProc();
        break;
    case TCommentState::csBor:
        BorProc();
        break;
    case TCommentState::csNo: {
        const char16_t c = FOrigin[Run];
        if (c < 128)
            (this->*kProcTable.procs[c])();
        else
            IdentProc();
        break;
    }
    }
}

char16_t TpsBasePasLex::CharAhead()
{
    // Looks past blanks and line ends without moving Run or counting lines; the position found
    // stays in RunAhead.
    RunAhead = Run;
    while (FOrigin[RunAhead] >= 1 && FOrigin[RunAhead] <= 32)
        ++RunAhead;
    return FOrigin[RunAhead];
}

bool TpsBasePasLex::FirstInLine() const
{
    // Walks back from the token start over in-line blanks; reaching a line end or the start of the
    // text means the token opens its line.
    for (int i = FTokenPos - 1; i >= 0; --i) {
        const char16_t c = FOrigin[i];
        if (c == 10 || c == 13)
            return true;
        if (!IsBlankNotLineEnd(c))
            return false;
    }
    return true;
}

TTokenPoint TpsBasePasLex::PosXY() const
{
    // Columns are 1-based from FLinePos: a token at offset 14 on a line starting at offset 10 is
    // column 5. Lines from included text are subtracted, and while Run is still inside the
    // included area no position is given.
    if (Run > EndOfIncludedArea)
        return {FTokenPos - FLinePos + 1, FLineNumber + 1 - IncludedLineCount};
    return {-1, -1};
}

void TpsBasePasLex::ReportMessage(const char16_t *msg)
{
    // Messages are dropped when no handler is set.
    if (FOnMessage) {
        const TTokenPoint p = PosXY();
        FOnMessage(TMessageEventType::meError, msg, p.X, p.Y);
    }
}

// ---------------------------------------------------------------------------------------
// Scanning procedures

void TpsBasePasLex::NullProc()
{
    // Run does not move, so each further Next at the end yields ptNull again.
    FTokenID = ptNull;
}

void TpsBasePasLex::LFProc()
{
    FTokenID = ptCRLF;
    ++Run;
    ++FLineNumber;
    // FLinePos marks the first character of the new line, which PosXY uses for columns.
    FLinePos = Run;
}

void TpsBasePasLex::CRProc()
{
    FTokenID = ptCRLF;
    ++Run;
    // CR LF forms one token and one line.
    if (FOrigin[Run] == 10)
        ++Run;
    ++FLineNumber;
    FLinePos = Run;
}

void TpsBasePasLex::SpaceProc()
{
    FTokenID = ptSpace;
    ++Run;
    while (IsBlankNotLineEnd(FOrigin[Run]))
        ++Run;
}

void TpsBasePasLex::IdentProc()
{
    // IdentKind consumes the word through KeyHash and sets FExID for directive words.
    FTokenID = IdentKind();
    if (Run == FTokenPos) {
        // A character above #127 that is neither letter nor digit: step over it so that
        // no token is empty.
        ++Run;
        FTokenID = ptUnknown;
        ReportMessage(u"Unknown Character");
    }
}

void TpsBasePasLex::AmpersandOpProc()
{
    // An '&' escapes a word so that it stays an identifier even if it is reserved. The '&' is part
    // of the token, only ASCII letters, digits and '_' follow, and no keyword lookup runs, so
    // FExID stays ptUnknown.
    FTokenID = ptIdentifier;
    ++Run;
    for (char16_t c = FOrigin[Run]; c < 128 && (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_');
         c = FOrigin[Run])
        ++Run;
}

void TpsBasePasLex::NumberProc()
{
    ++Run;
    FTokenID = ptIntegerConst;
    // Takes digits, dots and E or e. A dot followed by another dot ends the number, so '1..5'
    // scans as 1, '..' and 5. Any other dot makes the token ptFloat.
    for (char16_t c = FOrigin[Run]; c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e';
         c = FOrigin[Run]) {
        if (c == '.') {
            if (FOrigin[Run + 1] == '.')
                break;
            FTokenID = ptFloat;
        }
        ++Run;
    }
}

void TpsBasePasLex::IntegerProc()
{
    ++Run;
    FTokenID = ptIntegerConst;
    // '$' starts a hex constant; a '$' with no digits gives a one-character ptIntegerConst.
    while (IsHexDigit(FOrigin[Run]))
        ++Run;
}

void TpsBasePasLex::AsciiCharProc()
{
    FTokenID = ptAsciiChar;
    ++Run;
    // '#$1F' takes hex digits, while '#13' takes decimal ones.
    if (FOrigin[Run] == '$') {
        ++Run;
        while (IsHexDigit(FOrigin[Run]))
            ++Run;
    } else {
        while (IsDecimalDigit(FOrigin[Run]))
            ++Run;
    }
}

void TpsBasePasLex::PointerSymbolProc()
{
    ++Run;
    FTokenID = ptPointerSymbol;
    // A '^' followed by one letter that no identifier character follows is a control character, as
    // in '^M;'. '^Foo' stays a pointer symbol followed by an identifier.
    if (IsAsciiLetter(FOrigin[Run]) && !IsIdentifiers(FOrigin[Run + 1])) {
        ++Run;
        FTokenID = ptAsciiChar;
    }
}

void TpsBasePasLex::StringProc()
{
    FTokenID = ptStringConst;
    // Starts on the opening quote, and each pass moves one character. A pair of quotes is an
    // escaped quote and is skipped whole, so the loop ends only on a single quote.
    do {
        ++Run;
        const char16_t c = FOrigin[Run];
        // A line end or #0 ends an unterminated string without being consumed, so it is scanned as
        // its own token next.
        if (c == 0 || c == 10 || c == 13) {
            ReportMessage(u"Unterminated string");
            return;
        }
        if (c == '\'') {
            while (FOrigin[Run] == '\'' && FOrigin[Run + 1] == '\'')
                Run += 2;
            if (FOrigin[Run] == 0) {
                ReportMessage(u"Unterminated string");
                return;
            }
        }
    } while (FOrigin[Run] != '\'');
    ++Run;
    // Exactly one character between quotes, as in 'a', makes a character constant; '' and ''''
    // (lengths 2 and 4) stay string constants.
    if (Run - FTokenPos == 3)
        FTokenID = ptAsciiChar;
}

void TpsBasePasLex::StringDQProc()
{
    // Double-quoted strings exist only in assembler code; elsewhere a double quote is a
    // one-character symbol.
    if (!FAsmCode) {
        ++Run;
        FTokenID = ptSymbol;
        return;
    }
    FTokenID = ptStringDQConst;
    do {
        ++Run;
        const char16_t c = FOrigin[Run];
        if (c == 0 || c == 10 || c == 13) {
            ReportMessage(u"Unterminated string");
            return;
        }
        // A backslash escapes the next printable ASCII character, so an escaped double quote does
        // not close the string.
        if (c == '\\') {
            ++Run;
            if (FOrigin[Run] >= 32 && FOrigin[Run] <= 127)
                ++Run;
            if (FOrigin[Run] == 0) {
                ReportMessage(u"Unterminated string");
                return;
            }
        }
    } while (FOrigin[Run] != '"');
    ++Run;
}

void TpsBasePasLex::ScanComment(char16_t closer)
{
    // Runs to the closer or #0. At #0 the comment state is left as set, so the next ScanOne
    // continues the comment through BorProc or AnsiProc. Line ends inside are counted through
    // StepLineEnd, which keeps line numbers right after multi-line comments.
    for (;;) {
        const char16_t c = FOrigin[Run];
        if (c == 0)
            return;
        if (closer == '}' ? c == '}' : (c == '*' && FOrigin[Run + 1] == ')')) {
            FCommentState = TCommentState::csNo;
            Run += closer == '}' ? 1 : 2;
            return;
        }
        if (c == 13 || c == 10)
            StepLineEnd();
        else
            ++Run;
    }
}

void TpsBasePasLex::StepLineEnd()
{
    // CR LF is stepped over as one line end.
    if (FOrigin[Run] == 13 && FOrigin[Run + 1] == 10)
        ++Run;
    ++Run;
    ++FLineNumber;
    FLinePos = Run;
}

void TpsBasePasLex::BraceOpenProc()
{
    // '{$' starts a directive, scanned to its closing brace like a comment but without entering
    // csBor, so an unterminated directive does not carry over into later scans.
    const bool directive = FOrigin[Run + 1] == '$';
    if (directive) {
        // GetDirectiveKind leaves Run one before the end of the directive name; the ++Run below
        // brings it back. For a plain comment, the same step passes the '{'.
        FTokenID = GetDirectiveKind();
    } else {
        FTokenID = ptBorComment;
        FCommentState = TCommentState::csBor;
    }
    ++Run;
    ScanComment('}');
    if (!directive)
        return;

    // Symbols and blocks are booked only when FUseDefines is set; events are raised either way.
    const bool book = FUseDefines;
    switch (FTokenID) {
    case ptCompDirect:
        RaiseDirective(&FOnCompDirect);
        break;
    case ptDefineDirect:
        // DEFINE and UNDEF take effect only in active text, where FDefineStack is 0.
        if (book && FDefineStack == 0)
            AddDefine(DirectiveParam());
        RaiseDirective(&FOnDefineDirect);
        break;
    case ptUndefDirect:
        if (book && FDefineStack == 0)
            RemoveDefine(DirectiveParam());
        RaiseDirective(&FOnUnDefDirect);
        break;
    case ptIfDefDirect:
        // Blocks are pushed even inside inactive text, so that each ENDIF pops its own IF.
        if (book)
            EnterDefineBlock(IsDefined(DirectiveParam()));
        RaiseDirective(&FOnIfDefDirect);
        break;
    case ptIfNDefDirect:
        if (book)
            EnterDefineBlock(!IsDefined(DirectiveParam()));
        RaiseDirective(&FOnIfNDefDirect);
        break;
    case ptIfDirect:
        if (book)
            EnterDefineBlock(EvaluateConditionalExpression(DirectiveParam()));
        RaiseDirective(&FOnIfDirect);
        break;
    case ptIfOptDirect:
        // IFOPT options are not evaluated: the block is always taken as false.
        if (book)
            EnterDefineBlock(false);
        RaiseDirective(&FOnIfOptDirect);
        break;
    case ptElseDirect:
        // The else branch is active exactly when the if branch was not: if that branch was taken
        // the depth rises, otherwise it falls back. With an undefined symbol in active text, IFDEF
        // sets FDefineStack to 1 and ELSE sets it back to 0.
        if (book && FTopDefineRec) {
            if (FTopDefineRec->Defined)
                ++FDefineStack;
            else if (FDefineStack > 0)
                --FDefineStack;
        }
        RaiseDirective(&FOnElseDirect);
        break;
    case ptElseIfDirect:
        if (book && FTopDefineRec) {
            // Once any branch of the block was taken, each later ELSEIF is inactive. Otherwise the
            // condition is tested from the depth the block started at, and a true one marks the
            // block taken so that further ELSEIF and ELSE branches are skipped.
            TDefineRec &top = *FTopDefineRec;
            if (top.Defined) {
                FDefineStack = top.StartCount + 1;
            } else {
                FDefineStack = top.StartCount;
                if (EvaluateConditionalExpression(DirectiveParam()))
                    top.Defined = true;
                else
                    FDefineStack = top.StartCount + 1;
            }
        }
        RaiseDirective(&FOnElseIfDirect);
        break;
    case ptEndIfDirect:
        if (book)
            ExitDefineBlock();
        RaiseDirective(&FOnEndIfDirect);
        break;
    case ptIfEndDirect:
        if (book)
            ExitDefineBlock();
        RaiseDirective(&FOnIfEndDirect);
        break;
    case ptResourceDirect:
        RaiseDirective(&FOnResourceDirect);
        break;
    case ptIncludeDirect:
        // Without a handler the include directive is dropped from the token stream.
        if (FIncludeHandler != nullptr)
            IncludeFile();
        else
            FSkipToken = true;
        break;
    default:
        break;
    }
}

void TpsBasePasLex::RoundOpenProc()
{
    const char16_t next = FOrigin[Run + 1];
    // '(.' is an alternative spelling of '['.
    if (next == '.') {
        Run += 2;
        FTokenID = ptSquareOpen;
        return;
    }
    if (next != '*') {
        ++Run;
        FTokenID = ptRoundOpen;
        return;
    }
    // '(*$' is a directive. GetDirectiveKind leaves Run one before the end of its name, and ++Run
    // moves back there before the closer is searched.
    const bool directive = FOrigin[Run + 2] == '$';
    if (directive) {
        FTokenID = GetDirectiveKind();
        ++Run;
    } else {
        FTokenID = ptAnsiComment;
        FCommentState = TCommentState::csAnsi;
        Run += 2; // the opening "*" never closes the comment
    }
    ScanComment(')');
    if (!directive)
        return;

    // The "(*$" form only raises events; it never changes symbols or blocks.
    switch (FTokenID) {
    case ptCompDirect: RaiseDirective(&FOnCompDirect); break;
    case ptDefineDirect: RaiseDirective(&FOnDefineDirect); break;
    case ptUndefDirect: RaiseDirective(&FOnUnDefDirect); break;
    case ptIfDefDirect: RaiseDirective(&FOnIfDefDirect); break;
    case ptIfNDefDirect: RaiseDirective(&FOnIfNDefDirect); break;
    case ptIfOptDirect: RaiseDirective(&FOnIfOptDirect); break;
    case ptElseDirect: RaiseDirective(&FOnElseDirect); break;
    case ptEndIfDirect: RaiseDirective(&FOnEndIfDirect); break;
    case ptResourceDirect: RaiseDirective(&FOnResourceDirect); break;
    case ptIncludeDirect:
        if (FIncludeHandler != nullptr)
            IncludeFile();
        break;
    default:
        break;
    }
}

void TpsBasePasLex::BorProc()
{
    FTokenID = ptBorComment;
    // Reached only when a comment stayed open across a scan. At #0 the text ended inside it; with
    // a new line from SetLine the comment goes on.
    if (FOrigin[Run] == 0) {
        FTokenID = ptNull;
        ReportMessage(u"Unexpected file end");
        return;
    }
    ScanComment('}');
}

void TpsBasePasLex::AnsiProc()
{
    // Same as BorProc, for '(* *)' comments.
    FTokenID = ptAnsiComment;
    if (FOrigin[Run] == 0) {
        FTokenID = ptNull;
        ReportMessage(u"Unexpected file end");
        return;
    }
    ScanComment(')');
}

void TpsBasePasLex::SlashProc()
{
    // A '//' comment ends before the line end, which is scanned as its own ptCRLF token.
    if (FOrigin[Run + 1] == '/') {
        FTokenID = ptSlashesComment;
        Run += 2;
        for (char16_t c = FOrigin[Run]; c != 0 && c != 10 && c != 13; c = FOrigin[Run])
            ++Run;
        return;
    }
    ++Run;
    FTokenID = ptSlash;
}

void TpsBasePasLex::PairOrSingle(char16_t second, TptTokenKind pair, TptTokenKind single)
{
    // One character of look-ahead picks the two-character token: '@@', ':=' or '>='.
    const bool paired = FOrigin[Run + 1] == second;
    Run += paired ? 2 : 1;
    FTokenID = paired ? pair : single;
}

void TpsBasePasLex::AddressOpProc() { PairOrSingle('@', ptDoubleAddressOp, ptAddressOp); }

void TpsBasePasLex::ColonProc() { PairOrSingle('=', ptAssign, ptColon); }

void TpsBasePasLex::GreaterProc() { PairOrSingle('=', ptGreaterEqual, ptGreater); }

void TpsBasePasLex::LowerProc()
{
    // '<=' and '<>' are two-character tokens; any other '<' stands alone.
    const char16_t next = FOrigin[Run + 1];
    if (next == '=') {
        Run += 2;
        FTokenID = ptLowerEqual;
    } else if (next == '>') {
        Run += 2;
        FTokenID = ptNotEqual;
    } else {
        ++Run;
        FTokenID = ptLower;
    }
}

void TpsBasePasLex::PointProc()
{
    // '.)' is an alternative spelling of ']', and '..' is the range token.
    const char16_t next = FOrigin[Run + 1];
    if (next == ')') {
        Run += 2;
        FTokenID = ptSquareClose;
    } else if (next == '.') {
        Run += 2;
        FTokenID = ptDotDot;
    } else {
        ++Run;
        FTokenID = ptPoint;
    }
}

void TpsBasePasLex::CommaProc() { ++Run; FTokenID = ptComma; }
void TpsBasePasLex::EqualProc() { ++Run; FTokenID = ptEqual; }
void TpsBasePasLex::MinusProc() { ++Run; FTokenID = ptMinus; }
void TpsBasePasLex::PlusProc() { ++Run; FTokenID = ptPlus; }
void TpsBasePasLex::RoundCloseProc() { ++Run; FTokenID = ptRoundClose; }
void TpsBasePasLex::SemiColonProc() { ++Run; FTokenID = ptSemiColon; }
void TpsBasePasLex::SquareOpenProc() { ++Run; FTokenID = ptSquareOpen; }
void TpsBasePasLex::SquareCloseProc() { ++Run; FTokenID = ptSquareClose; }
void TpsBasePasLex::StarProc() { ++Run; FTokenID = ptStar; }
void TpsBasePasLex::SymbolProc() { ++Run; FTokenID = ptSymbol; }

void TpsBasePasLex::BraceCloseProc()
{
    ++Run;
    // A '}' outside a comment is an error token; Run still moves past it.
    FTokenID = ptError;
    ReportMessage(u"Illegal character");
}

void TpsBasePasLex::UnknownProc()
{
    ++Run;
    FTokenID = ptUnknown;
    ReportMessage(u"Unknown Character");
}

// ---------------------------------------------------------------------------------------
// Keyword recognition

bool TpsBasePasLex::IsIdentifiers(char16_t c)
{
    // ASCII letters, '_' and digits, plus Unicode letters and digits above 127.
    if (c < 128)
        return LetterValue[c] != 0 || (c >= '0' && c <= '9');
    return IsUnicodeLetter(c) || IsUnicodeDigit(c);
}

std::uint64_t TpsBasePasLex::KeyHash()
{
    // Consumes the identifier: Run ends past its last character, which is how IdentProc finds the
    // token's end. The sum of HashValue over the characters is only compared with the table
    // hashes.
    std::uint64_t sum = 0;
    for (char16_t c = FOrigin[Run]; IsIdentifiers(c); c = FOrigin[Run]) {
        sum += HashValue(c);
        ++Run;
    }
    return sum;
}

bool TpsBasePasLex::KeyComp(std::u16string_view key) const
{
    // A length mismatch fails first. Then characters are compared by LetterValue, so case does not
    // matter, and any character above 127 fails.
    if (static_cast<std::size_t>(Run - FTokenPos) != key.size())
        return false;
    const char16_t *word = FOrigin + FTokenPos;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (word[i] >= 128 || LetterValue[word[i]] != LetterValue[key[i]])
            return false;
    }
    return true;
}

TptTokenKind TpsBasePasLex::IdentKind()
{
    const std::uint64_t h = KeyHash();
    // Long words sum to large hashes and skip the table.
    if (h >= kIdentHashes)
        return ptIdentifier;
    const HashSlot slot = kHashSlots[h];
    for (int i = slot.first; i < slot.first + slot.count; ++i) {
        const Keyword &k = kKeywords[i];
        // Only entries of the same hash are compared. A matched Read entry yields ptIdentifier
        // with FExID ptRead; a matched Begin entry yields ptBegin.
        if (KeyComp(k.word)) {
            if (k.directive != ptUnknown)
                FExID = k.directive;
            return k.reserved;
        }
    }
    return ptIdentifier;
}

TptTokenKind TpsBasePasLex::GetDirectiveKind()
{
    // Run skips '{$' or '(*$', and FTokenPos is moved to the name so that KeyHash and KeyComp see
    // only the name; FTokenPos is restored afterwards. FDirectiveParamOrigin keeps the start of
    // the whole directive.
    const int tokenStart = FTokenPos;
    Run = tokenStart + (FOrigin[tokenStart] == '{' ? 2 : 3);
    FDirectiveParamOrigin = FOrigin + tokenStart;
    FTokenPos = Run;
    const std::uint64_t h = KeyHash();
    TptTokenKind kind = ptCompDirect;
    for (const DirectiveName &d : kDirectiveNames) {
        if (static_cast<std::uint64_t>(d.hash) != h || !KeyComp(d.name))
            continue;
        if (d.notBeforeSign && (FOrigin[Run] == '+' || FOrigin[Run] == '-'))
            continue;
        kind = d.kind;
        break;
    }
    FTokenPos = tokenStart;
    // Leaves Run one before the name's end; both callers step it forward again.
    --Run;
    return kind;
}

// ---------------------------------------------------------------------------------------
// Directives and conditional symbols

void TpsBasePasLex::RaiseDirective(TDirectiveEvent *event)
{
    // Only a set handler is queued; Next calls it after ScanOne returns.
    if (*event)
        FPendingEvent = event;
}

std::u16string TpsBasePasLex::DirectiveParam() const
{
    // Skips the directive name, then switch groups led by '+', ',' or '-', then one blank, and
    // returns the rest up to the closer in upper case: '{$IFDEF Debug}' gives 'DEBUG'.
    const bool brace = FOrigin[FTokenPos] == '{';
    int p = FTokenPos + (brace ? 2 : 3);
    auto isSign = [](char16_t c) { return c == '+' || c == ',' || c == '-'; };
    while (p < Run && IsIdentifiers(FOrigin[p]))
        ++p;
    while (p < Run && isSign(FOrigin[p])) {
        ++p;
        while (p < Run && IsIdentifiers(FOrigin[p]))
            ++p;
        if (p < Run && isSign(FOrigin[p - 1]) && FOrigin[p] == ' ')
            ++p;
    }
    if (p < Run && FOrigin[p] == ' ')
        ++p;
    // Run is past the closer, so one character ('}') or two ('*)') are left off.
    const int end = Run - (brace ? 1 : 2);
    std::u16string param;
    if (end > p) {
        param.assign(FOrigin + p, FOrigin + end);
        for (char16_t &c : param)
            c = AsciiUpper(c);
    }
    return param;
}

std::u16string TpsBasePasLex::CompilerDirective() const
{
    // Only for directives that no name matched. The text keeps its '$': '{$R-}' and '(*$R-*)' both
    // give '$R-'.
    if (FTokenID != ptCompDirect)
        return {};
    std::u16string_view tok = TokenView();
    const bool brace = !tok.empty() && tok[0] == '{';
    tok.remove_prefix(brace ? 1 : 2);
    if (brace && !tok.empty() && tok.back() == '}')
        tok.remove_suffix(1);
    else if (!brace && tok.size() >= 2 && tok.substr(tok.size() - 2) == u"*)")
        tok.remove_suffix(2);
    std::u16string result(tok);
    for (char16_t &c : result)
        c = AsciiUpper(c);
    return result;
}

std::u16string TpsBasePasLex::StringContent() const
{
    // Outer quotes are removed but doubled quotes stay doubled: 'it''s' gives it''s.
    // Single-character literals are ptAsciiChar and give an empty result.
    if (FTokenID != ptStringConst)
        return {};
    std::u16string_view tok = TokenView();
    if (tok.empty())
        return {};
    tok.remove_prefix(1);
    if (!tok.empty() && tok.back() == '\'')
        tok.remove_suffix(1);
    return std::u16string(tok);
}

void TpsBasePasLex::AddDefine(const std::u16string &define)
{
    // Duplicates are kept. RemoveDefine takes away one copy, so a symbol defined twice needs two
    // UNDEFs.
    FDefines.push_back(define);
}

void TpsBasePasLex::RemoveDefine(const std::u16string &define)
{
    auto it = std::find_if(FDefines.begin(), FDefines.end(),
                           [&](const std::u16string &d) { return SameTextAscii(d, define); });
    if (it != FDefines.end())
        FDefines.erase(it);
}

bool TpsBasePasLex::IsDefined(std::u16string_view define) const
{
    // Matched case-insensitively for ASCII letters; DirectiveParam already upper-cases names taken
    // from the text.
    return std::any_of(FDefines.begin(), FDefines.end(),
                       [&](const std::u16string &d) { return SameTextAscii(d, define); });
}

void TpsBasePasLex::ClearDefines()
{
    // Unlinked one by one: a long chain freed recursively could exhaust the stack.
    while (FTopDefineRec)
        FTopDefineRec = std::move(FTopDefineRec->Next);
    FDefines.clear();
    FDefineStack = 0;
}

void TpsBasePasLex::CloneDefinesFrom(const TpsBasePasLex &lexer)
{
    // Look-aheads copy the symbols again and again, mostly the same ones: assigning over the
    // old list reuses its strings instead of allocating them anew.
    while (FTopDefineRec)
        FTopDefineRec = std::move(FTopDefineRec->Next);
    FDefines = lexer.FDefines;
    FDefineStack = lexer.FDefineStack;
    // The chain is rebuilt in the same order by appending at tail, so the copy's top block matches
    // the source's top block.
    std::unique_ptr<TDefineRec> *tail = &FTopDefineRec;
    for (const TDefineRec *r = lexer.FTopDefineRec.get(); r != nullptr; r = r->Next.get()) {
        *tail = std::make_unique<TDefineRec>();
        (*tail)->Defined = r->Defined;
        (*tail)->StartCount = r->StartCount;
        tail = &(*tail)->Next;
    }
}

void TpsBasePasLex::InitDefinesDefinedByCompiler()
{
    // Appends without clearing, so each call adds another copy of every symbol.
    for (const char16_t *s : kFixedSymbols)
        AddDefine(s);
}

void TpsBasePasLex::EnterDefineBlock(bool defined)
{
    // StartCount remembers the depth outside the block so that ELSE, ELSEIF and ENDIF can return
    // to it; a false condition makes the text inside inactive by raising the depth.
    auto rec = std::make_unique<TDefineRec>();
    rec->Defined = defined;
    rec->StartCount = FDefineStack;
    rec->Next = std::move(FTopDefineRec);
    FTopDefineRec = std::move(rec);
    if (!defined)
        ++FDefineStack;
}

void TpsBasePasLex::ExitDefineBlock()
{
    // An ENDIF without an open block is ignored.
    if (!FTopDefineRec)
        return;
    FDefineStack = FTopDefineRec->StartCount;
    FTopDefineRec = std::move(FTopDefineRec->Next);
}

bool TpsBasePasLex::EvaluateConditionalExpression(std::u16string_view params) const
{
    // Only the terms DEFINED(name) and NOT DEFINED(name) are understood, combined by AND and OR
    // from left to right without precedence. The text comes upper-cased from DirectiveParam, so
    // these spellings match however the source writes them. An expression that starts with
    // anything else is false.
    static constexpr std::u16string_view kDefined = u"DEFINED(";
    static constexpr std::u16string_view kNotDefined = u"NOT DEFINED(";
    std::u16string_view s = TrimLeftBlanks(params);
    if (!StartsWith(s, kDefined) && !StartsWith(s, kNotDefined))
        return false;
    enum class Op { None, And, Or } op = Op::None;
    bool result = true;
    for (;;) {
        bool negate;
        if (StartsWith(s, kDefined)) {
            negate = false;
            s.remove_prefix(kDefined.size());
        } else if (StartsWith(s, kNotDefined)) {
            negate = true;
            s.remove_prefix(kNotDefined.size());
        } else {
            return result; // whatever does not start a term ends the evaluation
        }
        // Without a ')', the name is empty and the rest of the text is consumed.
        const std::size_t close = s.find(u')');
        const std::u16string_view name = close == std::u16string_view::npos ? std::u16string_view{}
                                                                           : s.substr(0, close);
        s.remove_prefix(std::min(name.size() + 1, s.size()));
        s = TrimLeftBlanks(s);
        // Example: 'DEFINED(A) OR NOT DEFINED(B)' with neither symbol defined gives false for the
        // first term, then false OR true, so true.
        const bool value = IsDefined(name) != negate;
        switch (op) {
        case Op::None: result = value; break;
        case Op::And: result = result && value; break;
        case Op::Or: result = result || value; break;
        }
        // An operator other than AND or OR leaves text that starts no term, so the next pass
        // returns the result so far; the loop also ends when the text runs out.
        if (StartsWith(s, u"AND ")) {
            op = Op::And;
            s = TrimLeftBlanks(s.substr(3));
        } else if (StartsWith(s, u"OR ")) {
            op = Op::Or;
            s = TrimLeftBlanks(s.substr(2));
        }
    }
}

void TpsBasePasLex::IncludeFile()
{
    // The token spans the whole directive and ends at Run; its start offset is recomputed from its
    // length below.
    const std::u16string directive = Token();
    // The file name: after the first run of non-blanks and the blanks after it, up to the
    // next blank, "}" or the end.
    std::u16string_view d = TrimLeftBlanks(directive);
    while (!d.empty() && d.back() <= 32)
        d.remove_suffix(1);
    std::size_t i = 0;
    while (i < d.size() && d[i] > 32)
        ++i;
    while (i < d.size() && d[i] <= 32)
        ++i;
    std::size_t j = i;
    while (j < d.size() && d[j] > 32 && d[j] != '}')
        ++j;
    const std::u16string name(d.substr(i, j - i));

    // Splicing needs a buffer this lexer owns, from SetOrigin; shared texts and lines from SetLine
    // are refused before the file is loaded.
    if (FUseSharedOrigin || !FBuffer)
        throw EIncludeError("Include files cannot be spliced into a text the lexer does not own.");

    std::u16string content = FIncludeHandler->LoadIncludeText(name);
    // The added line end keeps the included text's last line apart from what followed the
    // directive.
    content += u"\r\n";
    // The rest of the text is copied out first because the included text is written over the same
    // buffer region.
    const std::u16string rest(FOrigin + Run);
    // The included text replaces the directive itself, starting where the directive began.
    const int start = Run - static_cast<int>(directive.size());
    const std::size_t includedLength = content.size();
    content += rest;
    // The closing #0 must fit as well.
    if (static_cast<std::size_t>(start) + content.size() + 1 > FBufferChars) {
        // Non-ASCII characters of the name become '?' in the message.
        std::string utf8;
        for (char16_t c : name)
            utf8 += c < 128 ? static_cast<char>(c) : '?';
        throw EIncludeError("Content size of include file " + utf8 + " exceeds buffer limit.");
    }
    Run = start;
    // While Run is at or before this offset, PosXY reports no position.
    EndOfIncludedArea = Run + static_cast<int>(includedLength);
    // Counts the added line end too, so text after the directive keeps its original line numbers.
    // Including 'a\r\nb' adds 2, and the rest of the directive's line, now two lines lower, maps
    // back to that line.
    IncludedLineCount += CountLineEnds(std::u16string_view(content).substr(0, includedLength));
    std::memcpy(FBuffer.get() + Run, content.data(), content.size() * sizeof(char16_t));
    FBuffer[Run + content.size()] = 0;
    FSkipToken = true; // the first token of the included text becomes current
}

// ---------------------------------------------------------------------------------------
// Token classes

bool TpsBasePasLex::IsOrdIdent() const
{
    // Ordinal type names are identifiers told apart by FExID, which IdentKind sets.
    if (FTokenID != ptIdentifier)
        return false;
    switch (FExID) {
    case ptBoolean: case ptByte: case ptChar: case ptDWORD: case ptInt64: case ptInteger:
    case ptLongint: case ptLongword: case ptPChar: case ptShortint: case ptSmallint:
    case ptWideChar: case ptWord:
        return true;
    default:
        return false;
    }
}

bool TpsBasePasLex::IsOrdinalType() const
{
    // Also true for literal characters and integer constants.
    return IsOrdIdent() || FTokenID == ptAsciiChar || FTokenID == ptIntegerConst;
}

bool TpsBasePasLex::IsRealType() const
{
    if (FTokenID != ptIdentifier)
        return false;
    switch (FExID) {
    case ptComp: case ptCurrency: case ptDouble: case ptExtended: case ptReal: case ptReal48:
    case ptSingle:
        return true;
    default:
        return false;
    }
}

bool TpsBasePasLex::IsStringType() const
{
    // Covers the reserved word string and string literals as well as AnsiString and WideString.
    return (FTokenID == ptIdentifier && (FExID == ptAnsiString || FExID == ptWideString)) ||
           FTokenID == ptString || FTokenID == ptStringConst;
}

bool TpsBasePasLex::IsVariantType() const
{
    return FTokenID == ptIdentifier && (FExID == ptOleVariant || FExID == ptVariant);
}

bool TpsBasePasLex::IsAddOperator() const
{
    return FTokenID == ptMinus || FTokenID == ptOr || FTokenID == ptPlus || FTokenID == ptXor;
}

bool TpsBasePasLex::IsMulOperator() const
{
    switch (FTokenID) {
    case ptAnd: case ptAs: case ptDiv: case ptMod: case ptShl: case ptShr: case ptSlash:
    case ptStar:
        return true;
    default:
        return false;
    }
}

bool TpsBasePasLex::IsRelativeOperator() const
{
    switch (FTokenID) {
    case ptAs: case ptEqual: case ptGreater: case ptGreaterEqual: case ptIn: case ptIs:
    case ptLower: case ptLowerEqual: case ptNotEqual:
        return true;
    default:
        return false;
    }
}

bool TpsBasePasLex::IsCompilerDirective() const
{
    switch (FTokenID) {
    case ptCompDirect: case ptDefineDirect: case ptElseDirect: case ptEndIfDirect:
    case ptIfDefDirect: case ptIfNDefDirect: case ptIfOptDirect: case ptIncludeDirect:
    case ptResourceDirect: case ptUndefDirect:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// TpsPasLex: the lexer with a second lexer for looking ahead

TpsPasLex::TpsPasLex()
    : FAheadLex(std::make_unique<TpsBasePasLex>())
{
}

TpsPasLex::~TpsPasLex() = default;

void TpsPasLex::SetOrigin(std::u16string_view text)
{
    // The look-ahead shares this lexer's buffer and scans its first token; the shared pointer
    // stays valid until this lexer sets a new origin.
    TpsBasePasLex::SetOrigin(text);
    FAheadLex->SetSharedOrigin(FOrigin);
}

void TpsPasLex::SetLine(const std::u16string &line)
{
    TpsBasePasLex::SetLine(line);
    // Both lexers point at the same caller-owned line.
    FAheadLex->SetLine(line);
}

void TpsPasLex::InitAhead()
{
    TpsBasePasLex &a = *FAheadLex;
    // After InitFrom this lexer scans another lexer's text, which its look-ahead has not
    // been given: it must follow whatever text this lexer scans now.
    if (a.FOrigin != FOrigin)
        a.ShareOrigin(FOrigin);
    a.FCommentState = FCommentState;
    // Counters and conditional state are in place before the first token is scanned, so
    // that the look-ahead sees the same active text as this lexer.
    a.FLineNumber = FLineNumber;
    a.FLinePos = FLinePos;
    a.CloneDefinesFrom(*this);
    // Starting at this lexer's Run, the look-ahead's first Next scans the token after the current
    // one; junk is then skipped so that it rests on the next meaningful token.
    a.Run = Run;
    a.Next();
    while (a.IsJunk())
        a.Next();
}

void TpsPasLex::AheadNext()
{
    // Steps the look-ahead only; this lexer's position is untouched.
    FAheadLex->NextNoJunk();
}

TpsPasLexStatus TpsPasLex::Status() const
{
    // Snapshot of the scan position and the current token; symbols, conditional blocks and include
    // counters are not part of it.
    return {FCommentState, FExID, FLineNumber, FLinePos, FOrigin, Run, FTokenPos, FTokenID};
}

void TpsPasLex::SetStatus(const TpsPasLexStatus &status)
{
    // A state is restored only into the text it was taken from; the buffer stays ours.
    FCommentState = status.CommentState;
    FExID = status.ExID;
    FLineNumber = status.LineNumber;
    FLinePos = status.LinePos;
    Run = status.RunPos;
    FTokenPos = status.TokenPos;
    FTokenID = status.TokenID;
    // Status.Origin is not restored. The look-ahead is re-attached and rescanned from the start of
    // the text, so InitAhead is needed before looking ahead again.
    FAheadLex->SetSharedOrigin(FOrigin);
}

} // namespace pas
