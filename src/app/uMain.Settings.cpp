// The settings file and the colour themes of the main window.
#include "uMain.h"

#include "CodeEditor.h"
#include "ImageList.h"
#include "MemIniFile.h"
#include "Prompter.h"
#include "SyntaxStyler.h"
#include "Theme.h"
#include "uMemoFrame.h"
#include "Splitter.h"
#include "uPluginUtils.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <algorithm>
#include <cmath>

namespace {

// Section names shared by LoadSettings and SaveSettings; a section renamed in one place only would
// make the other miss every key below it.
const QString SecStylers = QStringLiteral("Stylers");
const QString SecTheme = QStringLiteral("Theme");
const QString SecControls = QStringLiteral("Controls");
const QString SecGutterFontColor = QStringLiteral("MemoGutterFontColor");
const QString SecSearchInFiles = QStringLiteral("SearchInFiles");
const QString SecGeneral = QStringLiteral("General");
const QString SecPosition = QStringLiteral("Position");

// Where code completion looks for the run-time library's sources until the user says otherwise:
// Debian's Free Pascal source package.
const QString DefaultRtlPath = QStringLiteral("/usr/share/fpcsrc");
// The default exclusion list for search in files, with the two folder names separated by a
// semicolon; it applies only while the file has no "FoldersExclude" key.
const QString DefaultFoldersExclude = QStringLiteral("__history;__recovery");
// The window size used when the file has no size or a size of zero or less, and the screen size
// assumed when the window has no screen.
constexpr int DefaultWidth = 712;
constexpr int DefaultHeight = 480;
// Far beyond any screen, yet a left edge plus a width of this size still fits an int.
constexpr int MaxStoredCoordinate = 1 << 24;

// Load and save both build the path here, so they always read and write the same file in the
// folder GetPath returns.
QString SettingsFile()
{
    return GetPath() + QStringLiteral("settings.ini");
}

// A widget's key comes from its object name: a widget named "Splitter1" is stored as
// "Splitter1.Visible". Changing an object name loses the stored visibility.
QString VisibleKey(const QWidget *w)
{
    return w->objectName() + QStringLiteral(".Visible");
}

// A styler element is stored under the styler's component name and the element's name, so a styler
// "Pascal" with an element "Comment" gives the key "Pascal.Comment".
QString ElementKey(const TSyntaxStyler &styler, const QString &element)
{
    return styler.ComponentName() + QLatin1Char('.') + element;
}

// Colours are kept as signed integers; the default goes through the same conversion, so a missing
// key gives back exactly def.
TAlphaColor ReadColor(const TMemIniFile &ini, const QString &section, const QString &key, TAlphaColor def)
{
    return SignedToColor(ini.ReadInteger(section, key, ColorToSigned(def)));
}

void WriteColor(TMemIniFile &ini, const QString &section, const QString &key, TAlphaColor color)
{
    ini.WriteInteger(section, key, ColorToSigned(color));
}

// True when some part of the rectangle lies on a screen: a window placed on a screen that is
// no longer there would otherwise open out of reach.
bool OnSomeScreen(const QRect &rect)
{
    // Any overlap with a screen's available area counts, even a single pixel.
    for (const QScreen *screen : QApplication::screens())
        if (screen->availableGeometry().intersects(rect))
            return true;
    return false;
}

// The place made to fit the available area of the screen it lies on most: a stored size larger
// than the screen (a hand-edited or foreign file) would otherwise make a window of that size,
// and be written back at every close.
QRect FittedToScreen(QRect place)
{
    // bestArea starts below zero, so the first listed screen wins even with no overlap; the
    // primary screen is kept only when no screen is listed.
    const QScreen *best = QGuiApplication::primaryScreen();
    qint64 bestArea = -1;
    for (const QScreen *screen : QApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(place);
        // The area is taken in 64 bits because a product of two int sides can overflow an int.
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    // No screen at all: the place is left as stored.
    if (!best)
        return place;
    const QRect available = best->availableGeometry();
    // The size is bounded first, so the edge moves below can always succeed. Right and bottom are
    // pulled in before left and top: with an available width of 1920 from x 0 and a place at x
    // 1800 of width 400, moveRight gives a left edge of 1520, and the left check then changes
    // nothing.
    place.setSize(place.size().boundedTo(available.size()));
    if (place.right() > available.right())
        place.moveRight(available.right());
    if (place.bottom() > available.bottom())
        place.moveBottom(available.bottom());
    if (place.left() < available.left())
        place.moveLeft(available.left());
    if (place.top() < available.top())
        place.moveTop(available.top());
    return place;
}

} // namespace

void TfrmMain::LoadSettings()
{
    // Read only: the loaded values go into the stylers, the form's controls and FMemoSettings,
    // never back into the file.
    const TMemIniFile ini(SettingsFile());

    // Each colour is read with the styler's current value as its default, so a key absent from the
    // file leaves that colour unchanged.
    for (const auto &styler : FStylers) {
        const auto &elements = styler->AllStyles();
        for (std::size_t i = 0; i < elements.size(); ++i)
            styler->SetFontColor(i, ReadColor(ini, SecStylers, ElementKey(*styler, elements[i].Info), elements[i].FontColor));
        for (TStylerColor which : AllStylerColors)
            styler->SetColor(which, ReadColor(ini, SecStylers, ElementKey(*styler, QLatin1String(StylerColorKey(which))),
                                              styler->Color(which)));
    }

    // Only the index is read here; SetTheme applies it, and does nothing for an index that is
    // neither the light nor the dark kind.
    FThemeIndex = ini.ReadInteger(SecTheme, QStringLiteral("Index"), 2);

    // The plugins panel starts hidden; the other two default to the visibility they already have
    // on the form.
    PluginsPanel->setVisible(ini.ReadBool(SecControls, VisibleKey(PluginsPanel), false));
    TabControl1->setVisible(ini.ReadBool(SecControls, VisibleKey(TabControl1), !TabControl1->isHidden()));
    Splitter1->setVisible(ini.ReadBool(SecControls, VisibleKey(Splitter1), !Splitter1->isHidden()));

    // One gutter font colour per theme; ApplyThemeLook receives the one for the theme being
    // applied.
    FMemoGutterLightFontColor = ReadColor(ini, SecGutterFontColor, QStringLiteral("Light"), TAlphaColors::Black);
    FMemoGutterDarkFontColor = ReadColor(ini, SecGutterFontColor, QStringLiteral("Dark"), TAlphaColors::DarkGray);

    // FRTLPath and its edit field start equal; SaveSettings takes the path back from the field, so
    // edits to the field are what gets stored.
    FRTLPath = ini.ReadString(SecSearchInFiles, QStringLiteral("RTL"), DefaultRtlPath);
    edPathToRtl->setText(FRTLPath);
    // The search path has no field of its own here; it is handed to the search tree as its
    // run-time library paths when a search starts.
    FSearchPath = ini.ReadString(SecSearchInFiles, QStringLiteral("SearchPath"), QString());
    edFileNameMask->setText(ini.ReadString(SecSearchInFiles, QStringLiteral("FileNameMask"), QString()));
    edFoldersInclude->setText(ini.ReadString(SecSearchInFiles, QStringLiteral("FoldersInclude"), QString()));
    edFoldersExclude->setText(ini.ReadString(SecSearchInFiles, QStringLiteral("FoldersExclude"), DefaultFoldersExclude));
    chkCaseSensitive->setChecked(ini.ReadBool(SecSearchInFiles, QStringLiteral("CaseSensitive"), false));

    // The settings are stored in FMemoSettings and then pushed into the editor of every frame open
    // now.
    TMemoSettings &s = FMemoSettings;
    s.FShowActiveLine = ini.ReadBool(SecGeneral, QStringLiteral("ShowActiveLine"), false);
    s.FShowActiveIndicator = ini.ReadBool(SecGeneral, QStringLiteral("ShowActiveLineIndicator"), false);
    s.FAutoOpen = ini.ReadBool(SecGeneral, QStringLiteral("AutoOpenForm"), true);
    s.FMarginVisible = ini.ReadBool(SecGeneral, QStringLiteral("MarginVisible"), false);
    s.FMarginColumn = ini.ReadInteger(SecGeneral, QStringLiteral("MarginColumn"), 80);
    s.FGutterVisible = ini.ReadBool(SecGeneral, QStringLiteral("GutterVisible"), true);
    s.FGutterShowLineNumbers = ini.ReadBool(SecGeneral, QStringLiteral("GutterLine"), true);
    s.FGutterShowLeadingZeroes = ini.ReadBool(SecGeneral, QStringLiteral("GutterZeroes"), false);
    // Stored as a float and written back with WriteSingle.
    s.FGutterWidth = static_cast<float>(ini.ReadFloat(SecGeneral, QStringLiteral("GutterWidth"), 50.0));
    s.FTabStop = ini.ReadBool(SecGeneral, QStringLiteral("TabStop"), false);
    s.FTabSize = ini.ReadInteger(SecGeneral, QStringLiteral("TabSize"), 4);
    // The key "SmartSize" holds the smart tabs flag; SaveSettings uses the same key.
    s.FSmartTabs = ini.ReadBool(SecGeneral, QStringLiteral("SmartSize"), false);
    s.FWantTab = ini.ReadBool(SecGeneral, QStringLiteral("WantTab"), true);
    for (TMemoFrame *frame : Frames())
        SetMemoSettings(frame->TMSFMXMemo1);

    // The centred defaults use the current window size: on a 1920 pixel wide screen a 712 pixel
    // window gets a left edge of trunc(960 - 356) = 604.
    const QSize screenSize = screen() ? screen()->geometry().size() : QSize(DefaultWidth, DefaultHeight);
    const int centredLeft = static_cast<int>(std::trunc(screenSize.width() / 2.0 - width() / 2.0));
    const int centredTop = static_cast<int>(std::trunc(screenSize.height() / 2.0 - height() / 2.0));
    // Bounded first, so that no edge of the rectangle overflows before it is fitted.
    const auto stored = [&ini](const QString &key, int def) {
        // With every value within 2^24, a left edge plus a width stays below 2^25, far from the
        // int limit.
        return std::clamp(ini.ReadInteger(SecPosition, key, def), -MaxStoredCoordinate, MaxStoredCoordinate);
    };
    QRect place(stored(QStringLiteral("Left"), centredLeft), stored(QStringLiteral("Top"), centredTop),
                stored(QStringLiteral("Width"), DefaultWidth), stored(QStringLiteral("Height"), DefaultHeight));
    // A window of no size could not be found again to be resized.
    if (place.width() <= 0 || place.height() <= 0)
        place.setSize(QSize(DefaultWidth, DefaultHeight));
    // An off-screen place is centred again, this time with its stored size rather than the current
    // window size.
    if (!OnSomeScreen(place))
        place.moveTopLeft(QPoint(static_cast<int>(std::trunc(screenSize.width() / 2.0 - place.width() / 2.0)),
                                 static_cast<int>(std::trunc(screenSize.height() / 2.0 - place.height() / 2.0))));
    // Fitting comes last, after the recentring, so a place larger than the screen is also bounded.
    place = FittedToScreen(place);
    // Placed also before going full screen: leaving full screen brings this place back.
    move(place.topLeft());
    resize(place.size());
    // Only the flag is stored for full screen; the window state is set after the normal place has
    // been applied.
    if (ini.ReadBool(SecPosition, QStringLiteral("FullScreen"), false))
        setWindowState(windowState() | Qt::WindowFullScreen);
}

void TfrmMain::SaveSettings()
{
    // Any EIniFileError from the folder, the writes or the final UpdateFile ends the save in the
    // catch below.
    try {
        // The folder may have gone while the window ran: it is made again, as at start-up.
        if (!EnsureUserFolder())
            throw EIniFileError(QStringLiteral("Cannot create the folder \"%1\"").arg(GetPath()));
        // The same file path LoadSettings reads.
        TMemIniFile ini(SettingsFile());

        for (const auto &styler : FStylers) {
            for (const TStylerElement &element : styler->AllStyles())
                WriteColor(ini, SecStylers, ElementKey(*styler, element.Info), element.FontColor);
            for (TStylerColor which : AllStylerColors)
                WriteColor(ini, SecStylers, ElementKey(*styler, QLatin1String(StylerColorKey(which))), styler->Color(which));
        }

        ini.WriteInteger(SecTheme, QStringLiteral("Index"), FThemeIndex);

        // The same three widgets LoadSettings reads, stored under the same object-name keys.
        for (const QWidget *w : {static_cast<QWidget *>(PluginsPanel), static_cast<QWidget *>(TabControl1),
                                 static_cast<QWidget *>(Splitter1)})
            ini.WriteBool(SecControls, VisibleKey(w), !w->isHidden());

        WriteColor(ini, SecGutterFontColor, QStringLiteral("Light"), FMemoGutterLightFontColor);
        WriteColor(ini, SecGutterFontColor, QStringLiteral("Dark"), FMemoGutterDarkFontColor);

        // FRTLPath is refreshed from its field before writing, so memory and file agree after a
        // save.
        FRTLPath = edPathToRtl->text();
        ini.WriteString(SecSearchInFiles, QStringLiteral("RTL"), FRTLPath);
        ini.WriteString(SecSearchInFiles, QStringLiteral("SearchPath"), FSearchPath);
        ini.WriteString(SecSearchInFiles, QStringLiteral("FileNameMask"), edFileNameMask->text());
        ini.WriteString(SecSearchInFiles, QStringLiteral("FoldersInclude"), edFoldersInclude->text());
        ini.WriteString(SecSearchInFiles, QStringLiteral("FoldersExclude"), edFoldersExclude->text());
        ini.WriteBool(SecSearchInFiles, QStringLiteral("CaseSensitive"), chkCaseSensitive->isChecked());

        // The live editor of the current pane, not the stored settings, except for auto open.
        const TCodeEditor *editor = FSelectedMemo ? FSelectedMemo : MemoFrame2->TMSFMXMemo1;
        // Each value comes from the current editor, or from MemoFrame2's editor when no pane is
        // selected.
        ini.WriteBool(SecGeneral, QStringLiteral("ShowActiveLine"), editor->ActiveLineVisible());
        ini.WriteBool(SecGeneral, QStringLiteral("ShowActiveLineIndicator"), editor->ActiveLineIndicator());
        // Auto open has no editor property, so it comes from the stored settings.
        ini.WriteBool(SecGeneral, QStringLiteral("AutoOpenForm"), FMemoSettings.FAutoOpen);
        ini.WriteBool(SecGeneral, QStringLiteral("MarginVisible"), editor->RightMarginVisible());
        ini.WriteInteger(SecGeneral, QStringLiteral("MarginColumn"), editor->RightMarginColumn());
        ini.WriteBool(SecGeneral, QStringLiteral("GutterVisible"), GetGutterVisible(editor));
        ini.WriteBool(SecGeneral, QStringLiteral("GutterLine"), editor->GutterShowLineNumbers());
        ini.WriteBool(SecGeneral, QStringLiteral("GutterZeroes"), editor->GutterShowLeadingZeroes());
        // The gutter width is written as a float, matching ReadFloat on load.
        ini.WriteSingle(SecGeneral, QStringLiteral("GutterWidth"), static_cast<float>(GetGutterWidth(editor)));
        ini.WriteBool(SecGeneral, QStringLiteral("TabStop"), editor->TabStop());
        ini.WriteInteger(SecGeneral, QStringLiteral("TabSize"), editor->TabSize());
        ini.WriteBool(SecGeneral, QStringLiteral("SmartSize"), editor->SmartTabs());
        ini.WriteBool(SecGeneral, QStringLiteral("WantTab"), editor->WantTab());

        // In full screen only the flag is written; the Left, Top, Width and Height keys are not
        // touched by this save.
        if (isFullScreen()) {
            ini.WriteBool(SecPosition, QStringLiteral("FullScreen"), true);
        } else {
            ini.WriteBool(SecPosition, QStringLiteral("FullScreen"), false);
            ini.WriteInteger(SecPosition, QStringLiteral("Left"), x());
            ini.WriteInteger(SecPosition, QStringLiteral("Top"), y());
            ini.WriteInteger(SecPosition, QStringLiteral("Width"), width());
            ini.WriteInteger(SecPosition, QStringLiteral("Height"), height());
        }
        // Nothing reaches the disk before this call.
        ini.UpdateFile();
    } catch (const EIniFileError &e) {
        // The close goes on: its questions still protect the open documents.
        FPrompter.ShowMessage(QStringLiteral("Error: Save settings: ") + e.Message());
    }
}

void TfrmMain::SetTheme(int index)
{
    // Any other index leaves the current look as it is.
    if (index == static_cast<int>(TThemeKind::Light))
        actLightThemeExecute();
    else if (index == static_cast<int>(TThemeKind::Dark))
        actDarkThemeExecute();
}

void TfrmMain::actLightThemeExecute()
{
    // The index is set before the look is applied, so the next SaveSettings stores this theme.
    FThemeIndex = static_cast<int>(TThemeKind::Light);
    ApplyThemeLook(LightTheme(), FMemoGutterLightFontColor);
}

void TfrmMain::actDarkThemeExecute()
{
    FThemeIndex = static_cast<int>(TThemeKind::Dark);
    ApplyThemeLook(DarkTheme(), FMemoGutterDarkFontColor);
}

// Every open frame's editor gets the theme's style lookup, font colour and the given gutter font
// colour.
void TfrmMain::ApplyThemeLook(const TTheme &theme, TAlphaColor gutterFontColor)
{
    for (TMemoFrame *frame : Frames()) {
        frame->TMSFMXMemo1->SetStyleLookup(QString::fromLatin1(theme.EditorStyleLookup));
        frame->TMSFMXMemo1->SetFontColor(theme.EditorFontColor);
        frame->TMSFMXMemo1->SetGutterFontColor(gutterFontColor);
    }
    // The palette goes to the whole application so that dialogs and menus follow the theme.
    QApplication::setPalette(theme.Palette());
    // The style sheet is set only on this window, unlike the palette.
    setStyleSheet(theme.StyleSheet());
    // Button icons are rebuilt in the theme's image colour.
    UpdateImages(TImageList(theme.ImageListColor));
}

void TfrmMain::UpdateImages(const TImageList &imageList)
{
    // Only buttons with an "imageTag" property naming a known picture get a new 32 by 32 icon;
    // every other button keeps its icon.
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        const QVariant tag = button->property("imageTag");
        if (tag.isValid() && TImageList::HasPicture(tag.toInt()))
            button->setIcon(imageList.Icon(tag.toInt(), QSize(32, 32), devicePixelRatio()));
    }
}
