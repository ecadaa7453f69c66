/*
 * Builds one editor pane from a fixed vertical stack: a header bar, the code editor, an image
 * viewer and archive tree that start hidden, and a find bar that starts hidden. The go-to panel is
 * not in the layout; LayoutGoToPanel positions it by hand whenever the pane is resized or its kind
 * changes. Each pane gives a document a numeric key taken from the canonical file name, keeps that
 * key across Save As, and writes the editor text while recording a SHA-256 digest of the written
 * bytes. Key presses in the go-to widgets and file drops are not acted on here; they are passed to
 * the owner as signals.
 */
#include "uMemoFrame.h"

#include "CodeEditor.h"
#include "ImageViewer.h"
#include "SyntaxStyler.h"
#include "uFileTypeHelper.h"
#include "uUtils.h"

#include <QCryptographicHash>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Fixed height of the header bar; LayoutGoToPanel measures the bar's actual height instead of
// using this constant.
constexpr int HeaderHeight = 33;
// The go-to panel's distance from the pane's editor area: left, top, right, bottom.
constexpr int GoToLeft = 50, GoToTop = 32, GoToRight = 50, GoToBottom = 200;

// Makes a flat header button that stores the pane number in its "Tag" property. NoFocus means a
// click leaves keyboard focus where it was.
QToolButton *HeaderButton(QWidget *parent, const char *name, int pane, int imageTag, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setProperty("Tag", pane);
    button->setProperty("imageTag", imageTag);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The result is compared with FileContentDigest results, so both must use the same algorithm.
QByteArray ContentDigest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Streams the file into the hash rather than loading it whole. Both an open failure and a read
// failure return an empty digest.
QByteArray FileContentDigest(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

// The object name includes the tag, so tag 2 gives "MemoFrame2". Accepting drops is needed for
// dragEnterEvent and dropEvent to be called at all.
TMemoFrame::TMemoFrame(int tag, QWidget *parent) : QFrame(parent), FTag(tag)
{
    setObjectName(QStringLiteral("MemoFrame%1").arg(tag));
    setProperty("Tag", tag);
    setAcceptDrops(true);
    CreateComponents();
}

// The order of the addWidget calls sets the vertical order. The editor, image viewer and tree each
// get stretch 1, and only the editor starts visible.
void TMemoFrame::CreateComponents()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlMemoStatus = new QFrame(this);
    pnlMemoStatus->setObjectName(QStringLiteral("pnlMemoStatus"));
    pnlMemoStatus->setFixedHeight(HeaderHeight);
    auto *header = new QHBoxLayout(pnlMemoStatus);
    header->setContentsMargins(8, 0, 4, 0);
    header->setSpacing(8);
    lbFileName = new QLabel(pnlMemoStatus);
    lbFileName->setObjectName(QStringLiteral("lbFileName"));
    lbFilePath = new QLabel(pnlMemoStatus);
    lbFilePath->setObjectName(QStringLiteral("lbFilePath"));
    lbFilePath->setTextFormat(Qt::PlainText);
    lbFileName->setTextFormat(Qt::PlainText);
    // An Ignored horizontal policy lets a long path be cut short instead of widening the header
    // and pushing the buttons out.
    lbFilePath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnSplitEditor = HeaderButton(pnlMemoStatus, "btnSplitEditor", FTag, 12, QStringLiteral("Split Editor"));
    btnCloseFrame = HeaderButton(pnlMemoStatus, "btnCloseFrame", FTag, 13, QStringLiteral("X"));
    header->addWidget(lbFileName);
    header->addWidget(lbFilePath, 1);
    header->addWidget(btnSplitEditor);
    header->addWidget(btnCloseFrame);
    layout->addWidget(pnlMemoStatus);

    TMSFMXMemo1 = new TCodeEditor(this);
    TMSFMXMemo1->setObjectName(QStringLiteral("TMSFMXMemo1"));
    TMSFMXMemo1->setProperty("Tag", FTag);
    TMSFMXMemo1->SetAutoCompletionStartToken(QStringLiteral(".,("));
    TMSFMXMemo1->SetAutoCompletionPopupWidth(400);
    TMSFMXMemo1->SetAutoCompletionCaseSensitive(false);
    layout->addWidget(TMSFMXMemo1, 1);

    ImageViewer1 = new TImageViewer(this);
    ImageViewer1->setObjectName(QStringLiteral("ImageViewer1"));
    ImageViewer1->hide();
    layout->addWidget(ImageViewer1, 1);

    treeZipView = new QTreeWidget(this);
    treeZipView->setObjectName(QStringLiteral("treeZipView"));
    treeZipView->setProperty("Tag", FTag);
    treeZipView->setHeaderHidden(true);
    treeZipView->hide();
    layout->addWidget(treeZipView, 1);

    pnlMemoFind = new QFrame(this);
    pnlMemoFind->setObjectName(QStringLiteral("pnlMemoFind"));
    auto *find = new QHBoxLayout(pnlMemoFind);
    find->setContentsMargins(8, 4, 8, 4);
    lbFindText = new QLabel(QStringLiteral("Find text:"), pnlMemoFind);
    lbFindText->setObjectName(QStringLiteral("lbFindText"));
    edFindText = new QLineEdit(pnlMemoFind);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    btnFindText = new QPushButton(QStringLiteral("Find"), pnlMemoFind);
    btnFindText->setObjectName(QStringLiteral("btnFindText"));
    btnCloseFindBar = new QPushButton(QStringLiteral("X"), pnlMemoFind);
    btnCloseFindBar->setObjectName(QStringLiteral("btnCloseFindBar"));
    find->addWidget(lbFindText);
    find->addWidget(edFindText, 1);
    find->addWidget(btnFindText);
    find->addWidget(btnCloseFindBar);
    pnlMemoFind->hide();
    layout->addWidget(pnlMemoFind);

    // The go-to panel floats over the editor; LayoutGoToPanel places it.
    pnlGoTo = new QFrame(this);
    pnlGoTo->setObjectName(QStringLiteral("pnlGoTo"));
    pnlGoTo->setFrameShape(QFrame::StyledPanel);
    pnlGoTo->setAutoFillBackground(true);
    auto *goTo = new QVBoxLayout(pnlGoTo);
    goTo->setContentsMargins(6, 6, 6, 6);
    goTo->setSpacing(4);
    lbGoToHint = new QLabel(pnlGoTo);
    lbGoToHint->setObjectName(QStringLiteral("lbGoToHint"));
    edGoToFilter = new QLineEdit(pnlGoTo);
    edGoToFilter->setObjectName(QStringLiteral("edGoToFilter"));
    ListView1 = new QListWidget(pnlGoTo);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    goTo->addWidget(lbGoToHint);
    goTo->addWidget(edGoToFilter);
    goTo->addWidget(ListView1, 1);
    pnlGoTo->hide();

    // Both buttons emit the pane's tag, so one receiver can serve all panes.
    connect(btnCloseFrame, &QToolButton::clicked, this, [this] { emit CloseClicked(FTag); });
    connect(btnSplitEditor, &QToolButton::clicked, this, [this] { emit SplitClicked(FTag); });
    // Drops on the editor go through the same FilesDropped path as drops on the frame.
    connect(TMSFMXMemo1, &TCodeEditor::FilesDropped, this, &TMemoFrame::FilesDropped);
    // A click in the editor while the go-to panel is open asks the owner to close the panel.
    connect(TMSFMXMemo1, &TCodeEditor::MouseDown, this, [this] {
        if (pnlGoTo->isVisible())
            emit GoToListHide();
    });
    connect(edGoToFilter, &QLineEdit::textEdited, this, &TMemoFrame::ApplyGoToFilter);
    // A double-click with no current item is ignored, so GoToListExec always has an entry to run.
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] {
        if (ListView1->currentItem())
            emit GoToListExec(ListView1);
    });
    // eventFilter intercepts Return, Enter, Escape and the arrow keys for these two widgets.
    edGoToFilter->installEventFilter(this);
    ListView1->installEventFilter(this);
}

