/*
 * Builds the syntax tree of a Pascal unit by overriding the rules of TpsSimplePasPar. Each
 * override pushes or adds nodes on a TNodeStack around its call to the inherited rule, so the
 * nodes that rule adds land under the pushed node. Run decodes the text, pushes the unit root,
 * runs the parser, and turns an error message into an exception that carries the partial tree.
 * Most rules come from X-macro lists that map a rule to a node type. The reshaping rules collect
 * the inherited rule's nodes in a temporary node and rebuild them, for example into one field node
 * per declared name. Each push is matched by a pop, and Run checks that the stack ends empty.
 */
#include "PasParser.Builder.h"

#include "PasParser.ExpressionTree.h"
#include "PasParser.PlatformErrors.h"
#include "PasParser.Text.h"

#include <algorithm>

namespace pas {
namespace {

// Pops on every exit of a shape, so that the stack stays balanced when a rule raises.
class PopOnExit {
public:
    // Constructed right after a push, so it pops that same node.
    explicit PopOnExit(TNodeStack &stack) : FStack(stack) {}
    // Pop throws on an empty stack, and a throw from a destructor during unwinding would end the
    // process, so an already empty stack is left alone.
    ~PopOnExit()
    {
        if (FStack.Count() > 0)
            FStack.Pop();
    }
    PopOnExit(const PopOnExit &) = delete;
    PopOnExit &operator=(const PopOnExit &) = delete;

private:
    TNodeStack &FStack;
};

// Case-insensitive comparison for ASCII letters only: 'a' to 'z' are raised by 32 before
// comparing, and any other character must match exactly.
bool SameTextAscii(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    auto up = [](char16_t c) { return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i]))
            return false;
    return true;
}

// Lowers ASCII capitals only; for example, "Constructor" gives "constructor".
std::u16string LowerAscii(std::u16string s)
{
    for (char16_t &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
    return s;
}

// 'it''s' gives it's; text that does not start with an apostrophe stays as written.
std::u16string UnquoteString(std::u16string_view token)
{
    if (token.empty() || token[0] != '\'')
        return std::u16string(token);
    // Strips the opening quote, and the closing one when present. Then each doubled apostrophe is
    // kept once: the inner "it''s" becomes "it's". A token without a closing quote loses only its
    // opening one.
    token.remove_prefix(1);
    if (!token.empty() && token.back() == '\'')
        token.remove_suffix(1);
    std::u16string out;
    out.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
        out.push_back(token[i]);
        if (token[i] == '\'' && i + 1 < token.size() && token[i + 1] == '\'')
            ++i;
    }
    return out;
}

void CopyPosition(TSyntaxNode &to, const TSyntaxNode &from)
{
    to.SetLine(from.Line());
    to.SetCol(from.Col());
}

// The reshaping rules spread the children of a collected node, which is dropped afterwards,
// over several new nodes. Each part is copied for all but its last use and moved there; a
// moved part takes the attribute order a copy would have, so the XML does not tell them apart.
std::unique_ptr<TSyntaxNode> MovedAsCopy(std::unique_ptr<TSyntaxNode> node)
{
    node->ReorderAttributesAsCopy();
    return node;
}

// Moves the part on its last use, keeping copy-like attribute order; any earlier use takes a
// Clone.
std::unique_ptr<TSyntaxNode> CopyOrMove(std::unique_ptr<TSyntaxNode> &part, bool lastUse)
{
    return lastUse ? MovedAsCopy(std::move(part)) : part->Clone();
}

// The first part of the type, or nullptr.
std::unique_ptr<TSyntaxNode> *FindPart(TSyntaxNode::ChildList &parts, TSyntaxNodeType typ)
{
    // Returns the slot in the list rather than the node, so the caller can later move the part out
    // of that slot.
    for (auto &part : parts)
        if (part->Typ() == typ)
            return &part;
    return nullptr;
}

// Index of the last NAME part, or parts.size() when there is none.
std::size_t LastName(const TSyntaxNode::ChildList &parts)
{
    // Counts down from the end; i-- > 0 stops after index 0 without the unsigned index wrapping
    // around.
    for (std::size_t i = parts.size(); i-- > 0;)
        if (parts[i]->Typ() == ntName)
            return i;
    return parts.size();
}

} // namespace

// Wraps a call to the base class's rule in a lambda, which the Open, Annotate and Collect helpers
// run between their push and pop.
#define INHERITED(rule) [this] { TpsSimplePasPar::rule(); }

// ---------------------------------------------------------------------------------------
// TNodeStack

void TNodeStack::SetPosition(TSyntaxNode &node) const
{
    // The current token's position: X becomes the column and Y the line.
    const TTokenPoint p = FParser.Lexer().PosXY();
    node.SetCol(p.X);
    node.SetLine(p.Y);
}

// The stack holds only raw pointers; each node is owned by its parent or by the caller, as with
// Run's root or Collect's temporary node.
TSyntaxNode *TNodeStack::Push(TSyntaxNode *node, bool setPositionAttributes)
{
    FStack.push_back(node);
    if (setPositionAttributes)
        SetPosition(*node);
    return node;
}

// Creates the node as a child of the current top and then makes it the top. On an empty stack Peek
// throws first, and nothing is created.
TSyntaxNode *TNodeStack::Push(TSyntaxNodeType typ, bool setPositionAttributes)
{
    return Push(Peek()->AddChild(Make(typ)), setPositionAttributes);
}

TCompoundSyntaxNode *TNodeStack::PushCompoundSyntaxNode(TSyntaxNodeType typ)
{
    TCompoundSyntaxNode *node = Peek()->AddChild(Make<TCompoundSyntaxNode>(typ));
    Push(node, true);
    return node;
}

TValuedSyntaxNode *TNodeStack::PushValuedNode(TSyntaxNodeType typ, std::u16string value)
{
    // The value is set after the push, and the position is always set.
    TValuedSyntaxNode *node = Peek()->AddChild(Make<TValuedSyntaxNode>(typ));
    Push(node, true);
    node->SetValue(std::move(value));
    return node;
}

TSyntaxNode *TNodeStack::AddChild(TSyntaxNodeType typ, bool setPositionAttributes)
{
    // Adds the node under the top without pushing it, so the nodes that follow go next to it, not
    // into it.
    TSyntaxNode *node = Peek()->AddChild(Make(typ));
    if (setPositionAttributes)
        SetPosition(*node);
    return node;
}

