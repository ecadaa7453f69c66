#pragma once
// A small script engine for Pascal programs that glue host functions and host objects
// together. A module holds a main block, "begin", statements, "end.". The language is the
// part of Pascal that such glue needs, and no more:
//   - assignments to variables and to writable properties;
//   - nested begin ... end blocks and empty statements;
//   - expressions: variables, calls of registered host functions, and property reads
//     ("Memo1.Lines.Text").
// Values are strings or host objects. The host registers class types (a Qt meta-object: the
// script sees its Q_PROPERTY properties of string or object type), variables bound to host
// storage, and functions by their Pascal heading. Anything outside that part of the language
// is a compile error that names what it met and where.
//
// The compiler collects every error it finds (registration, syntax and meaning) with module,
// line and column; a failed compilation leaves nothing to run. Run-time failures raise
// EScriptError.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

class QObject;
struct QMetaObject;

class EScriptError : public std::runtime_error {
public:
    explicit EScriptError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// A string, or a host object (nullptr is nil).
using TScriptValue = std::variant<QString, QObject *>;
// A host function gets its arguments in the order of its heading, already checked against the
// heading's types; it returns a value of its result type. What it throws ends the run.
using THostFunction = std::function<TScriptValue(const std::vector<TScriptValue> &arguments)>;

class TScriptPascalLanguage {
public:
    QString LanguageName() const { return QStringLiteral("Pascal"); }
};

class TScriptProgram;

class TScriptInterpreter {
public:
    TScriptInterpreter();
    ~TScriptInterpreter();
    TScriptInterpreter(const TScriptInterpreter &) = delete;
    TScriptInterpreter &operator=(const TScriptInterpreter &) = delete;

    bool HasProgram() const { return FProgram != nullptr; }
    // Runs the modules in the order they were added. Throws EScriptError when nothing was
    // compiled or a statement fails; statements before the failing one keep their effect.
    void Run();

private:
    friend class TScriptCompiler;
    std::unique_ptr<TScriptProgram> FProgram;
};

class TScriptCompiler {
public:
    // The name of the built-in string type.
    static QString StringTypeName() { return QStringLiteral("String"); }

    TScriptCompiler();
    ~TScriptCompiler();
    TScriptCompiler(const TScriptCompiler &) = delete;
    TScriptCompiler &operator=(const TScriptCompiler &) = delete;

    // Forgets every registration, module and error.
    void Reset();
    void RegisterLanguage(const TScriptPascalLanguage &language);
    // A module in a registered language; its code comes from AddCode.
    void AddModule(const QString &name, const QString &languageName);
    // A class type whose instances are objects of that meta-object (or of a class derived
    // from it).
    void RegisterClassType(const QString &name, const QMetaObject &metaObject);
    // A variable of a registered type bound to host storage that outlives the run.
    void RegisterVariable(const QString &name, const QString &typeName, QString *address);
    void RegisterVariable(const QString &name, const QString &typeName, QObject **address);
    // A host function declared by its Pascal heading, as in
    // "function UpperCase(const S: string): string;". Value and const parameters of
    // registered types are taken.
    void RegisterHeader(const QString &header, THostFunction function);
    void AddCode(const QString &moduleName, const QString &line);

    // Compiles every module for the interpreter; True when there was no error. The
    // interpreter keeps what it needs and may outlive the compiler.
    bool CompileProgram(TScriptInterpreter &interpreter);
    int ErrorCount() const { return static_cast<int>(FErrors.size()); }
    QString ErrorMessage(int index) const { return FErrors.at(static_cast<std::size_t>(index)); }

    struct TType;
    struct TVariable;
    struct TFunction;
    struct TModule;

private:
    const TType *FindType(const QString &name) const;
    void AddVariable(const QString &name, const QString &typeName, std::function<TScriptValue()> get,
                     std::function<void(const TScriptValue &)> set);
    TModule *FindModule(const QString &name);

    QStringList FLanguages;
    std::vector<std::unique_ptr<TType>> FTypes;
    std::vector<std::unique_ptr<TVariable>> FVariables;
    std::vector<std::unique_ptr<TFunction>> FFunctions;
    std::vector<std::unique_ptr<TModule>> FModules;
    QStringList FErrors;
};
