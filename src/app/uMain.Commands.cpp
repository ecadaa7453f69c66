// The edit, find and view commands of the main window: clipboard and undo, the panes' find
// bars, the find-and-replace dialog, the syntax menu, zoom, help, the about box and the glue
// that keeps the status bar in step with the editors.
#include "uMain.h"

#include "CodeEditor.h"
#include "EventHook.h"
#include "MemoFindAndReplaceDialog.h"
#include "Prompter.h"
#include "SyntaxStyler.h"
#include "uMemoFrame.h"
#include "uUtils.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Each Zoom In adds this to the scale and each Zoom Out takes it off; from 1.0, two Zoom Ins give
// 1.4 and one Zoom Out then gives 1.2.
constexpr double ZoomStep = 0.2;
// Zoom Out stops here: a scale of 0 or below would leave nothing to see.
constexpr double MinZoomScale = 0.2;
// The about box has this fixed size. The logo row keeps AboutLogoHeight of it, and the credits
// take whatever height the close button and the version line leave.
constexpr int AboutWidth = 300;
constexpr int AboutHeight = 274;
constexpr int AboutLogoHeight = 96;

// Dynamic properties kept on each zoomed widget. The base is the unzoomed point size and the
// applied one is the size ZoomFont last set. Comparing the applied size with the present one lets
// ZoomFont tell its own change from a later change by other code.
const char *const ZoomBaseProperty = "zoomBasePointSize";
const char *const ZoomAppliedProperty = "zoomPointSize";

// The page Help opens.
const QLatin1String DocumentationPage("https://www.freepascal.org/docs.html");
// The word at the caret is appended as it stands: it holds only letters, digits and "_".
const QLatin1String DocumentationSearch("https://duckduckgo.com/?q=site%3Afreepascal.org%2Fdocs-html+");

// Shown read-only in the about box's credits.
const QLatin1String Credits("Quillborn: a source-code editor with Pascal code completion.\n\n"
                            "Design, code and tests: the Quillborn developers.\n\n"
                            "Built with:\n"
                            "Qt 6 Widgets\n"
                            "QScintilla\n"
                            "pugixml\n"
                            "nlohmann/json\n"
                            "libzip\n"
                            "GoogleTest");

// Runs one edit command on an editor; a failure becomes a message with the command's prefix.
template <typename TEdit>
void RunEdit(TPrompter &prompter, TCodeEditor *editor, const char *prefix, TEdit edit)
{
    // With no current editor the command does nothing and shows no message.
    if (!editor)
        return;
    // Only exceptions derived from std::exception become a message, such as "Error: Undo edit: "
    // followed by what(); any other exception passes on to the caller.
    try {
        edit(*editor);
    } catch (const std::exception &e) {
        prompter.ShowMessage(QString::fromUtf8(prefix) + QString::fromUtf8(e.what()));
    }
}

// Builds a fresh set of the dialog's captions on each call; it is called once, when the dialog is
// made in CreateCommandComponents.
TFindAndReplaceTexts FindAndReplaceTexts()
{
    TFindAndReplaceTexts t;
    t.NotFound = QStringLiteral("Finished searching the document. The search item was not found.");
    t.Caption = QStringLiteral("Replace");
    t.FindWhat = QStringLiteral("Find what:");
    t.ReplaceWith = QStringLiteral("Replace with:");
    t.CaseSensitive = QStringLiteral("Case sensitive");
    t.Expression = QStringLiteral("Expression");
    t.WholeWord = QStringLiteral("Whole word Only");
    t.Wrap = QStringLiteral("Wrap at the end of file");
    t.Find = QStringLiteral("Find");
    t.Replace = QStringLiteral("Replace");
    // The "&" makes A the button's keyboard accelerator.
    t.ReplaceAll = QStringLiteral("Replace &All");
    t.ReplaceAllRange = QStringLiteral("Replace all range");
    t.Close = QStringLiteral("Close");
    t.More = QStringLiteral("More");
    t.Less = QStringLiteral("Less");
    t.CurrentFile = QStringLiteral("Current File");
    t.Selection = QStringLiteral("Selection");
    t.AllOpenFiles = QStringLiteral("All open files");
    t.Direction = QStringLiteral("Direction");
    t.Up = QStringLiteral("Up");
    t.Down = QStringLiteral("Down");
    return t;
}

