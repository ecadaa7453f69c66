// The main window's components, actions and menus: what a form resource would hold.
#include "uMain.h"

#include "ClickableFrame.h"
#include "CodeEditor.h"
#include "DockLayout.h"
#include "Splitter.h"
#include "uMemoFrame.h"
#include "uUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Fixed pixel width of the left tool strip.
constexpr int ToolBarWidth = 41;
// Initial width of the sidebar; it cannot be narrowed below SideBarMinWidth.
constexpr int SideBarWidth = 224;
constexpr int SideBarMinWidth = 100;
// Thickness of each splitter bar, both beside the sidebar and between panes.
constexpr int SplitterWidth = 4;
constexpr int StatusBarHeight = 22;
constexpr int PluginsPanelWidth = 192;
// The parse timer fires once a second.
constexpr int ParseInterval = 1000;
// The autosave timer fires once a minute while running.
constexpr int AutosaveInterval = 60000;
// Half of one progress-bar animation cycle: 3 seconds down, then 3 seconds up.
constexpr int ProgressAnimationMs = 3000;

// Labels are plain text, so a file name or caption with markup characters is shown as typed; the
// object name lets the label be found and styled by name.
QLabel *NamedLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit *NamedEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// An icon button that runs an action and follows its enabled state; its picture comes from
// the theme's image list by its image tag.
QToolButton *ActionButton(QWidget *parent, const char *name, QAction *action, int imageTag, int iconSize)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(action->text());
    // The image tag is stored as a dynamic property, for the theme code to read when it picks the
    // button's picture.
    button->setProperty("imageTag", imageTag);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    // Tool buttons take no focus, so a click leaves the focus in the editor.
    button->setFocusPolicy(Qt::NoFocus);
    // The button starts with the action's enabled state and follows it through the action's
    // changed signal.
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

TSplitter *NamedSplitter(QWidget *parent, const char *name)
{
    auto *splitter = new TSplitter(parent);
    splitter->setObjectName(QLatin1String(name));
    return splitter;
}

} // namespace

// Actions and menus are created before any widget, because tool buttons, menus and the status bar
// refer to the action members.
void TfrmMain::CreateComponents()
{
    setObjectName(QStringLiteral("frmMain"));
    resize(712, 480);
    CreateActions();
    CreateMenus();
    CreateCommandComponents();

    auto *central = new QWidget(this);
    auto *dock = new TDockLayout(central);

    // The status bar is docked first, at the bottom, before the left and right columns.
    StatusBar1 = CreateStatusBar();
    dock->AddWidget(StatusBar1, TAlign::Bottom, StatusBarHeight);

    Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *tools = new QVBoxLayout(Panel1);
    tools->setContentsMargins(2, 4, 2, 4);
    tools->setSpacing(2);
    tools->addWidget(ActionButton(Panel1, "btnExplore", actExplore, 1, 24));
    tools->addWidget(ActionButton(Panel1, "btnSwitchToSearch", actSwitchToSearch, 9, 24));
    tools->addSpacing(9);
    tools->addWidget(ActionButton(Panel1, "btnOpenFile", actOpenFile, 1, 24));
    tools->addWidget(ActionButton(Panel1, "btnSaveFile", actSaveFile, 2, 24));
    tools->addWidget(ActionButton(Panel1, "btnCut", actCut, 4, 24));
    tools->addWidget(ActionButton(Panel1, "btnCopy", actCopy, 5, 24));
    tools->addWidget(ActionButton(Panel1, "btnPaste", actPaste, 6, 24));
    tools->addWidget(ActionButton(Panel1, "btnUndo", actUndo, 7, 24));
    tools->addWidget(ActionButton(Panel1, "btnRedo", actRedo, 8, 24));
    tools->addStretch(1);
    // The tool strip is docked on the left, then the sidebar and its splitter follow it in that
    // order.
    dock->AddWidget(Panel1, TAlign::Left, ToolBarWidth);

    dock->AddWidget(CreateSidebar(), TAlign::Left, SideBarWidth);
    Splitter1 = NamedSplitter(central, "Splitter1");
    dock->AddWidget(Splitter1, TAlign::Left, SplitterWidth);

    PluginsPanel = new QFrame(central);
    PluginsPanel->setObjectName(QStringLiteral("PluginsPanel"));
    auto *plugins = new QVBoxLayout(PluginsPanel);
    plugins->setContentsMargins(0, 0, 0, 0);
    lvPlugins = new QListWidget(PluginsPanel);
    lvPlugins->setObjectName(QStringLiteral("lvPlugins"));
    plugins->addWidget(lvPlugins);
    // The plugins panel starts hidden and is docked on the right.
    PluginsPanel->hide();
    dock->AddWidget(PluginsPanel, TAlign::Right, PluginsPanelWidth);

    // The about box lies over the window when shown; it is not part of the docked layout.
    rectAbout = CreateAboutBox(central);

    ZoomLayout = new QWidget(central);
    ZoomLayout->setObjectName(QStringLiteral("ZoomLayout"));
    auto *zoom = new QVBoxLayout(ZoomLayout);
    zoom->setContentsMargins(0, 0, 0, 0);
    // CreatePaneArea parents its widget on ZoomLayout, so ZoomLayout must exist before that call.
    zoom->addWidget(CreatePaneArea());
    // The pane area takes whatever space the docked sides leave.
    dock->AddWidget(ZoomLayout, TAlign::Client);
    setCentralWidget(central);

    ParseTimer = new QTimer(this);
    ParseTimer->setObjectName(QStringLiteral("ParseTimer"));
    ParseTimer->setInterval(ParseInterval);
    // The parse timer starts at once; no handler is connected here.
    ParseTimer->start();

    AutosaveTimer = new QTimer(this);
    AutosaveTimer->setObjectName(QStringLiteral("AutosaveTimer"));
    AutosaveTimer->setInterval(AutosaveInterval);
    // The autosave timer is connected but not started here.
    connect(AutosaveTimer, &QTimer::timeout, this, &TfrmMain::AutosaveTimerTimer);

    // A single-shot timer with zero interval runs UpdateActions once control returns to the event
    // loop after the timer is started.
    FActionUpdate = new QTimer(this);
    FActionUpdate->setSingleShot(true);
    FActionUpdate->setInterval(0);
    connect(FActionUpdate, &QTimer::timeout, this, &TfrmMain::UpdateActions);
    // These bindings come last, because they use widgets such as TreeView1 that are created above.
    CreateCodeCompletionComponents();
    BindSearch();
    BindExplorer();
    CreatePluginComponents();
}

