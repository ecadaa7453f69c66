/*
 * Compiles Pascal module text into a flat list of closures and runs them later. TScriptCompiler
 * keeps the registrations (types, variables bound to host storage, functions declared by heading)
 * and the module lines. CompileProgram prefixes each module with a program heading, parses it, and
 * lets a TModuleCompiler walk the tree, resolve identifiers case-insensitively, check types and
 * build closures. Errors of every stage gather in one list; a TCompileFailure unwinds only the
 * statement being compiled. The interpreter receives the statements only when that list is empty,
 * and TScriptInterpreter::Run executes them in order, prefixing run-time errors with the
 * statement's place.
 */
#include "ScriptEngine.h"

#include "PasParser.Builder.h"
#include "PasParser.Thread.h"

#include <QMetaProperty>
#include <QObject>
#include <optional>

namespace {

using pas::TSyntaxNode;

// A module is parsed as the body of a program whose heading stands on a line of its own
// before the module's first line, so every position is one line further down.
const QString ProgramHeading = QStringLiteral("program ScriptModule;\n");
constexpr int HeadingLines = 1;

std::u16string ToU16(const QString &text)
{
    // Reinterprets the QString's UTF-16 buffer as char16_t and copies exactly size() code units
    // into the result.
    return {reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString FromU16(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString NodeName(const TSyntaxNode &node)
{
    return QString::fromLatin1(pas::SyntaxNodeName(node.Typ()).data(),
                               static_cast<qsizetype>(pas::SyntaxNodeName(node.Typ()).size()));
}

// A failure of the statement being compiled; the compiler records it and goes on with the
// next statement.
struct TCompileFailure {
    // Module-relative when built by Fail; when built by Parse it still counts the lines of the
    // whole parsed text, and the catcher adjusts it.
    int Line;
    int Col;
    QString Text;
};

// Never returns, so compile functions whose value-returning paths end in Fail need no return after
// it.
[[noreturn]] void Fail(const TSyntaxNode &node, const QString &text)
{
    throw TCompileFailure{node.Line() - HeadingLines, node.Col(), text};
}

QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Parses a text and hands back the tree; a syntax error becomes a failure at its place.
std::unique_ptr<TSyntaxNode> Parse(const QString &text)
{
    // A failure is stored and rethrown only after RunWithLargeStack returns, so no exception has
    // to cross that call.
    std::unique_ptr<TSyntaxNode> tree;
    std::optional<TCompileFailure> failure;
    // Nested input recurses deeply; the parse gets a stack of its own.
    pas::RunWithLargeStack([&] {
        try {
            pas::TPasSyntaxTreeBuilder builder;
            // The temporary u16string from ToU16 lives to the end of this full expression, so the
            // view stays valid for the whole Run.
            tree = builder.Run(std::u16string_view(ToU16(text)));
        } catch (const pas::EParserException &e) {
            failure = TCompileFailure{e.Line(), e.Col(), QStringLiteral("Syntax error: ") + FromU16(e.Message())};
        } catch (const pas::ESyntaxError &e) {
            // PosXY's Y is the line and X the column, the reverse of the field order in
            // TCompileFailure.
            failure = TCompileFailure{e.PosXY().Y, e.PosXY().X, QStringLiteral("Syntax error: ") + FromU16(e.Message())};
        }
    });
    if (failure)
        throw *failure;
    return tree;
}

} // namespace

// A type is either the built-in string (no meta-object) or a registered class type.
struct TScriptCompiler::TType {
    QString Name;
    // nullptr for the string type.
    const QMetaObject *Meta = nullptr;

    bool IsString() const { return Meta == nullptr; }
    // A value of type from fits a place of this type.
    bool Accepts(const TType &from) const
    {
        // Strings and objects never convert into each other; between classes, a QPushButton value
        // fits a QWidget place, but not the other way round.
        if (IsString() || from.IsString())
            return IsString() && from.IsString();
        return from.Meta->inherits(Meta);
    }
};

// Get and Set read and write the host storage; compiled statements copy these functions, so they
// do not refer back to the compiler.
struct TScriptCompiler::TVariable {
    QString Name;
    TType Type;
    std::function<TScriptValue()> Get;
    std::function<void(const TScriptValue &)> Set;
};

// Parameter and result types are copies of the registered types, taken when the heading is
// registered.
struct TScriptCompiler::TFunction {
    QString Name;
    std::vector<TType> Parameters;
    TType Result;
    THostFunction Function;
};

struct TScriptCompiler::TModule {
    QString Name;
    QStringList Lines;
};

// Statements of all modules, flattened in module order; Where is the "Module ..., line ..., column
// ...: " prefix that Run puts on run-time errors.
class TScriptProgram {
public:
    struct TStatement {
        QString Where;
        std::function<void()> Run;
    };
    std::vector<TStatement> Statements;
};

namespace {

using TType = TScriptCompiler::TType;
using TVariable = TScriptCompiler::TVariable;
using TFunction = TScriptCompiler::TFunction;

// Type is fixed at compile time; Eval computes the value each time the statement runs.
struct TExpression {
    TType Type;
    std::function<TScriptValue()> Eval;
};

// Compiles the statements of one module against the registrations.
class TModuleCompiler {
public:
    // Holds references to the compiler's variable and function lists, so it must not outlive them;
    // CompileProgram makes one per module.
    TModuleCompiler(const QString &module, const std::vector<std::unique_ptr<TVariable>> &variables,
                    const std::vector<std::unique_ptr<TFunction>> &functions)
        : FModule(module), FVariables(variables), FFunctions(functions)
    {
    }

    QString Where(int line, int col) const
    {
        return QStringLiteral("Module %1, line %2, column %3: ").arg(Quoted(FModule)).arg(line).arg(col);
    }

    // The module's main block, statement by statement; a failing statement is recorded and
    // the others are still checked.
    void CompileModule(const TSyntaxNode &root, std::vector<TScriptProgram::TStatement> &out, QStringList &errors)
    {
        // The first statements block is the main block; every other child, including a second
        // block, is reported as not supported while compilation goes on.
        const TSyntaxNode *body = nullptr;
        for (const auto &child : root.ChildNodes()) {
            if (child->Typ() == pas::ntStatements && !body) {
                body = child.get();
                continue;
            }
            errors << Where(child->Line() - HeadingLines, child->Col())
                          + QStringLiteral("Not supported: %1; a module holds only its main block").arg(NodeName(*child));
        }
        if (!body) {
            errors << Where(1, 1) + QStringLiteral("The module has no main block (\"begin\" ... \"end.\")");
            return;
        }
        CompileStatements(*body, out, errors);
    }

private:
    // Nested blocks are flattened into the same list; each statement has its own try, so one
    // failure is recorded and the following statements are still checked.
    void CompileStatements(const TSyntaxNode &block, std::vector<TScriptProgram::TStatement> &out, QStringList &errors)
    {
        for (const auto &statement : block.ChildNodes()) {
            if (statement->Typ() == pas::ntStatements) {
                CompileStatements(*statement, out, errors);
                continue;
            }
            try {
                if (auto run = CompileStatement(*statement))
                    out.push_back({Where(statement->Line() - HeadingLines, statement->Col()), std::move(run)});
            } catch (const TCompileFailure &failure) {
                errors << Where(failure.Line, failure.Col) + failure.Text;
            }
        }
    }

    // An empty statement yields an empty function, which CompileStatements leaves out of the
    // program.
    std::function<void()> CompileStatement(const TSyntaxNode &statement)
    {
        switch (statement.Typ()) {
        case pas::ntEmptyStatement:
            return {};
        case pas::ntAssign:
            return CompileAssignment(statement);
        default:
            Fail(statement, QStringLiteral("Not supported: %1 statement").arg(NodeName(statement)));
        }
    }

    // Callers use this where the language allows exactly one child; any other count is reported as
    // an unsupported form of that node.
    static const TSyntaxNode &OnlyChild(const TSyntaxNode &node)
    {
        if (node.ChildNodes().size() != 1)
            Fail(node, QStringLiteral("Not supported: %1 of this form").arg(NodeName(node)));
        return *node.ChildNodes().front();
    }

    std::function<void()> CompileAssignment(const TSyntaxNode &assign)
    {
        const TSyntaxNode *lhs = assign.FindNode(pas::ntLHS);
        const TSyntaxNode *rhs = assign.FindNode(pas::ntRHS);
        if (!lhs || !rhs)
            Fail(assign, QStringLiteral("Not supported: assignment of this form"));
        // The right side is compiled before the target, so if both are wrong only the right side's
        // error is reported for this statement.
        const TExpression value = CompileExpression(OnlyChild(*rhs));
        const TSyntaxNode &target = OnlyChild(*lhs);

        if (target.Typ() == pas::ntIdentifier) {
            const QString name = FromU16(target.GetAttribute(pas::anName));
            // A name is looked up among variables first; only if none matches does the function
            // lookup give the more precise error.
            const TVariable *variable = FindVariable(name);
            if (!variable) {
                if (FindFunction(name))
                    Fail(target, QStringLiteral("Cannot assign to the function %1").arg(Quoted(name)));
                Fail(target, QStringLiteral("Undeclared identifier %1").arg(Quoted(name)));
            }
            CheckAssignable(target, variable->Type, value.Type);
            return [set = variable->Set, eval = value.Eval] { set(eval()); };
        }
        // Only string properties can be assigned; an object-typed target passes the type check and
        // is then rejected.
        if (target.Typ() == pas::ntDot) {
            const auto [object, property] = CompileMember(target);
            if (!property.isWritable())
                Fail(target, QStringLiteral("The property %1 cannot be written").arg(Quoted(QString::fromLatin1(property.name()))));
            const TType type = PropertyType(target, property);
            CheckAssignable(target, type, value.Type);
            if (!type.IsString())
                Fail(target, QStringLiteral("Not supported: assigning an object to a property"));
            // At run time the object is evaluated first, then the value, then the property is
            // written; a nil object raises an error before the value is evaluated.
            return [eval = object.Eval, property, value = value.Eval] {
                QObject *instance = NonNil(eval());
                const TScriptValue assigned = value();
                // The get cannot fail here, because the type check above made the value a string.
                if (!property.write(instance, std::get<QString>(assigned)))
                    throw EScriptError(QStringLiteral("The property %1 was not written").arg(Quoted(QString::fromLatin1(property.name()))));
            };
        }
        Fail(target, QStringLiteral("Not supported: assignment to a %1").arg(NodeName(target)));
    }

    static void CheckAssignable(const TSyntaxNode &at, const TType &target, const TType &value)
    {
        if (!target.Accepts(value))
            Fail(at, QStringLiteral("Incompatible types: %1 and %2").arg(Quoted(target.Name), Quoted(value.Name)));
    }

    // Turns a nil object into a run-time error, for both property reads and writes.
    static QObject *NonNil(const TScriptValue &value)
    {
        QObject *object = std::get<QObject *>(value);
        if (!object)
            throw EScriptError(QStringLiteral("The object is nil"));
        return object;
    }

    // An operand the language lacks is reported where its expression begins (the node of a
    // literal stands after it).
    TExpression CompileExpression(const TSyntaxNode &node, const TSyntaxNode *expression = nullptr)
    {
        switch (node.Typ()) {
        case pas::ntExpression:
            return CompileExpression(OnlyChild(node), &node);
        case pas::ntIdentifier: {
            const QString name = FromU16(node.GetAttribute(pas::anName));
            // Variables are searched before functions, so a variable hides a function of the same
            // name in expressions, while CompileCall looks functions up first.
            if (const TVariable *variable = FindVariable(name))
                return {variable->Type, variable->Get};
            if (const TFunction *function = FindFunction(name)) {
                if (!function->Parameters.empty())
                    Fail(node, QStringLiteral("Not enough actual parameters for %1").arg(Quoted(function->Name)));
                // A function with no parameters named without parentheses is called with an empty
                // argument list on every evaluation.
                return {function->Result, [fn = function->Function] { return fn({}); }};
            }
            Fail(node, QStringLiteral("Undeclared identifier %1").arg(Quoted(name)));
        }
        case pas::ntCall:
            return CompileCall(node);
        case pas::ntDot: {
            const auto [object, property] = CompileMember(node);
            const TType type = PropertyType(node, property);
            // The read is converted to a QString or a QObject pointer according to the property
            // type decided at compile time.
            return {type, [eval = object.Eval, property, isString = type.IsString()]() -> TScriptValue {
                        const QVariant read = property.read(NonNil(eval()));
                        if (isString)
                            return read.toString();
                        return read.value<QObject *>();
                    }};
        }
        default:
            Fail(expression ? *expression : node, QStringLiteral("Not supported: %1").arg(NodeName(node)));
        }
    }

    TExpression CompileCall(const TSyntaxNode &call)
    {
        const auto &parts = call.ChildNodes();
        // Accepted forms are a callee identifier alone or followed by one argument list.
        if (parts.empty() || parts.size() > 2 || parts.front()->Typ() != pas::ntIdentifier)
            Fail(call, QStringLiteral("Not supported: a call of this form"));
        const TSyntaxNode &callee = *parts.front();
        const QString name = FromU16(callee.GetAttribute(pas::anName));
        const TFunction *function = FindFunction(name);
        if (!function) {
            if (FindVariable(name))
                Fail(callee, QStringLiteral("%1 is not a function").arg(Quoted(name)));
            Fail(callee, QStringLiteral("Undeclared identifier %1").arg(Quoted(name)));
        }
        std::vector<std::function<TScriptValue()>> arguments;
        if (parts.size() == 2) {
            if (parts[1]->Typ() != pas::ntExpressions)
                Fail(*parts[1], QStringLiteral("Not supported: %1 in a call").arg(NodeName(*parts[1])));
            for (const auto &argument : parts[1]->ChildNodes()) {
                const std::size_t index = arguments.size();
                // Each argument is counted before it is compiled: a one-parameter function called
                // with two arguments fails at the second argument without compiling it.
                if (index >= function->Parameters.size())
                    Fail(*argument, QStringLiteral("Too many actual parameters for %1").arg(Quoted(function->Name)));
                const TExpression compiled = CompileExpression(*argument);
                CheckAssignable(*argument, function->Parameters[index], compiled.Type);
                arguments.push_back(compiled.Eval);
            }
        }
        // Also covers a call with no argument list to a function that has parameters.
        if (arguments.size() < function->Parameters.size())
            Fail(call, QStringLiteral("Not enough actual parameters for %1").arg(Quoted(function->Name)));
        // At run time the arguments are evaluated left to right, all before the host function is
        // called.
        return {function->Result, [fn = function->Function, arguments, name = function->Name] {
                    std::vector<TScriptValue> values;
                    values.reserve(arguments.size());
                    for (const auto &argument : arguments)
                        values.push_back(argument());
                    // EScriptError passes through unchanged; other std::exception types are
                    // rewrapped with the function's name; anything else propagates as thrown.
                    try {
                        return fn(values);
                    } catch (const EScriptError &) {
                        throw;
                    } catch (const std::exception &e) {
                        throw EScriptError(QStringLiteral("%1 failed: %2").arg(Quoted(name), QString::fromUtf8(e.what())));
                    }
                }};
    }

    struct TMember {
        TExpression Object;
        QMetaProperty Property;
    };

    // Resolves "Object.Name": the left side is compiled first, and must be an object type, before
    // the property is searched.
    TMember CompileMember(const TSyntaxNode &dot)
    {
        const auto &parts = dot.ChildNodes();
        if (parts.size() != 2 || parts[1]->Typ() != pas::ntIdentifier)
            Fail(dot, QStringLiteral("Not supported: a member access of this form"));
        TExpression object = CompileExpression(*parts[0]);
        const QString name = FromU16(parts[1]->GetAttribute(pas::anName));
        if (object.Type.IsString())
            Fail(*parts[1], QStringLiteral("A string has no member %1").arg(Quoted(name)));
        const QMetaObject &meta = *object.Type.Meta;
        // Matching ignores case and takes the first property in the meta-object's order, which
        // counts inherited properties too.
        for (int i = 0; i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            if (QString::fromLatin1(property.name()).compare(name, Qt::CaseInsensitive) == 0)
                return {std::move(object), property};
        }
        Fail(*parts[1], QStringLiteral("%1 has no property %2").arg(Quoted(object.Type.Name), Quoted(name)));
    }

    // Only QString properties and pointers to QObject classes with a known meta-object are usable;
    // anything else fails at the member access.
    static TType PropertyType(const TSyntaxNode &at, const QMetaProperty &property)
    {
        const QMetaType type = property.metaType();
        if (type.id() == QMetaType::QString)
            return {TScriptCompiler::StringTypeName(), nullptr};
        if ((type.flags() & QMetaType::PointerToQObject) && type.metaObject())
            return {QString::fromLatin1(type.metaObject()->className()), type.metaObject()};
        Fail(at, QStringLiteral("Not supported: the property %1 of type %2")
                     .arg(Quoted(QString::fromLatin1(property.name())), Quoted(QString::fromLatin1(type.name()))));
    }

    // Linear case-insensitive search; the first match wins.
    const TVariable *FindVariable(const QString &name) const
    {
        for (const auto &variable : FVariables)
            if (variable->Name.compare(name, Qt::CaseInsensitive) == 0)
                return variable.get();
        return nullptr;
    }

    const TFunction *FindFunction(const QString &name) const
    {
        for (const auto &function : FFunctions)
            if (function->Name.compare(name, Qt::CaseInsensitive) == 0)
                return function.get();
        return nullptr;
    }

    QString FModule;
    const std::vector<std::unique_ptr<TVariable>> &FVariables;
    const std::vector<std::unique_ptr<TFunction>> &FFunctions;
};

} // namespace

TScriptInterpreter::TScriptInterpreter() = default;
TScriptInterpreter::~TScriptInterpreter() = default;

void TScriptInterpreter::Run()
{
    // Covers an interpreter that was never compiled into and one whose last compilation failed,
    // since CompileProgram clears the program first.
    if (!FProgram)
        throw EScriptError(QStringLiteral("There is no compiled program to run"));
    for (const TScriptProgram::TStatement &statement : FProgram->Statements) {
        try {
            statement.Run();
        } catch (const EScriptError &e) {
            // Only EScriptError gets the statement's place; other exceptions pass through
            // unwrapped, and effects of earlier statements stay.
            throw EScriptError(statement.Where + e.Message());
        }
    }
}

TScriptCompiler::TScriptCompiler()
{
    // Reset installs the built-in string type, so it exists before any registration.
    Reset();
}
TScriptCompiler::~TScriptCompiler() = default;

void TScriptCompiler::Reset()
{
    FLanguages.clear();
    FTypes.clear();
    FVariables.clear();
    FFunctions.clear();
    FModules.clear();
    FErrors.clear();
    // The string type is registered under StringTypeName, so headings may write "string" in any
    // case, and registering a class named String is reported as a duplicate.
    FTypes.push_back(std::make_unique<TType>(TType{StringTypeName(), nullptr}));
}

void TScriptCompiler::RegisterLanguage(const TScriptPascalLanguage &language)
{
    // Language names are kept once, compared without case.
    if (!FLanguages.contains(language.LanguageName(), Qt::CaseInsensitive))
        FLanguages << language.LanguageName();
}

void TScriptCompiler::AddModule(const QString &name, const QString &languageName)
{
    // The language is checked first, so a module in an unregistered language gets only that error
    // even if its name is taken.
    if (!FLanguages.contains(languageName, Qt::CaseInsensitive))
        FErrors << QStringLiteral("The language %1 of module %2 is not registered").arg(Quoted(languageName), Quoted(name));
    else if (FindModule(name))
        FErrors << QStringLiteral("Duplicate module %1").arg(Quoted(name));
    else
        FModules.push_back(std::make_unique<TModule>(TModule{name, {}}));
}

TScriptCompiler::TModule *TScriptCompiler::FindModule(const QString &name)
{
    // Module names are compared exactly, unlike types and identifiers: "Main" and "main" are two
    // modules.
    for (const auto &module : FModules)
        if (module->Name == name)
            return module.get();
    return nullptr;
}

const TScriptCompiler::TType *TScriptCompiler::FindType(const QString &name) const
{
    for (const auto &type : FTypes)
        if (type->Name.compare(name, Qt::CaseInsensitive) == 0)
            return type.get();
    return nullptr;
}

void TScriptCompiler::RegisterClassType(const QString &name, const QMetaObject &metaObject)
{
    if (FindType(name))
        FErrors << QStringLiteral("Duplicate type %1").arg(Quoted(name));
    else
        FTypes.push_back(std::make_unique<TType>(TType{name, &metaObject}));
}

void TScriptCompiler::AddVariable(const QString &name, const QString &typeName, std::function<TScriptValue()> get,
                                  std::function<void(const TScriptValue &)> set)
{
    // An unknown type is reported before any duplicate check, and nothing is stored.
    const TType *type = FindType(typeName);
    if (!type) {
        FErrors << QStringLiteral("Unknown type %1 of variable %2").arg(Quoted(typeName), Quoted(name));
        return;
    }
    for (const auto &variable : FVariables)
        if (variable->Name.compare(name, Qt::CaseInsensitive) == 0) {
            FErrors << QStringLiteral("Duplicate identifier %1").arg(Quoted(name));
            return;
        }
    // The type is copied into the variable, so the variable does not point into FTypes.
    FVariables.push_back(std::make_unique<TVariable>(TVariable{name, *type, std::move(get), std::move(set)}));
}

void TScriptCompiler::RegisterVariable(const QString &name, const QString &typeName, QString *address)
{
    const TType *type = FindType(typeName);
    // An unknown type name passes this check and is reported by AddVariable.
    if (type && !type->IsString()) {
        FErrors << QStringLiteral("The variable %1 is bound to a string but declared as %2").arg(Quoted(name), Quoted(typeName));
        return;
    }
    AddVariable(name, typeName, [address] { return TScriptValue(*address); },
                [address](const TScriptValue &value) { *address = std::get<QString>(value); });
}

void TScriptCompiler::RegisterVariable(const QString &name, const QString &typeName, QObject **address)
{
    const TType *type = FindType(typeName);
    if (type && type->IsString()) {
        FErrors << QStringLiteral("The variable %1 is bound to an object but declared as %2").arg(Quoted(name), Quoted(typeName));
        return;
    }
    // Null only when the type is unknown, and then AddVariable rejects the variable before the
    // getter could ever run.
    const QMetaObject *meta = type ? type->Meta : nullptr;
    AddVariable(
        name, typeName,
        [address, meta, name]() -> TScriptValue {
            QObject *object = *address;
            // The host may have bound an object of another class than it declared.
            if (object && !object->metaObject()->inherits(meta))
                throw EScriptError(QStringLiteral("The variable %1 holds an object of class %2")
                                       .arg(Quoted(name), Quoted(QString::fromLatin1(object->metaObject()->className()))));
            return object;
        },
        [address](const TScriptValue &value) { *address = std::get<QObject *>(value); });
}

void TScriptCompiler::RegisterHeader(const QString &header, THostFunction function)
{
    const QString failed = QStringLiteral("Cannot register the heading %1: ").arg(Quoted(header));
    std::unique_ptr<TSyntaxNode> tree;
    try {
        // The heading is wrapped in a unit's interface section so the parser accepts a lone
        // declaration; a syntax error is reported by its text only, without a position.
        tree = Parse(QStringLiteral("unit ScriptHeadings; interface\n") + header + QStringLiteral("\nimplementation end."));
    } catch (const TCompileFailure &failure) {
        FErrors << failed + failure.Text;
        return;
    }
    const TSyntaxNode *section = tree->FindNode(pas::ntInterface);
    // The interface must hold exactly one method node, so two headings in one call are refused.
    if (!section || section->ChildNodes().size() != 1 || section->ChildNodes().front()->Typ() != pas::ntMethod) {
        FErrors << failed + QStringLiteral("it must declare one function");
        return;
    }
    const TSyntaxNode &method = *section->ChildNodes().front();
    if (method.GetAttribute(pas::anKind) != u"function") {
        FErrors << failed + QStringLiteral("only functions are supported");
        return;
    }
    auto declared = std::make_unique<TFunction>();
    declared->Name = FromU16(method.GetAttribute(pas::anName));
    declared->Function = std::move(function);
    const auto typeOf = [&](const TSyntaxNode *holder) -> const TType * {
        const TSyntaxNode *type = holder ? holder->FindNode(pas::ntType) : nullptr;
        return type ? FindType(FromU16(type->GetAttribute(pas::anName))) : nullptr;
    };
    if (const TSyntaxNode *parameters = method.FindNode(pas::ntParameters)) {
        for (const auto &parameter : parameters->ChildNodes()) {
            const std::u16string_view kind = parameter->GetAttribute(pas::anKind);
            // An empty kind is a value parameter; besides that only const is taken.
            if (!kind.empty() && kind != u"const") {
                FErrors << failed + QStringLiteral("%1 parameters are not supported").arg(FromU16(kind));
                return;
            }
            // Types are resolved among those registered so far, so class types must be registered
            // before headings that use them.
            const TType *type = typeOf(parameter.get());
            if (!type) {
                FErrors << failed + QStringLiteral("a parameter has no registered type");
                return;
            }
            declared->Parameters.push_back(*type);
        }
    }
    const TType *result = typeOf(method.FindNode(pas::ntReturnType));
    if (!result) {
        FErrors << failed + QStringLiteral("the result has no registered type");
        return;
    }
    declared->Result = *result;
    // Duplicates are checked only among functions, after the whole heading has been checked, so a
    // heading's own errors come first.
    for (const auto &existing : FFunctions)
        if (existing->Name.compare(declared->Name, Qt::CaseInsensitive) == 0) {
            FErrors << QStringLiteral("Duplicate identifier %1").arg(Quoted(declared->Name));
            return;
        }
    FFunctions.push_back(std::move(declared));
}

void TScriptCompiler::AddCode(const QString &moduleName, const QString &line)
{
    // Each call adds one line; they are joined with line breaks, so the nth call's text is line n
    // of the module in error messages.
    if (TModule *module = FindModule(moduleName))
        module->Lines << line;
    else
        FErrors << QStringLiteral("Unknown module %1").arg(Quoted(moduleName));
}

bool TScriptCompiler::CompileProgram(TScriptInterpreter &interpreter)
{
    // Clearing first means a failed compilation leaves the interpreter with nothing to run.
    interpreter.FProgram.reset();
    // FErrors is not cleared here, so earlier registration errors also make this call fail, and
    // errors pile up over repeated calls until Reset.
    if (FModules.empty())
        FErrors << QStringLiteral("There is no module to compile");
    auto program = std::make_unique<TScriptProgram>();
    for (const auto &module : FModules) {
        TModuleCompiler compiler(module->Name, FVariables, FFunctions);
        try {
            const std::unique_ptr<TSyntaxNode> tree = Parse(ProgramHeading + module->Lines.join(QLatin1Char('\n')));
            compiler.CompileModule(*tree, program->Statements, FErrors);
        } catch (const TCompileFailure &failure) {
            // Only parse failures reach this catch, and their lines still count the program
            // heading; statement failures are caught inside CompileModule.
            FErrors << compiler.Where(failure.Line - HeadingLines, failure.Col) + failure.Text;
        }
    }
    if (!FErrors.isEmpty())
        return false;
    interpreter.FProgram = std::move(program);
    return true;
}