// The items of the syntax menu in their order; an item with an action shows that action.
struct TSyntaxMenuItem {
    // Read only for an entry without an action: the object name of the menu item made for it.
    const char *Name;
    // The caption of a menu item made here; unused when Action is set.
    const char *Text;
    // A window action that serves as the menu item itself; null when the popup makes its own item.
    QAction *TfrmMain::*Action;
    // The window member that receives the menu item, whether it was made here or is the action.
    QAction *TfrmMain::*Item;
    // Connected only for items made here, because an action's handler is already connected in
    // CreateCommandComponents.
    void (TfrmMain::*Handler)();
};

// The menu shows the items in this order. Pascal and C++ reuse actPAS and actCPP, so those menu
// items share the actions' captions, shortcuts and enabled state; the other items are new actions
// owned by the popup.
constexpr TSyntaxMenuItem SyntaxMenuItems[] = {
    {"PascalSynMI", nullptr, &TfrmMain::actPAS, &TfrmMain::PascalSynMI, &TfrmMain::actPASExecute},
    {"CSharpSynMI", "CSharp syntax", nullptr, &TfrmMain::CSharpSynMI, &TfrmMain::CSharpSynMIClick},
    {"CPPSynMI", nullptr, &TfrmMain::actCPP, &TfrmMain::CPPSynMI, &TfrmMain::actCPPExecute},
    {"VBSynMI", "Visual Basic syntax", nullptr, &TfrmMain::VBSynMI, &TfrmMain::VBSynMIClick},
    {"JavaSynMI", "Java syntax", nullptr, &TfrmMain::JavaSynMI, &TfrmMain::JavaSynMIClick},
    {"JSSynMI", "JavaScript syntax", nullptr, &TfrmMain::JSSynMI, &TfrmMain::JSSynMIClick},
    {"HTMLSynMI", "Web syntax", nullptr, &TfrmMain::HTMLSynMI, &TfrmMain::HTMLSynMIClick},
    {"SQLSynMI", "SQL script syntax", nullptr, &TfrmMain::SQLSynMI, &TfrmMain::SQLSynMIClick},
    {"PlainSynMI", "Plain Text", nullptr, &TfrmMain::PlainSynMI, &TfrmMain::PlainSynMIClick},
    {"CSSSynMI", "CSS syntax", nullptr, &TfrmMain::CSSSynMI, &TfrmMain::CSSSynMIClick},
    {"XMLSynMI", "Xml syntax", nullptr, &TfrmMain::XMLSynMI, &TfrmMain::XMLSynMIClick},
};

// The background logo as a picture of its own, the size of its text.
QPixmap LogoBitmap(const QLabel &logo)
{
    const QFontMetrics metrics(logo.font());
    // The picture is the text's extent plus 4 pixels on each side; a 100 by 20 text gives a 108 by
    // 28 picture.
    const QSize size = metrics.size(Qt::TextSingleLine, logo.text()).grownBy(QMargins(4, 4, 4, 4));
    QPixmap bitmap(size);
    // A transparent fill leaves only the glyphs visible on the about box's white background.
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setFont(logo.font());
    // The pen takes the label's active or disabled WindowText colour, depending on whether the
    // label is enabled.
    painter.setPen(logo.palette().color(logo.isEnabled() ? QPalette::Active : QPalette::Disabled,
                                        QPalette::WindowText));
    painter.drawText(bitmap.rect(), Qt::AlignCenter, logo.text());
    return bitmap;
}

void CenterIn(QWidget &child, const QWidget &parent)
{
    // Integer halves of the spare room. A 300 by 274 box in an 800 by 600 parent lands at (250,
    // 163); a child larger than its parent gets a negative offset.
    child.move((parent.width() - child.width()) / 2, (parent.height() - child.height()) / 2);
}

