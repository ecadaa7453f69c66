/*
 * Drives the main window's Options overlay through the fixture's started window, checking opening,
 * Cancel and OK, layout at several sizes, blocking of window commands, colour pickers, dependent
 * controls, styler colour rows, the folder picker and the plugin page. Each test opens the overlay
 * with the same action the menu uses and reads or sets its named child widgets. Cancel (Button2)
 * discards edits; OK (Button1) copies them into the window's memo settings, every editor pane and
 * the stylers. Nothing reaches the settings file until Close, after which TMemIniFile reads it
 * back.
 */
#include "MainWindowFixture.h"

#include "ComboColorBox.h"
#include "MemIniFile.h"
#include "SyntaxStyler.h"
#include "uOptions.h"
#include "uPlugin.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// Adds helpers to open the overlay and to read its colour rows.
class OptionsTest : public MainWindowFixture {
protected:
    // Triggers the window's options action and flushes events so showing and layout happen before
    // any check. Tests keep the reference it returns and reuse it after later calls.
    TOptionsFrame &Open(TfrmMain &w)
    {
        w.actOptions->trigger();
        QApplication::processEvents();
        return *w.FrameOptions;
    }

    // Collects the labels MyText0, MyText1 and so on, stopping at the first missing index, so rows
    // must be numbered from 0 without gaps.
    static QStringList RowTexts(const TOptionsFrame &f)
    {
        QStringList texts;
        for (int i = 0;; ++i) {
            const auto *text = f.findChild<QLabel *>(QStringLiteral("MyText%1").arg(i));
            if (!text)
                return texts;
            texts << text->text();
        }
    }
};

TEST_F(OptionsTest, OpeningShowsTheConfirmedSettingsAndCancelChangesNothing)
{
    TfrmMain &w = Start();
    EXPECT_TRUE(w.FrameOptions->isHidden());
    TOptionsFrame &f = Open(w);
    ASSERT_TRUE(f.isVisible());
    // The overlay covers the central widget exactly.
    EXPECT_EQ(f.geometry(), w.centralWidget()->rect());
    EXPECT_EQ(f.TabControl1->currentIndex(), 0);
    EXPECT_EQ(f.TabControl1->tabText(0), "General");
    EXPECT_EQ(f.TabControl1->tabText(3), "Plugins");

    // The values a fresh start shows, e.g. the right margin off at column 80, gutter width 50 and
    // tab size 4.
    EXPECT_FALSE(f.chkMemoActiveLine->isChecked());
    EXPECT_FALSE(f.chkMemoActiveLineIndicator->isChecked());
    EXPECT_TRUE(f.chkAutoOpen->isChecked());
    EXPECT_FALSE(f.chkMemoRightMargin->isChecked());
    EXPECT_EQ(f.spinMemoRightColumn->value(), 80);
    EXPECT_TRUE(f.chkGutterVisible->isChecked());
    EXPECT_TRUE(f.chkGutterLineNumbers->isChecked());
    EXPECT_FALSE(f.chkGutterZeroes->isChecked());
    EXPECT_EQ(f.spinGutterWidth->value(), 50);
    EXPECT_FALSE(f.chkMemoTabStop->isChecked());
    EXPECT_EQ(f.SpinMemoTabSize->value(), 4);
    EXPECT_FALSE(f.chkMemoSmartTabs->isChecked());
    EXPECT_TRUE(f.chkMemoWantTab->isChecked());
    EXPECT_EQ(f.edSearchPath->text(), w.RTLPath());

    f.chkMemoRightMargin->setChecked(true);
    f.spinMemoRightColumn->setValue(120);
    f.SpinMemoTabSize->setValue(8);
    f.edSearchPath->setText("/elsewhere");
    // Cancel: none of the edits above reaches the settings, the editor or the RTL path.
    f.Button2->click();
    EXPECT_TRUE(f.isHidden());
    EXPECT_FALSE(w.MemoSettings().FMarginVisible);
    EXPECT_EQ(w.MemoSettings().FMarginColumn, 80);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->TabSize(), 4);
    EXPECT_NE(w.RTLPath(), "/elsewhere");

    // Shown again, the page holds the confirmed values, not those typed before Cancel.
    f.TabControl1->setCurrentIndex(2);
    Open(w);
    // Opening resets the tab to the first page, although the third was shown before.
    EXPECT_EQ(f.TabControl1->currentIndex(), 0);
    EXPECT_FALSE(f.chkMemoRightMargin->isChecked());
    EXPECT_EQ(f.spinMemoRightColumn->value(), 80);
    EXPECT_EQ(f.SpinMemoTabSize->value(), 4);
    EXPECT_EQ(f.edSearchPath->text(), w.RTLPath());

    // The overlay follows the window.
    w.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(f.geometry(), w.centralWidget()->rect());
}

