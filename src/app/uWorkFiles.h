#pragma once
// The working files: documents kept at hand besides what the panes show (new documents,
// archives, and files opened by a double click in the folder tree), each with the last text a
// pane showed for it, its changed flags and its styler, listed under the explorer tree's
// "WORKING FILES" item. An entry shows a close icon while the pointer is over it.

#include "Image.h"
#include "uFileTypeHelper.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TMemoFrame;
class TSyntaxStyler;
class TWorkFilesTree;
class TfrmMain;

class TWorkItem {
public:
    // The entry's tree item goes under the work tree's "WORKING FILES" item.
    TWorkItem(TWorkFilesTree &workTree, const QString &fileName, TFileType fileType, int frameTag);
    ~TWorkItem();
    TWorkItem(const TWorkItem &) = delete;
    TWorkItem &operator=(const TWorkItem &) = delete;

    // The full path, the entry's key; the tree item shows its file-name part.
    QString FileName() const;
    void SetFileName(const QString &fileName);
    // The tag of the pane the entry belongs to (1, 2 or 3).
    int Tag() const;
    void SetTag(int tag);
    bool Modified() const { return FModified; }
    // Clearing the modified flag also clears the changed-on-disk flag.
    void SetModified(bool value);
    QTreeWidgetItem *TreeViewItem() const { return FTreeViewItem; }
    // Told apart from every other entry of the list's life, also from one made later in the
    // memory of a removed one.
    std::uint64_t Id() const { return FId; }
    // The close icon; null when the entry's item is not in a tree view.
    TImage *CloseImage() const { return FCloseImage; }
    // Writes the parked text whole to the file (a temporary file beside it renamed over it), in
    // the encoding and line ends the document had when it was parked. Throws std::runtime_error
    // when the file cannot be written; the old file is then left as it was.
    void SaveToFile(const QString &fileName);
    // Whether the entry holds parked text; an entry added for a shown document holds none
    // until the document is first parked, and its text is then read from its file.
    bool HasText() const { return FHasText; }
    // Parks a text; no pane holds it until one takes it back.
    void SetText(const QString &text);
    // A pane showed the parked text again and holds it from now on.
    void MarkTaken() { FTaken = true; }
    // Edits parked by a pane that no longer shows them: no pane holds them.
    bool HoldsUntakenEdits() const { return FModified && FHasText && !FTaken; }
    // The pane now shows the file's text (just written, or read back). The entry is no longer
    // modified, and text parked for it becomes the pane's, so that a pane taking the document
    // back later shows no older one. Edits that no pane holds are kept instead, marked as
    // lying over a changed file.
    void TakeWrittenText(const TMemoFrame &frame);
    // The same for a text written to the file from elsewhere (another entry's parked text); no
    // pane holds it. True when the entry took the text.
    bool TakeWrittenText(const QString &text, const QString &encoding, const QString &lineEnd,
                         const QByteArray &digest);

    QString FStream; // the parked text; empty until the document is first parked
    bool FFileChanged = false;
    QPointer<TSyntaxStyler> FStyler;
    TFileType FFileType;
    // The encoding and line end of the parked text, as its pane had them.
    QString FEncoding;
    QString FCRLF;
    // The digest of the file the parked text was read from or written to; empty when it was
    // never on disk.
    QByteArray FDiskDigest;

private:
    friend class TWorkFilesTree;

    std::uint64_t FId = 0;
    bool FHasText = false;
    bool FTaken = false;
    QTreeWidgetItem *FTreeViewItem; // owned: removed from the tree with the entry
    QPointer<TImage> FCloseImage;
    bool FModified = false;
};

class TWorkFilesTree {
public:
    // The entries go under the tree's first top-level item; the window supplies the panes,
    // the prompter and the saving of an entry that is closed with changes.
    TWorkFilesTree(QTreeWidget *treeView, TfrmMain &mainWindow);
    ~TWorkFilesTree();
    TWorkFilesTree(const TWorkFilesTree &) = delete;
    TWorkFilesTree &operator=(const TWorkFilesTree &) = delete;

    QTreeWidget *TreeView() const { return FTreeView; }

    // Adds nothing when the name is listed already, under whatever tag.
    void AddToWorkList(const QString &fileName, TFileType fileType, int frameTag);
    // Whether an entry has the name; the tag takes no part.
    bool FilenameExists(const QString &fileName, int frameTag = 0) const;
    int IndexOfByFileName(const QString &fileName) const;
    TWorkItem *WorkItemByFileName(const QString &fileName) const;
    int GetModifiedCount() const;
    // Removes the entry with that name and pane tag; nothing when none matches both.
    void DeleteFromWorkList(const QString &fileName, int frameTag);
    // Removes that very entry; entries are told apart by what they are, never by a name.
    void RemoveWorkItem(const TWorkItem *item);
    // Gives the entry with the old name and that pane tag the new name.
    void RenameWorkItem(const QString &oldFileName, const QString &newFileName, int frameTag);
    // Gives the entry a new name. When another entry has that name already, that one stands
    // for the file and this one goes, so that no two entries share a name: the caller tells the
    // remaining one what was written. Returns the entry that carries the name now.
    TWorkItem *RenameWorkItem(TWorkItem &item, const QString &newFileName);
    // Marks the entry of that name as changed on disk, or not; nothing when none has it.
    void SetFileChanges(const QString &fileName, bool enabled);
    // Replaces the entry's text with the file's present text; nothing when no entry has the
    // name, the file does not exist, or the entry holds edits that no pane holds. Throws std::runtime_error, keeping the old text, when
    // the file cannot be read or decoded.
    void ReloadStream(const QString &fileName);
    // Whether parking the pane's edits would put them in the place of different edits parked
    // for the same file by a pane that left it, which no pane holds.
    bool ParkingReplacesEdits(const TMemoFrame &frame) const;
    // Parks the pane's document in its entry; an unchanged document without an entry is not
    // parked, a changed one is given an entry first.
    void MoveToMemoStream(TMemoFrame *frame);
    // What a pane's document becomes before the pane shows another one: an untouched empty
    // new document is dropped, anything else is parked.
    void PutAwayDocument(TMemoFrame *frame);
    // The entry that goes with the pane's document when the pane lets it go: that of a new
    // document never saved, untouched and empty, whose entry holds no edits and which no other
    // pane shows. Null for anything else, whatever its name says.
    TWorkItem *UntouchedNewDocument(const TMemoFrame &frame) const;
    void ClearWorkList();
    // The close icon of an entry was clicked: asks about changes, closes the pane that shows
    // the document when it is the selected one, and removes the entry. Any other sender is
    // ignored. No other pane is closed or asked about.
    void ItemCloseClick(QObject *sender);
    // The pointer entered or left an entry: its close icon is shown or hidden.
    void ItemMouseEnter(QTreeWidgetItem *sender);
    void ItemMouseLeave(QTreeWidgetItem *sender);

    int Count() const { return static_cast<int>(FWorkList.size()); }
    TWorkItem &Item(int index) const { return *FWorkList[static_cast<std::size_t>(index)]; }

private:
    bool Contains(const TWorkItem *item) const;
    TWorkItem *ItemById(std::uint64_t id) const;
    void ShowCloseImages(QTreeWidgetItem *sender, bool visible);

    QTreeWidget *FTreeView;
    TfrmMain &FMainWindow;
    std::vector<std::unique_ptr<TWorkItem>> FWorkList;
    std::uint64_t FLastId = 0;
};
