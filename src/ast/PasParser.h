#pragma once
// The recursive-descent Pascal parser. Every grammar rule is a virtual member so that the
// tree builder can wrap the rules it needs; the parser itself builds nothing and reports
// syntax errors through OnMessage.

#include "PasParser.Cancel.h"
#include "PasParser.Lexer.h"
#include "PasParser.Types.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pas {

// The grammar rules, in their fixed order.
#define QB_GRAMMAR_RULES(X) \
    X(AccessSpecifier) X(AdditiveOperator) X(AddressOp) X(AlignmentParameter) X(AsOp) \
    X(AncestorIdList) X(AncestorId) X(AnonymousMethod) X(AnonymousMethodType) X(ArrayConstant) \
    X(ArrayBounds) X(ArrayDimension) X(ArrayType) X(AsmStatement) X(AssignOp) \
    X(AtExpression) X(Block) X(CaseElseStatement) X(CaseLabel) X(CaseLabelList) \
    X(CaseSelector) X(CaseStatement) X(CharString) X(ClassField) X(ClassForward) \
    X(ClassFunctionHeading) X(ClassHelper) X(ClassHeritage) X(ClassMemberList) X(ClassMethodDirective) \
    X(ClassMethodHeading) X(ClassMethodOrProperty) X(ClassMethodResolution) X(ClassProcedureHeading) X(ClassClass) \
    X(ClassConstraint) X(ClassMethod) X(ClassProperty) X(ClassReferenceType) X(ClassType) \
    X(ClassTypeEnd) X(ClassVisibility) X(CompoundStatement) X(ConstantColon) X(ConstantDeclaration) \
    X(ConstantEqual) X(ConstantExpression) X(ConstantName) X(ConstantType) X(ConstantValue) \
    X(ConstantValueTyped) X(ConstParameter) X(ConstructorConstraint) X(ConstructorHeading) X(ConstructorName) \
    X(ConstSection) X(ContainsClause) X(CustomAttribute) X(DeclarationSection) X(DeclarationSections) \
    X(Designator) X(DestructorHeading) X(DestructorName) X(Directive16Bit) X(DirectiveBinding) \
    X(DirectiveBindingMessage) X(DirectiveCalling) X(DirectiveDeprecated) X(DirectiveLibrary) X(DirectiveLocal) \
    X(DirectivePlatform) X(DirectiveVarargs) X(DispInterfaceForward) X(DispIDSpecifier) X(DotOp) \
    X(ElseStatement) X(EmptyStatement) X(EnumeratedType) X(EnumeratedTypeItem) X(ExceptBlock) \
    X(ExceptionBlockElseBranch) X(ExceptionClassTypeIdentifier) X(ExceptionHandler) X(ExceptionHandlerList) X(ExceptionIdentifier) \
    X(ExceptionVariable) X(ExplicitType) X(ExportedHeading) X(ExportsClause) X(ExportsElement) \
    X(Expression) X(ExpressionList) X(ExternalDirective) X(ExternalDirectiveThree) X(ExternalDirectiveTwo) \
    X(Factor) X(FieldDeclaration) X(FieldList) X(FieldNameList) X(FieldName) \
    X(FileType) X(FinalizationSection) X(FinallyBlock) X(FormalParameterList) X(FormalParameterSection) \
    X(ForStatement) X(ForStatementDownTo) X(ForStatementFrom) X(ForStatementIn) X(ForStatementTo) \
    X(ForwardDeclaration) X(FunctionHeading) X(FunctionMethodDeclaration) X(FunctionMethodName) X(FunctionProcedureBlock) \
    X(FunctionProcedureName) X(GotoStatement) X(Identifier) X(IdentifierList) X(IfStatement) \
    X(ImplementationSection) X(ImplementsSpecifier) X(IncludeFile) X(IndexSpecifier) X(IndexOp) \
    X(InheritedStatement) X(InheritedVariableReference) X(InitializationSection) X(InlineStatement) X(InParameter) \
    X(InterfaceDeclaration) X(InterfaceForward) X(InterfaceGUID) X(InterfaceHeritage) X(InterfaceMemberList) \
    X(InterfaceSection) X(InterfaceType) X(LabelDeclarationSection) X(LabeledStatement) X(LabelId) \
    X(LibraryFile) X(LibraryBlock) X(MainUsedUnitExpression) X(MainUsedUnitName) X(MainUsedUnitStatement) \
    X(MainUsesClause) X(MethodKind) X(MultiplicativeOperator) X(FormalParameterType) X(NotOp) \
    X(NilToken) X(Number) X(ObjectConstructorHeading) X(ObjectDestructorHeading) X(ObjectField) \
    X(ObjectForward) X(ObjectFunctionHeading) X(ObjectHeritage) X(ObjectMemberList) X(ObjectMethodDirective) \
    X(ObjectMethodHeading) X(ObjectNameOfMethod) X(ObjectProperty) X(ObjectPropertySpecifiers) X(ObjectProcedureHeading) \
    X(ObjectType) X(ObjectTypeEnd) X(ObjectVisibility) X(OrdinalIdentifier) X(OrdinalType) \
    X(OutParameter) X(PackageFile) X(ParameterFormal) X(ParameterName) X(ParameterNameList) \
    X(ParseFile) X(PointerSymbol) X(PointerType) X(ProceduralDirective) X(ProceduralDirectiveOf) \
    X(ProceduralType) X(ProcedureDeclarationSection) X(ProcedureHeading) X(ProcedureProcedureName) X(ProcedureMethodName) \
    X(ProgramBlock) X(ProgramFile) X(PropertyDefault) X(PropertyInterface) X(PropertyName) \
    X(PropertyParameter) X(PropertyParameterConst) X(PropertyParameterOut) X(PropertyParameterVar) X(PropertyParameterList) \
    X(PropertySpecifiers) X(QualifiedIdentifier) X(RaiseStatement) X(ReadAccessIdentifier) X(RealIdentifier) \
    X(RealType) X(RecordConstant) X(RecordConstraint) X(RecordFieldConstant) X(RecordType) \
    X(RecordVariant) X(RelativeOperator) X(RepeatStatement) X(RequiresClause) X(RequiresIdentifier) \
    X(RequiresIdentifierId) X(ResolutionInterfaceName) X(ResourceDeclaration) X(ReturnType) X(RoundClose) \
    X(RoundOpen) X(SetConstructor) X(SetElement) X(SetType) X(SimpleExpression) \
    X(SimpleStatement) X(SimpleType) X(SkipAnsiComment) X(SkipBorComment) X(SkipSlashesComment) \
    X(SkipSpace) X(SkipCRLFco) X(SkipCRLF) X(Statement) X(Statements) \
    X(StatementList) X(StorageExpression) X(StorageIdentifier) X(StorageDefault) X(StorageNoDefault) \
    X(StorageSpecifier) X(StorageStored) X(StringConst) X(StringConstSimple) X(StringIdentifier) \
    X(StringStatement) X(StringType) X(StructuredType) X(SubrangeType) X(TagField) \
    X(TagFieldName) X(TagFieldTypeName) X(Term) X(ThenStatement) X(TryStatement) \
    X(TypedConstant) X(TypeDeclaration) X(TypeId) X(TypeKind) X(TypeName) \
    X(TypeReferenceType) X(TypeSimple) X(TypeArgs) X(TypeDirective) X(TypeParams) \
    X(TypeParamDecl) X(TypeParamDeclList) X(TypeParamList) X(ConstraintList) X(Constraint) \
    X(TypeSection) X(UnaryMinus) X(UnitFile) X(UnitId) X(UnitName) \
    X(UsedUnitName) X(UsedUnitsList) X(UsesClause) X(VarAbsolute) X(VarEqual) \
    X(VarDeclaration) X(Variable) X(VariableReference) X(VariantIdentifier) X(VariantSection) \
    X(VarParameter) X(VarName) X(VarNameList) X(VarSection) X(VisibilityAutomated) \
    X(VisibilityPrivate) X(VisibilityProtected) X(VisibilityPublic) X(VisibilityPublished) X(VisibilityUnknown) \
    X(WhileStatement) X(WithExpressionList) X(WithStatement) X(WriteAccessIdentifier) X(AttributeSections) \
    X(Attribute) X(AttributeName) X(AttributeArguments) X(PositionalArgument) X(NamedArgument) \
    X(AttributeArgumentName) X(AttributeArgumentExpression)

