#include "uWorkFiles.h"

#include "CodeEditor.h"
#include "Image.h"
#include "ImageList.h"
#include "Prompter.h"
#include "uMain.h"
#include "uMemoFrame.h"
#include "uUtils.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

constexpr int CloseImageTag = 13;
constexpr int CloseImageWidth = 24;
constexpr int CloseImageSize = 16;

// Blanks and control characters at both ends taken off.
QString TrimControls(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

// No line, or one line of fewer than three characters that are all blanks or control
// characters.
bool HasNoContent(const TCodeEditor &editor)
{
    const int lines = editor.LineCount();
    if (lines == 0)
        return true;
    if (lines > 1)
        return false;
    const QString text = editor.Text();
    return text.size() < 3 && TrimControls(text).isEmpty();
}

// What an entry shows over its tree item: the close icon at its left, and nothing that hides
// the item's own text. It tells when the pointer enters or leaves the entry.
class TWorkItemRow final : public QWidget {
public:
    std::function<void()> OnEnter;
    std::function<void()> OnLeave;

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QWidget::enterEvent(event);
        if (OnEnter)
            OnEnter();
    }
    void leaveEvent(QEvent *event) override
    {
        QWidget::leaveEvent(event);
        if (OnLeave)
            OnLeave();
    }
};

// Item widgets are laid over the name only, which would put the close icon on the first letters.
// An entry's widget covers its whole cell instead, and its close icon takes exactly the place
// of the item's (blank) icon, left of the name.
class TWorkItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        auto *row = dynamic_cast<TWorkItemRow *>(editor);
        if (!row) {
            QStyledItemDelegate::updateEditorGeometry(editor, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        const QRect name = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
        row->setGeometry(option.rect);
        if (QWidget *icon = row->findChild<TImage *>())
            icon->setFixedWidth(std::max(0, name.left() - option.rect.left()));
    }
};

} // namespace