TSyntaxNode *TNodeStack::AddChild(std::unique_ptr<TSyntaxNode> node)
{
    // Takes over a ready-made node as is; no position is set.
    return Peek()->AddChild(std::move(node));
}

TValuedSyntaxNode *TNodeStack::AddValuedChild(TSyntaxNodeType typ, std::u16string value)
{
    // Unlike AddChild, a valued child always gets the current token's position.
    TValuedSyntaxNode *node = Peek()->AddChild(Make<TValuedSyntaxNode>(typ));
    SetPosition(*node);
    node->SetValue(std::move(value));
    return node;
}

TSyntaxNode *TNodeStack::Pop()
{
    // Popping past the bottom is an unbalanced rule, reported as an EListError.
    if (FStack.empty())
        throw EListError(std::string(SUnbalancedOperation));
    TSyntaxNode *top = FStack.back();
    FStack.pop_back();
    return top;
}

TSyntaxNode *TNodeStack::Peek() const
{
    // Like Pop, Peek throws when the stack is empty; it is never undefined.
    if (FStack.empty())
        throw EListError(std::string(SUnbalancedOperation));
    return FStack.back();
}

// ---------------------------------------------------------------------------------------
// Entry, errors and helpers

TPasSyntaxTreeBuilder::TPasSyntaxTreeBuilder()
    : FStack(*this)
{
}

// Default destruction; the stack holds no nodes of its own.
TPasSyntaxTreeBuilder::~TPasSyntaxTreeBuilder() = default;

std::unique_ptr<TSyntaxNode> TPasSyntaxTreeBuilder::Run(std::string_view bytes)
{
    TextEncoding encoding;
    // mark is the length of any byte order mark. The rest of the bytes are decoded in the encoding
    // that mark gives.
    const std::size_t mark = DetectByteOrderMark(bytes, encoding);
    const std::u16string text = DecodeBytes(bytes.substr(mark), encoding);
    return Run(std::u16string_view(text));
}

std::unique_ptr<TSyntaxNode> TPasSyntaxTreeBuilder::Run(std::u16string_view text)
{
    // Closed on every way out: the tree, complete or partial, keeps the memory of its nodes.
    struct ArenaScope {
        TNodeStack &Stack;
        // Arena opened before the root is made and closed on every exit of Run, normal or thrown.
        explicit ArenaScope(TNodeStack &stack) : Stack(stack) { Stack.OpenArena(); }
        ~ArenaScope() { Stack.CloseArena(); }
        ArenaScope(const ArenaScope &) = delete;
        ArenaScope &operator=(const ArenaScope &) = delete;
    } arena(FStack);
    // The root is made before the stack is cleared and becomes its only entry, placed at the
    // current lexer position; UnitFile later resets that position.
    auto root = FStack.Make(ntUnit);
    FStack.Clear();
    FStack.Push(root.get(), true);
    // Routes the parser's messages to ParserMessage, which raises on errors only; other message
    // types are dropped.
    SetOnMessage([this](TMessageEventType typ, const std::u16string &msg, int x, int y) {
        ParserMessage(typ, msg, x, y);
    });
    try {
        TpsSimplePasPar::Run(u"", text);
    } catch (const EParserException &e) {
        FStack.Clear();
        throw ESyntaxTreeException(e.Line(), e.Col(), e.Message(), std::move(root));
    } catch (...) {
        FStack.Clear();
        throw;
    }
    // Pops the root. Anything left on the stack means a rule pushed more than it popped, which
    // raises EAssertionFailed.
    FStack.Pop();
    if (FStack.Count() != 0)
        throw EAssertionFailed();
    return root;
}

void TPasSyntaxTreeBuilder::ParserMessage(TMessageEventType typ, const std::u16string &msg, int x,
                                          int y)
{
    // The message gives x as column and y as line, while EParserException takes the line first.
    if (typ == TMessageEventType::meError)
        throw EParserException(y, x, msg);
}

void TPasSyntaxTreeBuilder::SetCurrentCompoundNodesEndPosition()
{
    // The top must be a compound node, or EAssertionFailed is raised. Its end is the lexer
    // position once the inherited rule has consumed its tokens.
    TCompoundSyntaxNode *node = FStack.Peek()->AsCompound();
    if (node == nullptr)
        throw EAssertionFailed();
    const TTokenPoint p = Lexer().PosXY();
    node->SetEndCol(p.X);
    node->SetEndLine(p.Y);
}

void TPasSyntaxTreeBuilder::BuildExpressionTree(const std::function<void()> &expressionMethod)
{
    // Taken before the expression is parsed, so the node starts at the expression's first token.
    const TTokenPoint position = Lexer().PosXY();
    // The raw node is freed when the expression is converted; on the heap its memory serves
    // the next expression, in the arena it would stay taken until the whole tree is freed.
    auto raw = std::make_unique<TSyntaxNode>(ntExpression);
    {
        // The raw node is pushed in a scope of its own, so it is popped before the real node goes
        // on the stack.
        FStack.Push(raw.get(), true);
        PopOnExit pop(FStack);
        expressionMethod();
    }
    // An expression that added no nodes leaves no EXPRESSION node in the tree.
    if (!raw->HasChildren())
        return;
    // Pushed without position, then given the position taken before the parse, not the current
    // one.
    TSyntaxNode *expression = FStack.Push(ntExpression, false);
    PopOnExit pop(FStack);
    expression->SetCol(position.X);
    expression->SetLine(position.Y);
    // The raw nodes are not needed afterwards, so they move into the tree.
    TExpressionTools::RawNodeListToTree(raw.get(), raw->ExtractChildren(), *expression);
}

std::u16string TPasSyntaxTreeBuilder::NodeListToString(const TSyntaxNode &namesNode)
{
    // Joins the children's names with dots; children named System and SysUtils give
    // "System.SysUtils". A child without a name attribute raises EListError.
    std::u16string result;
    for (const auto &child : namesNode.ChildNodes()) {
        if (!child->HasAttribute(anName))
            throw EListError(std::string(SGenericItemNotFound));
        if (!result.empty())
            result += u'.';
        result += child->GetAttribute(anName);
    }
    return result;
}