// Raised only when the text ends where a token is still required (and past the nesting
// limit), never for an ordinary syntax error.
class ESyntaxError : public std::runtime_error {
public:
    explicit ESyntaxError(const std::u16string &msg);
    ESyntaxError(const std::u16string &msg, TTokenPoint posXY);
    const std::u16string &Message() const { return FMessage; }
    TTokenPoint PosXY() const { return FPosXY; }

private:
    std::u16string FMessage;
    TTokenPoint FPosXY{-1, -1};
};

class TpsSimplePasPar {
public:
    // Nesting depth of the recursive rules beyond which a parse gives up.
    static constexpr int MaxNesting = 1000;

    TpsSimplePasPar();
    virtual ~TpsSimplePasPar();
    TpsSimplePasPar(const TpsSimplePasPar &) = delete;
    TpsSimplePasPar &operator=(const TpsSimplePasPar &) = delete;

    // Parses the bytes of a stream: UTF-8 unless a byte-order mark names UTF-8 or UTF-16,
    // the mark itself dropped. The unit name is not used by the parse.
    virtual void Run(std::u16string_view unitName, std::string_view bytes);
    // Parses the text of a UTF-16 string stream as it stands (a byte-order mark stays).
    virtual void Run(std::u16string_view unitName, std::u16string_view text);

