#pragma once
// Turns Pascal source text into a syntax tree: a parser whose rule overrides open, fill and
// close nodes, so that the nesting of rule calls becomes the nesting of nodes.

#include "PasParser.NodeArena.h"
#include "PasParser.h"
#include "PasParser.SyntaxTree.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pas {

// The nodes under construction. It never owns them: they belong to their tree or to the
// rule that created them.
class TNodeStack {
public:
    explicit TNodeStack(TpsSimplePasPar &parser) : FParser(parser) {}

    // Pushes a node without adding it anywhere.
    TSyntaxNode *Push(TSyntaxNode *node, bool setPositionAttributes = true);
    // Adds a new plain node to the top node and pushes it.
    TSyntaxNode *Push(TSyntaxNodeType typ, bool setPositionAttributes = true);
    TCompoundSyntaxNode *PushCompoundSyntaxNode(TSyntaxNodeType typ);
    TValuedSyntaxNode *PushValuedNode(TSyntaxNodeType typ, std::u16string value);
    // Adds to the top node without pushing.
    TSyntaxNode *AddChild(TSyntaxNodeType typ, bool setPositionAttributes = true);
    TSyntaxNode *AddChild(std::unique_ptr<TSyntaxNode> node);
    TValuedSyntaxNode *AddValuedChild(TSyntaxNodeType typ, std::u16string value);

    TSyntaxNode *Pop();
    TSyntaxNode *Peek() const;
    void Clear() { FStack.clear(); }
    std::size_t Count() const { return FStack.size(); }

    // A new node for the tree under construction: from the arena of the current parse, or
    // from the heap outside of one.
    template <typename T = TSyntaxNode> std::unique_ptr<T> Make(TSyntaxNodeType typ)
    {
        return FArena ? FArena->Make<T>(typ) : std::make_unique<T>(typ);
    }
    // The nodes of one parse come from an arena of its own, so that freeing one tree never
    // waits for another.
    void OpenArena() { FArena = std::make_unique<TNodeArena>(); }
    // The nodes made so far keep their memory; the stack makes no more of them there.
    void CloseArena() { FArena.reset(); }

private:
    void SetPosition(TSyntaxNode &node) const;

    TpsSimplePasPar &FParser;
    std::vector<TSyntaxNode *> FStack;
    std::unique_ptr<TNodeArena> FArena;
};

class TPasSyntaxTreeBuilder : public TpsSimplePasPar {
public:
    TPasSyntaxTreeBuilder();
    ~TPasSyntaxTreeBuilder() override;

    // Parses the text and returns the root, a plain ntUnit node. The first syntax error
    // raises ESyntaxTreeException carrying the tree built so far; a text that ends where a
    // token is still required raises ESyntaxError.
    std::unique_ptr<TSyntaxNode> Run(std::u16string_view text);
    // The same for the bytes of a file (UTF-8, or as its byte-order mark says).
    std::unique_ptr<TSyntaxNode> Run(std::string_view bytes);

    void ParserMessage(TMessageEventType typ, const std::u16string &msg, int x, int y);
    void SetCurrentCompoundNodesEndPosition();
    void BuildExpressionTree(const std::function<void()> &expressionMethod);
    static std::u16string NodeListToString(const TSyntaxNode &namesNode);

    TNodeStack &Stack() { return FStack; }

