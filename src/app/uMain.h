#pragma once
// The main window: tool bar, sidebar, three editor panes, status bar, menus and actions; its
// start-up, shut-down and close questions, its settings and themes, and the pane model.

#include "AlphaColor.h"
#include "StandingPrompter.h"
#include "uMain.Actions.h"
#include "uMemoSettings.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ci {
class TCodeCompleteInfo;
class TQueuedGuiBridge;
class TUnit;
struct TSourceFile;
} // namespace ci
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPropertyAnimation;
class QTemporaryDir;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class QPushButton;
class QPlainTextEdit;
class TClickableFrame;
class TCodeEditor;
class TCompletionListBox;
class TCompletionListItem;
class TDockLayout;
class THexViewer;
class TImageList;
class TMemoFindAndReplaceDialog;
class TMemoFrame;
class TMonitoring;
class TOptionsFrame;
class TPlugins;
class TPrompter;
class TProtoFilesTree;
struct TDecodedText;
struct TFileDialogResult;
class TSplitter;
class TSyntaxStyler;
class TTheme;
class TWorkFilesTree;
class TWorkItem;
enum class TGotoKind : unsigned char;
struct TMemoKeyEvent;
struct TStyleElement;

// How a save goes besides what every save does.
struct TSaveOptions {
    // Save As: the user names the file even when the document has one.
    bool AskName = false;
    // Nobody asked for this save (auto save): it asks and tells nothing, and writes only where
    // a save that was asked for would write without a question.
    bool Silent = false;
};

// A document as a save sees it: a pane's text, or edits parked in a working file.
struct TDocumentToSave {
    QString FileName;
    QString Text;
    // Becomes "default" when the user takes UTF-8 for text its 8-bit encoding cannot hold.
    QString &Encoding;
    // Of the file as the text was read from it or last written to it; empty for a new document.
    QByteArray Digest;
    // A change on disk that was noticed and not yet asked about.
    bool ChangedOnDisk = false;
    // Writes the text to the file named; throws std::runtime_error when it cannot.
    std::function<void(const QString &target)> Write;
    // What the document and those who show it become once it was written to target.
    std::function<void(const QString &target)> Written;
    // Keeps the document changed after a failed write; may be empty.
    std::function<void()> Failed;
};