    bool InterfaceOnly() const { return FInterfaceOnly; }
    void SetInterfaceOnly(bool value) { FInterfaceOnly = value; }
    TpsPasLex &Lexer() { return *FLexer; }
    const TpsPasLex &Lexer() const { return *FLexer; }
    const TMessageEvent &OnMessage() const { return FOnMessage; }
    void SetOnMessage(TMessageEvent handler) { FOnMessage = std::move(handler); }
    int LastNoJunkPos() const { return FLastNoJunkPos; }
    int LastNoJunkLen() const { return FLastNoJunkLen; }
    bool GetUseDefines() const { return FLexer->UseDefines(); }
    void SetUseDefines(bool value) { FLexer->SetUseDefines(value); }
    void SetIncludeHandler(IIncludeHandler *handler) { FLexer->SetIncludeHandler(handler); }
    bool GetInRound() const { return FInRound > 0; }

    void AddDefine(const std::u16string &define) { FLexer->AddDefine(define); }
    void RemoveDefine(const std::u16string &define) { FLexer->RemoveDefine(define); }
    bool IsDefined(std::u16string_view define) const { return FLexer->IsDefined(define); }
    void ClearDefines() { FLexer->ClearDefines(); }
    void InitDefinesDefinedByCompiler() { FLexer->InitDefinesDefinedByCompiler(); }

    // Error reporting.
    virtual void Expected(TptTokenKind sym);
    virtual void ExpectedEx(TptTokenKind sym);
    virtual void ExpectedFatal(TptTokenKind sym);

    // Directive handlers, called by the lexer while it scans a directive.
    virtual void HandlePtCompDirect(TpsBasePasLex &sender);
    virtual void HandlePtDefineDirect(TpsBasePasLex &sender);
    virtual void HandlePtElseDirect(TpsBasePasLex &sender);
    virtual void HandlePtEndIfDirect(TpsBasePasLex &sender);
    virtual void HandlePtIfDefDirect(TpsBasePasLex &sender);
    virtual void HandlePtIfNDefDirect(TpsBasePasLex &sender);
    virtual void HandlePtIfOptDirect(TpsBasePasLex &sender);
    virtual void HandlePtResourceDirect(TpsBasePasLex &sender);
    virtual void HandlePtUndefDirect(TpsBasePasLex &sender);
    virtual void HandlePtIfDirect(TpsBasePasLex &sender);
    virtual void HandlePtIfEndDirect(TpsBasePasLex &sender);
    virtual void HandlePtElseIfDirect(TpsBasePasLex &sender);

    virtual void NextToken();
    virtual void SkipJunk();
    virtual void Semicolon();
    virtual TptTokenKind GetExID() { return FLexer->ExID(); }
    virtual TptTokenKind GetTokenID() { return FLexer->TokenID(); }
    virtual TptTokenKind GetGenID() { return FLexer->GenID(); }

#define X(rule) virtual void rule();
    QB_GRAMMAR_RULES(X)
#undef X

    virtual void SynError(TpsParseError error);

    // Counts the tokens stepped over so far; a repetition whose pass left it unchanged
    // consumed nothing and must stop.
    unsigned long long TokensConsumed() const { return FTokensConsumed; }