TWorkItem::TWorkItem(TWorkFilesTree &workTree, const QString &fileName, TFileType fileType, int frameTag)
    : FFileType(fileType)
{
    QTreeWidget *tree = workTree.TreeView();
    QTreeWidgetItem *root = tree ? tree->topLevelItem(0) : nullptr;
    FTreeViewItem = new QTreeWidgetItem(root);
    SetFileName(fileName);
    SetTag(frameTag);
    if (!root)
        return;

    auto *row = new TWorkItemRow;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    FCloseImage = new TImage(row);
    FCloseImage->setObjectName(QStringLiteral("imgCloseWorkFile"));
    FCloseImage->SetTag(CloseImageTag);
    FCloseImage->SetTagObject(this);
    FCloseImage->setFixedWidth(CloseImageWidth);
    FCloseImage->setAlignment(Qt::AlignCenter);
    FCloseImage->setPixmap(TImageList(TImageLists::White)
                               .Picture(CloseImageTag, QSize(32, 32))
                               .scaled(CloseImageSize, CloseImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    FCloseImage->setCursor(Qt::PointingHandCursor);
    FCloseImage->setToolTip(QStringLiteral("Close"));
    FCloseImage->hide();
    layout->addWidget(FCloseImage);
    layout->addStretch(1);
    QTreeWidgetItem *item = FTreeViewItem;
    row->OnEnter = [&workTree, item] { workTree.ItemMouseEnter(item); };
    row->OnLeave = [&workTree, item] { workTree.ItemMouseLeave(item); };
    QObject::connect(FCloseImage, &TImage::Clicked, FCloseImage,
                     [&workTree](TImage *sender) { workTree.ItemCloseClick(sender); });
    // A blank icon keeps the text clear of the close icon.
    QPixmap blank(CloseImageSize, CloseImageSize);
    blank.fill(Qt::transparent);
    FTreeViewItem->setIcon(0, QIcon(blank));
    tree->setItemWidget(FTreeViewItem, 0, row);
}

TWorkItem::~TWorkItem()
{
    // The view frees the entry's widgets later; until then they must not reach this entry.
    if (FCloseImage) {
        QObject::disconnect(FCloseImage, nullptr, nullptr, nullptr);
        FCloseImage->SetTagObject(nullptr);
        if (auto *row = static_cast<TWorkItemRow *>(FCloseImage->parentWidget())) {
            row->OnEnter = nullptr;
            row->OnLeave = nullptr;
        }
    }
    delete FTreeViewItem;
}

QString TWorkItem::FileName() const
{
    return FTreeViewItem->data(0, Qt::UserRole).toString();
}

void TWorkItem::SetFileName(const QString &fileName)
{
    FTreeViewItem->setText(0, fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1));
    FTreeViewItem->setData(0, Qt::UserRole, fileName);
    FTreeViewItem->setToolTip(0, fileName);
}

int TWorkItem::Tag() const
{
    return FTreeViewItem->data(0, Qt::UserRole + 1).toInt();
}

void TWorkItem::SetTag(int tag)
{
    FTreeViewItem->setData(0, Qt::UserRole + 1, tag);
}

void TWorkItem::SetModified(bool value)
{
    FModified = value;
    if (!value)
        FFileChanged = false;
}

void TWorkItem::SaveToFile(const QString &fileName)
{
    const QByteArray bytes = EncodeDocument(FStream, FEncoding);
    WriteWholeFile(fileName, bytes);
    FDiskDigest = ContentDigest(bytes);
}

void TWorkItem::SetText(const QString &text)
{
    FStream = text;
    FHasText = true;
    FTaken = false;
}

void TWorkItem::TakeWrittenText(const TMemoFrame &frame)
{
    // The pane shows the text it took.
    if (TakeWrittenText(frame.TMSFMXMemo1->Text(), frame.FEncoding, frame.FCRLF, frame.FDiskDigest))
        FTaken = true;
}

bool TWorkItem::TakeWrittenText(const QString &text, const QString &encoding, const QString &lineEnd,
                                const QByteArray &digest)
{
    if (HoldsUntakenEdits()) {
        if (FDiskDigest != digest)
            FFileChanged = true;
        return false;
    }
    SetModified(false);
    if (!FHasText)
        return false;
    SetText(text);
    // Text was written to the file: the document is text, whatever the entry was kept as.
    if (FFileType != TFileType::ftUnknown)
        FFileType = TFileType::ftScript;
    FEncoding = encoding;
    FCRLF = lineEnd;
    FDiskDigest = digest;
    return true;
}

TWorkFilesTree::TWorkFilesTree(QTreeWidget *treeView, TfrmMain &mainWindow)
    : FTreeView(treeView), FMainWindow(mainWindow)
{
    if (FTreeView)
        FTreeView->setItemDelegate(new TWorkItemDelegate(FTreeView));
}

TWorkFilesTree::~TWorkFilesTree()
{
    ClearWorkList();
}

void TWorkFilesTree::AddToWorkList(const QString &fileName, TFileType fileType, int frameTag)
{
    if (FilenameExists(fileName, frameTag))
        return;
    FWorkList.push_back(std::make_unique<TWorkItem>(*this, fileName, fileType, frameTag));
    FWorkList.back()->FId = ++FLastId;
    if (QTreeWidgetItem *root = FTreeView ? FTreeView->topLevelItem(0) : nullptr)
        root->setExpanded(true);
}

bool TWorkFilesTree::FilenameExists(const QString &fileName, int) const
{
    return IndexOfByFileName(fileName) >= 0;
}

int TWorkFilesTree::IndexOfByFileName(const QString &fileName) const
{
    // The entry of that very name first; else one whose name leads to the same file.
    for (const bool exact : {true, false})
        for (std::size_t i = 0; i < FWorkList.size(); ++i)
            if (exact ? FWorkList[i]->FileName() == fileName : SameFile(FWorkList[i]->FileName(), fileName))
                return static_cast<int>(i);
    return -1;
}

TWorkItem *TWorkFilesTree::WorkItemByFileName(const QString &fileName) const
{
    const int index = IndexOfByFileName(fileName);
    return index < 0 ? nullptr : FWorkList[static_cast<std::size_t>(index)].get();
}

int TWorkFilesTree::GetModifiedCount() const
{
    int count = 0;
    for (const auto &item : FWorkList)
        if (item->Modified())
            ++count;
    return count;
}

void TWorkFilesTree::DeleteFromWorkList(const QString &fileName, int frameTag)
{
    for (const auto &item : FWorkList)
        if (SameFile(item->FileName(), fileName) && item->Tag() == frameTag) {
            RemoveWorkItem(item.get());
            return;
        }
}

void TWorkFilesTree::RemoveWorkItem(const TWorkItem *item)
{
    const auto it = std::find_if(FWorkList.begin(), FWorkList.end(),
                                 [item](const std::unique_ptr<TWorkItem> &entry) { return entry.get() == item; });
    if (it == FWorkList.end())
        return;
    // Out of the list first, so that nothing reached while it is freed finds it.
    const std::unique_ptr<TWorkItem> removed = std::move(*it);
    FWorkList.erase(it);
    // The file may now be one that nothing holds.
    FMainWindow.WorkFileRemoved(removed->FileName());
}

void TWorkFilesTree::RenameWorkItem(const QString &oldFileName, const QString &newFileName, int frameTag)
{
    for (const auto &item : FWorkList)
        if (SameFile(item->FileName(), oldFileName) && item->Tag() == frameTag) {
            RenameWorkItem(*item, newFileName);
            return;
        }
}

TWorkItem *TWorkFilesTree::RenameWorkItem(TWorkItem &item, const QString &newFileName)
{
    for (const auto &entry : FWorkList)
        if (TWorkItem *other = entry.get(); other != &item && SameFile(other->FileName(), newFileName)) {
            // Taken before the removal moves the list's slots.
            RemoveWorkItem(&item);
            return other;
        }
    item.SetFileName(newFileName);
    return &item;
}

void TWorkFilesTree::SetFileChanges(const QString &fileName, bool enabled)
{
    if (TWorkItem *item = WorkItemByFileName(fileName))
        item->FFileChanged = enabled;
}

void TWorkFilesTree::ReloadStream(const QString &fileName)
{
    TWorkItem *item = WorkItemByFileName(fileName);
    // Edits that no pane holds any more are not put aside for the file's text.
    if (!item || !QFileInfo(fileName).isFile() || item->HoldsUntakenEdits())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    TDecodedText decoded;
    QString error;
    const QByteArray bytes = file.readAll();
    if (!DecodeDocument(bytes, decoded, error))
        throw std::runtime_error(error.toStdString());
    item->SetText(decoded.Text);
    // The pane that reloads shows this text.
    item->MarkTaken();
    item->FEncoding = decoded.Encoding;
    item->FCRLF = decoded.LineEnd;
    item->FDiskDigest = ContentDigest(bytes);
}

bool TWorkFilesTree::ParkingReplacesEdits(const TMemoFrame &frame) const
{
    const TWorkItem *item = WorkItemByFileName(frame.FPredFileName);
    return item && item->HoldsUntakenEdits() && frame.Changed() && item->FStream != frame.TMSFMXMemo1->Text();
}

void TWorkFilesTree::MoveToMemoStream(TMemoFrame *frame)
{
    if (!frame)
        return;
    TCodeEditor &editor = *frame->TMSFMXMemo1;
    const bool changed = frame->Changed();
    TWorkItem *item = WorkItemByFileName(frame->FPredFileName);
    if (!item) {
        // A document opened without an entry (the Open command) would lose its edits here with
        // nothing asked: a changed one gets an entry, so its text and the close question stay.
        if (!changed || frame->FPredFileName.isEmpty())
            return;
        AddToWorkList(frame->FPredFileName, TFileType::ftScript, frame->Tag());
        item = WorkItemByFileName(frame->FPredFileName);
    }
    // Edits parked by another pane that showed the document are not put aside for the
    // unchanged text of this one.
    if (!changed && item->HoldsUntakenEdits())
        return;
    try {
        // Text of a pane that edits it is a text document now, whatever the entry was kept as
        // (a file first shown in the hexadecimal view, say, then saved over from a text).
        if (!editor.isHidden() && !editor.isReadOnly() && item->FFileType != TFileType::ftUnknown)
            item->FFileType = TFileType::ftScript;
        if (changed)
            item->SetModified(true);
        item->FFileChanged = frame->FFileChanged;
        item->FStyler = editor.SyntaxStyles();
        item->FEncoding = frame->FEncoding;
        item->FCRLF = frame->FCRLF;
        item->FDiskDigest = frame->FDiskDigest;
        item->SetText(editor.Text());
    } catch (const std::exception &e) {
        FMainWindow.Prompter().ShowMessage(QString::fromUtf8(e.what()));
    }
}

void TWorkFilesTree::PutAwayDocument(TMemoFrame *frame)
{
    if (!frame)
        return;
    if (!frame->Changed() && HasNoContent(*frame->TMSFMXMemo1)) {
        RemoveWorkItem(UntouchedNewDocument(*frame));
        return;
    }
    MoveToMemoStream(frame);
}

TWorkItem *TWorkFilesTree::UntouchedNewDocument(const TMemoFrame &frame) const
{
    // A name tells nothing: a folder or a saved file may well be called "Untitled". A new
    // document is one that was never read from or written to a file.
    const QString &name = frame.FPredFileName;
    if (name.isEmpty() || frame.Changed() || !HasNoContent(*frame.TMSFMXMemo1) || !frame.FDiskDigest.isEmpty()
        || QFileInfo::exists(name))
        return nullptr;
    TWorkItem *item = WorkItemByFileName(name);
    // Edits that another pane left in the entry stay, and so does a document another pane shows.
    if (!item || item->Modified())
        return nullptr;
    const std::vector<TMemoFrame *> panes = FMainWindow.PanesShowing(name);
    if (std::any_of(panes.begin(), panes.end(), [&frame](const TMemoFrame *pane) { return pane != &frame; }))
        return nullptr;
    return item;
}

void TWorkFilesTree::ClearWorkList()
{
    // Freed one by one off the list's end, so that the list never holds a freed entry.
    while (!FWorkList.empty()) {
        const std::unique_ptr<TWorkItem> removed = std::move(FWorkList.back());
        FWorkList.pop_back();
    }
}

bool TWorkFilesTree::Contains(const TWorkItem *item) const
{
    for (const auto &entry : FWorkList)
        if (entry.get() == item)
            return true;
    return false;
}

TWorkItem *TWorkFilesTree::ItemById(std::uint64_t id) const
{
    for (const auto &entry : FWorkList)
        if (entry->Id() == id)
            return entry.get();
    return nullptr;
}

void TWorkFilesTree::ItemCloseClick(QObject *sender)
{
    const auto *image = qobject_cast<const TImage *>(sender);
    if (!image)
        return;
    auto *item = static_cast<TWorkItem *>(const_cast<void *>(image->TagObject()));
    if (!item || !Contains(item))
        return;
    const std::uint64_t id = item->Id();
    // The question is about the entry's document: its parked edits and those of the panes
    // that show it. Of these panes the selected one closes with the entry; a pane that shows
    // another file is neither asked about nor closed, whatever pane the entry was made for.
    const std::vector<TMemoFrame *> showing = FMainWindow.PanesShowing(item->FileName());
    TMemoFrame *pane = FMainWindow.SelectedFrame();
    if (std::find(showing.begin(), showing.end(), pane) == showing.end())
        pane = nullptr;
    const bool shownChanged =
        std::any_of(showing.begin(), showing.end(), [](const TMemoFrame *frame) { return frame->Changed(); });
    if (item->Modified() || shownChanged) {
        const QString question =
            QStringLiteral("WorkFile \"%1\" has been changed. Save changes?").arg(item->FileName());
        switch (FMainWindow.Prompter().MessageDlg(question, TMsgDlgType::Warning,
                                                  TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel)) {
        case TModalResult::Yes:
            // A save that failed or was cancelled keeps the entry, and so its text.
            if (!FMainWindow.SaveWorkFile(*item, pane))
                return;
            break;
        case TModalResult::No:
            // The edits are dropped, so the pane that shows them does not ask again as it closes.
            for (TMemoFrame *frame : showing)
                if (frame->Changed())
                    FMainWindow.DropEdits(*frame);
            break;
        default: return;
        }
    }

    // The entry goes first, so the pane, as it closes, parks nothing into it. A save under
    // another name may have taken it into another entry of that name already.
    RemoveWorkItem(ItemById(id));
    if (pane) {
        QAction *closePane = FMainWindow.actClosePane;
        // The command keeps the tag it is run with from menus and lists.
        const QVariant oldTag = closePane->property("Tag");
        const QVariant oldTarget = closePane->property("Target");
        closePane->setProperty("Tag", pane->Tag());
        closePane->setProperty("Target", QVariant::fromValue<QObject *>(pane));
        closePane->trigger();
        closePane->setProperty("Tag", oldTag);
        closePane->setProperty("Target", oldTarget);
    }
}

void TWorkFilesTree::ItemMouseEnter(QTreeWidgetItem *sender)
{
    ShowCloseImages(sender, true);
}

void TWorkFilesTree::ItemMouseLeave(QTreeWidgetItem *sender)
{
    ShowCloseImages(sender, false);
}

void TWorkFilesTree::ShowCloseImages(QTreeWidgetItem *sender, bool visible)
{
    if (!sender || !FTreeView || sender->treeWidget() != FTreeView)
        return;
    QWidget *row = FTreeView->itemWidget(sender, 0);
    if (!row)
        return;
    for (QWidget *child : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (qstrcmp(child->metaObject()->className(), "TImage") == 0)
            child->setVisible(visible);
}