TEST_F(OptionsTest, OkTakesTheValuesIntoTheSettingsAndEveryPane)
{
    TfrmMain &w = Start();
    // After this call, the loop below checks all three memo frames.
    w.actSplitEditorExecute(2);
    TOptionsFrame &f = Open(w);
    f.chkMemoActiveLine->setChecked(true);
    f.chkMemoActiveLineIndicator->setChecked(true);
    f.chkAutoOpen->setChecked(false);
    f.chkMemoRightMargin->setChecked(true);
    // 95.7 and 3.9 reach the settings as 95 and 3: the fraction is dropped, not rounded.
    f.spinMemoRightColumn->setValue(95.7);
    f.chkGutterZeroes->setChecked(true);
    f.spinGutterWidth->setValue(120);
    f.chkMemoTabStop->setChecked(true);
    f.SpinMemoTabSize->setValue(3.9);
    f.chkMemoSmartTabs->setChecked(true);
    f.chkMemoWantTab->setChecked(false);
    f.Button1->click();
    EXPECT_TRUE(f.isHidden());

    const TMemoSettings &s = w.MemoSettings();
    EXPECT_TRUE(s.FShowActiveLine);
    EXPECT_TRUE(s.FShowActiveIndicator);
    EXPECT_FALSE(s.FAutoOpen);
    EXPECT_TRUE(s.FMarginVisible);
    EXPECT_EQ(s.FMarginColumn, 95);
    EXPECT_TRUE(s.FGutterShowLeadingZeroes);
    // The out-of-range width 120 is still stored.
    EXPECT_EQ(s.FGutterWidth, 120.0f);
    EXPECT_TRUE(s.FTabStop);
    EXPECT_EQ(s.FTabSize, 3);
    EXPECT_TRUE(s.FSmartTabs);
    EXPECT_FALSE(s.FWantTab);
    for (TMemoFrame *frame : {w.MemoFrame1, w.MemoFrame2, w.MemoFrame3}) {
        const TCodeEditor *editor = frame->TMSFMXMemo1;
        EXPECT_TRUE(editor->ActiveLineVisible());
        EXPECT_TRUE(editor->RightMarginVisible());
        EXPECT_EQ(editor->RightMarginColumn(), 95);
        EXPECT_EQ(editor->TabSize(), 3);
        EXPECT_TRUE(editor->GutterShowLeadingZeroes());
        // A width outside 10 to 100 is kept in the settings but leaves the gutter as it was.
        EXPECT_EQ(editor->GutterWidth(), 50.0);
    }
    // Nothing is written until the window is asked to close.
    EXPECT_FALSE(QFileInfo::exists(SettingsPath()));

    Open(w);
    // The reopened page shows 120 from the settings, not the editor's 50; 70 is in range and
    // reaches the panes.
    EXPECT_EQ(f.spinGutterWidth->value(), 120);
    f.spinGutterWidth->setValue(70);
    f.Button1->click();
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->GutterWidth(), 70.0);
}

