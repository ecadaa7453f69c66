/*
 * Holds the two themes as constant tables and builds each theme's Qt look on demand. ColorsOf
 * picks the window colours by kind, Palette maps them onto palette roles and StyleSheet maps them
 * onto named widgets. An editor style is found by the name a theme carries in EditorStyleLookup.
 */
#include "Theme.h"

#include "ImageList.h"

namespace {

// Entry 0 is the default, returned for any name not found. Its empty name is also what the Light
// theme looks up, and the second entry carries the Dark theme's lookup name.
constexpr TEditorStyle EditorStyles[] = {
    {"", 0xFFFFFFFFu, 0xFF000000u, 0xFFEEF3FAu, 0xFFB5D5FFu, 0xFFF3F3F3u, 0xFFD0D0D0u, 0xFFFFE58Au},
    {"TMSFMXMemo1Style1", 0xFF1E1E1Eu, 0xFFF5F5F5u, 0xFF2A2D2Eu, 0xFF264F78u, 0xFF1E1E1Eu,
     0xFF3C3C3Cu, 0xFF613A00u},
};

constexpr TTheme Light{TThemeKind::Light, "", TAlphaColors::Black, TImageLists::Gray};
constexpr TTheme Dark{TThemeKind::Dark, "TMSFMXMemo1Style1", TAlphaColors::WhiteSmoke, TImageLists::White};

struct TWindowColors {
    QColor Window, Base, AlternateBase, Text, Button, Highlight, HighlightedText, Mid, Disabled;
    QColor ToolBar, SideBar, Header, CurrentHeader, StatusBar, StatusText;
};

// Any kind other than Light gets the dark colours.
TWindowColors ColorsOf(TThemeKind kind)
{
    if (kind == TThemeKind::Light)
        return {QColor(0xF3F3F3), QColor(0xFFFFFF), QColor(0xF7F7F7), QColor(0x1F1F1F),
                QColor(0xECECEC), QColor(0x0060C0), QColor(0xFFFFFF), QColor(0xC8C8C8),
                QColor(0xA0A0A0), QColor(0xE4E4E4), QColor(0xF3F3F3), QColor(0xECECEC),
                QColor(0xFFFFFF), QColor(0x007ACC), QColor(0xFFFFFF)};
    return {QColor(0x252526), QColor(0x1E1E1E), QColor(0x2A2A2A), QColor(0xE0E0E0),
            QColor(0x333333), QColor(0x094771), QColor(0xFFFFFF), QColor(0x3C3C3C),
            QColor(0x6E6E6E), QColor(0x333333), QColor(0x252526), QColor(0x2D2D2D),
            QColor(0x1E1E1E), QColor(0x007ACC), QColor(0xFFFFFF)};
}

} // namespace

// A linear search comparing as Latin-1; the result refers to static storage, so the reference
// stays valid.
const TEditorStyle &FindEditorStyle(const QString &name)
{
    for (const TEditorStyle &s : EditorStyles)
        if (name == QLatin1String(s.Name))
            return s;
    return EditorStyles[0];
}

QPalette TTheme::Palette() const
{
    const TWindowColors c = ColorsOf(Kind);
    QPalette p;
    p.setColor(QPalette::Window, c.Window);
    p.setColor(QPalette::WindowText, c.Text);
    p.setColor(QPalette::Base, c.Base);
    p.setColor(QPalette::AlternateBase, c.AlternateBase);
    p.setColor(QPalette::Text, c.Text);
    p.setColor(QPalette::Button, c.Button);
    p.setColor(QPalette::ButtonText, c.Text);
    p.setColor(QPalette::Highlight, c.Highlight);
    p.setColor(QPalette::HighlightedText, c.HighlightedText);
    p.setColor(QPalette::ToolTipBase, c.Base);
    p.setColor(QPalette::ToolTipText, c.Text);
    p.setColor(QPalette::PlaceholderText, c.Disabled);
    p.setColor(QPalette::Mid, c.Mid);
    // Dark and Light are derived rather than stored: Mid at 130 gives a colour darker by that
    // factor, and Button at 120 gives a lighter one.
    p.setColor(QPalette::Dark, c.Mid.darker(130));
    p.setColor(QPalette::Light, c.Button.lighter(120));
    // The three text roles were set for every group above; here the disabled group alone is
    // overridden with the Disabled colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.Disabled);
    return p;
}

QString TTheme::StyleSheet() const
{
    const TWindowColors c = ColorsOf(Kind);
    // The placeholders are numbered by the arg list below, so %7 (Mid) is the hover colour
    // everywhere, %9 (Window) paints TSplitter and %11 (Highlight) marks selected menu items;
    // adding a colour means appending to both.
    return QStringLiteral(
               "#Panel1 { background: %1; }"
               "#Panel1 QToolButton { border: none; padding: 4px; }"
               "#Panel1 QToolButton:hover { background: %7; }"
               "#TabControl1, #TabControl1 QTreeWidget { background: %2; border: none; }"
               "#lbExplore, #lbSearch { font-weight: bold; padding: 6px 8px; }"
               "#pnlMemoStatus { background: %3; }"
               "#pnlMemoStatus[current=\"true\"] { background: %4; }"
               "#pnlMemoStatus QToolButton { border: none; }"
               "#pnlMemoStatus QToolButton:hover { background: %7; }"
               "#lbFilePath { color: %8; }"
               "#StatusBar1 { background: %5; }"
               "#StatusBar1 QLabel, #StatusBar1 QPushButton { color: %6; border: none;"
               " padding: 0 8px; background: transparent; }"
               "#StatusBar1 QPushButton:hover { background: rgba(255,255,255,40); }"
               "TSplitter { background: %9; }"
               "QMenuBar { background: %1; color: %10; }"
               "QMenuBar::item:selected { background: %7; }"
               "QMenu { background: %2; color: %10; border: 1px solid %7; }"
               "QMenu::item:selected { background: %11; color: %6; }"
               "QMenu::item:disabled { color: %8; }")
        .arg(c.ToolBar.name(), c.SideBar.name(), c.Header.name(), c.CurrentHeader.name(),
             c.StatusBar.name(), c.StatusText.name(), c.Mid.name(), c.Disabled.name(),
             c.Window.name(), c.Text.name(), c.Highlight.name());
}

// The themes are namespace-scope constants, so the returned references stay valid for the
// program's life.
const TTheme &LightTheme()
{
    return Light;
}

const TTheme &DarkTheme()
{
    return Dark;
}