template <typename F> void TPasSyntaxTreeBuilder::Open(TSyntaxNodeType typ, F &&inherited)
{
    // The node is pushed, and is popped even when the inherited rule raises.
    FStack.Push(typ);
    PopOnExit pop(FStack);
    inherited();
}

template <typename F>
void TPasSyntaxTreeBuilder::OpenWith(TSyntaxNodeType typ, TAttributeName key, std::u16string value,
                                     F &&inherited)
{
    // The attribute is set before the inherited rule runs, so that rule and later annotations can
    // see or override it.
    FStack.Push(typ)->SetAttribute(key, std::move(value));
    PopOnExit pop(FStack);
    inherited();
}

template <typename F> void TPasSyntaxTreeBuilder::OpenCompound(TSyntaxNodeType typ, F &&inherited)
{
    // The end position is set only when the inherited rule returns normally; a raise skips it, and
    // the pop still happens.
    FStack.PushCompoundSyntaxNode(typ);
    PopOnExit pop(FStack);
    inherited();
    SetCurrentCompoundNodesEndPosition();
}

template <typename F> void TPasSyntaxTreeBuilder::AddValuedLeaf(TSyntaxNodeType typ, F &&inherited)
{
    // The token's text is read before the inherited rule consumes the token.
    FStack.AddValuedChild(typ, TokenText());
    inherited();
}

template <typename F> void TPasSyntaxTreeBuilder::AddLeaf(TSyntaxNodeType typ, F &&inherited)
{
    // Adds the operator's node next to its operands without pushing it; the expression conversion
    // arranges these nodes later.
    FStack.AddChild(typ);
    inherited();
}

template <typename F>
void TPasSyntaxTreeBuilder::Annotate(TAttributeName key, std::u16string value, F &&inherited)
{
    // Sets the attribute on the node already on top, such as the method or type that the enclosing
    // rule pushed.
    FStack.Peek()->SetAttribute(key, std::move(value));
    inherited();
}

template <typename F>
std::unique_ptr<TSyntaxNode> TPasSyntaxTreeBuilder::Collect(TSyntaxNodeType typ, F &&inherited)
{
    // The temporary node is not attached to the tree, and the caller owns it. It is pushed so that
    // the inherited rule's nodes go into it, and it is popped before it is returned.
    auto temp = FStack.Make(typ);
    FStack.Push(temp.get(), true);
    PopOnExit pop(FStack);
    inherited();
    return temp;
}

// ---------------------------------------------------------------------------------------
// Open rules

#define QB_OPEN_RULES(X) \
    X(AddressOp, ntAddr) X(AlignmentParameter, ntAlignmentParam) \
    X(AnonymousMethod, ntAnonymousMethod) X(ArrayBounds, ntBounds) \
    X(ArrayConstant, ntExpressions) X(ArrayDimension, ntDimension) X(AtExpression, ntAt) \
    X(Attribute, ntAttribute) X(AttributeArgumentExpression, ntValue) \
    X(AttributeArguments, ntArguments) X(AttributeSections, ntAttributes) \
    X(CaseElseStatement, ntCaseElse) X(CaseLabel, ntCaseLabel) X(CaseLabelList, ntCaseLabels) \
    X(CaseSelector, ntCaseSelector) X(CaseStatement, ntCase) X(ClassHelper, ntHelper) \
    X(ClassProperty, ntProperty) X(ConstantDeclaration, ntConstant) X(ConstantValue, ntValue) \
    X(ConstantValueTyped, ntValue) X(VarDeclaration, ntVariables) X(WithStatement, ntWith) \
    X(ConstraintList, ntConstraints) X(ClassConstraint, ntClassConstraint) \
    X(ConstructorConstraint, ntConstructorConstraint) X(RecordConstraint, ntRecordConstraint) \
    X(ContainsClause, ntContains) X(DirectiveBindingMessage, ntMessage) \
    X(ElseStatement, ntElse) X(EmptyStatement, ntEmptyStatement) X(ExceptBlock, ntExcept) \
    X(ExceptionBlockElseBranch, ntElse) X(ExceptionHandler, ntExceptionHandler) \
    X(ExportsClause, ntExports) X(ExpressionList, ntExpressions) X(FinallyBlock, ntFinally) \
    X(ForStatement, ntFor) X(ForStatementDownTo, ntDownTo) X(ForStatementFrom, ntFrom) \
    X(ForStatementIn, ntIn) X(ForStatementTo, ntTo) X(GotoStatement, ntGoto) \
    X(TypeParams, ntTypeParams) X(WhileStatement, ntWhile) X(IfStatement, ntIf) \
    X(ImplementsSpecifier, ntImplements) X(IndexOp, ntIndexed) \
    X(InheritedStatement, ntInherited) X(InheritedVariableReference, ntInherited) \
    X(InterfaceGUID, ntGuid) X(NamedArgument, ntNamedArgument) \
    X(ParameterFormal, ntParameters) X(PositionalArgument, ntPositionalArgument) \
    X(PropertyParameterList, ntParameters) X(RaiseStatement, ntRaise) \
    X(RepeatStatement, ntRepeat) X(RequiresClause, ntRequires) X(ReturnType, ntReturnType) \
    X(SetConstructor, ntSet) X(SetElement, ntElement) X(StorageDefault, ntDefault) \
    X(ThenStatement, ntThen) X(TryStatement, ntTry) X(TypeArgs, ntTypeArgs) \
    X(TypeSection, ntTypeSection) X(WithExpressionList, ntExpressions)

// Each listed rule pushes its node type around the inherited rule.
#define X(rule, node) \
    void TPasSyntaxTreeBuilder::rule() { Open(node, INHERITED(rule)); }
QB_OPEN_RULES(X)
#undef X