class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and runs the start-up sequence; the first argument, when there is one,
    // is opened as a file. Throws std::runtime_error when start-up cannot go on (for example
    // when the per-user folder cannot be created).
    TfrmMain(TPrompter &prompter, const QStringList &arguments, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Components, named as the rest of the application knows them.
    QFrame *Panel1 = nullptr;
    QStackedWidget *TabControl1 = nullptr;
    QWidget *TabItem1 = nullptr;
    QWidget *TabItem2 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QTreeWidget *TreeView2 = nullptr;
    QWidget *SearchLayout = nullptr;
    QWidget *pnlSearch = nullptr;
    QLineEdit *edFindInFiles = nullptr;
    QLabel *Label3 = nullptr;
    QFrame *pnlSearchOption = nullptr;
    QLineEdit *edFileNameMask = nullptr;
    QLineEdit *edFoldersInclude = nullptr;
    QLineEdit *edFoldersExclude = nullptr;
    QLineEdit *edPathToRtl = nullptr;
    QCheckBox *chkCaseSensitive = nullptr;
    QProgressBar *SearchProgressBar = nullptr;
    TSplitter *Splitter1 = nullptr;
    QWidget *ZoomLayout = nullptr;
    QWidget *Layout2 = nullptr;
    QLabel *BGLogo = nullptr;
    TMemoFrame *MemoFrame1 = nullptr;
    TSplitter *Splitter2 = nullptr;
    TMemoFrame *MemoFrame2 = nullptr;
    TSplitter *Splitter3 = nullptr;
    TMemoFrame *MemoFrame3 = nullptr;
    QFrame *PluginsPanel = nullptr;
    QListWidget *lvPlugins = nullptr;
    QMenuBar *PluginsMenuBar = nullptr;
    TOptionsFrame *FrameOptions = nullptr;
    QFrame *rectAbout = nullptr;
    QFrame *StatusBar1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    // The bar's width, unless its text needs more.
    static constexpr int ProgressBarWidth = 160;
    QLabel *txtHexViewProgress = nullptr;
    // Runs ProgressBar1's value to and fro while a listing of unknown length is made.
    QPropertyAnimation *fltnmtnPB = nullptr;
    QLabel *lblCompile = nullptr;
    QLabel *lbCaretPos = nullptr;
    QLabel *lbEncoding = nullptr;
    QLabel *lbCRLF = nullptr;
    TClickableFrame *btnStyleSetting = nullptr;
    QLabel *lbStyleSetting = nullptr;
    TClickableFrame *btnCCPlatform = nullptr;
    QLabel *lblChangeCCPlatform = nullptr;
    QTimer *ParseTimer = nullptr;
    QTimer *AutosaveTimer = nullptr;
    QMenu *SyntaxSelectPopup = nullptr;
    QAction *PascalSynMI = nullptr;
    QAction *CSharpSynMI = nullptr;
    QAction *CPPSynMI = nullptr;
    QAction *VBSynMI = nullptr;
    QAction *JavaSynMI = nullptr;
    QAction *JSSynMI = nullptr;
    QAction *HTMLSynMI = nullptr;
    QAction *SQLSynMI = nullptr;
    QAction *PlainSynMI = nullptr;
    QAction *CSSSynMI = nullptr;
    QAction *XMLSynMI = nullptr;
    QLabel *AboutLogo = nullptr;
    QLabel *txtNameVer = nullptr;
    QPlainTextEdit *memoCredits = nullptr;
    QPushButton *btnCloseAbout = nullptr;
    TMemoFindAndReplaceDialog *TMSFMXMemoFindAndReplaceDialog1 = nullptr;
    // A hidden editor, the scratch line of the completion expression.
    TCodeEditor *GetTokenMemo = nullptr;
    QMenu *popupCCPlatform = nullptr;
    QAction *WindowsMI = nullptr;
    QAction *AndroidMI = nullptr;
    QAction *MacosMI = nullptr;
    QAction *IOSMI = nullptr;
#define QB_ACTION_MEMBER(name, caption, hint, shortcut) QAction *name = nullptr;
    QB_MAIN_ACTIONS(QB_ACTION_MEMBER)
#undef QB_ACTION_MEMBER

    // Start-up, show and close.
    void ShowCaption();
    void UpdateActiveProjectDir();
    // The save question for one pane that lets it go: False keeps the pane open. No drops the
    // edits at once, so only a caller for whom No settles the matter uses it; the window's close
    // asks every question first.
    bool MemoCheckModified(TMemoFrame *frame);
    // The No of a save question: the pane's edits are dropped and the file's text shown again,
    // which then is no change on disk to ask about.
    void DropEdits(TMemoFrame &frame);
    // Before a pane takes another document: when parking its edits would replace other edits
    // of the file that no pane holds, the pane's save question is asked first. False (Cancel)
    // keeps the pane as it is.
    bool MayPutAwayDocument(TMemoFrame &frame);
    void EmptyButtonsText();
    void AddHints(QWidget *component);
    bool Loading() const;

    // Settings and themes.
    void LoadSettings();
    void SaveSettings();
    void SetTheme(int index);
    void UpdateImages(const TImageList &imageList);

    // Panes.
    TMemoFrame *GetMemoFrameByTag(int tag) const;
    int MemoFrameVisibleCount() const;
    void SetMemoFocus(TMemoFrame *frame);
    TMemoFrame *SplitEditor(int tag);
    void ReArrangeMemoFrames();
    void ShowFileName(const QString &fileName);
    void ShowCaretPos();
    void SetMemoSettings(TCodeEditor *editor);
    void SetGutterVisible(TCodeEditor *editor, bool value);
    void SetGutterWidth(TCodeEditor *editor, double value);
    bool GetGutterVisible(const TCodeEditor *editor) const;
    double GetGutterWidth(const TCodeEditor *editor) const;
    double PaneWidth(const TMemoFrame *frame) const;
    void SelectLine(int line);

    // Documents.
    void OpenFile(const QString &fileName);
    // textFrom, a pane that shows the document as text, is where its text comes from (a split);
    // without it the text comes from wherever the document's latest text is held.
    void LoadFrameFromFile(const QString &fileName, TMemoFrame *frame, int line, bool readOnly,
                           const TMemoFrame *textFrom = nullptr);
    // Loads a text document into a pane; False, told and the pane as it was, when it cannot be
    // read. fromDisk reads the file even when the pane shows it already or its text is held
    // elsewhere (a reload).
    bool MemoLoadFile(const QString &fileName, TMemoFrame *frame, int line, bool fromDisk = false,
                      const TMemoFrame *textFrom = nullptr);
    TSyntaxStyler *GetSyntaxStyler(const QString &extension) const;
    TSyntaxStyler *GetSyntaxStylerByName(const QString &name) const;
    void TryOpenFormUnit(const QString &fileName);
    QString GetFormUnitFile(const QString &fileName) const;
    QString GetPasUnitFile(const QString &fileName) const;
    void NewFile(TMemoFrame *frame);
    QString NewDefFileName();
    // Save As for a pane (the current one when none is given): True when the document was
    // written.
    bool SaveAs(TMemoFrame *frame = nullptr);

    // Saving, reloading, exporting and watching documents.
    void actSaveFileExecute();
    void actSaveFileUpdate();
    void actSaveAsExecute();
    void actSaveAsUpdate();
    void actSaveAllExecute();
    void SaveAll();
    void actAutoSaveExecute();
    void AutosaveTimerTimer();
    void actOnAfterSaveMemoExecute(TMemoFrame *sender);
    void actExportToHTMLExecute();
    // Writes the current pane's text as HTML; True when the file was written.
    bool MemoExportFile(QString fileName, const QString &defaultExt);
    void actReloadFrameExecute(TMemoFrame *sender);
    void InitMonitoring();
    void ChangeFile(const QString &fileName);
    void SetFileChanged(const QString &fileName);
    // Asks whether a pane whose file changed on disk is to be reloaded.
    void CheckFileChanged(TMemoFrame *frame);
    TMonitoring *Monitoring() const { return FMonitoring.get(); }
    bool AutoSave() const { return FAutoSave; }

    // The explorer: the folder tree, its commands and clicks.
    void actOpenFolderExecute();
    void actExploreExecute();
    void TreeView1Click();
    void TreeView1DblClick();
    void TreeViewClick(QTreeWidgetItem *item);
    // The begin of a listing: the progress bar runs to and fro.
    void ProgressAnimenteBegin(QObject *sender);
    // The progress bar serves the folder listings and the hexadecimal view alike: it goes once
    // neither of them works any more.
    void HideProgressWhenIdle();
    TProtoFilesTree &FilesTree() const { return *FFilesTree; }
    // Writes a working file: the edits that no pane holds, else the pane given (the one that
    // closes with the entry) or another that shows the document with edits. True when it was
    // written or had nothing to write.
    bool SaveWorkFile(TWorkItem &item, const TMemoFrame *shown = nullptr);
    // The visible panes that show the document, in whatever view, in the order of their tags.
    std::vector<TMemoFrame *> PanesShowing(const QString &fileName) const;
    // An entry left the working files: its file is watched no more unless something shows it.
    void WorkFileRemoved(const QString &fileName);

    // Live parse and code completion (uMain.LiveParse.cpp). The editor events of every pane
    // come here; except where noted they act only while the syntax label reads "Pascal".
    void ParseTimerTimer();
    // The text as UTF-8 in the form the tick reads it (each line followed by a line feed).
    void ChangeCode(const QByteArray &text);
    void ChangeCode(const QString &text);
    // How many times the tick read a pane's text, and how many parses it started.
    std::size_t ParseTextReads() const { return FParseTextReads; }
    std::uint64_t ParsesStarted() const { return FParseCount; }
    // A live parse was started and its end has not reached this thread yet.
    bool ParseRunning() const { return FParseRunning; }
    void GetAutoCompletionList(TCodeEditor &sender, const QString &token, QStringList &list);
    void AutoCompletionCustomizeList(TCodeEditor &sender, TCompletionListBox &list);
    void AutoCompletionCustomizeItem(TCodeEditor &sender, TCompletionListItem &item);
    static void AutoCompleteListApplyStyleLookup(TCompletionListItem &item);
    static void GetWIdthText(TStyleElement &text);
    void InsertAutoCompletionEntry(TCodeEditor &sender, QString &entry);
    void BeforeAutoCompletion(TCodeEditor &sender, const QString &token, bool &show);
    void MemoKeyDown(TCodeEditor &sender, TMemoKeyEvent &event);
    void CursorChange(TCodeEditor &sender);
    void SetOpenParam(bool value);
    bool OpenParam() const { return FOpenParam; }
    void actChangeCCPlatformExecute();
    void ChangeCodeCompletionPlatform(QObject *sender);
    void WindowsMIClick();
    void AndroidMIClick();
    void MacosMIClick();
    void IOSMIClick();
    // The completion expression left of a caret (column and line from 0) of an editor; FToken
    // becomes its identifier tail.
    QString FindFullToken(const TCodeEditor &editor, int x, int y);
    // The positions (from 0) of every occurrence of a character in the text from a position on.
    static void FillList(const QString &text, QChar c, qsizetype from, QList<qsizetype> &list);
    // The line left of the caret with every closed bracket group, "?" and the surrounding
    // blanks removed.
    static QString RemoveBracketGroups(const QString &line, int x);
    // The expression of a prepared line (see FindFullToken); FToken becomes its identifier tail.
    QString GetToken(const QString &text);
    // The engine's entries as the completion list holds them: blanks as "~", "string.string"
    // as "string", each behind the token.
    static QStringList RewriteEntries(const QStringList &entries, const QString &token);
    // An entry of the completion list split into what its item shows: name (the token
    // removed), detail and kind.
    struct TEntryParts {
        QString Text;
        QString Detail;
        QString Kind;
    };
    static TEntryParts SplitEntry(const QString &entry, const QString &token);
    const QString &Token() const { return FToken; }
    bool Lock() const { return FLock; }
    QPoint BktPos() const { return FBktPos; }
    // The text handed to the last parse: its lines, each followed by a line feed.
    QString CodeListText() const;
    bool HasCodeList() const { return FCodeList != nullptr; }

    // Commands.
    void actQuitExecute();
    void actToggleFullscreenExecute();
    void actToggleSideBarExecute();
    void actLightThemeExecute();
    void actDarkThemeExecute();
    void actSplitEditorExecute(int senderTag);
    void actClosePaneExecute(int senderTag);
    void actNewFileExecute();
    void actOpenFileExecute();

    // Edit, find and view commands (uMain.Commands.cpp); they act on the current pane's editor
    // and do nothing without one.
    void actUndoExecute();
    void actRedoExecute();
    void actCutExecute();
    void actCopyExecute();
    void actPasteExecute();
    void actSelectAllExecute();
    void actUndoUpdate();
    void actRedoUpdate();
    void actCutUpdate();
    void actCopyUpdate();
    void actReplaceUpdate();
    void actFindUpdate();
    void actFindTextUpdate();
    void MemoUndoEdit();
    void MemoRedoEdit();
    void MemoCutEdit();
    void MemoCopyEdit();
    void MemoPasteEdit();
    void MemoReplaceEdit();
    void MemoFindText();
    void actFindExecute();
    void actFindTextExecute();
    // Closes the find bar of the pane whose close button is the sender; from anywhere else it
    // does nothing.
    void actCloseFindBarExecute(QObject *sender);
    void actReplaceExecute();
    void actSyntaxSelectExecute();
    void actPASExecute();
    void CSharpSynMIClick();
    void actCPPExecute();
    void VBSynMIClick();
    void JavaSynMIClick();
    void JSSynMIClick();
    void HTMLSynMIClick();
    void SQLSynMIClick();
    void PlainSynMIClick();
    void CSSSynMIClick();
    void XMLSynMIClick();
    void actZoomInExecute();
    void actZoomOutExecute();
    double ZoomScale() const { return FZoomScale; }
    // Gives a widget and everything in it the zoom scale of the panes.
    void ApplyZoomScale(QWidget *widget) const;
    void actHelpExecute();
    void TMSFMXMemo1KeyUp(TCodeEditor *sender, int key);
    void TMSFMXMemo1MouseUp(TCodeEditor *sender);
    void actShowAboutExecute();
    void ShowAbout();
    void btnCloseAboutClick();
    // Opens a web page in the default browser; False when it could not be opened. Tests put
    // their own in its place.
    using TUrlOpener = std::function<bool(const QUrl &)>;
    void SetUrlOpener(TUrlOpener opener) { FOpenUrl = std::move(opener); }

    // Search in files.
    void actSearchInFilesExecute();
    void actSearchRefreshExecute();
    void actSwitchToSearchExecute();
    void actClearSearchExecute();
    void actExpandAllSearchExecute();
    void ShowSearchOptions(bool AShow);
    void TreeView2Click();

    // The hexadecimal, image and archive views of a pane.
    // Shows a file as hexadecimal text; the text is composed on the task pool while the status
    // bar shows the progress, and replaces the pane's document when it is ready.
    // False when no view is begun: a conversion is under way already, or the user declined a
    // large file. fromDisk converts the file even when the pane shows it already or its text
    // is parked (a reload).
    bool ShowBinaryFile(const QString &fileName, TMemoFrame *frame, bool fromDisk = false);
    // True when the size is at most 20 MB or the user agrees to open a file that large.
    bool AgreesToOpen(quint64 size);
    // Shows an image in the pane (the current one when none is given), which becomes current;
    // True when the image was shown. fromDisk reads the image even when the pane shows it
    // already (a reload).
    bool ShowImage(const QString &fileName, TMemoFrame *frame = nullptr, bool fromDisk = false);
    // Shows an archive as the tree of its entries. Throws std::runtime_error, leaving the pane
    // as it was, when the file does not exist, is not a ZIP archive (or one cut short), cannot
    // be read or holds no entry.
    void ShowZipFile(const QString &fileName, TMemoFrame *frame);
    // A double-click on an entry tree: extracts the selected file entry and opens it in another
    // pane, read-only.
    void actOpenZipFileExecute(QObject *sender);
    void MemoFrame2ImageViewer1MouseUp(QObject *sender);
    void MemoFrame2treeZipViewMouseUp(QObject *sender);
    // The status-bar progress display.
    void ProgressWorkBegin(QObject *sender, const QString &text, bool animated);
    void HexVWorkBegin(QObject *sender);
    void HexVProgress(QObject *sender, qint64 bytesCount, int percent);
    void HexVWorkEnd(QObject *sender);
    THexViewer &HexViewer() const { return *FHexViewer; }
    // The private folder archive entries are extracted to; it is removed with the window.
    // Throws std::runtime_error when it cannot be created.
    QString ExtractFolder();
    // Whether the path lies in that folder: an extracted entry is shown only for reading,
    // however it comes to a pane, and nothing is written there, as the folder goes at the close.
    bool InExtractFolder(const QString &path) const;
    // Marks the next opening for the working files, as a double-click in the folder tree does.
    void MarkForWorkFiles() { FAddToWorkFiles = true; }

    // Go-to lists of a pane (the current one when none is given) and the file history.
    void GoToListShow(TGotoKind kind, TMemoFrame *memoFrame = nullptr);
    // Carries out the choice of the filter field or the list.
    void GoToListExec(QObject *sender, TMemoFrame *memoFrame = nullptr);
    void GoToListHide(TMemoFrame *memoFrame = nullptr);
    // Moves the list selection for Qt::Key_Up and Qt::Key_Down.
    void GoToListUpDown(int key, TMemoFrame *memoFrame = nullptr);
    void GoToListFileName(const QString &fileName, TMemoFrame *memoFrame = nullptr);
    void GoToListLineNumber(int lineNumber, TMemoFrame *memoFrame = nullptr);
    void GoToListCommand(TMemoFrame *memoFrame = nullptr);
    void GoToCode(const QString &methodName);
    void AddToHistoryList(const QString &fileName);
    void RemoveFromHistoryList(const QString &fileName);
    void RemoveFromHistoryList(int index);
    void MoveHistoryBackward();
    void MoveHistoryForward();
    void ShowHistoryFile();
    void actGotoFileExecute();
    void actGotoLineExecute();
    void actGotoCommandExecute();
    void actGoToCodeExecute();
    void actGoBackExecute();
    void actGoForwardExecute();
    void actGoBackUpdate();
    void actGoForwardUpdate();
    const QStringList &FileHistoryList() const { return FileHistory; }
    int CurrHistPos() const { return FCurrHistPos; }
    // The idle-time state of the actions; an editor that can undo marks its pane as changed.
    void UpdateActions();

    // The options overlay.
    void actOptionsExecute();
    void FrameOptionsButton1Click();
    void FrameOptionsButton2Click();
    void CloseOptionsFrame();
    // Takes the overlay's values into the settings and the panes when apply is True; hides it.
    void SaveOptionsFrame(bool apply);

    // The plugin list, its panel and the script runner.
    void PluginLoadListView();
    void PluginChange();
    void ShowPluginsPanel(bool show);
    void actTogglePluginBarExecute();
    void lvPluginsChange(QListWidget *sender);
    void lvPluginsItemClick(QListWidget *sender, QListWidgetItem *item);
    void lvPluginsDblClick();
    void PluginAdd();
    void PluginEdit();
    void PluginRemove();
    void PluginLoad();
    void PluginSave();
    void PluginOpen();
    void actAddPluginExecute() { PluginAdd(); }
    void actEditPluginExecute() { PluginEdit(); }
    void actRemovePluginExecute() { PluginRemove(); }
    void actLoadPluginExecute() { PluginLoad(); }
    void actSavePluginExecute() { PluginSave(); }
    TPlugins &Plugins() const { return *FPlugins; }

    // State that other parts of the application read.
    TWorkFilesTree &WorkFiles() const { return *FWorkFiles; }
    TPrompter &Prompter() const { return FPrompter; }
    // The next document loaded is added to the working files.
    bool AddToWorkFilesMark() const { return FAddToWorkFiles; }
    TProtoFilesTree &SearchTree() const { return *FSearchTree; }
    const std::vector<std::unique_ptr<TSyntaxStyler>> &Stylers() const { return FStylers; }
    // The first styler, TMSFMXMemoPascalStyler1.
    TSyntaxStyler &PascalStyler() const;
    TMemoFrame *SelectedFrame() const { return FSelectedFrame; }
    TCodeEditor *SelectedMemo() const { return FSelectedMemo; }
    const QString &ActiveProjectDir() const { return FActiveProjectDir; }
    int ThemeIndex() const { return FThemeIndex; }
    const TMemoSettings &MemoSettings() const { return FMemoSettings; }
    TMemoSettings &MemoSettings() { return FMemoSettings; }
    const QString &RTLPath() const { return FRTLPath; }
    const QString &SearchPath() const { return FSearchPath; }
    TAlphaColor MemoGutterLightFontColor() const { return FMemoGutterLightFontColor; }
    TAlphaColor MemoGutterDarkFontColor() const { return FMemoGutterDarkFontColor; }
    // The pool of the window's background tasks; the window waits for them before it frees
    // what they use.
    QThreadPool &TaskPool() { return FTaskPool; }
    // The single code-completion engine; it lives as long as the window.
    ci::TCodeCompleteInfo &CodeInfo() const { return *FCodeInfo; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateComponents();
    void CreateActions();
    void CreateMenus();
    QWidget *CreateSidebar();
    QWidget *CreatePaneArea();
    QFrame *CreateStatusBar();
    void BindEditorGlue(TMemoFrame *frame);
    void CreateCommandComponents();
    void CreateSyntaxSelectPopup();
    QFrame *CreateAboutBox(QWidget *parent);
    void BindFindBar(TMemoFrame *frame);
    void SetSyntax(const char *stylerComponent, const QString &statusText);
    void SetZoomScale(double scale);
    void OpenUrl(const QUrl &url);
    void CreateCodeCompletionComponents();
    void BindCodeCompletion(TMemoFrame *frame);
    void InitLiveParse();
    struct TLiveParse;
    // The tick's work on the selected pane: its text, when changed, is read and handed over.
    void HandOverChangedText();
    // Reads the selected editor's text and hands it over.
    void ReadSelectedText();
    // Starts the parse of the text FCodeList holds; False when the window is going.
    bool StartParse();
    void ParseEnded(const std::shared_ptr<TLiveParse> &parse);
    // The parse of a text handed over, or changed in the editor, while the last one ran; True
    // when one was started.
    bool ParseNewestText();
    // The selected pane's text is live-parsed: a Pascal pane that shows no form file.
    bool LiveParsedPane() const;
    // The pane shows Pascal text: its editor is shown (no image or archive in its place) with
    // the Pascal styler.
    static bool IsPascalPane(const TMemoFrame &frame);
    // The folder a pane's header shows for its file and the search path takes: the file's
    // folder with a trailing "/", or nothing while no such file exists.
    static QString FileFolder(const QString &fileName);
    // The search path the engine looks for used units in, derived from what the current pane
    // holds: the RTL folder, then, for a Pascal pane, the folder of its file. Another pane keeps
    // the folder of the Pascal pane before it. Called whenever the current pane, its file, the
    // file's existence as a save brings it back, its syntax or the RTL folder changes, before
    // any parse of its text looks its used units up. While a pane is taking a file it waits.
    // The engine's current unit follows the pane at the same moments (FollowPaneUnit).
    void FollowSearchPath();
    // The engine's current unit is the one the current Pascal pane's document built from its
    // newest text that parsed, or none while it has not built one (a form file never does):
    // completion in a pane answers from its own text at once, never from the unit that another
    // pane's text made current last. Another pane keeps the unit of the Pascal pane before it.
    void FollowPaneUnit();
    // A pane took the text another pane shows of the document: until a text of its own parses, it
    // has the unit that pane's text built.
    void ShareParsedUnit(const TMemoFrame &from, const TMemoFrame &to);
    // The file was written, read again, removed or made anew: the panes on it show its folder as
    // it stands now, and the search path follows.
    void FollowFileFolder(const QString &fileName);
    void BindGoToPanel(TMemoFrame *frame);
    void BindGoToActions();
    void BindExplorer();
    // An item of the explorer tree as a double click finds it again: its top-level item and
    // the file it names (none for an item without one).
    struct TTreeItemPath {
        int Root = -1;
        QString File;
        bool operator==(const TTreeItemPath &) const = default;
    };
    TTreeItemPath ItemPath(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *ItemAt(const TTreeItemPath &path) const;
    // Asks for the name to save a document under, starting from its present name; the default
    // extension of the chosen filter is added to a name without one.
    TFileDialogResult AskSaveAsFileName(const QString &documentName);
    void BindSearch();
    void BindViews(TMemoFrame *frame);
    void CreateHexViewer();
    // How the panes stand, in the order of their tags: which panes and splitters are shown, the
    // panes' widths and split buttons, and the current pane.
    struct TPaneLayout {
        std::array<bool, 3> PaneShown{};
        std::array<double, 3> Width{};
        std::array<bool, 3> SplitButtonShown{};
        bool Splitter2Shown = false;
        bool Splitter3Shown = false;
        TMemoFrame *Current = nullptr;
    };
    TPaneLayout PaneLayout() const;
    // A pane shown to take a document, and how the panes stood before it was shown.
    struct TPaneOpening {
        TMemoFrame *Pane = nullptr;
        TPaneLayout Before;
    };
    // Loads a document into a pane just shown for it. True when the pane keeps it, shown or still
    // being made; otherwise the pane goes again and the panes stand as before: no pane is ever
    // shown without a document, where typed text could be neither saved nor kept.
    bool LoadIntoShownPane(const TPaneOpening &opening, const QString &fileName, int line, bool readOnly,
                           const TMemoFrame *textFrom = nullptr);
    // The pane of an opening whose document did not come goes again.
    void TakeBackOpening(const TPaneOpening &opening);
    // What a pane showed as a hexadecimal view of another file was asked for.
    struct TShownBefore {
        QString FileName;
        std::uint64_t Document = 0;
    };
    // opening: the opening of the pane, when it was shown for this view; it goes again when the
    // view does not come.
    void HexViewComposed(TMemoFrame *frame, const QString &fileName, const TShownBefore &before, bool addToWorkFiles,
                         const std::optional<TPaneOpening> &opening, bool done, const QString &message);
    void PresentHexText(TMemoFrame &frame, const QString &fileName, const QByteArray &text);
    static bool ShowsHexView(const TMemoFrame &frame);
    // The visible panes besides the given one that show the file in the hexadecimal view.
    std::vector<TMemoFrame *> OtherHexViews(const TMemoFrame &frame, const QString &fileName) const;
    // A reload's view of the file did not come to the pane: the change on disk is still to be
    // asked about in the other panes that show the file so, and in its entry.
    void LeaveChangeToAsk(const TMemoFrame &frame, const QString &fileName);
    QStringList GoToFilesList() const;
    // Shows a document in a pane by its kind: text, image, archive or the hexadecimal view.
    // False when it could not be shown (told), the pane as it was; a hexadecimal view is ready
    // later, and a failure then is told then. fromDisk makes the view from the file even when
    // the pane shows it already or its text is kept elsewhere (a reload).
    bool DispatchToPane(const QString &fileName, TMemoFrame *frame, int line, bool readOnly, bool fromDisk = false,
                        const TMemoFrame *textFrom = nullptr);
    void OnCreateEvent(const QStringList &arguments);
    // The file named on the command line; a missing file or a folder is told, not opened.
    void OpenArgument(const QString &argument);
    void FormShow();
    void FormCloseQuery(bool &canClose);
    void FormDestroy();
    void CreateCodeInfo();
    void CreatePluginComponents();
    void InitPlugins();
    void SavePluginsAtClose();
    void ReleasePlugins();
    void ApplyThemeLook(const TTheme &theme, TAlphaColor gutterFontColor);
    void RequestActionUpdate();
    std::vector<TMemoFrame *> Frames() const;
    // The one way every save goes (Save, Save As, Save All, the close questions, the working
    // files, auto save), so that none of them skips a check: the file's name, asked for a new
    // document and by Save As; the check for a change made on disk meanwhile; the offer of
    // UTF-8 for text its 8-bit encoding cannot hold; the write; and the telling of a failure.
    // True when the document was written.
    bool WriteDocument(const TDocumentToSave &document, TSaveOptions options);
    // A pane's document through WriteDocument: in place, or under a name asked for a new
    // document or by Save As.
    bool SaveFrame(TMemoFrame &frame, TSaveOptions options = {});
    // A pane's document was written to target: the pane, its working file, the other panes on
    // the file and the watcher follow.
    void FrameWritten(TMemoFrame &frame, const QString &target, bool wasNew);
    // False when the file is no longer what the document was read from or written to and the
    // user does not want it written over, or when it cannot be read (which is told).
    bool MayWriteOver(const QString &fileName, const QByteArray &digest);
    // Text that its encoding cannot hold is saved as UTF-8 when the user agrees: the encoding
    // becomes "default". Otherwise it stays, and the save fails as it must. True when changed.
    bool OfferUtf8(const QString &text, QString &encoding);
    // The other panes that show a file just written: one without edits of its own shows the
    // written text, one with edits sees the file as changed on disk.
    void TellOtherPanesOfSave(const TMemoFrame &saver);
    void TellOtherPanesOfSave(const QString &fileName, const TDecodedText &written, const QByteArray &digest,
                              const TMemoFrame *saver);
    // A pane without edits of its own takes the text just written to its file, in the encoding
    // and line end it was written in.
    void ShowWrittenText(TMemoFrame &frame, const TDecodedText &written, const QByteArray &digest);
    // Shows the file's present text in the pane; with keepUndo as one edit that Undo takes
    // back. Tells and throws std::runtime_error, the pane unchanged, when the file cannot be
    // read.
    void ReloadFromDisk(TMemoFrame &frame, bool keepUndo);
    // What a save question came to.
    enum class TSaveAnswer {
        NothingToAsk, // the pane shows no text with unsaved edits
        Saved,        // Yes, and the document was written
        Drop,         // No: the edits are to go, and are still there
        Keep,         // Cancel, a question dismissed, or a Yes whose save did not go through
    };
    // Asks the save question about a pane's edits and saves them on Yes; drops nothing.
    TSaveAnswer AskToSave(TMemoFrame *frame);
    // Writes the working files at the window's close; False at the first one that was not
    // written.
    bool SaveWorkFiles(const std::vector<TWorkItem *> &items);
    // The working files with changes, taken before any is saved (a save renames or removes
    // entries).
    std::vector<TWorkItem *> ChangedWorkItems() const;
    // The same, but for those whose edits are the ones that panes about to drop them hold.
    std::vector<TWorkItem *> ChangedWorkItems(const std::vector<TMemoFrame *> &dropping) const;
    // A visible pane other than the given one that shows the document as text.
    const TMemoFrame *PaneShowingText(const QString &fileName, const TMemoFrame *except) const;
    void StopWatchUnlessShown(const QString &fileName, const TMemoFrame *leaving);
    // The user answered the reload question about a file: no pane on it asks again.
    void ForgetChangeOnDisk(const QString &fileName);
    void WatchSavedAs(const QString &oldName, const QString &newName);
    TDockLayout &PaneDock() const;
    TDockLayout &MainDock() const;

    // Every dialog of the window goes through it; it is asked, also through const access, and
    // knows whether a dialog stands.
    mutable TStandingPrompter FPrompter;
    std::vector<std::unique_ptr<TSyntaxStyler>> FStylers;
    std::unique_ptr<TProtoFilesTree> FFilesTree;
    std::unique_ptr<TWorkFilesTree> FWorkFiles;
    std::unique_ptr<TProtoFilesTree> FSearchTree;
    std::unique_ptr<TMonitoring> FMonitoring;
    std::unique_ptr<TPlugins> FPlugins;
    std::unique_ptr<THexViewer> FHexViewer;
    std::unique_ptr<QTemporaryDir> FExtractFolder;
    // The extracted archive entry being opened, whose size the user agreed to before extracting it.
    QString FSizeAgreedFile;
    QTimer *FActionUpdate = nullptr;
    // The window's commands turned off while the options overlay stands over the panes.
    std::vector<QPointer<QAction>> FActionsHeldByOptions;
    QThreadPool FTaskPool;
    // Calls of the engine's worker that must run on this thread wait here until the event loop
    // runs them.
    std::shared_ptr<ci::TQueuedGuiBridge> FCodeInfoBridge;
    std::unique_ptr<ci::TCodeCompleteInfo> FCodeInfo;

    QString FActiveProjectDir;
    bool FAutoSave = false;
    int FNewFileCount = 0;
    QString FSearchPath;
    QString FRTLPath;
    TMemoSettings FMemoSettings;
    bool FAddToWorkFiles = false;
    // A pane is taking a file: it becomes current on the way while it still shows what it showed
    // before, so the search path waits until it shows the file.
    bool FPaneTakingFile = false;
    // The opening whose pane a load is filling. A hexadecimal view started for that pane takes
    // it along, since whether the view comes is known only when it is made.
    std::optional<TPaneOpening> FPaneOpening;
    // The explorer item the last press of the mouse on the tree was on, and where it was.
    TTreeItemPath FPressedTreeItem;
    QPoint FPressedTreePoint;
    TMemoFrame *FSelectedFrame = nullptr;
    TCodeEditor *FSelectedMemo = nullptr;
    int FThemeIndex = 2;
    TAlphaColor FMemoGutterLightFontColor;
    TAlphaColor FMemoGutterDarkFontColor;
    int FSaveFilterIndex = 1;
    int FOpenFilterIndex = 1;

    // The unit that the newest text of a document built that parsed. Shared: it came from another
    // pane with the text, and no text of the document's own has parsed since, so it may be older
    // than the text shown.
    struct TParsedUnit {
        std::shared_ptr<const ci::TUnit> Unit;
        bool Shared = false;
    };
    // Each document's, as the live parse tells documents apart (a pane and the document it shows);
    // kept while the window lives, as a pane may show the document again.
    std::map<std::string, TParsedUnit> FParsedUnits;
    // The text handed to the last parse, as UTF-8, the document it comes from, and the file that
    // document stands for as it stood when the text was read.
    std::unique_ptr<QByteArray> FCodeList;
    std::string FCodeSource;
    std::unique_ptr<ci::TSourceFile> FCodeFile;
    // The editor (one of the panes', which live as long as the window) and the revision of its
    // text that the tick read last; the same again is not read.
    const TCodeEditor *FReadEditor = nullptr;
    quint64 FReadRevision = 0;
    std::size_t FParseTextReads = 0;
    QString FToken;
    bool FOpenParam = false;
    bool FLock = false;
    QPoint FBktPos{-1, -1};
    // Live parses are numbered as they start. One runs at a time: a text handed over meanwhile
    // waits in FCodeList, and each newer text replaces the one waiting.
    std::uint64_t FParseCount = 0;
    // The parse of the text FCodeList holds; 0 while that text waits or is not parsed.
    std::uint64_t FHandedParse = 0;
    bool FParseRunning = false;
    bool FParseWaiting = false;
    // The parse that ran at the end of the last tick.
    std::uint64_t FParseAtTick = 0;
    // Hands the memory that large parses freed back to the system once they pause.
    QTimer *FTrimTimer = nullptr;

    // The documents shown in the panes, for Back and Forward: the last ten files, each once.
    QStringList FileHistory;
    int FCurrHistPos = 0;
    double FZoomScale = 1.0;
    TUrlOpener FOpenUrl;
};
