#pragma once
// The script runner of the plugin list: a fixed Pascal script that replaces an editor's text
// by its upper-cased text, compiled and run by the script engine.

#include <QString>
#include <QStringList>

class TCodeEditor;
class TPrompter;

// The editor's whole text: its lines, each followed by a line feed.
QString GetMemoText(const TCodeEditor &editor);

// The lines of the fixed script, in the order they are added to its module.
const QStringList &MemoUppercaseScript();

// Compiles the script against the editor ("Memo1"), a string ("MemoText") and the host
// functions UpperCase and GetMemoText, and runs it when it compiles; otherwise every compile
// error is shown in a message box of its own, in error order, and the editor is left as it
// was. A failure while the script runs is thrown as EScriptError.
void RunMemoScript(TCodeEditor &editor, TPrompter &prompter, const QStringList &script);
void RunMemoUppercase(TCodeEditor &editor, TPrompter &prompter);