TEST_F(OptionsTest, TheOverlayCoversTheWindowAndCentresTheDialogAtEverySize)
{
    TfrmMain &w = Start();
    TCodeEditor *editor = w.MemoFrame2->TMSFMXMemo1;
    editor->setFocus();
    // Sizes taken while the overlay is open and while it is closed, then opened again.
    const QSize sizes[] = {{1000, 700}, {1600, 1000}, {700, 500}, {1280, 800}};
    // True for the first size because the overlay was opened just before; flipped each round, so
    // the sizes alternate between resizing while open and reopening after resizing.
    bool open = true;
    Open(w);
    for (const QSize &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << (open ? " open" : " reopened"));
        w.resize(size);
        QApplication::processEvents();
        // When the previous round closed the overlay, it is reopened after the resize, so geometry
        // is checked on both paths.
        TOptionsFrame &f = open ? *w.FrameOptions : Open(w);
        const QRect all = w.centralWidget()->rect();
        EXPECT_EQ(f.geometry(), all);
        EXPECT_EQ(f.BGRect->geometry(), f.rect());
        // The dialog's area is MainLayout's origin mapped into the frame, plus its size.
        const QRect dialog(f.MainLayout->mapTo(&f, QPoint(0, 0)), f.MainLayout->size());
        EXPECT_TRUE(f.rect().contains(dialog));
        // right() is inclusive, so width-1-right() is the right gap; both gaps must match within
        // one pixel.
        EXPECT_LE(std::abs(dialog.left() - (f.width() - 1 - dialog.right())), 1);
        EXPECT_LE(std::abs(dialog.top() - (f.height() - 1 - dialog.bottom())), 1);
        // The grid's middle cell: nine tenths of the window each way.
        EXPECT_NEAR(dialog.width(), f.width() * 0.9, 2);
        EXPECT_NEAR(dialog.height(), f.height() * 0.9, 2);
        // Whatever of the window shows beside the dialog is the backdrop, which takes the clicks.
        for (const QPoint &corner : {all.topLeft(), all.bottomRight(), QPoint(all.right(), all.top())}) {
            QWidget *hit = w.centralWidget()->childAt(corner);
            EXPECT_TRUE(hit == f.BGRect || hit == f.GPL) << (hit ? hit->objectName().toStdString() : "none");
        }
        // Keys go to the dialog, not to the editor hidden behind it.
        EXPECT_FALSE(editor->hasFocus());
        EXPECT_TRUE(f.isAncestorOf(QApplication::focusWidget()));
        // Cancel only in open rounds, so the next size is taken while the overlay is closed.
        if (open)
            f.Button2->click();
        open = !open;
    }
    // The fourth round reopened the overlay, so it is still shown here.
    w.FrameOptions->Button2->click();
    EXPECT_TRUE(w.FrameOptions->isHidden());
    // Focus goes back to the editor that had it before.
    EXPECT_TRUE(editor->hasFocus());
}

// The overlay stands over the panes: neither the window's menus nor its shortcuts reach the
// document behind it, and Escape closes it as Cancel does.
TEST_F(OptionsTest, WhileTheOverlayIsOpenTheWindowsCommandsLeaveThePanesAlone)
{
    const QString a = MakeFile("a.txt", "text\n");
    TfrmMain &w = Start({a});
    TMemoFrame *pane = w.MemoFrame2;
    QAction *newFile = nullptr;
    // Looks for "New File" in the first menu of the menu bar.
    for (QAction *item : w.menuBar()->actions().constFirst()->menu()->actions())
        if (item->text() == "New File")
            newFile = item;
    ASSERT_NE(newFile, nullptr);

    TOptionsFrame &f = Open(w);
    // An unconfirmed change, so the Escape below can be shown to act as Cancel.
    f.chkMemoRightMargin->setChecked(true);
    EXPECT_FALSE(w.menuBar()->isEnabled());
    // Triggered directly, bypassing the disabled menu bar; the pane must still keep file a, its
    // text and no prompt.
    newFile->trigger();
    // Ctrl+F goes to whatever holds focus; the find panel must stay hidden.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(pane->FPredFileName, a);
    EXPECT_EQ(pane->TMSFMXMemo1->Text(), "text\n");
    EXPECT_TRUE(pane->pnlMemoFind->isHidden());
    EXPECT_TRUE(Prompter.Questions.isEmpty());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(f.isHidden());
    EXPECT_FALSE(w.MemoSettings().FMarginVisible);
    // Whichever control has the keys.
    for (QWidget *control : std::initializer_list<QWidget *>{f.spinGutterWidth, f.chkGutterVisible, f.edSearchPath,
                                                             f.cbStylesList, f.TMSFMXMemo1, f.lvPlugins, f.Button1}) {
        // Each control in turn gets Escape directly, including the preview memo and the plugin
        // list. An overlay left open is cancelled by hand so the next round starts closed.
        Open(w);
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_TRUE(f.isHidden()) << control->objectName().toStdString();
        if (f.isVisible())
            f.Button2->click();
    }

    // Closed, the overlay gives the commands back.
    EXPECT_TRUE(w.menuBar()->isEnabled());
    // Commands work again: Ctrl+F shows the find panel and New File replaces the pane's file name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(pane->pnlMemoFind->isHidden());
    newFile->trigger();
    EXPECT_NE(pane->FPredFileName, a);
}

