// Opening, creating and saving documents in the panes.
#include "uMain.h"

#include "CodeEditor.h"
#include "ImageViewer.h"
#include "Prompter.h"
#include "SyntaxStyler.h"
#include "uFileTypeHelper.h"
#include "uFilesTree.h"
#include "uMemoFrame.h"
#include "uMemoHexView.h"
#include "uMonitoring.h"
#include "uUtils.h"
#include "uWorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTreeWidget>
#include <stdexcept>
#include <utility>

namespace {

const QString OpenFilter = QStringLiteral(
    "Pascal files (*.pas;*.dpr;*.dpk;*.dfm;*.fmx;*.inc;*.lpr;*.lfm;*.spr)|*.pas;*.dpr;*.dpk;*.dfm;*.fmx;*.inc;*.lpr;*.lfm;*.spr|"
    "C++ files (*.cpp;*.h)|*.cpp;*.h|C# files (*.cs)|*.cs|Cascading Stylesheets (*.css)|*.css|"
    "Visual Basic Files (*.bas)|*.bas|Java Files (*.java)|*.java|Javascript Files (*.js)|*.js|"
    "HTML Document (*.htm,*.html)|*.htm;*.html|XML Files (*.xml)|*.xml|SQL Files (*.sql)|*.sql|"
    "PHP Files (*.php)|*.php|Any files (*.*)|*.*");

struct TSaveFilterEntry {
    const char *Caption;
    const char *Pattern;
    const char *DefaultExtension; // appended to a chosen name without extension
};

constexpr TSaveFilterEntry SaveFilter[] = {
    {"Pascal unit (*.pas)", "*.pas", ".pas"},
    {"Pascal project (*.dpr)", "*.dpr", ".dpr"},
    {"Pascal package project (*.dpk)", "*.dpk", ".dpk"},
    {"Pascal form (*.dfm)", "*.dfm", ".dfm"},
    {"Pascal FMX form (*.fmx)", "*.fmx", ".fmx"},
    {"Pascal include file (*.inc)", "*.inc", ".inc"},
    {"C++ source (*.cpp)", "*.cpp", ".cpp"},
    {"C++ header (*.h)", "*.h", ".h"},
    {"CSharp source (*.cs)", "*.cs", ".cs"},
    {"Cascading Stylesheets (*.css)", "*.css", ".css"},
    {"Visual Basic (*.bas)", "*.bas", ".bas"},
    {"Java file (*.java)", "*.java", ".java"},
    {"JavaScript (*.js)", "*.js", ".js"},
    {"HTML Document (*.htm)", "*.htm", ".htm"},
    {"HTML Document (*.html)", "*.html", ".html"},
    {"XML file (*.xml)", "*.xml", ".xml"},
    {"SQL script (*.sql)", "*.sql", ".sql"},
    {"PHP file (*.php)", "*.php", ""},
};

QString SaveFilterText()
{
    QStringList parts;
    for (const TSaveFilterEntry &e : SaveFilter)
        parts << QLatin1String(e.Caption) << QLatin1String(e.Pattern);
    return parts.join(QLatin1Char('|'));
}

// The entry (from 1) whose pattern takes the extension, ignoring case; 0 when none does.
int SaveFilterIndexOf(const QString &extension)
{
    for (std::size_t i = 0; i < std::size(SaveFilter); ++i)
        if (QLatin1String(SaveFilter[i].Pattern).mid(1).compare(extension, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    return 0;
}

// The extension of a name with its dot: the text from the last dot of the file name.
QString ExtensionOf(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

bool IsFormExtension(const QString &extension)
{
    if (extension.isEmpty())
        return false;
    for (const char *form : {".dfm", ".fmx", ".lfm"})
        if (extension.compare(QLatin1String(form), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void TfrmMain::actOpenFileExecute()
{
    if (Loading())
        return;
    TabControl1->show();
    TabControl1->setCurrentWidget(TabItem1);
    TFileDialogRequest request;
    request.Title = QStringLiteral("Open File");
    request.Folder = FActiveProjectDir;
    request.Filter = OpenFilter;
    request.FilterIndex = FOpenFilterIndex;
    const TFileDialogResult result = FPrompter.OpenFileDialog(request);
    if (!result.Accepted)
        return;
    FOpenFilterIndex = result.FilterIndex;
    OpenFile(result.FileName);
}

void TfrmMain::OpenFile(const QString &fileName)
{
    FActiveProjectDir = QFileInfo(fileName).absolutePath();
    UpdateActiveProjectDir();
    ShowCaption();
    FAddToWorkFiles = false;
    FFilesTree->EnumDir(FActiveProjectDir);
    LoadFrameFromFile(fileName, FSelectedFrame, 0, false);
    TryOpenFormUnit(fileName);
}

void TfrmMain::LoadFrameFromFile(const QString &fileName, TMemoFrame *frame, int line, bool readOnly,
                                 const TMemoFrame *textFrom)
{
    if (!frame || (!SameFile(frame->FPredFileName, fileName) && !MayPutAwayDocument(*frame)))
        return;
    if (MemoFrameVisibleCount() == 0) {
        // The document must land in a pane that is shown, and pane 2 is shown for it; it is
        // hidden again when the document does not come.
        const TPaneLayout before = PaneLayout();
        MemoFrame2->show();
        LoadIntoShownPane({MemoFrame2, before}, fileName, line, readOnly, textFrom);
        return;
    }
    {
        // The search path follows the current pane once it holds the file, or kept what it held,
        // before anything below can ask a question and let a parse run meanwhile.
        const bool outerTake = std::exchange(FPaneTakingFile, true);
        const auto followPath = qScopeGuard([this, outerTake] {
            FPaneTakingFile = outerTake;
            FollowSearchPath();
        });
        // The watcher exists from the end of start-up on.
        if (FMonitoring)
            FMonitoring->StartWatch(fileName);
        // A change on disk not yet asked about belongs to the document the pane shows: nothing is
        // asked about it while the pane takes another one, and it goes with that document.
        const QString previous = frame->FPredFileName;
        const bool previousChangedOnDisk = std::exchange(frame->FFileChanged, false);
        DispatchToPane(fileName, frame, line, readOnly, false, textFrom);
        if (SameFile(frame->FPredFileName, previous)) {
            // The same document, one that could not be shown, or a view still being made.
            frame->FFileChanged = frame->FFileChanged || previousChangedOnDisk;
        } else {
            if (previousChangedOnDisk)
                FWorkFiles->SetFileChanges(previous, true);
            // Edits put aside have an entry in the working files by now: their file stays watched.
            StopWatchUnlessShown(previous, nullptr);
        }
        // A file that could not be shown is not watched for this pane; one whose hexadecimal view
        // is still being made is, until the view is ready or has failed.
        if (!SameFile(frame->FPredFileName, fileName))
            StopWatchUnlessShown(fileName, nullptr);
    }
    // A document shown with a change on disk not yet asked about is asked about now, as a pane
    // is when it is made current.
    if (frame->FFileChanged && !frame->isHidden() && SameFile(frame->FPredFileName, fileName))
        CheckFileChanged(frame);
}

bool TfrmMain::DispatchToPane(const QString &fileName, TMemoFrame *frame, int line, bool readOnly, bool fromDisk,
                              const TMemoFrame *textFrom)
{
    const TWorkItem *item = FWorkFiles->WorkItemByFileName(fileName);
    const bool onDisk = QFileInfo(fileName).isFile();
    const bool loadable = onDisk || (item && !item->FStream.isEmpty());
    if (!loadable) {
        if (frame->FPredFileName.isEmpty())
            NewFile(frame);
        return false;
    }
    // A text document that exists only as parked text (a new document), or whose edited text
    // waits in the working files, comes back as text, whatever its name says: a new document
    // saved under a name without a known extension is text all the same.
    const bool parkedText = item && (item->FFileType == TFileType::ftScript || item->FFileType == TFileType::ftUnknown)
                            && (!onDisk || item->HasText());
    bool shown = true;
    switch (parkedText ? TFileType::ftScript : TFileTypeHelper::FileType(fileName)) {
    case TFileType::ftImage:
        // An image the pane shows already counts as shown, unless it was to be read again.
        shown = ShowImage(fileName, frame, fromDisk) || (!fromDisk && SameFile(frame->FPredFileName, fileName));
        // An image that cannot be read leaves the labels of what the pane still shows.
        if (shown) {
            lbEncoding->setText(ExtensionOf(fileName));
            lbCRLF->clear();
        }
        break;
    case TFileType::ftArchive:
        try {
            ShowZipFile(fileName, frame);
        } catch (const std::exception &e) {
            FPrompter.ShowMessage(QString::fromUtf8(e.what()));
            return false;
        }
        lbEncoding->setText(QStringLiteral("ZIP"));
        lbCRLF->clear();
        break;
    case TFileType::ftBinary:
    case TFileType::ftUnknown:
        // The view tells the status bar of itself once it is shown: a file declined, not yet
        // converted, or shown already in a pane that is not current leaves the labels alone.
        shown = ShowBinaryFile(fileName, frame, fromDisk);
        break;
    case TFileType::ftScript:
        shown = MemoLoadFile(fileName, frame, line, fromDisk, textFrom);
        break;
    }
    // An extracted archive entry is read-only whichever way it comes back (the history, the
    // lists, a drop, a split): typed into, it would be saved into a copy that goes at the close
    // and never reaches the archive. A pane that did not take the file keeps what it showed.
    if ((readOnly || InExtractFolder(fileName)) && SameFile(frame->FPredFileName, fileName))
        frame->TMSFMXMemo1->setReadOnly(true);
    return shown;
}

bool TfrmMain::MemoLoadFile(const QString &fileName, TMemoFrame *frame, int line, bool fromDisk,
                            const TMemoFrame *textFrom)
{
    TCodeEditor *editor = frame->TMSFMXMemo1;
    try {
        SetMemoFocus(frame);
        frame->ShowEditor();

        if (!fromDisk && SameFile(frame->FPredFileName, fileName)) {
            if (FAddToWorkFiles)
                FWorkFiles->AddToWorkList(fileName, TFileType::ftScript, frame->Tag());
            FAddToWorkFiles = false;
            if (line != 0)
                SelectLine(line);
            return true;
        }

        // The new text is read before the present document is put away, so that a file that
        // cannot be read leaves the pane as it was. A pane named as the source (the one split)
        // gives its own text, whatever else holds the document. Otherwise edits parked by a pane
        // that left the document come first; then another pane that shows the document, which
        // holds its latest text; then text parked in the working files. An entry that holds no
        // text yet (a file kept at hand while it was shown) is read from its file.
        TWorkItem *item = FWorkFiles->WorkItemByFileName(fileName);
        const bool untaken = item && item->HoldsUntakenEdits();
        const bool sourceShowsText = textFrom && textFrom != frame && !textFrom->isHidden()
                                     && !textFrom->TMSFMXMemo1->isHidden()
                                     && SameFile(textFrom->FPredFileName, fileName);
        const TMemoFrame *twin = fromDisk          ? nullptr
                                 : sourceShowsText ? textFrom
                                 : untaken         ? nullptr
                                                   : PaneShowingText(fileName, frame);
        const bool parked = !fromDisk && !twin && item && item->HasText();
        TDecodedText decoded;
        QByteArray digest;
        if (!twin && !parked) {
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            const QByteArray bytes = file.readAll();
            QString error;
            if (!DecodeDocument(bytes, decoded, error))
                throw std::runtime_error(error.toStdString());
            digest = ContentDigest(bytes);
        }

        FWorkFiles->PutAwayDocument(frame);

        if (twin) {
            const TCodeEditor *source = twin->TMSFMXMemo1;
            const bool changed = twin->FMemoChanged || source->Modified();
            editor->LoadText(source->Text());
            editor->setReadOnly(false);
            editor->SetSyntaxStyles(source->SyntaxStyles());
            editor->SetModified(changed);
            frame->FMemoChanged = changed;
            frame->FFileChanged = twin->FFileChanged;
            frame->FEncoding = twin->FEncoding;
            frame->SetLineEnd(twin->FCRLF);
            frame->FDiskDigest = twin->FDiskDigest;
        } else if (parked) {
            item->MarkTaken();
            // The pane may have shown a read-only view before.
            editor->setReadOnly(false);
            editor->LoadText(item->FStream);
            editor->SetSyntaxStyles(item->FStyler);
            editor->SetModified(item->Modified());
            frame->FMemoChanged = item->Modified();
            frame->FFileChanged = item->FFileChanged;
            frame->FDiskDigest = item->FDiskDigest;
            // The document keeps the encoding it was parked with; an entry never parked
            // (listed by a double click before its first parking) takes the file's.
            if (item->FEncoding.isEmpty()) {
                TDecodedText onDisk;
                QString error;
                const bool read = DecodeFile(fileName, onDisk, error);
                frame->FEncoding = read ? onDisk.Encoding : QStringLiteral("default");
                frame->SetLineEnd(read ? onDisk.LineEnd : QString());
            } else {
                frame->FEncoding = item->FEncoding;
                frame->SetLineEnd(item->FCRLF);
            }
        } else {
            editor->LoadText(decoded.Text);
            editor->setReadOnly(false);
            editor->SetSyntaxStyles(GetSyntaxStyler(ExtensionOf(fileName)));
            frame->FMemoChanged = false;
            frame->FFileChanged = false;
            frame->FEncoding = decoded.Encoding;
            frame->FDiskDigest = digest;
            frame->SetLineEnd(decoded.LineEnd);
        }
        ShowFileName(fileName);
        lbEncoding->setText(frame->FEncoding);
        lbCRLF->setText(frame->FCRLF);
        if (line == 0)
            editor->SetCaret(0, 0);
        else
            SelectLine(line);
        frame->pnlMemoFind->hide();
        const TSyntaxStyler *styler = editor->SyntaxStyles();
        lbStyleSetting->setText(styler ? styler->Description() : QStringLiteral("Plain Text"));
        if (FAddToWorkFiles)
            FWorkFiles->AddToWorkList(fileName, TFileType::ftScript, frame->Tag());
        FAddToWorkFiles = false;
        frame->TakeDocument(fileName);
        if (twin)
            ShareParsedUnit(*twin, *frame);
        AddToHistoryList(fileName);
        // Text parked for the file is older than what was just read.
        if (fromDisk && item)
            item->TakeWrittenText(*frame);
        return true;
    } catch (const std::exception &e) {
        RemoveFromHistoryList(fileName);
        FPrompter.ShowMessage(QStringLiteral("Error: Open file: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

TSyntaxStyler *TfrmMain::GetSyntaxStyler(const QString &extension) const
{
    const QString key = extension.mid(1) + QLatin1Char(';');
    TSyntaxStyler *result = nullptr;
    for (const auto &styler : FStylers)
        if (styler->Extensions().contains(key, Qt::CaseInsensitive))
            result = styler.get();
    return result;
}

TSyntaxStyler *TfrmMain::GetSyntaxStylerByName(const QString &name) const
{
    TSyntaxStyler *result = nullptr;
    for (const auto &styler : FStylers)
        if (styler->StylerName().compare(name, Qt::CaseInsensitive) == 0)
            result = styler.get();
    return result;
}

QString TfrmMain::GetFormUnitFile(const QString &fileName) const
{
    if (ExtensionOf(fileName).compare(QLatin1String(".pas"), Qt::CaseInsensitive) != 0)
        return GetPasUnitFile(fileName);
    const QFileInfo unit(fileName);
    const QDir folder = unit.absoluteDir();
    for (const QFileInfo &candidate : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted))
        if (candidate.completeBaseName().compare(unit.completeBaseName(), Qt::CaseInsensitive) == 0
            && IsFormExtension(ExtensionOf(candidate.fileName())))
            return candidate.absoluteFilePath();
    return {};
}

QString TfrmMain::GetPasUnitFile(const QString &fileName) const
{
    if (!IsFormExtension(ExtensionOf(fileName)))
        return {};
    const QFileInfo form(fileName);
    const QString candidate = form.absolutePath() + QLatin1Char('/') + form.completeBaseName() + QStringLiteral(".pas");
    return QFileInfo(candidate).isFile() ? candidate : QString();
}

void TfrmMain::TryOpenFormUnit(const QString &fileName)
{
    if (!FMemoSettings.FAutoOpen || !FSelectedFrame)
        return;
    const QString pair = GetFormUnitFile(fileName);
    if (pair.isEmpty())
        return;
    static constexpr int Others[3][2] = {{2, 3}, {1, 3}, {2, 1}};
    TMemoFrame *current = FSelectedFrame;
    TMemoFrame *target = nullptr;
    for (int tag : Others[current->Tag() - 1])
        if (!GetMemoFrameByTag(tag)->isHidden()) {
            target = GetMemoFrameByTag(tag);
            break;
        }
    bool shown = true;
    if (target) {
        LoadFrameFromFile(pair, target, 0, false);
    } else {
        const TPaneLayout before = PaneLayout();
        target = SplitEditor(current->Tag());
        shown = target && LoadIntoShownPane({target, before}, pair, 0, false);
    }
    if (shown) {
        ShowFileName(target->FPredFileName);
        ReArrangeMemoFrames();
    }
    SetMemoFocus(current);
    ShowFileName(current->FPredFileName);
}

QString TfrmMain::NewDefFileName()
{
    QString folder = FActiveProjectDir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A made-up name that a file or another document already has would be saved over it.
    QString name;
    do {
        ++FNewFileCount;
        name = folder + QStringLiteral("Untitled%1").arg(FNewFileCount);
    } while (QFileInfo::exists(name) || FWorkFiles->FilenameExists(name));
    return name;
}

const TMemoFrame *TfrmMain::PaneShowingText(const QString &fileName, const TMemoFrame *except) const
{
    for (const TMemoFrame *frame : PanesShowing(fileName))
        if (frame != except && !frame->TMSFMXMemo1->isHidden())
            return frame;
    return nullptr;
}

void TfrmMain::NewFile(TMemoFrame *frame)
{
    TMemoFrame *target = frame;
    if (MemoFrameVisibleCount() == 0) {
        if (!target)
            target = MemoFrame2;
        target->show();
    } else if (!target) {
        target = FSelectedFrame;
    }
    if (!target || !MayPutAwayDocument(*target))
        return;
    SetMemoFocus(target);
    FWorkFiles->MoveToMemoStream(target);
    // The pane may be showing an image or an archive: the new document needs its editor.
    target->ShowEditor();
    TCodeEditor *editor = target->TMSFMXMemo1;
    editor->setReadOnly(false);
    editor->LoadText(QString());
    target->FMemoChanged = false;
    target->FFileChanged = false;
    target->FDiskDigest.clear();
    // A new document is UTF-8 with LF, not whatever the pane showed before.
    target->FEncoding = QStringLiteral("default");
    target->SetLineEnd(QStringLiteral("LF"));
    lbEncoding->setText(target->FEncoding);
    lbCRLF->setText(target->FCRLF);
    editor->SetCaret(0, 0);
    const QString name = NewDefFileName();
    AddToHistoryList(name);
    target->TakeDocument(name);
    target->lbFileName->setText(QFileInfo(name).fileName());
    // No file of that name exists yet: no folder to show or to search.
    target->lbFilePath->setText(FileFolder(name));
    FollowSearchPath();
    FWorkFiles->AddToWorkList(name, TFileType::ftUnknown, target->Tag());
}

void TfrmMain::actNewFileExecute()
{
    NewFile(nullptr);
}

bool TfrmMain::SaveAs(TMemoFrame *frame)
{
    if (!frame)
        frame = FSelectedFrame;
    return frame && SaveFrame(*frame, {.AskName = true});
}

TFileDialogResult TfrmMain::AskSaveAsFileName(const QString &documentName)
{
    const QFileInfo document(documentName);
    TFileDialogRequest request;
    request.Title = QStringLiteral("Save As");
    request.FileName = document.fileName();
    request.Folder = document.absoluteDir().exists() ? document.absolutePath() : FActiveProjectDir;
    request.Filter = SaveFilterText();
    request.FilterIndex = FSaveFilterIndex;
    // The dialog opens on the document's own kind; a kind the list lacks is added to it for
    // this once, after the fixed entries. A new document has no kind yet: the last choice
    // stands.
    const int fixedCount = static_cast<int>(std::size(SaveFilter));
    const QString extension = ExtensionOf(documentName);
    QString ownExtension;
    if (extension.size() > 1) {
        request.FilterIndex = SaveFilterIndexOf(extension);
        if (request.FilterIndex == 0) {
            ownExtension = extension;
            request.Filter += QStringLiteral("|%1 file (*%2)|*%2").arg(extension.mid(1).toUpper(), extension);
            request.FilterIndex = fixedCount + 1;
        }
    }
    TFileDialogResult result = FPrompter.SaveFileDialog(request);
    if (!result.Accepted || result.FileName.isEmpty())
        return {};
    QString defaultExtension;
    if (result.FilterIndex >= 1 && result.FilterIndex <= fixedCount) {
        FSaveFilterIndex = result.FilterIndex;
        defaultExtension = QLatin1String(SaveFilter[result.FilterIndex - 1].DefaultExtension);
    } else if (result.FilterIndex == fixedCount + 1) {
        defaultExtension = ownExtension;
    }
    if (ExtensionOf(result.FileName).isEmpty() && !defaultExtension.isEmpty()) {
        result.FileName += defaultExtension;
        // The dialog asked about the name as typed, not about the one the extension makes.
        if (QFileInfo::exists(result.FileName)
            && FPrompter.MessageDlg(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(result.FileName),
                                    TMsgDlgType::Warning, (TMsgDlgBtn::Yes | TMsgDlgBtn::No).WithDefault(TMsgDlgBtn::No))
                   != TModalResult::Yes)
            return {};
    }
    return result;
}