// Open rules that also set an attribute on the pushed node.
void TPasSyntaxTreeBuilder::ClassReferenceType() { OpenWith(ntType, anType, u"classof", INHERITED(ClassReferenceType)); }
void TPasSyntaxTreeBuilder::InterfaceType() { OpenWith(ntType, anType, u"interface", INHERITED(InterfaceType)); }
void TPasSyntaxTreeBuilder::PointerType() { OpenWith(ntType, anType, u"pointer", INHERITED(PointerType)); }
// StructuredType stores the current token's text as the type kind, not a fixed word.
void TPasSyntaxTreeBuilder::StructuredType() { OpenWith(ntType, anType, TokenText(), INHERITED(StructuredType)); }
void TPasSyntaxTreeBuilder::EnumeratedType() { OpenWith(ntType, anName, u"enum", INHERITED(EnumeratedType)); }
void TPasSyntaxTreeBuilder::SubrangeType() { OpenWith(ntType, anName, u"subrange", INHERITED(SubrangeType)); }
void TPasSyntaxTreeBuilder::SimpleType() { OpenWith(ntType, anName, TokenText(), INHERITED(SimpleType)); }
void TPasSyntaxTreeBuilder::TypeSimple() { OpenWith(ntType, anName, TokenText(), INHERITED(TypeSimple)); }
void TPasSyntaxTreeBuilder::ProceduralType() { OpenWith(ntType, anName, TokenText(), INHERITED(ProceduralType)); }
void TPasSyntaxTreeBuilder::ExportsElement() { OpenWith(ntElement, anName, TokenText(), INHERITED(ExportsElement)); }
void TPasSyntaxTreeBuilder::ConstParameter() { OpenWith(ntParameters, anKind, u"const", INHERITED(ConstParameter)); }
void TPasSyntaxTreeBuilder::VarParameter() { OpenWith(ntParameters, anKind, u"var", INHERITED(VarParameter)); }
void TPasSyntaxTreeBuilder::OutParameter() { OpenWith(ntParameters, anKind, u"out", INHERITED(OutParameter)); }
void TPasSyntaxTreeBuilder::VisibilityPrivate() { OpenWith(ntPrivate, anVisibility, u"true", INHERITED(VisibilityPrivate)); }
void TPasSyntaxTreeBuilder::VisibilityProtected() { OpenWith(ntProtected, anVisibility, u"true", INHERITED(VisibilityProtected)); }
void TPasSyntaxTreeBuilder::VisibilityPublic() { OpenWith(ntPublic, anVisibility, u"true", INHERITED(VisibilityPublic)); }
void TPasSyntaxTreeBuilder::VisibilityPublished() { OpenWith(ntPublished, anVisibility, u"true", INHERITED(VisibilityPublished)); }

// The class node is popped before its members are regrouped below it, so the regrouping adds
// nothing through the stack.
void TPasSyntaxTreeBuilder::ClassType()
{
    TSyntaxNode *type = FStack.Push(ntType);
    type->SetAttribute(anType, u"class");
    {
        PopOnExit pop(FStack);
        TpsSimplePasPar::ClassType();
    }
    // Members follow their visibility section into its node. The children are taken out and
    // put back in one pass, as extracting them one by one costs quadratic time in big classes.
    TSyntaxNode *visibility = nullptr;
    // For example, children [A, private, B, C, public, D] become A, then private holding B and C,
    // then public holding D. A child with a visibility attribute starts a new section, and members
    // before the first section stay directly under the type.
    for (auto &child : type->ExtractChildren()) {
        if (child->HasAttribute(anVisibility))
            visibility = type->AddChild(std::move(child));
        else if (visibility != nullptr)
            visibility->AddChild(std::move(child));
        else
            type->AddChild(std::move(child));
    }
}

// ---------------------------------------------------------------------------------------
// Open compound rules

#define QB_COMPOUND_RULES(X) \
    X(ClassMethodHeading, ntMethod) X(ExportedHeading, ntMethod) \
    X(ProcedureDeclarationSection, ntMethod) X(CompoundStatement, ntStatements) \
    X(StatementList, ntStatements) X(InterfaceSection, ntInterface) \
    X(ImplementationSection, ntImplementation) X(InitializationSection, ntInitialization) \
    X(FinalizationSection, ntFinalization) X(UsesClause, ntUses) X(MainUsesClause, ntUses)

// Each listed rule pushes a compound node, whose end position is set after the inherited rule.
#define X(rule, node) \
    void TPasSyntaxTreeBuilder::rule() { OpenCompound(node, INHERITED(rule)); }
QB_COMPOUND_RULES(X)
#undef X

void TPasSyntaxTreeBuilder::AsmStatement()
{
    // An asm block is a statements node marked with the type "asm".
    FStack.PushCompoundSyntaxNode(ntStatements)->SetAttribute(anType, u"asm");
    PopOnExit pop(FStack);
    TpsSimplePasPar::AsmStatement();
    SetCurrentCompoundNodesEndPosition();
}

void TPasSyntaxTreeBuilder::TypeDeclaration()
{
    // The current token, read before the inherited rule runs, names the type.
    std::u16string name = TokenText();
    FStack.PushCompoundSyntaxNode(ntTypeDecl)->SetAttribute(anName, std::move(name));
    PopOnExit pop(FStack);
    TpsSimplePasPar::TypeDeclaration();
    SetCurrentCompoundNodesEndPosition();
}

// ---------------------------------------------------------------------------------------
// Leaf rules

#define QB_VALUED_LEAVES(X) \
    X(AttributeArgumentName, ntName) X(AttributeName, ntName) X(ConstantName, ntName) \
    X(FieldName, ntName) X(FunctionMethodName, ntName) X(ObjectNameOfMethod, ntName) \
    X(ParameterName, ntName) X(VarName, ntName) X(LabelId, ntLabel)

// Each listed rule adds a valued leaf that holds the token's text, such as the name of a field,
// variable or label.
#define X(rule, node) \
    void TPasSyntaxTreeBuilder::rule() { AddValuedLeaf(node, INHERITED(rule)); }
QB_VALUED_LEAVES(X)
#undef X

#define QB_OPERATOR_LEAVES(X) \
    X(AsOp, ntAs) X(AssignOp, ntAssign) X(DotOp, ntDot) X(NotOp, ntNot) \
    X(PointerSymbol, ntDeref) X(RoundOpen, ntRoundOpen) X(RoundClose, ntRoundClose) \
    X(UnaryMinus, ntUnaryMinus)

#define X(rule, node) \
    void TPasSyntaxTreeBuilder::rule() { AddLeaf(node, INHERITED(rule)); }
QB_OPERATOR_LEAVES(X)
#undef X