TEST_F(OptionsTest, EscapeInAColourPickerClosesItAndKeepsTheOldColour)
{
    TfrmMain &w = Start();
    TOptionsFrame &f = Open(w);
    f.TabControl1->setCurrentWidget(f.tbiHighlighting);
    QApplication::processEvents();
    // The first colour row on the highlighting page.
    TComboColorBox *box = f.ColorBox(0);
    ASSERT_NE(box, nullptr);
    const TAlphaColor old = box->Color();
    const QColor chosen(12, 34, 56);
    QMenu *popup = box->menu();
    ASSERT_NE(popup, nullptr);

    // Opens the popup below the box, finds the picker in it and sets a colour; the box must follow
    // at once. It returns null when there is no picker, which the caller's ASSERT reports.
    auto dropDown = [&]() -> QColorDialog * {
        popup->popup(box->mapToGlobal(QPoint(0, box->height())));
        QApplication::processEvents();
        auto *picker = popup->findChild<QColorDialog *>();
        if (picker) {
            picker->setCurrentColor(chosen);
            EXPECT_EQ(box->Color(), FromQColor(chosen)) << "the box follows the picker";
        }
        return picker;
    };

    // Escape where the picker has the focus, and where the popup itself has it.
    for (bool inPicker : {true, false}) {
        SCOPED_TRACE(inPicker ? "picker" : "popup");
        QColorDialog *picker = dropDown();
        ASSERT_NE(picker, nullptr);
        QWidget *target = popup;
        if (inPicker)
            target = picker->focusWidget() ? picker->focusWidget() : picker;
        QTest::keyClick(target, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        // Escape restores the colour from before the popup opened.
        EXPECT_EQ(box->Color(), old);
    }

    // Leaving the picker any other way keeps the colour chosen in it.
    ASSERT_NE(dropDown(), nullptr);
    // Hiding the popup any other way keeps the chosen colour.
    popup->hide();
    QApplication::processEvents();
    EXPECT_EQ(box->Color(), FromQColor(chosen));
}

TEST_F(OptionsTest, DependentControlsFollowClicksOnly)
{
    TfrmMain &w = Start();
    TOptionsFrame &f = Open(w);
    ASSERT_TRUE(f.chkGutterVisible->isChecked());
    f.chkGutterVisible->click();
    EXPECT_FALSE(f.chkGutterLineNumbers->isEnabled());
    EXPECT_FALSE(f.chkGutterZeroes->isEnabled());
    EXPECT_FALSE(f.spinGutterWidth->isEnabled());
    f.chkGutterVisible->click();
    EXPECT_TRUE(f.chkGutterLineNumbers->isEnabled());
    EXPECT_TRUE(f.spinGutterWidth->isEnabled());

    EXPECT_TRUE(f.spinMemoRightColumn->isEnabled());
    // The margin starts unchecked, yet its column spin is enabled: only a click updates the
    // enabled state. The first click checks the box (spin enabled), the second unchecks it (spin
    // disabled).
    f.chkMemoRightMargin->click();
    EXPECT_TRUE(f.spinMemoRightColumn->isEnabled());
    f.chkMemoRightMargin->click();
    EXPECT_FALSE(f.spinMemoRightColumn->isEnabled());
    // Opening again sets the values, not the enabled states.
    f.Button2->click();
    Open(w);
    // Cancel and reopen leave the spin disabled, because opening sets values only.
    EXPECT_FALSE(f.spinMemoRightColumn->isEnabled());
}

TEST_F(OptionsTest, ColourRowsOfTheChosenStyler)
{
    TfrmMain &w = Start();
    TOptionsFrame &f = Open(w);
    // One entry per styler, in the same order.
    ASSERT_EQ(f.cbStylesList->count(), static_cast<int>(w.Stylers().size()));
    for (int i = 0; i < f.cbStylesList->count(); ++i)
        EXPECT_EQ(f.cbStylesList->itemText(i), w.Stylers()[static_cast<std::size_t>(i)]->StylerName());
    EXPECT_EQ(f.cbStylesList->currentIndex(), 0);
    // At index 0 the row count matches the Pascal styler's style list.
    EXPECT_EQ(RowTexts(f).size(), static_cast<qsizetype>(w.PascalStyler().AllStyles().size()));
    // The preview memo holds an 8-line sample and shares the style lookup of the window's editor.
    EXPECT_EQ(f.TMSFMXMemo1->LineCount(), 8);
    EXPECT_EQ(f.TMSFMXMemo1->Line(0), "procedure ShowSyntax;");
    EXPECT_EQ(f.TMSFMXMemo1->StyleLookup(), w.MemoFrame2->TMSFMXMemo1->StyleLookup());

    f.TabControl1->setCurrentIndex(2);
    // Picking a styler by name rebuilds the preview and the colour rows.
    f.cbStylesList->setCurrentText("XML Files");
    TSyntaxStyler *xml = w.GetSyntaxStylerByName("XML Files");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(f.TMSFMXMemo1->SyntaxStyles(), xml);
    EXPECT_EQ(RowTexts(f), QStringList({"XML Default", "Single quote", "Double Quote", "XML delimiters"}));
    // Rows start at y 8 and step 30, giving 8, 38, 68 and 98, each 22 high and 32 narrower than
    // the scroll box.
    int y = 8;
    for (int i = 0; i < 4; ++i) {
        const auto *text = f.findChild<QLabel *>(QStringLiteral("MyText%1").arg(i));
        EXPECT_EQ(text->parentWidget(), f.ScrollBox1->widget());
        EXPECT_EQ(text->geometry(), QRect(8, y, f.ScrollBox1->width() - 32, 22));
        y += 30;
        TComboColorBox *box = f.ColorBox(i);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), text);
        // Each box is 94 wide and flush with the right edge of its label.
        EXPECT_EQ(box->width(), 94);
        EXPECT_EQ(box->geometry().right(), text->width() - 1);
        EXPECT_EQ(box->Color(), xml->AllStyles()[static_cast<std::size_t>(i)].FontColor);
    }

    // Cancel drops an edited colour; OK writes it into the styler, which the settings keep.
    const TAlphaColor old = xml->AllStyles()[1].FontColor;
    // Colours are ARGB values with full alpha.
    f.ColorBox(1)->SetColor(0xFF123456u);
    f.Button2->click();
    EXPECT_EQ(xml->AllStyles()[1].FontColor, old);
    Open(w);
    f.cbStylesList->setCurrentText("XML Files");
    EXPECT_EQ(f.ColorBox(1)->Color(), old);
    f.ColorBox(1)->SetColor(0xFF123456u);
    f.Button1->click();
    // OK writes the edited row, and the unchanged rows too.
    EXPECT_EQ(xml->AllStyles()[1].FontColor, 0xFF123456u);
    EXPECT_EQ(xml->AllStyles()[0].FontColor, f.ColorBox(0)->Color());
    // Closing writes the settings file.
    ASSERT_TRUE(Close());
    const TMemIniFile ini(SettingsPath());
    // The key is the styler object name, a dot and the style name; the colour is stored as a
    // signed int.
    EXPECT_EQ(ini.ReadInteger("Stylers", "TMSFMXMemoXMLStyler1.Single quote", 0), ColorToSigned(0xFF123456u));
}

