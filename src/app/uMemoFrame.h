#pragma once
// An editor pane: a header bar with the file name, its folder and the close and split buttons,
// the code editor, a find bar, a go-to panel over the editor, an image view and an archive
// tree. The main window owns three of them and shows, hides and fills them.

#include <QByteArray>
#include <QFrame>
#include <QHash>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TCodeEditor;
class TImageViewer;

// What tells two versions of a file apart: a digest of its bytes. Empty for a file that cannot
// be read.
QByteArray ContentDigest(const QByteArray &bytes);
QByteArray FileContentDigest(const QString &fileName);

// The kind of the go-to panel's list.
enum class TGotoKind : unsigned char { gkFile = 1, gkLine = 2, gkCommand = 3, gkCode = 4 };

class TMemoFrame : public QFrame {
    Q_OBJECT

public:
    explicit TMemoFrame(int tag, QWidget *parent = nullptr);

    int Tag() const { return FTag; }

    QFrame *pnlMemoStatus = nullptr;
    QLabel *lbFileName = nullptr;
    QLabel *lbFilePath = nullptr;
    TCodeEditor *TMSFMXMemo1 = nullptr;
    QFrame *pnlMemoFind = nullptr;
    QLineEdit *edFindText = nullptr;
    QLabel *lbFindText = nullptr;
    QPushButton *btnFindText = nullptr;
    QPushButton *btnCloseFindBar = nullptr;
    TImageViewer *ImageViewer1 = nullptr;
    QToolButton *btnCloseFrame = nullptr;
    QToolButton *btnSplitEditor = nullptr;
    QFrame *pnlGoTo = nullptr;
    QLabel *lbGoToHint = nullptr;
    QListWidget *ListView1 = nullptr;
    QLineEdit *edGoToFilter = nullptr;
    QTreeWidget *treeZipView = nullptr;

    bool FMemoChanged = false;
    bool FFileChanged = false;
    QString FPredFileName;
    // The document the pane shows, as the live parse tells documents apart: each name the pane
    // showed leads to the document last known under it here. A file shown again is the same
    // document as before; saved under another name, the document takes that name along, and
    // the name it left leads to a new document the next time.
    std::uint64_t FDocumentKey = 0;
    QString FEncoding;
    // The line end the status bar shows and a typed line break inserts; set through SetLineEnd.
    QString FCRLF;
    QString FSaveFileName;
    // The digest of the file as the text was read from it or last written to it; empty for a
    // document that was never on disk.
    QByteArray FDiskDigest;
    TGotoKind FGotoKind = TGotoKind::gkFile;
    std::function<void(TMemoFrame &)> FOnAfterSave;

    // The document's line end ("CRLF", "CR", otherwise LF) for the line breaks typed or pasted
    // from now on; the line ends already in the text stay as they are.
    void SetLineEnd(const QString &lineEnd);
    // The pane shows the document of the file from now on (none for an empty name).
    void TakeDocument(const QString &fileName);
    // The document was saved under the name and carries it from now on.
    void DocumentSavedAs(const QString &fileName);
    // Writes the editor's text to the file (the pane's document when the name is empty) in the
    // document's encoding, its line ends as they stand, whole or not at all; the after-save
    // event runs first.
    // Throws std::runtime_error when the file cannot be written.
    void SaveMemoLines(const QString &fileName = QString());
    void DoOnAfterSave();
    // Whether the document has edits that are not saved, as of now: the text is not what was
    // loaded or last saved (the editor knows at once, without waiting for an idle-time update),
    // or the pane was marked changed.
    bool Changed() const;
    // Brings the text editor back in place of an image or archive view, releasing the picture.
    void ShowEditor();

    // Lays the go-to panel out for its kind: a line number needs only the hint and the filter
    // field; every other kind shows its list over most of the pane.
    void SetGotoKind(TGotoKind kind);
    // Hides the go-to list's items whose text does not contain the trimmed filter text,
    // ignoring case; a selected item that gets hidden is deselected.
    void ApplyGoToFilter();

signals:
    void CloseClicked(int tag);
    void SplitClicked(int tag);
    // The first local file of a drop on the pane or its editor.
    void FileDropped(TMemoFrame *frame, const QString &fileName);
    // The go-to panel's requests: run the chosen entry (the list, or the filter field when no
    // entry is selected), hide the panel, move in the list.
    void GoToListExec(QObject *sender);
    void GoToListHide();
    void GoToListUpDown(int key);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void CreateComponents();
    void LayoutGoToPanel();
    void FilesDropped(const QStringList &files);

    int FTag;
    // The document last known under each name the pane showed, and the last key given.
    QHash<QString, std::uint64_t> FDocumentKeys;
    std::uint64_t FLastDocumentKey = 0;
};