void TPasSyntaxTreeBuilder::Identifier()
{
    // Token text becomes the identifier's name attribute before the inherited rule advances past
    // it.
    FStack.AddChild(ntIdentifier)->SetAttribute(anName, TokenText());
    TpsSimplePasPar::Identifier();
}

void TPasSyntaxTreeBuilder::StringStatement()
{
    // A string keyword used as a type adds a TYPE node named by its token.
    FStack.AddChild(ntType)->SetAttribute(anName, TokenText());
    TpsSimplePasPar::StringStatement();
}

void TPasSyntaxTreeBuilder::Number()
{
    // The number keeps its source text, such as "$FF" or "1.5e3", and is typed "numeric".
    FStack.AddValuedChild(ntLiteral, TokenText())->SetAttribute(anType, u"numeric");
    TpsSimplePasPar::Number();
}

void TPasSyntaxTreeBuilder::NilToken()
{
    // nil becomes a literal with no value, only its type attribute.
    FStack.AddChild(ntLiteral)->SetAttribute(anType, u"nil");
    TpsSimplePasPar::NilToken();
}

void TPasSyntaxTreeBuilder::StringConstSimple()
{
    // The lexer's token is unquoted, so the literal holds the text itself: 'it''s' is stored as
    // it's.
    FStack.AddValuedChild(ntLiteral, UnquoteString(Lexer().TokenView()));
    TpsSimplePasPar::StringConstSimple();
}

void TPasSyntaxTreeBuilder::UnitId()
{
    // A name part without position. UnitName and UsedUnitName later join these parts with dots and
    // drop them with their collected node.
    FStack.AddChild(ntUnknown, false)->SetAttribute(anName, TokenText());
    TpsSimplePasPar::UnitId();
}

void TPasSyntaxTreeBuilder::RequiresIdentifierId()
{
    // A name part joined by RequiresIdentifier into a package name.
    FStack.AddChild(ntUnknown, false)->SetAttribute(anName, TokenText());
    TpsSimplePasPar::RequiresIdentifierId();
}

void TPasSyntaxTreeBuilder::RecordFieldConstant()
{
    std::u16string name = TokenText();
    // The field node holds the field's name as its value, and the field's constant value is parsed
    // into it.
    FStack.PushValuedNode(ntField, std::move(name))->SetAttribute(anType, u"name");
    PopOnExit pop(FStack);
    TpsSimplePasPar::RecordFieldConstant();
}

void TPasSyntaxTreeBuilder::ExceptionVariable()
{
    // An exception handler's variable becomes a VARIABLE node holding a NAME child.
    FStack.Push(ntVariable);
    PopOnExit pop(FStack);
    FStack.AddValuedChild(ntName, TokenText());
    TpsSimplePasPar::ExceptionVariable();
}

// ---------------------------------------------------------------------------------------
// Annotating rules

void TPasSyntaxTreeBuilder::ClassClass() { Annotate(anClass, u"true", INHERITED(ClassClass)); }
// Marks a class method (class procedure or function) on the method node on top.
void TPasSyntaxTreeBuilder::ClassMethod() { Annotate(anClass, u"true", INHERITED(ClassMethod)); }
void TPasSyntaxTreeBuilder::ClassForward() { Annotate(anForwarded, u"true", INHERITED(ClassForward)); }
void TPasSyntaxTreeBuilder::InterfaceForward() { Annotate(anForwarded, u"true", INHERITED(InterfaceForward)); }
void TPasSyntaxTreeBuilder::ClassFunctionHeading() { Annotate(anKind, u"function", INHERITED(ClassFunctionHeading)); }
void TPasSyntaxTreeBuilder::FunctionHeading() { Annotate(anKind, u"function", INHERITED(FunctionHeading)); }
void TPasSyntaxTreeBuilder::ClassProcedureHeading() { Annotate(anKind, u"procedure", INHERITED(ClassProcedureHeading)); }
void TPasSyntaxTreeBuilder::ProcedureHeading() { Annotate(anKind, u"procedure", INHERITED(ProcedureHeading)); }
// Lowered, so "Constructor" and "CONSTRUCTOR" both give the kind "constructor".
void TPasSyntaxTreeBuilder::MethodKind() { Annotate(anKind, LowerAscii(TokenText()), INHERITED(MethodKind)); }
void TPasSyntaxTreeBuilder::ProcedureProcedureName() { Annotate(anName, TokenText(), INHERITED(ProcedureProcedureName)); }
void TPasSyntaxTreeBuilder::PropertyName() { Annotate(anName, TokenText(), INHERITED(PropertyName)); }
void TPasSyntaxTreeBuilder::DirectiveCalling() { Annotate(anCallingConvention, TokenText(), INHERITED(DirectiveCalling)); }

void TPasSyntaxTreeBuilder::ConstructorName()
{
    // Constructors and destructors take their kind and name directly on the method node on top.
    TSyntaxNode *top = FStack.Peek();
    top->SetAttribute(anKind, u"constructor");
    top->SetAttribute(anName, TokenText());
    TpsSimplePasPar::ConstructorName();
}

void TPasSyntaxTreeBuilder::DestructorName()
{
    // As for constructors: the kind "destructor" and the token's name go on the method node.
    TSyntaxNode *top = FStack.Peek();
    top->SetAttribute(anKind, u"destructor");
    top->SetAttribute(anName, TokenText());
    TpsSimplePasPar::DestructorName();
}

void TPasSyntaxTreeBuilder::DirectiveBinding()
{
    const std::u16string token = TokenText();
    TSyntaxNode *top = FStack.Peek();
    // override, virtual and dynamic keep their spelling as written in the binding attribute.
    // reintroduce, overload and abstract set flags. Any other directive sets nothing.
    if (SameTextAscii(token, u"override") || SameTextAscii(token, u"virtual") ||
        SameTextAscii(token, u"dynamic"))
        top->SetAttribute(anMethodBinding, token);
    else if (SameTextAscii(token, u"reintroduce"))
        top->SetAttribute(anReintroduce, u"true");
    else if (SameTextAscii(token, u"overload"))
        top->SetAttribute(anOverload, u"true");
    else if (SameTextAscii(token, u"abstract"))
        top->SetAttribute(anAbstract, u"true");
    // Runs whether or not the directive set an attribute.
    TpsSimplePasPar::DirectiveBinding();
}

