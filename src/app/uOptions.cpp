/*
 * The options overlay: a frame that covers its parent window with a dimmed backdrop and holds a
 * tabbed dialog with general editor settings, a search path, syntax highlighting colours and
 * plugins. The constructor builds the four pages, which set the member widgets it then connects,
 * and an event filter on the parent keeps the frame the parent's size. Each resize places the
 * backdrop and centres the dialog. The highlighting page rebuilds one row per style of the chosen
 * styler: a label holding a colour box, found again later by object name. Showing the frame takes
 * the keyboard focus, and hiding it hands the focus back.
 */
#include "uOptions.h"

#include "CodeEditor.h"
#include "ComboColorBox.h"
#include "SyntaxStyler.h"
#include "uMain.h"
#include "uPluginUtils.h"
#include "uUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Row labels are named this prefix plus the style's index; ClearColorRows deletes labels by the
// prefix, so other children of the rows widget must not start with it.
const QString RowTextName = QStringLiteral("MyText");
// ColorBox finds a row's colour box by this prefix plus the row index, as an exact name, so row 1
// never matches row 10.
const QString RowColorBoxName = QStringLiteral("MyColorBox");
// Row i starts at RowTop + i * (RowHeight + RowGap): for three styles the rows start at 8, 38 and
// 68, and the content is 98 high.
constexpr int RowTop = 8;
constexpr int RowLeft = 8;
constexpr int RowHeight = 22;
constexpr int RowGap = 8;
// Each row is as wide as the scroll area less this inset.
constexpr int RowWidthInset = 32;
// The colour box sits at the right end of its row's label: x = row width - 94.
constexpr int ColorBoxWidth = 94;
constexpr int PluginButtonsHeight = 37;
constexpr int PluginButtonWidth = 80;
// The dialog leaves this share of the overlay free on each side.
constexpr double DialogMargin = 0.05;

// Text loaded into the read-only preview so that the chosen styler's colours can be seen on it.
const char SyntaxSample[] = "procedure ShowSyntax;\n"
                            "var\n"
                            "  I: Integer;\n"
                            "begin\n"
                            "  { Count to ten }\n"
                            "  for I := 1 to 10 do\n"
                            "    WriteLn('Number ', I);\n"
                            "end;";

// Sets the object name and hands the widget back with its own type, so creating and naming fit one
// expression; the style sheets below select widgets by these names, so renaming one breaks its
// styling.
template <typename T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Captions are plain Latin-1 literals.
QCheckBox *CheckBox(QWidget *parent, const char *name, const char *text)
{
    return Named(new QCheckBox(QString::fromLatin1(text), parent), name);
}

QLabel *Label(QWidget *parent, const char *name, const char *text)
{
    return Named(new QLabel(QString::fromLatin1(text), parent), name);
}

// Spin boxes hold fractions, as the settings take the integer part of some of them.
QDoubleSpinBox *SpinBox(QWidget *parent, const char *name, double minimum, double maximum, double value)
{
    // The range is set before the value, so the value is held within the new range rather than the
    // spin box's default 0 to 99.99.
    auto *spin = Named(new QDoubleSpinBox(parent), name);
    spin->setDecimals(1);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

QGroupBox *GroupBox(QWidget *parent, const char *name, const char *title)
{
    return Named(new QGroupBox(QString::fromLatin1(title), parent), name);
}

} // namespace