// Gives a widget the font size it has unzoomed, times the scale. The unzoomed size is kept on
// the widget; a widget without one, or whose font was changed since, takes its parent's when it
// merely inherits the parent's zoomed size, and its present size otherwise.
void ZoomFont(QWidget &widget, double scale)
{
    QFont font = widget.font();
    const double size = font.pointSizeF();
    // A font sized in pixels reports a point size of -1, so it is left unzoomed.
    if (size <= 0)
        return;
    const QVariant applied = widget.property(ZoomAppliedProperty);
    double base = widget.property(ZoomBaseProperty).toDouble();
    // Suppose a widget has a 10 pt font, no properties, and the scale is 1.2. Its base becomes 10,
    // and it gets 12 with an applied size of 12. At 1.4 the applied 12 still matches, so the base
    // stays 10 and the widget gets 14.
    if (!applied.isValid() || !qFuzzyCompare(applied.toDouble(), size)) {
        const QWidget *parent = widget.parentWidget();
        const QVariant parentApplied = parent ? parent->property(ZoomAppliedProperty) : QVariant();
        // A child that inherits its parent's zoomed 12 pt font finds that size equal to the
        // parent's applied size. It takes the parent's base of 10, so the child is not zoomed
        // twice (12 times 1.2).
        base = parentApplied.isValid() && qFuzzyCompare(parentApplied.toDouble(), size)
                   ? parent->property(ZoomBaseProperty).toDouble()
                   : size;
        widget.setProperty(ZoomBaseProperty, base);
    }
    font.setPointSizeF(base * scale);
    widget.setProperty(ZoomAppliedProperty, font.pointSizeF());
    widget.setFont(font);
}

} // namespace

// Must run after the actions exist: the handlers are connected to them, and the syntax popup
// stores actPAS and actCPP as its items.
void TfrmMain::CreateCommandComponents()
{
    // OpenUrl goes through this member and treats a false return as a failure to open.
    FOpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    const std::pair<QAction *, void (TfrmMain::*)()> handlers[] = {
        {actUndo, &TfrmMain::actUndoExecute},
        {actRedo, &TfrmMain::actRedoExecute},
        {actCut, &TfrmMain::actCutExecute},
        {actCopy, &TfrmMain::actCopyExecute},
        {actPaste, &TfrmMain::actPasteExecute},
        {actSelectAll, &TfrmMain::actSelectAllExecute},
        {actFind, &TfrmMain::actFindExecute},
        {actFindText, &TfrmMain::actFindTextExecute},
        {actReplace, &TfrmMain::actReplaceExecute},
        {actSyntaxSelect, &TfrmMain::actSyntaxSelectExecute},
        {actPAS, &TfrmMain::actPASExecute},
        {actCPP, &TfrmMain::actCPPExecute},
        // The other language commands do what their syntax menu items do.
        {actXML, &TfrmMain::XMLSynMIClick},
        {actHTML, &TfrmMain::HTMLSynMIClick},
        {actJava, &TfrmMain::JavaSynMIClick},
        {actCSharp, &TfrmMain::CSharpSynMIClick},
        {actJS, &TfrmMain::JSSynMIClick},
        {actVB, &TfrmMain::VBSynMIClick},
        {actCSS, &TfrmMain::CSSSynMIClick},
        {actSQL, &TfrmMain::SQLSynMIClick},
        {actPlain, &TfrmMain::PlainSynMIClick},
        {actZoomIn, &TfrmMain::actZoomInExecute},
        {actZoomOut, &TfrmMain::actZoomOutExecute},
        {actHelp, &TfrmMain::actHelpExecute},
        {actShowAbout, &TfrmMain::actShowAboutExecute},
    };
    // The triggered signal's checked flag is dropped, because these handlers take no arguments.
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    // Run from a menu or the command list, the sender is the action, not a find bar's button.
    connect(actCloseFindBar, &QAction::triggered, this, [this] { actCloseFindBarExecute(actCloseFindBar); });

    CreateSyntaxSelectPopup();
    // The dialog gets the prompter for its messages and the captions. Having the window as its
    // parent makes Qt free it along with the window.
    TMSFMXMemoFindAndReplaceDialog1 = new TMemoFindAndReplaceDialog(FPrompter, FindAndReplaceTexts(), this);
    TMSFMXMemoFindAndReplaceDialog1->setObjectName(QStringLiteral("TMSFMXMemoFindAndReplaceDialog1"));
}

void TfrmMain::CreateSyntaxSelectPopup()
{
    SyntaxSelectPopup = new QMenu(this);
    SyntaxSelectPopup->setObjectName(QStringLiteral("SyntaxSelectPopup"));
    for (const TSyntaxMenuItem &entry : SyntaxMenuItems) {
        // An entry with an action uses that action as the menu item; otherwise a new action owned
        // by the popup is made from the entry's text.
        QAction *item =
            entry.Action ? this->*entry.Action : new QAction(QString::fromUtf8(entry.Text), SyntaxSelectPopup);
        // An existing action is not connected again: its handler is already connected, and a
        // second connection would run SetSyntax twice per click.
        if (!entry.Action) {
            item->setObjectName(QLatin1String(entry.Name));
            connect(item, &QAction::triggered, this, entry.Handler);
        }
        this->*entry.Item = item;
        SyntaxSelectPopup->addAction(item);
    }
}