// Any value other than "CRLF" or "CR", including "LF" or an empty string, selects Unix line ends.
void TMemoFrame::SetLineEnd(const QString &lineEnd)
{
    FCRLF = lineEnd;
    TMSFMXMemo1->setEolMode(lineEnd == QLatin1String("CRLF") ? QsciScintilla::EolWindows
                            : lineEnd == QLatin1String("CR")  ? QsciScintilla::EolMac
                                                              : QsciScintilla::EolUnix);
}

namespace {

// Names that lead to one file are one name.
QString NameKey(const QString &fileName)
{
    // canonicalFilePath is empty for a file that does not exist, so an unsaved name is compared as
    // plain text.
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    return canonical.isEmpty() ? fileName : canonical;
}

} // namespace

// operator[] inserts 0 for a name not seen before, which then gets the next key. For example, a
// first file gets 1, a second new name gets 2, and reopening the first gives 1 again. An empty
// name gets key 0. When SameFile reports the file last shown, the key stays as it is.
void TMemoFrame::TakeDocument(const QString &fileName)
{
    // The document shown again, under the name it was last saved as, is not another one.
    if (!SameFile(FPredFileName, fileName)) {
        if (fileName.isEmpty()) {
            FDocumentKey = 0;
        } else {
            std::uint64_t &key = FDocumentKeys[NameKey(fileName)];
            if (key == 0)
                key = ++FLastDocumentKey;
            FDocumentKey = key;
        }
    }
    FPredFileName = fileName;
}

// The key moves from the old name to the new one. The old name then has no entry, so the next
// TakeDocument for it creates a fresh key.
void TMemoFrame::DocumentSavedAs(const QString &fileName)
{
    if (!SameFile(FPredFileName, fileName)) {
        FDocumentKeys.remove(NameKey(FPredFileName));
        FDocumentKeys.insert(NameKey(fileName), FDocumentKey);
    }
    FPredFileName = fileName;
}