// The pages must be created before the connects below, since each Create*Page call sets the
// widgets they use.
TOptionsFrame::TOptionsFrame(TfrmMain &main, TPrompter &prompter, QWidget *parent)
    : QFrame(parent), FMain(main), FPrompter(prompter)
{
    setObjectName(QStringLiteral("FrameOptions"));

    ColorAnimation1 = Named(new QVariantAnimation(this), "ColorAnimation1");
    ColorAnimation1->setDuration(200);
    ColorAnimation1->setStartValue(QColor(Qt::white));
    ColorAnimation1->setEndValue(QColor(Qt::white));

    // Dark backdrop over the whole frame, 230 of 255 opaque, so the window behind shows through
    // faintly.
    BGRect = Named(new QFrame(this), "BGRect");
    BGRect->setStyleSheet(QStringLiteral("#BGRect { background-color: rgba(22, 22, 22, 230); }"));

    // The dialog is placed by hand in the middle of a 5/90/5 grid (see PlaceOverlay): a grid
    // layout would keep the dialog's minimum size and push it off centre in a small window.
    GPL = Named(new QWidget(this), "GPL");
    MainLayout = Named(new QWidget(GPL), "MainLayout");
    // Filled, so the dialog is opaque above the translucent backdrop.
    MainLayout->setAutoFillBackground(true);

    BottomLayout = Named(new QWidget(MainLayout), "BottomLayout");
    Button1 = Named(new QPushButton(QStringLiteral("OK"), BottomLayout), "Button1");
    // Each button carries a ModalResult property, 1 for OK and 2 for Cancel; a plain Escape
    // presses Button2.
    Button1->setProperty("ModalResult", 1);
    Button1->setDefault(true);
    Button2 = Named(new QPushButton(QStringLiteral("Cancel"), BottomLayout), "Button2");
    Button2->setProperty("ModalResult", 2);
    auto *bottom = new QHBoxLayout(BottomLayout);
    bottom->setContentsMargins(8, 4, 8, 8);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);

    GreenRect = Named(new QFrame(MainLayout), "GreenRect");
    GreenRect->setFixedHeight(2);
    GreenRect->setStyleSheet(QStringLiteral("#GreenRect { background-color: #09FF77; }"));

    // Tab order follows these calls: General is index 0, which FormShow returns to.
    TabControl1 = Named(new QTabWidget(MainLayout), "TabControl1");
    TabControl1->addTab(CreateGeneralPage(), QStringLiteral("General"));
    TabControl1->addTab(CreatePathsPage(), QStringLiteral("Paths"));
    TabControl1->addTab(CreateHighlightingPage(), QStringLiteral("Highlighting"));
    TabControl1->addTab(CreatePluginsPage(), QStringLiteral("Plugins"));

    auto *dialog = new QVBoxLayout(MainLayout);
    dialog->setContentsMargins(0, 0, 0, 0);
    dialog->setSpacing(0);
    dialog->addWidget(TabControl1, 1);
    dialog->addWidget(GreenRect);
    dialog->addWidget(BottomLayout);

    connect(chkGutterVisible, &QCheckBox::clicked, this, &TOptionsFrame::chkGutterVisibleClick);
    connect(chkMemoRightMargin, &QCheckBox::clicked, this, &TOptionsFrame::chkMemoRightMarginClick);
    connect(btnSearchPath, &QPushButton::clicked, this, &TOptionsFrame::btnSearchPathClick);
    // activated fires even when the same styler is picked again, so the rows are rebuilt then too.
    connect(cbStylesList, &QComboBox::currentIndexChanged, this, &TOptionsFrame::cbStylesListChange);
    connect(cbStylesList, &QComboBox::activated, this, &TOptionsFrame::cbStylesListClosePopup);
    // Changing tabs rebuilds the colour rows of the current styler.
    connect(TabControl1, &QTabWidget::currentChanged, this, &TOptionsFrame::TabControl1Change);

    // Without a parent the frame neither follows a window's size nor starts with a size of its
    // own.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    hide();
}