void TfrmMain::CreateActions()
{
// The tooltip is the hint, or the caption when the hint is null; an empty hint gives an empty
// tooltip, while the command list falls back to the caption for it.
#define QB_CREATE_ACTION(name, caption, hint, shortcut)                                            \
    name = new QAction(QStringLiteral(caption), this);                                             \
    name->setObjectName(QStringLiteral(#name));                                                    \
    name->setToolTip(hint == nullptr ? QStringLiteral(caption) : QString::fromUtf8(hint));         \
    name->setShortcut(ShortCutToKeySequence(shortcut));                                            \
    addAction(name);
    QB_MAIN_ACTIONS(QB_CREATE_ACTION)
#undef QB_CREATE_ACTION

    for (QAction *hidden : {actOpenZipFile, actOnAfterSaveMemo, actReloadFrame})
        hidden->setVisible(false);
    // Auto Save is a checkable action, so its menu entry shows whether it is on.
    actAutoSave->setCheckable(true);

    const std::pair<QAction *, void (TfrmMain::*)()> handlers[] = {
        {actQuit, &TfrmMain::actQuitExecute},
        {actToggleFullscreen, &TfrmMain::actToggleFullscreenExecute},
        {actToggleSideBar, &TfrmMain::actToggleSideBarExecute},
        {actLightTheme, &TfrmMain::actLightThemeExecute},
        {actDarkTheme, &TfrmMain::actDarkThemeExecute},
        {actNewFile, &TfrmMain::actNewFileExecute},
        {actOpenFile, &TfrmMain::actOpenFileExecute},
        {actSaveFile, &TfrmMain::actSaveFileExecute},
        {actSaveAs, &TfrmMain::actSaveAsExecute},
        {actSaveAll, &TfrmMain::actSaveAllExecute},
        {actAutoSave, &TfrmMain::actAutoSaveExecute},
        {actExportToHTML, &TfrmMain::actExportToHTMLExecute},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    // Run from a menu or a command list rather than a pane's button, they take the tag the
    // action carries (0 by default): Close Pane then closes the current pane, Split Editor
    // has no pane to split from and does nothing.
    connect(actSplitEditor, &QAction::triggered, this,
            [this] { actSplitEditorExecute(actSplitEditor->property("Tag").toInt()); });
    connect(actClosePane, &QAction::triggered, this,
            [this] { actClosePaneExecute(actClosePane->property("Tag").toInt()); });
    // Run without a pane of their own, they work on the current one.
    connect(actReloadFrame, &QAction::triggered, this, [this] { actReloadFrameExecute(FSelectedFrame); });
    connect(actOnAfterSaveMemo, &QAction::triggered, this, [this] { actOnAfterSaveMemoExecute(FSelectedFrame); });
    // Opening a zip entry needs the current pane's archive view to be visible; otherwise the
    // trigger does nothing.
    connect(actOpenZipFile, &QAction::triggered, this, [this] {
        if (FSelectedFrame && !FSelectedFrame->treeZipView->isHidden())
            actOpenZipFileExecute(FSelectedFrame->treeZipView);
    });
    // The go-to bindings need the actions created above, and they also set the first enabled state
    // of Back and Forward.
    BindGoToActions();

    // Commands of the parts that are not built yet stay disabled.
    const QAction *built[] = {actQuit,   actToggleFullscreen, actToggleSideBar, actLightTheme,
                              actDarkTheme, actNewFile,       actOpenFile,      actUndo,
                              actSplitEditor, actClosePane,   actSaveAs,        actGoBack,
                              actGoForward, actGotoLine,      actGotoFile,      actGotoCommand,
                              actGoToCode,  actSaveFile,      actSaveAll,       actAutoSave,
                              actExportToHTML, actReloadFrame, actOnAfterSaveMemo,
                              actRedo,      actCut,           actCopy,          actPaste,
                              actSelectAll, actFind,          actFindText,      actReplace,
                              actCloseFindBar, actSyntaxSelect, actPAS,         actCPP,
                              actXML,       actHTML,          actJava,          actCSharp,
                              actJS,        actVB,            actCSS,           actSQL,
                              actPlain,     actZoomIn,        actZoomOut,       actHelp,
                              actShowAbout, actChangeCCPlatform, actSearchInFiles, actSearchRefresh,
                              actSwitchToSearch, actClearSearch, actExpandAllSearch, actOpenZipFile,
                              actOpenFolder, actExplore,  actOptions,       actTogglePluginBar,
                              actAddPlugin, actEditPlugin, actRemovePlugin, actLoadPlugin,
                              actSavePlugin};
    // Every action owned directly by the window and missing from this list is disabled, including
    // any action added to the macro list later; the buttons and menu entries that show it follow.
    for (QAction *action : findChildren<QAction *>(Qt::FindDirectChildrenOnly))
        if (std::find(std::begin(built), std::end(built), action) == std::end(built))
            action->setEnabled(false);
}

// The menus hold the same action objects as the buttons, so enabled, checked and visible state is
// shared between them.
void TfrmMain::CreateMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *file = bar->addMenu(QStringLiteral("File"));
    file->addAction(actNewFile);
    file->addSeparator();
    file->addAction(actOpenFile);
    file->addAction(actOpenFolder);
    file->addSeparator();
    file->addAction(actSaveFile);
    file->addAction(actSaveAs);
    file->addMenu(QStringLiteral("Export..."))->addAction(actExportToHTML);
    file->addAction(actSaveAll);
    file->addSeparator();
    file->addAction(actAutoSave);
    file->addSeparator();
    file->addAction(actQuit);

    QMenu *edit = bar->addMenu(QStringLiteral("Edit"));
    edit->addActions({actUndo, actRedo});
    edit->addSeparator();
    edit->addActions({actCut, actCopy, actPaste, actSelectAll});

    QMenu *search = bar->addMenu(QStringLiteral("Search"));
    search->addActions({actFind, actSwitchToSearch, actReplace});

    QMenu *view = bar->addMenu(QStringLiteral("View"));
    view->addAction(actToggleFullscreen);
    view->addSeparator();
    view->addActions({actZoomIn, actZoomOut});
    view->addSeparator();
    view->addActions({actToggleSideBar, actTogglePluginBar});
    view->addSeparator();
    view->addMenu(QStringLiteral("Theme"))->addActions({actDarkTheme, actLightTheme});

    QMenu *go = bar->addMenu(QStringLiteral("Goto"));
    go->addActions({actGoBack, actGoForward});
    go->addSeparator();
    go->addActions({actGotoLine, actGotoFile});
    go->addSeparator();
    go->addActions({actGotoCommand, actGoToCode});

    QMenu *preferences = bar->addMenu(QStringLiteral("Preferences"));
    preferences->addActions({actSyntaxSelect, actOptions});

    // The ampersand gives the Help menu a keyboard mnemonic.
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addActions({actHelp, actShowAbout});
}

QWidget *TfrmMain::CreateSidebar()
{
    // The sidebar is a stack of two pages: the explorer first, then search.
    TabControl1 = new QStackedWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setMinimumWidth(SideBarMinWidth);

    TabItem1 = new QWidget(TabControl1);
    TabItem1->setObjectName(QStringLiteral("TabItem1"));
    auto *explore = new QVBoxLayout(TabItem1);
    explore->setContentsMargins(0, 0, 0, 0);
    explore->setSpacing(0);
    explore->addWidget(NamedLabel(TabItem1, "lbExplore", QStringLiteral("EXPLORE")));
    TreeView1 = new QTreeWidget(TabItem1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // The tree gets two top-level items, the working files at index 0 and an unnamed project item
    // at index 1; ItemPath identifies items by this top-level index.
    auto *working = new QTreeWidgetItem(TreeView1, {QStringLiteral("WORKING FILES")});
    QFont bold = working->font(0);
    bold.setBold(true);
    working->setFont(0, bold);
    auto *project = new QTreeWidgetItem(TreeView1, {QString()});
    project->setFont(0, bold);
    // The tree takes all height below the caption label.
    explore->addWidget(TreeView1, 1);
    TabControl1->addWidget(TabItem1);

    TabItem2 = new QWidget(TabControl1);
    TabItem2->setObjectName(QStringLiteral("TabItem2"));
    auto *page = new QVBoxLayout(TabItem2);
    page->setContentsMargins(0, 0, 0, 0);
    SearchLayout = new QWidget(TabItem2);
    SearchLayout->setObjectName(QStringLiteral("SearchLayout"));
    page->addWidget(SearchLayout);
    auto *searchPage = new QVBoxLayout(SearchLayout);
    searchPage->setContentsMargins(0, 0, 0, 0);
    searchPage->setSpacing(4);
    pnlSearch = new QWidget(SearchLayout);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto *searchTop = new QVBoxLayout(pnlSearch);
    searchTop->setContentsMargins(0, 0, 0, 0);
    searchTop->setSpacing(4);
    searchTop->addWidget(NamedLabel(pnlSearch, "lbSearch", QStringLiteral("SEARCH")));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(6, 0, 6, 0);
    edFindInFiles = NamedEdit(pnlSearch, "edFindInFiles");
    searchRow->addWidget(edFindInFiles, 1);
    searchRow->addWidget(ActionButton(pnlSearch, "btnSearchInFiles", actSearchInFiles, 16, 16));
    searchTop->addLayout(searchRow);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 0);
    Label3 = NamedLabel(pnlSearch, "Label3", QStringLiteral("..."));
    Label3->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(Label3);
    buttons->addStretch(1);
    buttons->addWidget(ActionButton(pnlSearch, "btnClearSearch", actClearSearch, 13, 16));
    buttons->addWidget(ActionButton(pnlSearch, "btnSearchRefresh", actSearchRefresh, 14, 16));
    buttons->addWidget(ActionButton(pnlSearch, "btnExpandAllSearch", actExpandAllSearch, 15, 16));
    searchTop->addLayout(buttons);
    SearchProgressBar = new QProgressBar(pnlSearch);
    SearchProgressBar->setObjectName(QStringLiteral("SearchProgressBar"));
    // The search progress bar starts hidden.
    SearchProgressBar->hide();
    searchTop->addWidget(SearchProgressBar);
    searchPage->addWidget(pnlSearch);

    // The options lie over the results while shown, so they are placed by hand, not laid out.
    pnlSearchOption = new QFrame(SearchLayout);
    pnlSearchOption->setObjectName(QStringLiteral("pnlSearchOption"));
    pnlSearchOption->setFrameShape(QFrame::StyledPanel);
    pnlSearchOption->setAutoFillBackground(true);
    auto *options = new QFormLayout(pnlSearchOption);
    options->setContentsMargins(6, 4, 6, 4);
    // The sidebar is narrow: captions above their fields leave the fields its whole width.
    options->setRowWrapPolicy(QFormLayout::WrapAllRows);
    edFileNameMask = NamedEdit(pnlSearchOption, "edFileNameMask");
    edFoldersInclude = NamedEdit(pnlSearchOption, "edFoldersInclude");
    edFoldersExclude = NamedEdit(pnlSearchOption, "edFoldersExclude");
    edPathToRtl = NamedEdit(pnlSearchOption, "edPathToRtl");
    chkCaseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), pnlSearchOption);
    chkCaseSensitive->setObjectName(QStringLiteral("chkCaseSensitive"));
    options->addRow(QStringLiteral("Files to search in"), edFileNameMask);
    options->addRow(QStringLiteral("Folders to include"), edFoldersInclude);
    options->addRow(QStringLiteral("Folders to exclude"), edFoldersExclude);
    options->addRow(QStringLiteral("Path to the RTL"), edPathToRtl);
    options->addRow(chkCaseSensitive);

    TreeView2 = new QTreeWidget(SearchLayout);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setHeaderHidden(true);
    searchPage->addWidget(TreeView2, 1);
    // Raised above TreeView2, so the options cover the results while shown.
    pnlSearchOption->raise();
    TabControl1->addWidget(TabItem2);
    return TabControl1;
}

