// The pane model of the main window: the current pane, splitting, closing and laying out
// panes, the header bar and the caret position, and the editor settings of a pane.
#include "uMain.h"

#include "CodeEditor.h"
#include "DockLayout.h"
#include "Splitter.h"
#include "SyntaxStyler.h"
#include "uMemoFrame.h"
#include "uWorkFiles.h"
#include "uCodeCompleteInfo.h"

#include <QFileInfo>
#include <QLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <utility>

namespace {

constexpr double MinGutterWidth = 10;
constexpr double MaxGutterWidth = 100;
constexpr double PaneGap = 8;

void SetBold(QLabel *label, bool bold)
{
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

TDockLayout &TfrmMain::PaneDock() const
{
    return *static_cast<TDockLayout *>(Layout2->layout());
}

TMemoFrame *TfrmMain::GetMemoFrameByTag(int tag) const
{
    switch (tag) {
    case 1: return MemoFrame1;
    case 2: return MemoFrame2;
    case 3: return MemoFrame3;
    default: return nullptr;
    }
}

int TfrmMain::MemoFrameVisibleCount() const
{
    int count = 0;
    for (TMemoFrame *frame : Frames())
        if (!frame->isHidden())
            ++count;
    return count;
}

void TfrmMain::SetMemoFocus(TMemoFrame *frame)
{
    if (!frame)
        return;
    CheckFileChanged(frame);
    if (frame == FSelectedFrame)
        return;
    FSelectedFrame = frame;
    FSelectedMemo = frame->TMSFMXMemo1;
    lbEncoding->setText(frame->FEncoding);
    lbCRLF->setText(frame->FCRLF);
    const TSyntaxStyler *styler = FSelectedMemo->SyntaxStyles();
    lbStyleSetting->setText(styler ? styler->Description() : QStringLiteral("Plain Text"));
    // The first pane is made current before the engine exists.
    FollowSearchPath();
    RequestActionUpdate();
}

bool TfrmMain::IsPascalPane(const TMemoFrame &frame)
{
    // An image or an archive hides the editor, whatever the editor showed before.
    if (frame.TMSFMXMemo1->isHidden())
        return false;
    const TSyntaxStyler *styler = frame.TMSFMXMemo1->SyntaxStyles();
    return styler && styler->Description() == QLatin1String("Pascal");
}

QString TfrmMain::FileFolder(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? info.absolutePath() + QLatin1Char('/') : QString();
}

void TfrmMain::FollowSearchPath()
{
    // Completion in a Pascal pane also finds the units next to its file: a unit looked for in
    // the wrong folders stays failed until the path changes. A pane taking a file is made current
    // on the way while it still holds what it held before: that folder is not passed on.
    if (!FCodeInfo || FPaneTakingFile)
        return;
    if (FSelectedFrame && IsPascalPane(*FSelectedFrame)) {
        FCodeInfo->SetPathListText(
            (FRTLPath + QStringLiteral("\r\n") + FileFolder(FSelectedFrame->FPredFileName)).toStdString());
    } else {
        ci::TStringList path = FCodeInfo->PathList();
        if (path.empty())
            path.emplace_back();
        path.front() = FRTLPath.toStdString();
        FCodeInfo->SetPathList(std::move(path));
    }
    FollowPaneUnit();
}

void TfrmMain::FollowFileFolder(const QString &fileName)
{
    for (TMemoFrame *frame : PanesShowing(fileName))
        frame->lbFilePath->setText(FileFolder(fileName));
    FollowSearchPath();
}

TMemoFrame *TfrmMain::SplitEditor(int tag)
{
    struct TChoice {
        int Pane;
        TSplitter *TfrmMain::*Splitter;
    };
    struct TPreference {
        TChoice First, Second;
    };
    static constexpr TPreference Order[] = {
        {{2, &TfrmMain::Splitter2}, {3, &TfrmMain::Splitter3}},
        {{1, &TfrmMain::Splitter2}, {3, &TfrmMain::Splitter3}},
        {{1, &TfrmMain::Splitter3}, {2, &TfrmMain::Splitter2}},
    };
    if (tag < 1 || tag > 3)
        return nullptr;
    const TPreference &preference = Order[tag - 1];
    for (const TChoice &choice : {preference.First, preference.Second}) {
        TMemoFrame *frame = GetMemoFrameByTag(choice.Pane);
        if (frame->isHidden()) {
            frame->show();
            (this->*choice.Splitter)->show();
            return frame;
        }
    }
    return nullptr;
}

void TfrmMain::ReArrangeMemoFrames()
{
    const int n = MemoFrameVisibleCount();
    if (n == 0)
        return;
    // Before the window is first shown its layouts have not run yet; running them gives the
    // pane area the width it will have.
    for (QWidget *w : {static_cast<QWidget *>(this), centralWidget(), ZoomLayout})
        w->layout()->activate();
    const double width = n > 1 ? Layout2->width() / static_cast<double>(n) - PaneGap : Layout2->width();
    for (TMemoFrame *frame : Frames()) {
        if (!frame->isHidden())
            PaneDock().SetItemSize(frame, width);
        frame->btnSplitEditor->setVisible(n != 3);
    }
}

double TfrmMain::PaneWidth(const TMemoFrame *frame) const
{
    return PaneDock().ItemSize(frame);
}

TfrmMain::TPaneLayout TfrmMain::PaneLayout() const
{
    TPaneLayout layout;
    for (std::size_t i = 0; i < layout.PaneShown.size(); ++i) {
        const TMemoFrame *frame = GetMemoFrameByTag(static_cast<int>(i) + 1);
        layout.PaneShown[i] = !frame->isHidden();
        layout.Width[i] = PaneWidth(frame);
        layout.SplitButtonShown[i] = !frame->btnSplitEditor->isHidden();
    }
    layout.Splitter2Shown = !Splitter2->isHidden();
    layout.Splitter3Shown = !Splitter3->isHidden();
    layout.Current = FSelectedFrame;
    return layout;
}

bool TfrmMain::LoadIntoShownPane(const TPaneOpening &opening, const QString &fileName, int line, bool readOnly,
                                 const TMemoFrame *textFrom)
{
    TMemoFrame *pane = opening.Pane;
    FPaneOpening = opening;
    LoadFrameFromFile(fileName, pane, line, readOnly, textFrom);
    // A hexadecimal view still being made has taken the opening along.
    const bool viewComing = !std::exchange(FPaneOpening, std::nullopt);
    if (!pane->FPredFileName.isEmpty() || viewComing)
        return true;
    TakeBackOpening(opening);
    return false;
}

void TfrmMain::TakeBackOpening(const TPaneOpening &opening)
{
    TMemoFrame *pane = opening.Pane;
    const TPaneLayout &before = opening.Before;
    // The pane waited read-only for its view, or was to show a copy that is not to be changed;
    // hidden, it is as every hidden pane is.
    pane->TMSFMXMemo1->setReadOnly(false);
    // A pane shown or closed while a view was being made: the layout that stood before is gone,
    // and the pane goes as a close takes it.
    for (std::size_t i = 0; i < before.PaneShown.size(); ++i) {
        const TMemoFrame *frame = GetMemoFrameByTag(static_cast<int>(i) + 1);
        if (frame != pane && frame->isHidden() == before.PaneShown[i]) {
            actClosePaneExecute(pane->Tag());
            return;
        }
    }
    pane->hide();
    Splitter2->setHidden(!before.Splitter2Shown);
    Splitter3->setHidden(!before.Splitter3Shown);
    for (std::size_t i = 0; i < before.PaneShown.size(); ++i) {
        TMemoFrame *frame = GetMemoFrameByTag(static_cast<int>(i) + 1);
        PaneDock().SetItemSize(frame, before.Width[i]);
        frame->btnSplitEditor->setHidden(!before.SplitButtonShown[i]);
    }
    // The pane was made current on the way; one the user chose meanwhile stays current.
    if (FSelectedFrame == pane && before.Current && before.Current != pane) {
        SetMemoFocus(before.Current);
        ShowFileName(before.Current->FPredFileName);
    }
}

void TfrmMain::actSplitEditorExecute(int senderTag)
{
    const TPaneLayout before = PaneLayout();
    TMemoFrame *frame = SplitEditor(senderTag);
    if (!frame)
        return;
    const TMemoFrame *split = GetMemoFrameByTag(senderTag);
    if (LoadIntoShownPane({frame, before}, split->FPredFileName, 0, false, split))
        ReArrangeMemoFrames();
}

void TfrmMain::actClosePaneExecute(int senderTag)
{
    TMemoFrame *frame = GetMemoFrameByTag(senderTag);
    if (!frame)
        frame = FSelectedFrame;
    if (!frame || !MemoCheckModified(frame))
        return;
    // No parse reads the pane while it closes; a timer stopped before stays so.
    const bool parsing = ParseTimer->isActive();
    ParseTimer->stop();
    TCodeEditor *editor = frame->TMSFMXMemo1;
    // An untouched new document goes with its entry; anything else waits in the working files.
    if (TWorkItem *untouched = FWorkFiles->UntouchedNewDocument(*frame))
        FWorkFiles->RemoveWorkItem(untouched);
    else
        FWorkFiles->MoveToMemoStream(frame);
    frame->hide();
    GoToListHide(frame);
    editor->LoadText(QString());
    // The change on disk, if any, went with the document into its working file.
    frame->FMemoChanged = false;
    frame->FFileChanged = false;
    // The file stays watched while it is a working file or another pane shows it.
    const QString closed = frame->FPredFileName;
    frame->TakeDocument(QString());
    StopWatchUnlessShown(closed, frame);

    if (frame == MemoFrame1)
        Splitter2->hide();
    else if (frame == MemoFrame3)
        Splitter3->hide();
    else {
        if (!MemoFrame3->isHidden())
            Splitter3->hide();
        if (!MemoFrame1->isHidden())
            Splitter2->hide();
    }
    ReArrangeMemoFrames();
    for (TMemoFrame *next : Frames())
        if (!next->isHidden()) {
            SetMemoFocus(next);
            ShowFileName(next->FPredFileName);
            break;
        }
    if (parsing)
        ParseTimer->start();
}

void TfrmMain::ShowFileName(const QString &fileName)
{
    if (!FSelectedFrame)
        return;
    for (TMemoFrame *frame : Frames())
        SetBold(frame->lbFileName, false);
    const QFileInfo info(fileName);
    FSelectedFrame->lbFileName->setText(info.fileName());
    FSelectedFrame->lbFilePath->setText(FileFolder(fileName));
    SetBold(FSelectedFrame->lbFileName, true);
}

void TfrmMain::ShowCaretPos()
{
    // With every pane closed there is no caret to tell of.
    if (!FSelectedMemo || !FSelectedFrame || FSelectedFrame->isHidden()) {
        lbCaretPos->clear();
        return;
    }
    lbCaretPos->setText(QStringLiteral("Ln %1, Col %2").arg(FSelectedMemo->CaretY() + 1).arg(FSelectedMemo->CaretX() + 1));
}

void TfrmMain::SelectLine(int line)
{
    if (!FSelectedMemo)
        return;
    FSelectedMemo->ClearSelection();
    FSelectedMemo->SetCaret(0, line);
    FSelectedMemo->ensureLineVisible(line);
}

void TfrmMain::SetMemoSettings(TCodeEditor *editor)
{
    const TMemoSettings &s = FMemoSettings;
    editor->SetActiveLineVisible(s.FShowActiveLine);
    editor->SetActiveLineIndicator(s.FShowActiveIndicator);
    editor->SetRightMarginVisible(s.FMarginVisible);
    editor->SetRightMarginColumn(s.FMarginColumn);
    SetGutterVisible(editor, s.FGutterVisible);
    editor->SetGutterShowLineNumbers(s.FGutterShowLineNumbers);
    editor->SetGutterShowLeadingZeroes(s.FGutterShowLeadingZeroes);
    SetGutterWidth(editor, s.FGutterWidth);
    editor->SetTabStop(s.FTabStop);
    editor->SetTabSize(s.FTabSize);
    editor->SetSmartTabs(s.FSmartTabs);
    editor->SetWantTab(s.FWantTab);
}

void TfrmMain::SetGutterVisible(TCodeEditor *editor, bool value)
{
    editor->SetGutterVisible(value);
}

void TfrmMain::SetGutterWidth(TCodeEditor *editor, double value)
{
    if (value >= MinGutterWidth && value <= MaxGutterWidth)
        editor->SetGutterWidth(value);
}

bool TfrmMain::GetGutterVisible(const TCodeEditor *editor) const
{
    return editor->GutterVisible();
}

double TfrmMain::GetGutterWidth(const TCodeEditor *editor) const
{
    return editor->GutterWidth();
}