QWidget *TOptionsFrame::CreateGeneralPage()
{
    tbiGeneral = Named(new QWidget, "tbiGeneral");

    GroupBox4 = GroupBox(tbiGeneral, "GroupBox4", " Gutter and Margin ");
    chkGutterVisible = CheckBox(GroupBox4, "chkGutterVisible", "Visible Gutter");
    // Ranges and starting values match the TMemoSettings defaults: gutter width 50, margin column
    // 80, tab size 4.
    spinGutterWidth = SpinBox(GroupBox4, "spinGutterWidth", 10, 1000, 50);
    Label2 = Label(GroupBox4, "Label2", "Gutter Width");
    chkGutterLineNumbers = CheckBox(GroupBox4, "chkGutterLineNumbers", "Show Line Numbers");
    chkGutterZeroes = CheckBox(GroupBox4, "chkGutterZeroes", "Show Leading Zeros");
    chkMemoRightMargin = CheckBox(GroupBox4, "chkMemoRightMargin", "Visible Right Margin");
    Label3 = Label(GroupBox4, "Label3", "Right Margin Column");
    spinMemoRightColumn = SpinBox(GroupBox4, "spinMemoRightColumn", 10, 200, 80);
    auto *gutter = new QGridLayout(GroupBox4);
    gutter->addWidget(chkGutterVisible, 0, 0, 1, 2);
    gutter->addWidget(Label2, 1, 0);
    gutter->addWidget(spinGutterWidth, 1, 1);
    gutter->addWidget(chkGutterLineNumbers, 2, 0, 1, 2);
    gutter->addWidget(chkGutterZeroes, 3, 0, 1, 2);
    gutter->addWidget(chkMemoRightMargin, 4, 0, 1, 2);
    gutter->addWidget(Label3, 5, 0);
    gutter->addWidget(spinMemoRightColumn, 5, 1);

    GroupBox5 = GroupBox(tbiGeneral, "GroupBox5", " Tab Settings ");
    chkMemoTabStop = CheckBox(GroupBox5, "chkMemoTabStop", "Tab Stop");
    Label4 = Label(GroupBox5, "Label4", "Tab Size");
    SpinMemoTabSize = SpinBox(GroupBox5, "SpinMemoTabSize", 1, 16, 4);
    chkMemoSmartTabs = CheckBox(GroupBox5, "chkMemoSmartTabs", "Smart Tabs");
    chkMemoWantTab = CheckBox(GroupBox5, "chkMemoWantTab", "Want Tab");
    auto *tabs = new QGridLayout(GroupBox5);
    tabs->addWidget(chkMemoTabStop, 0, 0, 1, 2);
    tabs->addWidget(Label4, 1, 0);
    tabs->addWidget(SpinMemoTabSize, 1, 1);
    tabs->addWidget(chkMemoSmartTabs, 2, 0, 1, 2);
    tabs->addWidget(chkMemoWantTab, 3, 0, 1, 2);
    // The empty stretching row keeps the tab settings at the top of their box.
    tabs->setRowStretch(4, 1);

    GroupBox3 = GroupBox(tbiGeneral, "GroupBox3", " Miscellaneous ");
    chkMemoActiveLine = CheckBox(GroupBox3, "chkMemoActiveLine", "Show Active Line");
    chkMemoActiveLineIndicator = CheckBox(GroupBox3, "chkMemoActiveLineIndicator", "Show Active Line Indicator");
    chkAutoOpen = CheckBox(GroupBox3, "chkAutoOpen", "Auto Open DFM/FMX/LFM");
    auto *misc = new QVBoxLayout(GroupBox3);
    misc->addWidget(chkMemoActiveLine);
    misc->addWidget(chkMemoActiveLineIndicator);
    misc->addWidget(chkAutoOpen);
    misc->addStretch(1);

    auto *page = new QGridLayout(tbiGeneral);
    // The gutter box fills the left column over two rows; the right column stacks the tab and
    // miscellaneous boxes.
    page->addWidget(GroupBox4, 0, 0, 2, 1);
    page->addWidget(GroupBox5, 0, 1);
    page->addWidget(GroupBox3, 1, 1);
    page->setRowStretch(2, 1);
    return tbiGeneral;
}

QWidget *TOptionsFrame::CreatePathsPage()
{
    tbiPaths = Named(new QWidget, "tbiPaths");
    Label5 = Label(tbiPaths, "Label5", "Search Path:");
    edSearchPath = Named(new QLineEdit(tbiPaths), "edSearchPath");
    btnSearchPath = Named(new QPushButton(QStringLiteral("..."), tbiPaths), "btnSearchPath");
    auto *row = new QHBoxLayout;
    row->addWidget(edSearchPath, 1);
    row->addWidget(btnSearchPath);
    auto *page = new QVBoxLayout(tbiPaths);
    page->addWidget(Label5);
    page->addLayout(row);
    page->addStretch(1);
    return tbiPaths;
}

QWidget *TOptionsFrame::CreateHighlightingPage()
{
    tbiHighlighting = Named(new QWidget, "tbiHighlighting");

    GroupBox1 = GroupBox(tbiHighlighting, "GroupBox1", " Syntax example ");
    TMSFMXMemo1 = Named(new TCodeEditor(GroupBox1), "TMSFMXMemo1");
    TMSFMXMemo1->LoadText(QString::fromLatin1(SyntaxSample));
    TMSFMXMemo1->setReadOnly(true);
    // The editor takes Escape for itself; in the preview it is the overlay's.
    TMSFMXMemo1->installEventFilter(this);
    (new QVBoxLayout(GroupBox1))->addWidget(TMSFMXMemo1);

    GroupBox2 = GroupBox(tbiHighlighting, "GroupBox2", " Syntax settings ");
    Layout1 = Named(new QWidget(GroupBox2), "Layout1");
    Label1 = Label(Layout1, "Label1", "Select Syntax Styler:");
    cbStylesList = Named(new QComboBox(Layout1), "cbStylesList");
    auto *stylerRow = new QHBoxLayout(Layout1);
    stylerRow->setContentsMargins(0, 0, 0, 0);
    stylerRow->addWidget(Label1);
    stylerRow->addWidget(cbStylesList, 1);
    // The rows widget does not follow the scroll area's size: ShowStylerStyles sizes it to fit its
    // rows, and the rows are as wide as the viewport, so no horizontal bar is needed.
    ScrollBox1 = Named(new QScrollArea(GroupBox2), "ScrollBox1");
    ScrollBox1->setWidget(new QWidget);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *settings = new QVBoxLayout(GroupBox2);
    settings->addWidget(Layout1);
    settings->addWidget(ScrollBox1, 1);

    auto *page = new QHBoxLayout(tbiHighlighting);
    page->addWidget(GroupBox1, 1);
    page->addWidget(GroupBox2, 1);
    return tbiHighlighting;
}