// ---------------------------------------------------------------------------------------
// Operator dispatch

void TPasSyntaxTreeBuilder::AdditiveOperator()
{
    // A token not listed adds no node here, while the multiplicative and relational rules add an
    // UNKNOWN node for one.
    switch (GetTokenID()) {
    case ptPlus: FStack.AddChild(ntAdd); break;
    case ptMinus: FStack.AddChild(ntSub); break;
    case ptOr: FStack.AddChild(ntOr); break;
    case ptXor: FStack.AddChild(ntXor); break;
    default: break;
    }
    TpsSimplePasPar::AdditiveOperator();
}

void TPasSyntaxTreeBuilder::MultiplicativeOperator()
{
    // A token not listed adds an UNKNOWN node, so an operator node is added in every case.
    TSyntaxNodeType node = ntUnknown;
    switch (GetTokenID()) {
    case ptStar: node = ntMul; break;
    case ptSlash: node = ntFDiv; break;
    case ptDiv: node = ntDiv; break;
    case ptMod: node = ntMod; break;
    case ptAnd: node = ntAnd; break;
    case ptShl: node = ntShl; break;
    case ptShr: node = ntShr; break;
    default: break;
    }
    FStack.AddChild(node);
    TpsSimplePasPar::MultiplicativeOperator();
}

void TPasSyntaxTreeBuilder::RelativeOperator()
{
    // In, is and as are compared like the other relational operators, so a source «x is T» gets an
    // IS node among its operands.
    TSyntaxNodeType node = ntUnknown;
    switch (GetTokenID()) {
    case ptEqual: node = ntEqual; break;
    case ptNotEqual: node = ntNotEqual; break;
    case ptLower: node = ntLower; break;
    case ptGreater: node = ntGreater; break;
    case ptLowerEqual: node = ntLowerEqual; break;
    case ptGreaterEqual: node = ntGreaterEqual; break;
    case ptIn: node = ntIn; break;
    case ptIs: node = ntIs; break;
    case ptAs: node = ntAs; break;
    default: break;
    }
    FStack.AddChild(node);
    TpsSimplePasPar::RelativeOperator();
}

void TPasSyntaxTreeBuilder::AccessSpecifier()
{
    const TptTokenKind ex = GetExID();
    // The extended token id tells read from write; any other access specifier opens an UNKNOWN
    // node.
    Open(ex == ptRead ? ntRead : ex == ptWrite ? ntWrite : ntUnknown, INHERITED(AccessSpecifier));
}

// ---------------------------------------------------------------------------------------
// Expressions and the root position

void TPasSyntaxTreeBuilder::Expression()
{
    // Routed through BuildExpressionTree, so the raw operand and operator nodes become one
    // converted EXPRESSION node.
    BuildExpressionTree([this] { CallInheritedExpression(); });
}

void TPasSyntaxTreeBuilder::ConstantExpression()
{
    // Same conversion for constant expressions.
    BuildExpressionTree([this] { CallInheritedConstantExpression(); });
}

void TPasSyntaxTreeBuilder::UnitFile()
{
    // Moves the root from where Run placed it to the unit's first token.
    const TTokenPoint p = Lexer().PosXY();
    TSyntaxNode *root = FStack.Peek();
    root->SetCol(p.X);
    root->SetLine(p.Y);
    TpsSimplePasPar::UnitFile();
}

// ---------------------------------------------------------------------------------------
// Reshaping rules

void TPasSyntaxTreeBuilder::ClassField()
{
    // For «A, B: Integer», the parts are [NAME A, NAME B, TYPE]. A gets a FIELD with a copy of
    // TYPE, and B gets a FIELD with TYPE moved. Any TYPEARGS part goes under the field's type.
    const auto fields = Collect(ntFields, INHERITED(ClassField));
    TSyntaxNode::ChildList parts = fields->ExtractChildren();
    std::unique_ptr<TSyntaxNode> *typeNode = FindPart(parts, ntType);
    std::unique_ptr<TSyntaxNode> *typeArgs = FindPart(parts, ntTypeArgs);
    const std::size_t lastName = LastName(parts);
    // Without any NAME, lastName equals parts.size(), so the loop checks every part and skips them
    // all.
    for (std::size_t i = 0; i <= lastName && i < parts.size(); ++i) {
        if (parts[i]->Typ() != ntName)
            continue;
        const bool lastUse = i == lastName;
        // Pushed without the token position; it takes the position of its name instead.
        TSyntaxNode *field = FStack.Push(ntField, false);
        PopOnExit pop(FStack);
        CopyPosition(*field, *parts[i]);
        field->AddChild(MovedAsCopy(std::move(parts[i])));
        // A type written as a subrange («F: Mon..Fri») leaves no TYPE node behind.
        if (typeNode != nullptr) {
            TSyntaxNode *type = field->AddChild(CopyOrMove(*typeNode, lastUse));
            if (typeArgs != nullptr)
                type->AddChild(CopyOrMove(*typeArgs, lastUse));
        }
    }
}

// Expands each declaration of declarationType into one item per name, pushed under the current
// top. Children of any other type are not carried over and go with the collected node when it is
// freed.
void TPasSyntaxTreeBuilder::ExpandDeclarations(TSyntaxNode &collected,
                                               TSyntaxNodeType declarationType,
                                               TSyntaxNodeType itemType)
{
    for (const auto &declaration : collected.ChildNodes()) {
        if (declaration->Typ() != declarationType)
            continue;
        TSyntaxNode::ChildList parts = declaration->ExtractChildren();
        std::unique_ptr<TSyntaxNode> *typeNode = FindPart(parts, ntType);
        std::unique_ptr<TSyntaxNode> *valueNode = FindPart(parts, ntValue);
        const std::size_t lastName = LastName(parts);
        for (std::size_t i = 0; i <= lastName && i < parts.size(); ++i) {
            if (parts[i]->Typ() != ntName)
                continue;
            const bool lastUse = i == lastName;
            TSyntaxNode *item = FStack.Push(itemType, false);
            PopOnExit pop(FStack);
            CopyPosition(*item, *parts[i]);
            item->AddChild(MovedAsCopy(std::move(parts[i])));
            if (typeNode != nullptr)
                item->AddChild(CopyOrMove(*typeNode, lastUse));
            if (valueNode != nullptr)
                item->AddChild(CopyOrMove(*valueNode, lastUse));
        }
    }
}