    // Rule overrides.
#define QB_BUILDER_OVERRIDES(X) \
    X(AccessSpecifier) X(AdditiveOperator) X(AddressOp) X(AlignmentParameter) X(AnonymousMethod) \
    X(ArrayBounds) X(ArrayConstant) X(ArrayDimension) X(AsmStatement) X(AsOp) X(AssignOp) \
    X(AtExpression) X(Attribute) X(AttributeArgumentExpression) X(AttributeArgumentName) \
    X(AttributeArguments) X(AttributeName) X(AttributeSections) X(CaseElseStatement) \
    X(CaseLabel) X(CaseLabelList) X(CaseSelector) X(CaseStatement) X(ClassClass) \
    X(ClassConstraint) X(ClassField) X(ClassForward) X(ClassFunctionHeading) X(ClassHelper) \
    X(ClassMethod) X(ClassMethodHeading) X(ClassProcedureHeading) X(ClassProperty) \
    X(ClassReferenceType) X(ClassType) X(CompoundStatement) X(ConstantDeclaration) \
    X(ConstantExpression) X(ConstantName) X(ConstantValue) X(ConstantValueTyped) \
    X(ConstParameter) X(ConstraintList) X(ConstructorConstraint) X(ConstructorName) \
    X(ConstSection) X(ContainsClause) X(DestructorName) X(DirectiveBinding) \
    X(DirectiveBindingMessage) X(DirectiveCalling) X(DotOp) X(ElseStatement) X(EmptyStatement) \
    X(EnumeratedType) X(ExceptBlock) X(ExceptionBlockElseBranch) X(ExceptionHandler) \
    X(ExceptionVariable) X(ExportedHeading) X(ExportsClause) X(ExportsElement) X(Expression) \
    X(ExpressionList) X(FieldName) X(FinalizationSection) X(FinallyBlock) \
    X(FormalParameterList) X(ForStatement) X(ForStatementDownTo) X(ForStatementFrom) \
    X(ForStatementIn) X(ForStatementTo) X(FunctionHeading) X(FunctionMethodName) \
    X(FunctionProcedureName) X(GotoStatement) X(Identifier) X(IfStatement) \
    X(ImplementationSection) X(ImplementsSpecifier) X(IndexOp) X(InheritedStatement) \
    X(InheritedVariableReference) X(InitializationSection) X(InterfaceForward) \
    X(InterfaceGUID) X(InterfaceSection) X(InterfaceType) X(LabelId) X(MainUsesClause) \
    X(MainUsedUnitStatement) X(MethodKind) X(MultiplicativeOperator) X(NamedArgument) \
    X(NilToken) X(NotOp) X(Number) X(ObjectNameOfMethod) X(OutParameter) X(ParameterFormal) \
    X(ParameterName) X(PointerSymbol) X(PointerType) X(PositionalArgument) \
    X(ProceduralType) X(ProcedureDeclarationSection) X(ProcedureHeading) \
    X(ProcedureProcedureName) X(PropertyName) X(PropertyParameterList) X(RaiseStatement) \
    X(RecordConstraint) X(RecordFieldConstant) X(RelativeOperator) X(RepeatStatement) \
    X(RequiresClause) X(RequiresIdentifier) X(RequiresIdentifierId) X(ReturnType) \
    X(RoundClose) X(RoundOpen) X(SetConstructor) X(SetElement) X(SimpleStatement) \
    X(SimpleType) X(StatementList) X(StorageDefault) X(StringConst) X(StringConstSimple) \
    X(StringStatement) X(StructuredType) X(SubrangeType) X(ThenStatement) X(TryStatement) \
    X(TypeArgs) X(TypeDeclaration) X(TypeId) X(TypeParamDecl) X(TypeParams) X(TypeSection) \
    X(TypeSimple) X(UnaryMinus) X(UnitFile) X(UnitId) X(UnitName) X(UsedUnitName) \
    X(UsesClause) X(VarDeclaration) X(VarName) X(VarParameter) X(VarSection) \
    X(VisibilityPrivate) X(VisibilityProtected) X(VisibilityPublic) X(VisibilityPublished) \
    X(WhileStatement) X(WithExpressionList) X(WithStatement)

#define X(rule) void rule() override;
    QB_BUILDER_OVERRIDES(X)
#undef X

private:
    // The parser's own entry points would run the overrides without a root on the stack, so
    // they are declared here only to be kept out of reach.
    using TpsSimplePasPar::Run;

    void CallInheritedExpression() { TpsSimplePasPar::Expression(); }
    void CallInheritedConstantExpression() { TpsSimplePasPar::ConstantExpression(); }

    // The shapes most overrides take; `inherited` runs the parser's own rule.
    template <typename F> void Open(TSyntaxNodeType typ, F &&inherited);
    template <typename F>
    void OpenWith(TSyntaxNodeType typ, TAttributeName key, std::u16string value, F &&inherited);
    template <typename F> void OpenCompound(TSyntaxNodeType typ, F &&inherited);
    template <typename F> void AddValuedLeaf(TSyntaxNodeType typ, F &&inherited);
    template <typename F> void AddLeaf(TSyntaxNodeType typ, F &&inherited);
    template <typename F> void Annotate(TAttributeName key, std::u16string value, F &&inherited);
    // Runs the rule under a detached node of the type and hands the node back.
    template <typename F> std::unique_ptr<TSyntaxNode> Collect(TSyntaxNodeType typ, F &&inherited);
    void ExpandDeclarations(TSyntaxNode &collected, TSyntaxNodeType declarationType,
                            TSyntaxNodeType itemType);
    std::u16string TokenText() const { return Lexer().Token(); }

    TNodeStack FStack;
};

} // namespace pas
