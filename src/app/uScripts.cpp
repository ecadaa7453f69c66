/*
 * Runs a Pascal script through the script engine with an editor exposed as the script variable
 * "Memo1", whose "Lines.Text" property reads and replaces the editor's whole text. RunMemoScript
 * sets up the compiler in order: reset, language, module, then class, variables and host
 * functions, then the code lines. It then compiles and runs the script, or reports each compile
 * error. The registered variables are locals of RunMemoScript, so the script only ever runs inside
 * that call.
 */
#include "uScripts.h"

#include "CodeEditor.h"
#include "Prompter.h"
#include "ScriptEngine.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>

namespace {

// The editor's lines as the script sees them: "Text" reads every line followed by a line
// feed and writes a text split at its line breaks, a final break adding no empty line.
class TScriptLines : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TScriptLines(TCodeEditor &editor) : FEditor(&editor) {}

    // Once the editor is destroyed the pointer is null and the script reads empty text.
    QString Text() const { return FEditor ? GetMemoText(*FEditor) : QString(); }

    void SetText(const QString &text)
    {
        if (!FEditor)
            throw EScriptError(QStringLiteral("The editor is gone"));
        if (FEditor->isReadOnly())
            throw EScriptError(QStringLiteral("The editor is read-only"));
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        // For example, "a\nb\n" splits into "a", "b", "" and the empty last item is dropped. ""
        // stays a single empty line, and "\n" becomes one empty line.
        QStringList lines = text.split(lineBreak);
        if (lines.size() > 1 && lines.constLast().isEmpty())
            lines.removeLast();
        // The document keeps its own line ends, and the change is one step of its undo.
        QString eol;
        // The joined text uses the editor's end-of-line mode, so "a","b" becomes "a\r\nb" in
        // Windows mode.
        switch (FEditor->eolMode()) {
        case QsciScintilla::EolWindows: eol = QStringLiteral("\r\n"); break;
        case QsciScintilla::EolMac: eol = QStringLiteral("\r"); break;
        default: eol = QStringLiteral("\n"); break;
        }
        // Selecting all and replacing inside one undo action lets a single undo restore the old
        // text.
        FEditor->beginUndoAction();
        FEditor->selectAll();
        FEditor->replaceSelectedText(lines.join(eol));
        FEditor->endUndoAction();
        FEditor->SetCaret(0, 0);
    }

private:
    // QPointer turns null when the editor is destroyed, which both Text and SetText check.
    QPointer<TCodeEditor> FEditor;
};

// The editor as the script's "Memo1": its published property is "Lines".
class TScriptMemo : public QObject {
    Q_OBJECT
    Q_PROPERTY(TScriptLines *Lines READ Lines)

public:
    // FLines wraps the same editor, so GetMemoText(Memo1) and Memo1.Lines.Text see one text.
    explicit TScriptMemo(TCodeEditor &editor) : FEditor(editor), FLines(editor) {}

    TScriptLines *Lines() { return &FLines; }
    TCodeEditor &Editor() const { return FEditor; }

private:
    TCodeEditor &FEditor;
    TScriptLines FLines;
};

// The run-time library's UpperCase: the ASCII letters a to z only.
QString AsciiUpperCase(QString text)
{
    // For example, "straße" becomes "STRAßE": letters outside a to z are kept unchanged.
    for (QChar &c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return text;
}

// The script type name under which TScriptMemo is registered. It must equal the parameter type in
// the GetMemoText header below, or the script's call cannot take Memo1.
const QString MemoClass = QStringLiteral("TTMSFMXMemo");

} // namespace

QString GetMemoText(const TCodeEditor &editor)
{
    return editor.LinesText();
}

const QStringList &MemoUppercaseScript()
{
    // The script reads the text into MemoText and writes it back upper-cased, which goes through
    // TScriptLines::SetText.
    static const QStringList script{QStringLiteral("begin"), QStringLiteral("  MemoText := GetMemoText(Memo1);"),
                                    QStringLiteral("  Memo1.Lines.Text := UpperCase(MemoText);"),
                                    QStringLiteral("end.")};
    return script;
}

void RunMemoScript(TCodeEditor &editor, TPrompter &prompter, const QStringList &script)
{
    // The engine's objects are freed on every way out.
    TScriptCompiler compiler;
    TScriptPascalLanguage language;
    TScriptInterpreter interpreter;
    // The language must be registered before the module that names it is added.
    compiler.Reset();
    compiler.RegisterLanguage(language);
    // Every line of the script is added to this one module.
    const QString module = QStringLiteral("1");
    compiler.AddModule(module, language.LanguageName());

    // Memo1 and MemoText are registered by address, so memo, memo1 and memoText must stay alive
    // until Run returns.
    TScriptMemo memo(editor);
    QObject *memo1 = &memo;
    QString memoText;
    compiler.RegisterClassType(MemoClass, TScriptMemo::staticMetaObject);
    compiler.RegisterVariable(QStringLiteral("Memo1"), MemoClass, &memo1);
    compiler.RegisterVariable(QStringLiteral("MemoText"), TScriptCompiler::StringTypeName(), &memoText);
    compiler.RegisterHeader(QStringLiteral("function UpperCase(const S: string): string;"),
                            [](const std::vector<TScriptValue> &args) -> TScriptValue {
                                return AsciiUpperCase(std::get<QString>(args.at(0)));
                            });
    compiler.RegisterHeader(QStringLiteral("function GetMemoText(Memo: TTMSFMXMemo): string;"),
                            [](const std::vector<TScriptValue> &args) -> TScriptValue {
                                // A null argument, or an object of any other class, makes the cast
                                // null and raises EScriptError.
                                const auto *memoObject = qobject_cast<const TScriptMemo *>(std::get<QObject *>(args.at(0)));
                                if (!memoObject)
                                    throw EScriptError(QStringLiteral("GetMemoText needs an editor"));
                                return GetMemoText(memoObject->Editor());
                            });
    for (const QString &line : script)
        compiler.AddCode(module, line);

    // The script runs only after a successful compile.
    if (compiler.CompileProgram(interpreter)) {
        interpreter.Run();
        return;
    }
    // Each error gets its own message, in error index order.
    for (int i = 0; i < compiler.ErrorCount(); ++i)
        prompter.ShowMessage(compiler.ErrorMessage(i));
}

void RunMemoUppercase(TCodeEditor &editor, TPrompter &prompter)
{
    RunMemoScript(editor, prompter, MemoUppercaseScript());
}

#include "uScripts.moc"