QWidget *TfrmMain::CreatePaneArea()
{
    // Layout2 is parented on ZoomLayout; its own dock layout places the logo and the three panes.
    Layout2 = new QWidget(ZoomLayout);
    Layout2->setObjectName(QStringLiteral("Layout2"));
    auto *dock = new TDockLayout(Layout2);

    // The logo fills the pane area behind the panes; being disabled, it is drawn greyed out.
    BGLogo = NamedLabel(Layout2, "BGLogo", QStringLiteral("Quillborn"));
    BGLogo->setAlignment(Qt::AlignCenter);
    QFont logo = BGLogo->font();
    logo.setPointSize(36);
    logo.setBold(true);
    BGLogo->setFont(logo);
    BGLogo->setEnabled(false);
    dock->AddWidget(BGLogo, TAlign::Client);

    // Panes are numbered 1 to 3 from left to right.
    MemoFrame1 = new TMemoFrame(1, Layout2);
    MemoFrame2 = new TMemoFrame(2, Layout2);
    MemoFrame3 = new TMemoFrame(3, Layout2);
    Splitter2 = NamedSplitter(Layout2, "Splitter2");
    Splitter3 = NamedSplitter(Layout2, "Splitter3");
    // Pane 3 is docked before its splitter so that it is the outermost on the right.
    dock->AddWidget(MemoFrame1, TAlign::Left, 200);
    dock->AddWidget(Splitter2, TAlign::Left, SplitterWidth);
    dock->AddWidget(MemoFrame3, TAlign::Right, 200);
    dock->AddWidget(Splitter3, TAlign::Right, SplitterWidth);
    dock->AddWidget(MemoFrame2, TAlign::Client);
    // Only pane 2 is visible at start; its neighbours and both splitters are hidden.
    for (QWidget *hidden : {static_cast<QWidget *>(MemoFrame1), static_cast<QWidget *>(Splitter2),
                            static_cast<QWidget *>(Splitter3), static_cast<QWidget *>(MemoFrame3)})
        hidden->hide();
    // Each pane's editor, go-to panel, find bar and views are connected to the window, with the
    // pane passed along.
    for (TMemoFrame *frame : Frames()) {
        BindEditorGlue(frame);
        BindGoToPanel(frame);
        BindFindBar(frame);
        BindViews(frame);
    }
    return Layout2;
}

