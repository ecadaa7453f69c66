#pragma once
// The two colour themes: the window's look (a palette and a style sheet, the "style book") and
// the editor styles that the editor control looks up by name.

#include "AlphaColor.h"

#include <QPalette>
#include <QString>

// The colours of one editor style. The default style has the empty name.
struct TEditorStyle {
    const char *Name;
    TAlphaColor Paper;
    TAlphaColor Caret;
    TAlphaColor CaretLine;
    TAlphaColor Selection;
    TAlphaColor GutterPaper;
    TAlphaColor Edge;
    TAlphaColor Highlight;
};

// The editor style of that name; an unknown name gives the default style.
const TEditorStyle &FindEditorStyle(const QString &name);

enum class TThemeKind { Light = 1, Dark = 2 };

struct TTheme {
    TThemeKind Kind;
    const char *EditorStyleLookup;
    TAlphaColor EditorFontColor;
    TAlphaColor ImageListColor; // the pictures of the tool-bar and pane buttons

    QPalette Palette() const;
    QString StyleSheet() const;
};

const TTheme &LightTheme();
const TTheme &DarkTheme();