void TPasSyntaxTreeBuilder::VarSection()
{
    FStack.Push(ntVariables);
    // Collect pushes its temporary node over the section node and pops it again, so the expanded
    // items land in the section. Each VARIABLES declaration that VarDeclaration opened inside it
    // becomes one VARIABLE per name.
    const auto collected = Collect(ntVariables, INHERITED(VarSection));
    ExpandDeclarations(*collected, ntVariables, ntVariable);
    FStack.Pop();
}

void TPasSyntaxTreeBuilder::ConstSection()
{
    FStack.Push(ntConstants);
    // ConstantDeclaration's CONSTANT nodes are expanded into one CONSTANT per name under the
    // CONSTANTS section.
    const auto collected = Collect(ntConstants, INHERITED(ConstSection));
    ExpandDeclarations(*collected, ntConstant, ntConstant);
    FStack.Pop();
}

void TPasSyntaxTreeBuilder::FormalParameterList()
{
    FStack.Push(ntParameters);
    const auto collected = Collect(ntParameters, INHERITED(FormalParameterList));
    // The groups come from the parameter rules: ConstParameter, VarParameter and OutParameter put
    // "const", "var" or "out" in their kind, while a plain group has none.
    for (const auto &group : collected->ChildNodes()) {
        if (group->Typ() != ntParameters)
            continue;
        const std::u16string_view kind = group->GetAttribute(anKind);
        TSyntaxNode::ChildList parts = group->ExtractChildren();
        std::unique_ptr<TSyntaxNode> *typeNode = FindPart(parts, ntType);
        // A default value is the group's EXPRESSION part. For «const A, B: Integer = 0», both
        // parameters get the kind "const", the type and the default; the last of them gets the
        // moved parts.
        std::unique_ptr<TSyntaxNode> *defaultNode = FindPart(parts, ntExpression);
        const std::size_t lastName = LastName(parts);
        for (std::size_t i = 0; i <= lastName && i < parts.size(); ++i) {
            if (parts[i]->Typ() != ntName)
                continue;
            const bool lastUse = i == lastName;
            TSyntaxNode *parameter = FStack.Push(ntParameter);
            PopOnExit pop(FStack);
            CopyPosition(*parameter, *parts[i]);
            // An empty kind adds no attribute, rather than an empty one.
            if (!kind.empty())
                parameter->SetAttribute(anKind, kind);
            parameter->AddChild(MovedAsCopy(std::move(parts[i])));
            if (typeNode != nullptr)
                parameter->AddChild(CopyOrMove(*typeNode, lastUse));
            if (defaultNode != nullptr)
                parameter->AddChild(CopyOrMove(*defaultNode, lastUse));
        }
    }
    FStack.Pop();
}