QWidget *TOptionsFrame::CreatePluginsPage()
{
    tbiPlugins = Named(new QWidget, "tbiPlugins");
    lvPlugins = Named(new QListWidget(tbiPlugins), "lvPlugins");
    SetPluginListAppearance(*lvPlugins);

    lytBtn = Named(new QWidget(tbiPlugins), "lytBtn");
    lytBtn->setFixedHeight(PluginButtonsHeight);
    btnAdd = Named(new QPushButton(QStringLiteral("Add"), lytBtn), "btnAdd");
    btnEdit = Named(new QPushButton(QStringLiteral("Edit"), lytBtn), "btnEdit");
    btnRemove = Named(new QPushButton(QStringLiteral("Remove"), lytBtn), "btnRemove");
    auto *buttons = new QHBoxLayout(lytBtn);
    buttons->setContentsMargins(0, 4, 0, 4);
    buttons->addStretch(1);
    for (QPushButton *button : {btnAdd, btnEdit, btnRemove}) {
        button->setFixedWidth(PluginButtonWidth);
        buttons->addWidget(button);
    }
    // Edit and Remove stay off until lvPluginsChange finds the list holding any items.
    btnEdit->setEnabled(false);
    btnRemove->setEnabled(false);
    // The buttons only trigger the main window's actions; the work is done there.
    connect(btnAdd, &QPushButton::clicked, FMain.actAddPlugin, &QAction::trigger);
    connect(btnEdit, &QPushButton::clicked, FMain.actEditPlugin, &QAction::trigger);
    connect(btnRemove, &QPushButton::clicked, FMain.actRemovePlugin, &QAction::trigger);

    // Clicks and row changes both refresh the buttons; itemClicked is passed on to the main window
    // with the item.
    connect(lvPlugins, &QListWidget::clicked, this, [this] { lvPluginsChange(lvPlugins); });
    connect(lvPlugins, &QListWidget::currentRowChanged, this, [this] { lvPluginsChange(lvPlugins); });
    connect(lvPlugins, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { FMain.lvPluginsItemClick(lvPlugins, item); });

    auto *page = new QVBoxLayout(tbiPlugins);
    page->addWidget(lvPlugins, 1);
    page->addWidget(lytBtn);
    return tbiPlugins;
}

// Two objects are watched: the parent, whose resizes the frame follows, and the preview editor,
// whose Escape key is taken here before the editor can use it.
bool TOptionsFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (watched == TMSFMXMemo1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Escape cancels; with any modifier the key passes on to the base filter.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            Button2->click();
            // Consumed, so the editor never sees the key.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Escape pressed anywhere in the dialog that does not take it cancels, as if Cancel were clicked.
void TOptionsFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button2->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TOptionsFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    PlaceOverlay();
}

// A 1000 by 600 frame gives margins of 50 and 30, so the dialog is 900 by 540 at (50, 30); lround
// rounds each margin to the nearest pixel.
void TOptionsFrame::PlaceOverlay()
{
    BGRect->setGeometry(rect());
    GPL->setGeometry(rect());
    const int marginX = static_cast<int>(std::lround(width() * DialogMargin));
    const int marginY = static_cast<int>(std::lround(height() * DialogMargin));
    MainLayout->setGeometry(rect().adjusted(marginX, marginY, -marginX, -marginY));
}

void TOptionsFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Keys go to the dialog while it covers the window, not to the editor hidden behind it,
    // and go back there when it closes.
    QWidget *focused = QApplication::focusWidget();
    // Focus already inside the overlay is not remembered, so hiding never hands focus back to a
    // widget that is being hidden.
    FFocusBefore = focused && !isAncestorOf(focused) ? focused : nullptr;
    TabControl1->setFocus();
}

void TOptionsFrame::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // A spontaneous hide, such as the window being minimised, leaves focus alone; a widget no
    // longer visible is not given focus.
    if (!event->spontaneous() && FFocusBefore && FFocusBefore->isVisible())
        FFocusBefore->setFocus();
    // Cleared on every hide, so the next show starts afresh.
    FFocusBefore = nullptr;
}