// FSaveFileName is set before the after-save callback so the callback can read the target name.
// The callback therefore runs even when the name check then throws.
void TMemoFrame::SaveMemoLines(const QString &fileName)
{
    const QString name = fileName.isEmpty() ? FPredFileName : fileName;
    FSaveFileName = name;
    DoOnAfterSave();
    if (name.isEmpty())
        throw std::runtime_error("No file name to save to");
    const QByteArray bytes = EncodeDocument(TMSFMXMemo1->Text(), FEncoding);
    WriteWholeFile(name, bytes);
    // The digest is taken of the exact encoded bytes written, so it matches a later
    // FileContentDigest of the unchanged file.
    FDiskDigest = ContentDigest(bytes);
    FFileChanged = false;
}

void TMemoFrame::DoOnAfterSave()
{
    if (FOnAfterSave)
        FOnAfterSave(*this);
}

bool TMemoFrame::Changed() const
{
    // The null check covers a call made before CreateComponents has created the editor.
    return FMemoChanged || (TMSFMXMemo1 && TMSFMXMemo1->Modified());
}

void TMemoFrame::SetGotoKind(TGotoKind kind)
{
    FGotoKind = kind;
    LayoutGoToPanel();
    // raise keeps the floating panel above the editor, image viewer and tree.
    pnlGoTo->raise();
}

void TMemoFrame::LayoutGoToPanel()
{
    // With a 33-pixel header, top is 33 + 32 = 65. An 800-pixel-wide pane gives a panel 700 wide.
    const int top = pnlMemoStatus->height() + GoToTop;
    const int width = std::max(0, this->width() - GoToLeft - GoToRight);
    if (FGotoKind == TGotoKind::gkLine) {
        // Only the hint and the filter field: the panel ends where its list would begin.
        const QMargins margins = pnlGoTo->layout()->contentsMargins();
        const int spacing = pnlGoTo->layout()->spacing();
        const int height = margins.top() + lbGoToHint->sizeHint().height() + spacing
                           + edGoToFilter->sizeHint().height() + margins.bottom();
        ListView1->hide();
        pnlGoTo->setGeometry(GoToLeft, top, width, height);
        return;
    }
    ListView1->show();
    // A pane 600 high gives 600 − 65 − 200 = 335. The result is clamped at 0 for very small panes.
    pnlGoTo->setGeometry(GoToLeft, top, width, std::max(0, this->height() - top - GoToBottom));
}

void TMemoFrame::ApplyGoToFilter()
{
    // A filter of " Foo " matches as "foo". An empty filter shows every item.
    const QString filter = edGoToFilter->text().trimmed().toLower();
    for (int i = 0; i < ListView1->count(); ++i) {
        QListWidgetItem *item = ListView1->item(i);
        item->setHidden(!filter.isEmpty() && !item->text().toLower().contains(filter));
        // Return would otherwise carry out an entry the user no longer sees.
        if (item->isHidden() && item->isSelected())
            ListView1->clearSelection();
    }
}

void TMemoFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    LayoutGoToPanel();
}

bool TMemoFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here; every other event goes to the base class.
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == edGoToFilter) {
        // Return sends the list when an item is selected and the filter field otherwise, so the
        // receiver can tell a chosen entry from typed text such as a line number.
        if (enter)
            emit GoToListExec(ListView1->selectedItems().isEmpty() ? static_cast<QObject *>(edGoToFilter)
                                                                   : ListView1);
        else if (key == Qt::Key_Escape)
            emit GoToListHide();
        else if (key == Qt::Key_Up || key == Qt::Key_Down)
            emit GoToListUpDown(key);
        else
            return false;
        // Returning true consumes the key, so the widget does not also act on it.
        return true;
    }
    // In the list, arrow keys are not intercepted and move the selection natively.
    if (watched == ListView1) {
        if (enter)
            emit GoToListExec(ListView1);
        else if (key == Qt::Key_Escape)
            emit GoToListHide();
        else
            return false;
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TMemoFrame::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without URLs is left unaccepted, so the drop is refused.
    if (!event->mimeData()->hasUrls())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMemoFrame::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMemoFrame::dropEvent(QDropEvent *event)
{
    // DroppedFiles extracts the files from the drop data. When it yields none, the drop is ignored
    // rather than accepted.
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    FilesDropped(files);
}

void TMemoFrame::FilesDropped(const QStringList &files)
{
    // Only the first dropped file is reported; the rest are dropped silently.
    if (!files.isEmpty())
        emit FileDropped(this, files.constFirst());
}

void TMemoFrame::ShowEditor()
{
    ImageViewer1->hide();
    // The viewer is hidden before its picture is released, so it never paints after the release.
    ImageViewer1->ReleaseBitmap();
    treeZipView->hide();
    TMSFMXMemo1->show();
}