TEST_F(OptionsTest, TheFolderPickerFillsTheSearchPath)
{
    TfrmMain &w = Start();
    TOptionsFrame &f = Open(w);
    const QString before = f.edSearchPath->text();
    f.btnSearchPath->click();
    // The prompter records the caption; with no answer, the field is unchanged.
    EXPECT_EQ(Prompter.FolderRequests, QStringList({"Please select directory...|"}));
    EXPECT_EQ(f.edSearchPath->text(), before);

    const QString rtl = Home.path() + "/rtl";
    // An answer is supplied for the next folder request.
    Prompter.FolderAnswers = {rtl};
    f.btnSearchPath->click();
    EXPECT_EQ(f.edSearchPath->text(), rtl);
    f.Button1->click();
    // OK sets both the window's RTL path and its edPathToRtl field.
    EXPECT_EQ(w.RTLPath(), rtl);
    EXPECT_EQ(w.edPathToRtl->text(), rtl);
    ASSERT_TRUE(Close());
    // Stored under SearchInFiles/RTL when the window closes.
    EXPECT_EQ(TMemIniFile(SettingsPath()).ReadString("SearchInFiles", "RTL", QString()), rtl);
}

TEST_F(OptionsTest, ThePluginPage)
{
    TfrmMain &w = Start();
    TOptionsFrame &f = Open(w);
    f.TabControl1->setCurrentWidget(f.tbiPlugins);
    // Only Add is enabled before any plugin is selected.
    EXPECT_TRUE(f.btnAdd->isEnabled());
    EXPECT_FALSE(f.btnEdit->isEnabled());
    EXPECT_FALSE(f.btnRemove->isEnabled());
    // The button row is 37 high, with buttons 80 wide.
    EXPECT_EQ(f.lytBtn->height(), 37);
    for (QPushButton *button : {f.btnAdd, f.btnEdit, f.btnRemove})
        EXPECT_EQ(button->width(), 80);
    // With no plugin a click in the list enables nothing.
    QTest::mouseClick(f.lvPlugins->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(f.btnEdit->isEnabled());
    EXPECT_FALSE(f.btnRemove->isEnabled());
    // The empty list keeps no selection, index -1.
    EXPECT_EQ(w.Plugins().ItemIndex(), -1);
}

} // namespace
