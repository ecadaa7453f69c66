#pragma once
// Small helpers of the application.

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class TPrompter;

// The version of the program, as the caption and the about box show it.
QString GetFileVersionStr();

// The routines of a file for the Goto Code list. No file is looked into, so the list stays
// empty.
QStringList GetMethodsList(const QString &fileName);

// A shortcut stored as a number: the key code plus 16384 for Ctrl, 32768 for Alt and 8192 for
// Shift. Key codes are those of letters, digits and F1 to F12; 0 or any other code gives an
// empty sequence.
QKeySequence ShortCutToKeySequence(int shortCut);

// Runs every step in order. A step that throws does not stop the later ones: each releases
// what it owns whatever happened before it. Returns the messages of the steps that failed.
QStringList RunEachStep(std::initializer_list<std::function<void()>> steps);

// The folder picker: starts in the folder when it is not empty and shows the prompt when that
// is not empty. True, with the chosen folder stored in folder, when the user confirmed one;
// otherwise False and the folder is unchanged.
bool SelectDirectory(TPrompter &prompter, const QString &prompt, QString &folder);

// Whether two paths name one file. Letter case counts, as the file system tells it apart; two
// paths that both lead to an existing file are one file when they lead to the same place (a
// link and what it points to, "sub/../a" and "a"). A path of no file is only itself.
bool SameFile(const QString &a, const QString &b);
