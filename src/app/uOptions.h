#pragma once
// The options overlay: laid over the whole main window, a dialog with the pages General
// (editor settings), Paths (the run-time library's folder), Highlighting (the colours of a
// syntax styler) and Plugins (the plugin list). The main window fills it when it shows it and
// takes its values on OK.

#include <QFrame>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVariantAnimation;
class TCodeEditor;
class TComboColorBox;
class TPrompter;
class TfrmMain;

class TOptionsFrame : public QFrame {
    Q_OBJECT

public:
    // Covers its parent and follows its size; builds the plugin page.
    TOptionsFrame(TfrmMain &main, TPrompter &prompter, QWidget *parent);

    QVariantAnimation *ColorAnimation1 = nullptr;
    QWidget *BottomLayout = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QTabWidget *TabControl1 = nullptr;
    QWidget *tbiGeneral = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QCheckBox *chkGutterVisible = nullptr;
    QDoubleSpinBox *spinGutterWidth = nullptr;
    QLabel *Label2 = nullptr;
    QCheckBox *chkGutterLineNumbers = nullptr;
    QCheckBox *chkGutterZeroes = nullptr;
    QCheckBox *chkMemoRightMargin = nullptr;
    QLabel *Label3 = nullptr;
    QDoubleSpinBox *spinMemoRightColumn = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QCheckBox *chkMemoTabStop = nullptr;
    QLabel *Label4 = nullptr;
    QDoubleSpinBox *SpinMemoTabSize = nullptr;
    QCheckBox *chkMemoSmartTabs = nullptr;
    QCheckBox *chkMemoWantTab = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QCheckBox *chkMemoActiveLine = nullptr;
    QCheckBox *chkMemoActiveLineIndicator = nullptr;
    QWidget *tbiPaths = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *edSearchPath = nullptr;
    QPushButton *btnSearchPath = nullptr;
    QWidget *tbiHighlighting = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    TCodeEditor *TMSFMXMemo1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cbStylesList = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *tbiPlugins = nullptr;
    QWidget *GPL = nullptr;
    QWidget *MainLayout = nullptr;
    QFrame *BGRect = nullptr;
    QFrame *GreenRect = nullptr;
    QCheckBox *chkAutoOpen = nullptr;
    QWidget *Layout1 = nullptr;
    QListWidget *lvPlugins = nullptr;
    QWidget *lytBtn = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnRemove = nullptr;

    // Fills the styler list with the main window's stylers, in their order.
    void FormCreate(QObject *sender);
    // The first styler and the first page.
    void FormShow();
    // The colour rows of the named styler, which the preview editor then shows.
    void ShowStylerStyles(const QString &stylerName);
    void cbStylesListChange();
    void cbStylesListClosePopup();
    void TabControl1Change();
    void chkGutterVisibleClick(bool checked);
    void chkMemoRightMarginClick(bool checked);
    void btnSearchPathClick();
    // Makes the list's current plugin the list's current one, then enables Edit and Remove
    // exactly when there are plugins.
    void lvPluginsChange(QListWidget *sender);
    void FormKeyDown() {}

    // The colour box of row i, or nullptr.
    TComboColorBox *ColorBox(int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape, left over by the control that has the keys, is Cancel.
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *CreateGeneralPage();
    QWidget *CreatePathsPage();
    QWidget *CreateHighlightingPage();
    QWidget *CreatePluginsPage();
    void ClearColorRows();
    // The backdrop over the whole overlay, the dialog centred on it.
    void PlaceOverlay();

    TfrmMain &FMain;
    TPrompter &FPrompter;
    // Where the keys went before the overlay took them.
    QPointer<QWidget> FFocusBefore;
};