void TPasSyntaxTreeBuilder::FunctionProcedureName()
{
    // The name's parts go into this temporary NAME node. It is deleted once its text is on the
    // method.
    TSyntaxNode *nameNode = FStack.Push(ntName);
    std::u16string fullName;
    // The name built so far reaches the routine even when the rule raises. It is set in a
    // handler, not in a destructor, as setting it allocates: running out of memory there is
    // raised like anywhere else instead of ending the process.
    const auto finish = [&] {
        if (FStack.Count() > 0)
            FStack.Pop();
        if (FStack.Count() == 0)
            return;
        TSyntaxNode *method = FStack.Peek();
        method->SetAttribute(anName, fullName);
        method->DeleteChild(nameNode);
    };
    try {
        TpsSimplePasPar::FunctionProcedureName();
        for (const auto &child : nameNode->ChildNodes()) {
            // For example, [NAME TFoo, TYPEPARAMS(T, U), NAME Bar] gives "TFoo<T,U>.Bar": type
            // parameters are written by their TYPE names, and dots separate the other parts.
            if (child->Typ() == ntTypeParams) {
                fullName += u'<';
                bool first = true;
                for (const auto &param : child->ChildNodes()) {
                    if (param->Typ() != ntTypeParam)
                        continue;
                    if (!first)
                        fullName += u',';
                    first = false;
                    if (const TSyntaxNode *type = param->FindNode(ntType))
                        fullName += type->GetAttribute(anName);
                }
                fullName += u'>';
            } else {
                if (!fullName.empty())
                    fullName += u'.';
                if (const TValuedSyntaxNode *valued = child->AsValued())
                    fullName += valued->Value();
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TPasSyntaxTreeBuilder::TypeId()
{
    // The TYPE node is popped on exit, after its children have been folded into its name.
    TSyntaxNode *type = FStack.Push(ntType);
    PopOnExit pop(FStack);
    TpsSimplePasPar::TypeId();

    std::u16string innerName;
    // The first nested TYPE node is unwrapped: its name leads the result, and its children move up
    // into the outer type.
    if (const TSyntaxNode *first = type->FindNode(ntType)) {
        innerName = first->GetAttribute(anName);
        std::unique_ptr<TSyntaxNode> inner = type->ExtractChild(first);
        for (auto &grandchild : inner->ExtractChildren())
            type->AddChild(MovedAsCopy(std::move(grandchild)));
    }
    std::u16string joined;
    const auto &children = type->ChildNodes();
    // Counting down means that deleting child i leaves the lower indices still to be visited
    // unchanged. The names are prepended, so children B then C give "B.C".
    for (std::size_t i = children.size(); i-- > 0;) {
        const TSyntaxNode *child = children[i].get();
        if (child->Typ() != ntType)
            continue;
        std::u16string name(child->GetAttribute(anName));
        joined = joined.empty() ? std::move(name) : std::move(name) + u"." + joined;
        type->DeleteChild(child);
    }
    // For an inner name "A" and other TYPE children "B" and "C", the type is named "A.B.C".
    type->SetAttribute(anName, joined.empty() ? innerName : innerName + u"." + joined);
}

void TPasSyntaxTreeBuilder::TypeParamDecl()
{
    // For «T, U: class», this first TYPEPARAM gets every TYPE and the constraints from the
    // inherited rule.
    TSyntaxNode *first = FStack.Push(ntTypeParam);
    {
        PopOnExit pop(FStack);
        TpsSimplePasPar::TypeParamDecl();
    }
    const TSyntaxNode *constraints = first->FindNode(ntConstraints);
    std::vector<const TSyntaxNode *> moved;
    bool seenFirstType = false;
    for (const auto &child : first->ChildNodes()) {
        if (child->Typ() != ntType)
            continue;
        if (!seenFirstType) {
            seenFirstType = true;
            continue;
        }
        // After the pop, each TYPE after the first gets a sibling TYPEPARAM under the same parent,
        // with its own copies of the TYPE and the constraints.
        TSyntaxNode *param = FStack.Push(ntTypeParam);
        PopOnExit pop(FStack);
        param->AddChild(child->Clone());
        if (constraints != nullptr)
            param->AddChild(constraints->Clone());
        moved.push_back(child.get());
    }
    // The split-off TYPE nodes are deleted only after the loop, since deleting them while walking
    // ChildNodes would disturb the loop over that list.
    for (const TSyntaxNode *node : moved)
        first->DeleteChild(node);
}

void TPasSyntaxTreeBuilder::StringConst()
{
    // Joins the values of all valued children, in order, into one literal typed "string"; children
    // without a value add nothing.
    const auto collected = Collect(ntUnknown, INHERITED(StringConst));
    std::u16string str;
    for (const auto &child : collected->ChildNodes())
        if (const TValuedSyntaxNode *valued = child->AsValued())
            str += valued->Value();
    FStack.AddValuedChild(ntLiteral, std::move(str))->SetAttribute(anType, u"string");
}

void TPasSyntaxTreeBuilder::UnitName()
{
    const auto collected = Collect(ntUnknown, INHERITED(UnitName));
    // Collect has popped its node by now, so the dotted name goes on the enclosing node, such as
    // the unit root.
    FStack.Peek()->SetAttribute(anName, NodeListToString(*collected));
}

void TPasSyntaxTreeBuilder::UsedUnitName()
{
    // Position taken before the name is parsed, so the UNIT node starts at the name's first part.
    const TTokenPoint position = Lexer().PosXY();
    const auto collected = Collect(ntUnit, INHERITED(UsedUnitName));
    TSyntaxNode *unit = FStack.AddChild(ntUnit);
    unit->SetAttribute(anName, NodeListToString(*collected));
    unit->SetCol(position.X);
    unit->SetLine(position.Y);
}

void TPasSyntaxTreeBuilder::RequiresIdentifier()
{
    const auto collected = Collect(ntUnknown, INHERITED(RequiresIdentifier));
    // The joined name of the required package becomes a PACKAGE node.
    FStack.AddChild(ntPackage)->SetAttribute(anName, NodeListToString(*collected));
}

void TPasSyntaxTreeBuilder::MainUsedUnitStatement()
{
    TSyntaxNode *unit = FStack.Push(ntUnit);
    PopOnExit pop(FStack);
    TpsSimplePasPar::MainUsedUnitStatement();
    // The inner UNIT node from UsedUnitName gives its name to this outer one and is deleted.
    if (const TSyntaxNode *inner = unit->FindNode(ntUnit)) {
        unit->SetAttribute(anName, inner->GetAttribute(anName));
        unit->DeleteChild(inner);
    }
    // When the expression holds a literal (the «in 'path'» part), its value becomes the unit's
    // path attribute and the literal leaves the expression; the expression node itself stays.
    if (TSyntaxNode *expression = unit->FindNode(ntExpression)) {
        if (const TSyntaxNode *literal = expression->FindNode(ntLiteral)) {
            if (const TValuedSyntaxNode *valued = literal->AsValued()) {
                unit->SetAttribute(anPath, valued->Value());
                expression->DeleteChild(literal);
            }
        }
    }
}

void TPasSyntaxTreeBuilder::SimpleStatement()
{
    const TTokenPoint position = Lexer().PosXY();
    const auto collected = Collect(ntStatement, INHERITED(SimpleStatement));
    const auto &nodes = collected->ChildNodes();
    // A statement that collected no nodes adds nothing to the tree.
    if (nodes.empty())
        return;

    const auto assign = std::find_if(nodes.begin(), nodes.end(),
                                     [](const auto &n) { return n->Typ() == ntAssign; });
    // Without an assignment, the whole statement is converted into a CALL node placed at the
    // statement's first token.
    if (assign == nodes.end()) {
        TSyntaxNode *call = FStack.Push(ntCall, false);
        PopOnExit pop(FStack);
        call->SetCol(position.X);
        call->SetLine(position.Y);
        TExpressionTools::RawNodeListToTree(collected.get(), collected->ExtractChildren(), *call);
        return;
    }

    TSyntaxNode *assignNode = FStack.Push(ntAssign, false);
    PopOnExit pop(FStack);
    assignNode->SetCol(position.X);
    assignNode->SetLine(position.Y);
    // For [x, :=, 1], assignAt is 1: right gets [1], and the resize keeps [x], dropping the
    // assignment token and the moved-out slots.
    const std::size_t assignAt = static_cast<std::size_t>(assign - nodes.begin());
    TSyntaxNode::ChildList left = collected->ExtractChildren();
    TSyntaxNode::ChildList right;
    for (std::size_t i = assignAt + 1; i < left.size(); ++i)
        right.push_back(std::move(left[i]));
    left.resize(assignAt);
    // The grammar reports an assignment without a value at the token in its place; a side
    // still empty here is reported the same way (the handler raises) instead of reaching the
    // conversion as an empty list.
    if (left.empty() || right.empty())
        OperandExpected();
    // LHS and RHS nodes take the positions of their first raw node, and each side is converted
    // into its own expression tree.
    TSyntaxNode *lhs = FStack.AddChild(ntLHS, false);
    CopyPosition(*lhs, *left.front());
    TExpressionTools::RawNodeListToTree(collected.get(), std::move(left), *lhs);
    TSyntaxNode *rhs = FStack.AddChild(ntRHS, false);
    CopyPosition(*rhs, *right.front());
    TExpressionTools::RawNodeListToTree(collected.get(), std::move(right), *rhs);
}

} // namespace pas