// Builds a hidden, fixed-size white panel over the parent, with a close button, a logo, the
// version line and the credits. ShowAbout fills in the logo and version each time the panel is
// shown.
QFrame *TfrmMain::CreateAboutBox(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("rectAbout"));
    box->setFixedSize(AboutWidth, AboutHeight);
    // White in either theme, with dark text on it.
    box->setStyleSheet(QStringLiteral("#rectAbout { background: white; border: 1px solid #A9A9A9; }"
                                      "#rectAbout QLabel, #rectAbout QPlainTextEdit, #rectAbout QPushButton"
                                      " { color: black; background: white; border: none; }"));
    auto *layout = new QVBoxLayout(box);
    // The small top and right margins keep the close button near the top-right corner.
    layout->setContentsMargins(12, 4, 4, 12);
    layout->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    btnCloseAbout = new QPushButton(QStringLiteral("X"), box);
    btnCloseAbout->setObjectName(QStringLiteral("btnCloseAbout"));
    btnCloseAbout->setFixedSize(24, 24);
    top->addWidget(btnCloseAbout);
    layout->addLayout(top);

    AboutLogo = new QLabel(box);
    AboutLogo->setObjectName(QStringLiteral("AboutLogo"));
    AboutLogo->setFixedHeight(AboutLogoHeight);
    // The logo picture is stretched to the label's width and its fixed height.
    AboutLogo->setScaledContents(true);
    layout->addWidget(AboutLogo);

    txtNameVer = new QLabel(box);
    txtNameVer->setObjectName(QStringLiteral("txtNameVer"));
    // Plain text, so the version string is never read as rich text.
    txtNameVer->setTextFormat(Qt::PlainText);
    txtNameVer->setAlignment(Qt::AlignCenter);
    layout->addWidget(txtNameVer);

    memoCredits = new QPlainTextEdit(Credits, box);
    memoCredits->setObjectName(QStringLiteral("memoCredits"));
    memoCredits->setReadOnly(true);
    memoCredits->setFrameShape(QFrame::NoFrame);
    // A stretch factor of 1 gives the credits all spare height in the box.
    layout->addWidget(memoCredits, 1);

    connect(btnCloseAbout, &QPushButton::clicked, this, &TfrmMain::btnCloseAboutClick);
    // Hooked to the parent's Resize events, so CenterIn keeps the box centred as the window
    // changes size.
    new TEventHook(parent, QEvent::Resize, [box, parent] { CenterIn(*box, *parent); });
    box->hide();
    return box;
}

// Wires one pane's find bar to the window's shared actFindText. Because the action is shared, each
// bar's button mirrors its enabled state, and Return in the field runs the search only when the
// action is enabled.
void TfrmMain::BindFindBar(TMemoFrame *frame)
{
    QPushButton *find = frame->btnFindText;
    // Copies the action's state now; the changed connection below keeps the button in step
    // afterwards.
    find->setEnabled(actFindText->isEnabled());
    connect(find, &QPushButton::clicked, actFindText, &QAction::trigger);
    connect(actFindText, &QAction::changed, find, [this, find] { find->setEnabled(actFindText->isEnabled()); });
    connect(frame->btnCloseFindBar, &QPushButton::clicked, this,
            [this, frame] { actCloseFindBarExecute(frame->btnCloseFindBar); });

    QLineEdit *field = frame->edFindText;
    connect(field, &QLineEdit::textChanged, this, [this, frame](const QString &text) {
        // Emptying the field clears the editor's highlight of the last search. The actions are
        // then refreshed, since actFindText is enabled only while this text is not empty.
        if (text.isEmpty())
            frame->TMSFMXMemo1->ClearHighlight();
        RequestActionUpdate();
    });
    connect(field, &QLineEdit::returnPressed, this, [this] {
        // The action is updated first, so that its state matches the text just typed; with an
        // empty field it stays disabled and Return does nothing.
        actFindTextUpdate();
        if (actFindText->isEnabled())
            actFindText->trigger();
    });
    // A find bar searches the current pane, so typing in a pane's bar makes that pane current.
    new TEventHook(field, QEvent::FocusIn, [this, frame] { SetMemoFocus(frame); });
}