QFrame *TfrmMain::CreateStatusBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    ProgressBar1 = new QProgressBar(bar);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The progress bar has a fixed width and no text of its own; the label laid out inside it
    // shows the progress text instead.
    ProgressBar1->setFixedWidth(ProgressBarWidth);
    ProgressBar1->setTextVisible(false);
    auto *progressText = new QHBoxLayout(ProgressBar1);
    progressText->setContentsMargins(4, 0, 4, 0);
    txtHexViewProgress = NamedLabel(ProgressBar1, "txtHexViewProgress", QString());
    progressText->addWidget(txtHexViewProgress);
    row->addWidget(ProgressBar1);
    // From 100 down to 0 and back up in 3 seconds each way, over and over.
    fltnmtnPB = new QPropertyAnimation(ProgressBar1, "value", this);
    fltnmtnPB->setObjectName(QStringLiteral("fltnmtnPB"));
    fltnmtnPB->setDuration(2 * ProgressAnimationMs);
    fltnmtnPB->setKeyValueAt(0, 100);
    fltnmtnPB->setKeyValueAt(0.5, 0);
    fltnmtnPB->setKeyValueAt(1, 100);
    // A loop count of -1 repeats the animation until it is stopped; it is not started here.
    fltnmtnPB->setLoopCount(-1);

    lblCompile = NamedLabel(bar, "lblCompile", QString());
    row->addWidget(lblCompile, 1);
    lbCaretPos = NamedLabel(bar, "lbCaretPos", QStringLiteral("Ln 1, Col 1"));
    row->addWidget(lbCaretPos);
    lbEncoding = NamedLabel(bar, "lbEncoding", QStringLiteral("default"));
    row->addWidget(lbEncoding);
    lbCRLF = NamedLabel(bar, "lbCRLF", QString());
    row->addWidget(lbCRLF);

    // The clickable frame wraps a label, so the whole status cell reacts to a click.
    btnStyleSetting = new TClickableFrame(bar);
    btnStyleSetting->setObjectName(QStringLiteral("btnStyleSetting"));
    btnStyleSetting->setCursor(Qt::PointingHandCursor);
    lbStyleSetting = NamedLabel(btnStyleSetting, "lbStyleSetting", QStringLiteral("Style Setting"));
    (new QHBoxLayout(btnStyleSetting))->addWidget(lbStyleSetting);
    btnStyleSetting->layout()->setContentsMargins(0, 0, 0, 0);
    // A click on the style cell triggers the syntax-select action, the same one the Preferences
    // menu holds.
    connect(btnStyleSetting, &TClickableFrame::Clicked, actSyntaxSelect, &QAction::trigger);
    row->addWidget(btnStyleSetting);

    btnCCPlatform = new TClickableFrame(bar);
    btnCCPlatform->setObjectName(QStringLiteral("btnCCPlatform"));
    btnCCPlatform->setCursor(Qt::PointingHandCursor);
    lblChangeCCPlatform = NamedLabel(btnCCPlatform, "lblChangeCCPlatform", QStringLiteral("none"));
    (new QHBoxLayout(btnCCPlatform))->addWidget(lblChangeCCPlatform);
    btnCCPlatform->layout()->setContentsMargins(0, 0, 0, 0);
    // A click on the platform cell triggers the code-completion platform action.
    connect(btnCCPlatform, &TClickableFrame::Clicked, actChangeCCPlatform, &QAction::trigger);
    row->addWidget(btnCCPlatform);
    return bar;
}