void TOptionsFrame::FormCreate(QObject *)
{
    // Filling the list under the blocker raises no index change, so no rows are built now.
    const QSignalBlocker blocker(cbStylesList);
    cbStylesList->clear();
    for (const auto &styler : FMain.Stylers())
        cbStylesList->addItem(styler->StylerName());
    // No styler is chosen until the overlay is shown.
    cbStylesList->setCurrentIndex(-1);
}

void TOptionsFrame::FormShow()
{
    const int styler = cbStylesList->currentIndex();
    const int page = TabControl1->currentIndex();
    // setCurrentIndex signals only when the index really changes, and each signal rebuilds the
    // rows.
    cbStylesList->setCurrentIndex(0);
    TabControl1->setCurrentIndex(0);
    // Rows edited and then cancelled are not shown again as if they were the styler's.
    if (styler == cbStylesList->currentIndex() && page == TabControl1->currentIndex())
        cbStylesListChange();
}

// The colour boxes are children of their labels and go with them; the second loop removes any box
// still left anywhere under the frame.
void TOptionsFrame::ClearColorRows()
{
    QWidget *rows = ScrollBox1->widget();
    for (QWidget *text : rows->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (text->objectName().startsWith(RowTextName))
            delete text;
    for (TComboColorBox *box : findChildren<TComboColorBox *>())
        delete box;
}

void TOptionsFrame::ShowStylerStyles(const QString &stylerName)
{
    ClearColorRows();
    // The preview gets the styler even when it is null, and then no rows are made.
    TSyntaxStyler *styler = FMain.GetSyntaxStylerByName(stylerName);
    TMSFMXMemo1->SetSyntaxStyles(styler);
    QWidget *rows = ScrollBox1->widget();
    int y = RowTop;
    const int width = ScrollBox1->width() - RowWidthInset;
    if (styler) {
        const auto &elements = styler->AllStyles();
        // The index is also the name suffix, so ColorBox(i) is the box for elements[i].
        for (std::size_t i = 0; i < elements.size(); ++i) {
            auto *text = new QLabel(elements[i].Info, rows);
            text->setObjectName(RowTextName + QString::number(i));
            text->setGeometry(RowLeft, y, width, RowHeight);
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            auto *box = new TComboColorBox(text);
            box->setObjectName(RowColorBoxName + QString::number(i));
            box->SetColor(elements[i].FontColor);
            box->setGeometry(width - ColorBoxWidth, 0, ColorBoxWidth, RowHeight);
            // The rows widget is already visible, so a label added to it must be shown; its colour
            // box shows with it.
            text->show();
            y += text->height() + RowGap;
        }
    }
    // A scroll area 300 wide gives rows 268 wide, boxes at x 174 and content 276 wide; the maximum
    // keeps the width from going below zero in a very narrow area.
    rows->resize(std::max(width + RowLeft, 0), y);
}

TComboColorBox *TOptionsFrame::ColorBox(int row) const
{
    // Searches the whole frame; nullptr when there is no such row.
    return findChild<TComboColorBox *>(RowColorBoxName + QString::number(row));
}

void TOptionsFrame::cbStylesListChange()
{
    // -1 means no styler is chosen, as after FormCreate or with an empty list.
    if (cbStylesList->currentIndex() < 0)
        return;
    ShowStylerStyles(cbStylesList->currentText());
}

void TOptionsFrame::cbStylesListClosePopup()
{
    cbStylesListChange();
}

void TOptionsFrame::TabControl1Change()
{
    cbStylesListChange();
}

// clicked is raised only by the user, not by setChecked, so code that sets the box must call this
// itself to keep these controls in step.
void TOptionsFrame::chkGutterVisibleClick(bool checked)
{
    for (QWidget *w : {static_cast<QWidget *>(chkGutterLineNumbers), static_cast<QWidget *>(chkGutterZeroes),
                       static_cast<QWidget *>(spinGutterWidth)})
        w->setEnabled(checked);
}

void TOptionsFrame::chkMemoRightMarginClick(bool checked)
{
    spinMemoRightColumn->setEnabled(checked);
}

void TOptionsFrame::btnSearchPathClick()
{
    QString folder;
    // The field changes only when a folder was chosen.
    if (SelectDirectory(FPrompter, QStringLiteral("Please select directory..."), folder))
        edSearchPath->setText(folder);
}

void TOptionsFrame::lvPluginsChange(QListWidget *sender)
{
    // The main window handles the change first; then Edit and Remove follow whether the list holds
    // any items, not whether one is selected.
    FMain.lvPluginsChange(sender);
    const bool any = sender->count() > 0;
    btnEdit->setEnabled(any);
    btnRemove->setEnabled(any);
}
