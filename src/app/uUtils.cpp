/*
 * Small independent helpers: the program's version, decoding a stored shortcut number, running
 * steps that may throw, the folder picker and the test of whether two paths name one file.
 */
#include "uUtils.h"

#include "Prompter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <exception>

QString GetFileVersionStr()
{
    // The version the running program declares for itself (the one its package carries where
    // the platform keeps one); a program that declares none shows the version it was built as.
    const QString declared = QCoreApplication::applicationVersion();
    // QB_VERSION is the version the program was built with.
    return declared.isEmpty() ? QStringLiteral(QB_VERSION) : declared;
}

QStringList GetMethodsList(const QString &)
{
    return {};
}

QKeySequence ShortCutToKeySequence(int shortCut)
{
    // The modifier bits all lie above the low byte, so they never change the key code; 16384 +
    // 8192 + 83 ("S") gives Ctrl+Shift+S, and 114 gives F3.
    const int code = shortCut & 0xFF;
    int key = 0;
    if (code >= 'A' && code <= 'Z')
        key = Qt::Key_A + (code - 'A');
    else if (code >= '0' && code <= '9')
        key = Qt::Key_0 + (code - '0');
    else if (code >= 112 && code <= 123)
        key = Qt::Key_F1 + (code - 112);
    if (key == 0)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (shortCut & 16384)
        modifiers |= Qt::ControlModifier;
    if (shortCut & 32768)
        modifiers |= Qt::AltModifier;
    if (shortCut & 8192)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

QStringList RunEachStep(std::initializer_list<std::function<void()>> steps)
{
    QStringList failures;
    for (const auto &step : steps) {
        try {
            step();
        } catch (const std::exception &e) {
            // The message is read as UTF-8.
            failures << QString::fromUtf8(e.what());
        } catch (...) {
            failures << QStringLiteral("unknown error");
        }
    }
    return failures;
}

bool SelectDirectory(TPrompter &prompter, const QString &prompt, QString &folder)
{
    const QString chosen = prompter.SelectDirectory(prompt, folder);
    // An empty answer means the picker was cancelled, so the folder keeps its old value.
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

bool SameFile(const QString &a, const QString &b)
{
    // Equal strings are one file even when no file exists, two empty paths included.
    if (a == b)
        return true;
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Empty for a path that leads to nothing.
    const QString target = QFileInfo(a).canonicalFilePath();
    // The empty check keeps two paths of no file from matching through their both empty canonical
    // paths.
    return !target.isEmpty() && target == QFileInfo(b).canonicalFilePath();
}
