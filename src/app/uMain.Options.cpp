// The options overlay of the main window: showing it with the current settings, and taking
// its values on OK.
#include "uMain.h"

#include "CodeEditor.h"
#include "ComboColorBox.h"
#include "SyntaxStyler.h"
#include "uCodeCompleteInfo.h"
#include "uMemoFrame.h"
#include "uOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <cmath>

void TfrmMain::actOptionsExecute()
{
    TOptionsFrame &f = *FrameOptions;
    const TMemoSettings &s = FMemoSettings;
    f.chkMemoActiveLine->setChecked(s.FShowActiveLine);
    f.chkMemoActiveLineIndicator->setChecked(s.FShowActiveIndicator);
    f.chkAutoOpen->setChecked(s.FAutoOpen);
    f.chkMemoRightMargin->setChecked(s.FMarginVisible);
    f.spinMemoRightColumn->setValue(s.FMarginColumn);
    f.chkGutterVisible->setChecked(s.FGutterVisible);
    f.chkGutterLineNumbers->setChecked(s.FGutterShowLineNumbers);
    f.chkGutterZeroes->setChecked(s.FGutterShowLeadingZeroes);
    f.spinGutterWidth->setValue(s.FGutterWidth);
    f.chkMemoTabStop->setChecked(s.FTabStop);
    f.SpinMemoTabSize->setValue(s.FTabSize);
    f.chkMemoSmartTabs->setChecked(s.FSmartTabs);
    f.chkMemoWantTab->setChecked(s.FWantTab);
    f.edSearchPath->setText(FRTLPath);

    // The preview follows the theme of the panes.
    const TCodeEditor *current = FSelectedMemo ? FSelectedMemo : MemoFrame2->TMSFMXMemo1;
    f.TMSFMXMemo1->SetStyleLookup(current->StyleLookup());
    f.TMSFMXMemo1->SetFontColor(current->FontColor());
    f.TMSFMXMemo1->SetGutterFontColor(current->GutterFontColor());

    // The overlay stands over the panes: no menu or shortcut of the window reaches them until
    // it closes. The plugin page's buttons run their commands, which stay on.
    if (FActionsHeldByOptions.empty()) {
        for (QAction *action : findChildren<QAction *>(Qt::FindDirectChildrenOnly))
            if (action->isEnabled() && action != actAddPlugin && action != actEditPlugin && action != actRemovePlugin) {
                action->setEnabled(false);
                FActionsHeldByOptions.emplace_back(action);
            }
        menuBar()->setEnabled(false);
    }

    f.show();
    f.raise();
    f.FormShow();
}

void TfrmMain::FrameOptionsButton1Click()
{
    SaveOptionsFrame(true);
}

void TfrmMain::FrameOptionsButton2Click()
{
    CloseOptionsFrame();
}

void TfrmMain::CloseOptionsFrame()
{
    FrameOptions->hide();
    for (QAction *action : FActionsHeldByOptions)
        if (action)
            action->setEnabled(true);
    FActionsHeldByOptions.clear();
    menuBar()->setEnabled(true);
    RequestActionUpdate();
}

void TfrmMain::SaveOptionsFrame(bool apply)
{
    if (apply) {
        const TOptionsFrame &f = *FrameOptions;
        TMemoSettings &s = FMemoSettings;
        s.FShowActiveLine = f.chkMemoActiveLine->isChecked();
        s.FShowActiveIndicator = f.chkMemoActiveLineIndicator->isChecked();
        s.FAutoOpen = f.chkAutoOpen->isChecked();
        s.FMarginVisible = f.chkMemoRightMargin->isChecked();
        s.FMarginColumn = static_cast<int>(std::trunc(f.spinMemoRightColumn->value()));
        s.FGutterVisible = f.chkGutterVisible->isChecked();
        s.FGutterShowLineNumbers = f.chkGutterLineNumbers->isChecked();
        s.FGutterShowLeadingZeroes = f.chkGutterZeroes->isChecked();
        s.FGutterWidth = static_cast<float>(f.spinGutterWidth->value());
        s.FTabStop = f.chkMemoTabStop->isChecked();
        s.FTabSize = static_cast<int>(std::trunc(f.SpinMemoTabSize->value()));
        s.FSmartTabs = f.chkMemoSmartTabs->isChecked();
        s.FWantTab = f.chkMemoWantTab->isChecked();

        // The search panel's field holds the same setting and is what the settings file
        // stores at the next close, so it takes the confirmed folder too.
        FRTLPath = f.edSearchPath->text();
        edPathToRtl->setText(FRTLPath);
        // Completion looks in the new folder at once.
        FollowSearchPath();

        // The rows edit the styler they were built for; its editors follow its changes and
        // the settings file stores its colours.
        if (f.cbStylesList->currentIndex() >= 0)
            if (TSyntaxStyler *styler = GetSyntaxStylerByName(f.cbStylesList->currentText()))
                for (std::size_t i = 0; i < styler->AllStyles().size(); ++i)
                    if (const TComboColorBox *box = f.ColorBox(static_cast<int>(i)))
                        if (box->Color() != styler->AllStyles()[i].FontColor)
                            styler->SetFontColor(i, box->Color());

        for (TMemoFrame *frame : Frames())
            SetMemoSettings(frame->TMSFMXMemo1);
    }
    CloseOptionsFrame();
}