    // A flag that, once set, makes the parse raise EParseCancelled within CancelCheckTokens
    // tokens; null (the default) for a parse that always runs to its end. The flag must outlive
    // the parse.
    void SetCancelFlag(const TCancelFlag *flag) { FCancel = flag; }
    static constexpr unsigned long long CancelCheckTokens = 1024;

protected:
    void InitAhead();
    TpsSimplePasPar &Ahead() { return *AheadParse; }

    // A look-ahead decision: the rules a probe runs on the look-ahead parser.
    using AheadProbe = void (*)(TpsSimplePasPar &ahead);
    // Positions the look-ahead parser on the current token, steps it once, runs the probe
    // on it and returns the kind of its current token afterwards. The answer depends only
    // on the text position, so it is cached for the whole parse: nested look-ahead parses
    // would otherwise repeat one another's work, exponentially in the nesting depth.
    TptTokenKind LookAhead(AheadProbe probe = nullptr);

    // Grammar procedures that descendants cannot wrap.
    void VariableTail();
    void AttributeSection();
    void AttributeTargetSpecifier();
    void AttributeTarget();
    void AttributeList();
    void PositionalArgumentList();
    void NamedArgumentList();

    // Steps shared by several declaration and type rules; not rules of their own.
    void OptionalFormalParameterList()
    {
        if (GetTokenID() == ptRoundOpen)
            FormalParameterList();
    }
    void OptionalSemicolon()
    {
        if (GetTokenID() == ptSemiColon)
            Semicolon();
    }
    // Steps over the current token when it is one the rule wants, else reports the error.
    void StepOrError(bool wanted, TpsParseError error)
    {
        if (wanted)
            NextToken();
        else
            SynError(error);
    }
    void Hints();
    void SubrangeOrTypeId();
    // Reports the current token as standing where an operand should be: an operand rule that
    // consumed nothing has left it current. At the end of the text this raises, as Expected does.
    void OperandExpected();
    // Runs the rule of an operand that an operator cannot do without.
    template <typename Rule> void RequiredOperand(Rule rule)
    {
        const Progress operand(*this);
        rule();
        if (!operand.Progressed())
            OperandExpected();
    }
    class TypedConstantScan;
    // Token table of the outermost typed constant being parsed, shared by the constants
    // nested in it; owned by that outermost TypedConstant call.
    TypedConstantScan *FConstantScan = nullptr;

    // Guards the recursive rules: past MaxNesting levels the parse ends with an error.
    class NestingGuard {
    public:
        explicit NestingGuard(TpsSimplePasPar &parser);
        ~NestingGuard() { --FParser.FNesting; }
        NestingGuard(const NestingGuard &) = delete;
        NestingGuard &operator=(const NestingGuard &) = delete;

    private:
        TpsSimplePasPar &FParser;
    };

    // Marks the start of one pass of a repetition; Progressed tells whether the pass
    // consumed a token.
    class Progress {
    public:
        explicit Progress(const TpsSimplePasPar &parser)
            : FParser(parser), FStart(parser.FTokensConsumed)
        {
        }
        bool Progressed() const { return FParser.FTokensConsumed != FStart; }

    private:
        const TpsSimplePasPar &FParser;
        unsigned long long FStart;
    };

    // Runs step while more() holds. Every repetition of the grammar goes through here: a pass
    // that consumed no token ends it, so no input can keep a rule going round in place.
    template <typename More, typename Step> void Repeat(More more, Step step)
    {
        while (more()) {
            Progress pass(*this);
            step();
            if (!pass.Progressed())
                break;
        }
    }

    void Message(TMessageEventType typ, const std::u16string &msg);

    TMessageEvent FOnMessage;
    std::unique_ptr<TpsPasLex> FLexer;
    bool FInterfaceOnly = false;
    int FLastNoJunkPos = 0;
    int FLastNoJunkLen = 0;
    std::unique_ptr<TpsSimplePasPar> AheadParse;
    int FInRound = 0;

private:
    struct AheadMemo;

    void HandleConditional(TpsBasePasLex &sender);
    void HandleNotSupported(TpsBasePasLex &sender);

    int FNesting = 0;
    unsigned long long FTokensConsumed = 0;
    const TCancelFlag *FCancel = nullptr;
    // Shared by a parser and its chain of look-ahead parsers; renewed by Run.
    std::shared_ptr<AheadMemo> FAheadMemo;
};

} // namespace pas