void TfrmMain::actUndoExecute()
{
    MemoUndoEdit();
}

void TfrmMain::actRedoExecute()
{
    MemoRedoEdit();
}

void TfrmMain::actCutExecute()
{
    MemoCutEdit();
}

void TfrmMain::actCopyExecute()
{
    MemoCopyEdit();
}

void TfrmMain::actPasteExecute()
{
    MemoPasteEdit();
}

void TfrmMain::actSelectAllExecute()
{
    // The focused editor; run from a menu or the command list, the current pane's.
    auto *editor = qobject_cast<TCodeEditor *>(QApplication::focusWidget());
    if (!editor)
        editor = FSelectedMemo;
    if (editor)
        editor->selectAll(true);
}

void TfrmMain::MemoUndoEdit()
{
    // Undo and the other clipboard commands act on the current pane's editor, not on the focused
    // widget as Select All does.
    RunEdit(FPrompter, FSelectedMemo, "Error: Undo edit: ", [](TCodeEditor &editor) { editor.Undo(); });
}

void TfrmMain::MemoRedoEdit()
{
    RunEdit(FPrompter, FSelectedMemo, "Error: Redo edit: ", [](TCodeEditor &editor) { editor.Redo(); });
}

void TfrmMain::MemoCutEdit()
{
    RunEdit(FPrompter, FSelectedMemo, "Error: Cut edit: ", [](TCodeEditor &editor) { editor.CutToClipboard(); });
}

void TfrmMain::MemoCopyEdit()
{
    RunEdit(FPrompter, FSelectedMemo, "Error: Copy edit: ", [](TCodeEditor &editor) { editor.CopyToClipboard(); });
}

void TfrmMain::MemoPasteEdit()
{
    RunEdit(FPrompter, FSelectedMemo, "Error: Paste edit: ",
            [](TCodeEditor &editor) { editor.PasteFromClipboard(); });
}

void TfrmMain::actUndoUpdate()
{
    // With no current editor this and the other update methods leave their actions in their last
    // state.
    if (!FSelectedMemo)
        return;
    const bool canUndo = FSelectedMemo->CanUndo();
    actUndo->setEnabled(canUndo);
    // A reload that kept the edits to undo shows the file's own text: that is no change yet.
    if (canUndo && FSelectedMemo->Modified())
        FSelectedFrame->FMemoChanged = true;
}

void TfrmMain::actRedoUpdate()
{
    if (FSelectedMemo)
        actRedo->setEnabled(FSelectedMemo->CanRedo());
}

void TfrmMain::actCutUpdate()
{
    if (FSelectedMemo)
        actCut->setEnabled(FSelectedMemo->CanCut());
}

void TfrmMain::actCopyUpdate()
{
    if (FSelectedMemo)
        actCopy->setEnabled(FSelectedMemo->CanCopy());
}

void TfrmMain::actReplaceUpdate()
{
    // Find and Replace need at least one line in the current editor.
    if (FSelectedMemo)
        actReplace->setEnabled(FSelectedMemo->LineCount() > 0);
}

void TfrmMain::actFindUpdate()
{
    if (FSelectedMemo)
        actFind->setEnabled(FSelectedMemo->LineCount() > 0);
}

void TfrmMain::actFindTextUpdate()
{
    // Needs both a current editor and a current frame. A blank find field disables the action even
    // when the editor has text.
    if (FSelectedMemo && FSelectedFrame)
        actFindText->setEnabled(FSelectedMemo->LineCount() > 0 && !FSelectedFrame->edFindText->text().isEmpty());
}

void TfrmMain::actFindExecute()
{
    // Find... and Find run the same search from the current pane's find bar.
    MemoFindText();
}

void TfrmMain::actFindTextExecute()
{
    MemoFindText();
}

void TfrmMain::MemoFindText()
{
    if (!FSelectedFrame || !FSelectedMemo)
        return;
    // The bar is shown first because a hidden widget cannot take the focus given to the field
    // below.
    FSelectedFrame->pnlMemoFind->show();
    // The bar's search always uses these options: case-insensitive, forward, wrapping at the end.
    TFindOptions options;
    options.CaseSensitive = false;
    options.Forward = true;
    options.Wrap = true;
    FSelectedMemo->FindText(FSelectedFrame->edFindText->text(), options);
    FSelectedFrame->edFindText->setFocus();
    // The caret moved to the match without a key or a click in the editor.
    ShowCaretPos();
}