void TfrmMain::BindEditorGlue(TMemoFrame *frame)
{
    TCodeEditor *editor = frame->TMSFMXMemo1;
    // Key and mouse releases are forwarded together with the editor they came from.
    connect(editor, &TCodeEditor::KeyUp, this, [this, editor](int key) { TMSFMXMemo1KeyUp(editor, key); });
    connect(editor, &TCodeEditor::MouseUp, this, [this, editor] { TMSFMXMemo1MouseUp(editor); });
    // Text, selection and modification changes each request an action update.
    connect(editor, &QsciScintilla::textChanged, this, &TfrmMain::RequestActionUpdate);
    connect(editor, &QsciScintilla::selectionChanged, this, &TfrmMain::RequestActionUpdate);
    connect(editor, &QsciScintilla::modificationChanged, this, &TfrmMain::RequestActionUpdate);
    // Loads, new documents and Find move the caret too, not only keys and clicks.
    connect(editor, &QsciScintilla::cursorPositionChanged, this, &TfrmMain::RequestActionUpdate);
    // Close and Split from a pane's own buttons pass the pane's argument to these handlers, unlike
    // the menu path, which uses the action's Tag.
    connect(frame, &TMemoFrame::CloseClicked, this, &TfrmMain::actClosePaneExecute);
    connect(frame, &TMemoFrame::SplitClicked, this, &TfrmMain::actSplitEditorExecute);
    // A file dropped on a pane is loaded into that pane, not into the selected one.
    connect(frame, &TMemoFrame::FileDropped, this,
            [this](TMemoFrame *target, const QString &file) { LoadFrameFromFile(file, target, 0, false); });
}