void TfrmMain::actCloseFindBarExecute(QObject *sender)
{
    // Only a push button's parent widget is hidden; any other sender, such as an action, hides
    // nothing.
    auto *button = qobject_cast<QPushButton *>(sender);
    if (!button)
        return;
    if (QWidget *bar = button->parentWidget())
        bar->hide();
}

void TfrmMain::actReplaceExecute()
{
    MemoReplaceEdit();
}

void TfrmMain::MemoReplaceEdit()
{
    if (!FSelectedMemo)
        return;
    // The editors of visible panes whose editor is also visible, handed to the dialog as its open
    // editors.
    std::vector<TCodeEditor *> open;
    for (TMemoFrame *frame : Frames())
        if (!frame->isHidden() && !frame->TMSFMXMemo1->isHidden())
            open.push_back(frame->TMSFMXMemo1);
    // An exception from setting up or running the dialog becomes one message instead of escaping
    // the command.
    try {
        TMSFMXMemoFindAndReplaceDialog1->SetMemo(FSelectedMemo);
        TMSFMXMemoFindAndReplaceDialog1->SetOpenMemos(open);
        TMSFMXMemoFindAndReplaceDialog1->Execute();
    } catch (const std::exception &e) {
        FPrompter.ShowMessage(QStringLiteral("Error: Replace edit: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::actSyntaxSelectExecute()
{
    // The menu opens at the mouse pointer.
    SyntaxSelectPopup->popup(QCursor::pos());
}

void TfrmMain::SetSyntax(const char *stylerComponent, const QString &statusText)
{
    if (!FSelectedMemo)
        return;
    // Looks up the styler by component name among FStylers. The loop does not stop at the first
    // match, so the last match wins; a null or unmatched name passes nullptr, which is what Plain
    // Text passes.
    TSyntaxStyler *styler = nullptr;
    if (stylerComponent)
        for (const auto &candidate : FStylers)
            if (candidate->ComponentName() == QLatin1String(stylerComponent))
                styler = candidate.get();
    FSelectedMemo->SetSyntaxStyles(styler);
    // The status bar names the syntax whether or not a styler was found.
    lbStyleSetting->setText(statusText);
    FollowSearchPath();
    // The viewport is repainted so that the new colouring shows at once.
    FSelectedMemo->viewport()->update();
}

void TfrmMain::actPASExecute()
{
    SetSyntax("TMSFMXMemoPascalStyler1", QStringLiteral("Pascal"));
}

void TfrmMain::CSharpSynMIClick()
{
    SetSyntax("TMSFMXMemoCSharpStyler1", QStringLiteral("C#"));
}

void TfrmMain::actCPPExecute()
{
    SetSyntax("TMSFMXMemoCPPStyler", QStringLiteral("C++"));
}

void TfrmMain::VBSynMIClick()
{
    SetSyntax("TMSFMXMemoBasicStyler1", QStringLiteral("Basic"));
}

void TfrmMain::JavaSynMIClick()
{
    SetSyntax("TMSFMXMemoJavaStyler", QStringLiteral("Java"));
}

void TfrmMain::JSSynMIClick()
{
    SetSyntax("TMSFMXMemoJavaScriptStyler1", QStringLiteral("JavaScript"));
}

void TfrmMain::HTMLSynMIClick()
{
    SetSyntax("TMSFMXMemoWebStyler1", QStringLiteral("Web"));
}

void TfrmMain::SQLSynMIClick()
{
    SetSyntax("TMSFMXMemoSQLStyler1", QStringLiteral("SQL"));
}

void TfrmMain::PlainSynMIClick()
{
    SetSyntax(nullptr, QStringLiteral("Plain Text"));
}

void TfrmMain::CSSSynMIClick()
{
    SetSyntax("TMSFMXMemoCSSStyler1", QStringLiteral("CSS"));
}

void TfrmMain::XMLSynMIClick()
{
    SetSyntax("TMSFMXMemoXMLStyler1", QStringLiteral("XML"));
}

void TfrmMain::actZoomInExecute()
{
    // Zoom In has no upper limit.
    SetZoomScale(FZoomScale + ZoomStep);
}

void TfrmMain::actZoomOutExecute()
{
    // The 1e-9 tolerance lets a step that lands a hair below 0.2 through rounding still count.
    // From 0.4 the scale can drop to 0.2, but from 0.2 the result 0.0 is refused.
    if (FZoomScale - ZoomStep >= MinZoomScale - 1e-9)
        SetZoomScale(FZoomScale - ZoomStep);
}

void TfrmMain::SetZoomScale(double scale)
{
    // Kept in hundredths, so that steps add up to the scales they name.
    FZoomScale = std::round(scale * 100.0) / 100.0;
    ApplyZoomScale(ZoomLayout);
    // The layout is fitted to the window again at its new scale.
    ZoomLayout->updateGeometry();
    // The central layout is rebuilt at once, so the new font sizes are used in the layout straight
    // away.
    if (QLayout *layout = centralWidget()->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

void TfrmMain::ApplyZoomScale(QWidget *widget) const
{
    if (!widget)
        return;
    QList<QWidget *> widgets = widget->findChildren<QWidget *>();
    // The root is put first, so it is zoomed before its descendants.
    widgets.prepend(widget);
    std::vector<const TCodeEditor *> editors;
    for (QWidget *w : widgets) {
        // An editor zooms its text itself; its own parts are left to it.
        if (std::any_of(editors.begin(), editors.end(), [w](const TCodeEditor *e) { return e->isAncestorOf(w); }))
            continue;
        if (auto *editor = qobject_cast<TCodeEditor *>(w)) {
            editors.push_back(editor);
            // The editor's zoom is in points relative to the editor font. With a 10 pt font, a
            // scale of 1.4 gives lround(10 * 0.4) = 4, a scale of 1.0 gives 0, and 0.6 gives -4.
            editor->zoomTo(static_cast<int>(std::lround(EditorFont().pointSizeF() * (FZoomScale - 1.0))));
            continue;
        }
        ZoomFont(*w, FZoomScale);
    }
}

void TfrmMain::OpenUrl(const QUrl &url)
{
    // A missing opener and a false return are both reported, with the address shown in the
    // message.
    if (!FOpenUrl || !FOpenUrl(url))
        FPrompter.ShowMessage(QStringLiteral("Cannot open the web page ") + url.toString());
}

void TfrmMain::actHelpExecute()
{
    OpenUrl(QUrl(DocumentationPage));
}

void TfrmMain::TMSFMXMemo1KeyUp(TCodeEditor *sender, int key)
{
    // Only an editor whose parent is a pane frame is handled; other senders are ignored.
    auto *frame = qobject_cast<TMemoFrame *>(sender ? sender->parentWidget() : nullptr);
    if (!frame)
        return;
    SetMemoFocus(frame);
    ShowCaretPos();
    // F1 opens the documentation search for the whole word at the caret, appended to the search
    // address.
    if (key == Qt::Key_F1 && FSelectedMemo)
        OpenUrl(QUrl(DocumentationSearch + FSelectedMemo->FullWordAtCursor()));
}

void TfrmMain::TMSFMXMemo1MouseUp(TCodeEditor *sender)
{
    auto *frame = qobject_cast<TMemoFrame *>(sender ? sender->parentWidget() : nullptr);
    if (!frame)
        return;
    SetMemoFocus(frame);
    // Unlike a key press, a click also shows the pane's file name.
    ShowFileName(frame->FPredFileName);
    ShowCaretPos();
}

void TfrmMain::actShowAboutExecute()
{
    ShowAbout();
}

void TfrmMain::ShowAbout()
{
    // Does nothing when the box is already showing, so a second About does not redraw the logo.
    if (!rectAbout->isHidden())
        return;
    txtNameVer->setText(QStringLiteral("v") + GetFileVersionStr());
    // The logo is drawn afresh from the background logo each time; closing the box drops the
    // picture again.
    AboutLogo->setPixmap(LogoBitmap(*BGLogo));
    // The box is centred now as well as on resize, and raised above its siblings so it is not
    // hidden behind them.
    CenterIn(*rectAbout, *rectAbout->parentWidget());
    rectAbout->raise();
    rectAbout->show();
}

void TfrmMain::btnCloseAboutClick()
{
    AboutLogo->setPixmap(QPixmap());
    rectAbout->hide();
}
