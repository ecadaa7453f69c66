/*
 * Tests TProtoFilesTree, which lists a folder into a QTreeWidget on a background thread pool, and
 * the main window's explorer built on it. The FolderTreeTest fixture gives the tree two top-level
 * items, and listings fill the second one. It creates the files tree over the widget, the pool and
 * a recording prompter, and counts the begin and end callbacks. Each test makes entries in a
 * temporary folder, starts a listing with EnumDir or by expanding an item, and waits until Busy()
 * turns false before it checks the items. ExplorerTest drives the same listing through the
 * window's actions and real mouse clicks.
 */
#include "MainWindowFixture.h"

#include "uFilesTree.h"
#include "uUtils.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QThreadPool>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The names of a folder's entries as the tree shows them: folders first, then files, each
// group sorted by name without regard to case.
QStringList ListingOrder(const QString &folder)
{
    // Entries are split by std::filesystem's is_directory, so that each group can be sorted on its
    // own and the folders joined in front.
    QStringList folders, files;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder.toStdString())) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        (entry.is_directory() ? folders : files) << name;
    }
    // A case-insensitive comparison decides first, and an exact comparison breaks ties, so names
    // that differ only in case still get a fixed order. For example, "A" and "a" fold equal, and
    // then "A" < "a" puts the capital first. "ALPHA2_dir" comes before "alpha_dir" because '2'
    // sorts before '_'. "alpha.txt" comes before "ALPHA2.txt" because '.' sorts before '2'.
    const auto byName = [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    return folders + files;
}

// A tree like the explorer's, listed by a folder tree of its own.
class FolderTreeTest : public ::testing::Test {
protected:
    // Removed with its contents when the fixture is destroyed, which ends each test with a fresh
    // folder.
    QTemporaryDir Dir;
    QTreeWidget Tree;
    // A pool of the test's own that the files tree runs its reads on, so TearDown can wait for
    // exactly these reads.
    QThreadPool Pool;
    // Records the messages the files tree reports, so tests can check that an error was or was not
    // told.
    TTestPrompter Prompter;
    std::unique_ptr<TProtoFilesTree> Files;
    // Incremented by the begin and end callbacks. Tests compare them with the number of listings
    // they started and expect to have finished.
    int Begins = 0;
    int Ends = 0;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The first top-level item stands in for the working-files header. The second, with no
        // text, is the root that Root() returns and that listings fill.
        new QTreeWidgetItem(&Tree, {QStringLiteral("WORKING FILES")});
        new QTreeWidgetItem(&Tree, {QString()});
        Files = std::make_unique<TProtoFilesTree>(&Tree, Pool, Prompter);
        // Each callback also checks that the sender is the tree under test, so a stray callback
        // from another instance would fail the test.
        Files->SetOnBeginEnumDir([this](TProtoFilesTree &sender) {
            EXPECT_EQ(&sender, Files.get());
            ++Begins;
        });
        Files->SetOnEndEnumDir([this](TProtoFilesTree &sender) {
            EXPECT_EQ(&sender, Files.get());
            ++Ends;
        });
    }

    // The files tree is released first and the pool is then drained, so no read is still running
    // when the members are destroyed.
    void TearDown() override
    {
        Files.reset();
        Pool.waitForDone();
    }

    QTreeWidgetItem *Root() const { return Tree.topLevelItem(1); }

    QString Path(const QString &relative) const { return Dir.path() + "/" + relative; }

    // EXPECT rather than ASSERT is used because gtest's ASSERT macros need a function that returns
    // void.
    QString MakeDir(const QString &relative) const
    {
        const QString path = Path(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QString MakeFile(const QString &relative) const
    {
        const QString path = Path(relative);
        // Parent folders are created first so that nested relative paths such as "sub/inner.txt"
        // can be written. The result of mkpath is not checked here.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte makes each file non-empty.
        file.write("x");
        return path;
    }

    void Wait() const
    {
        // qWaitFor keeps processing events while it polls, which lets the results queued by the
        // pool reach the tree. A failed ASSERT here returns only from Wait, and the test then goes
        // on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Files->Busy(); }, 60000));
    }

    static TreeViewItemPath *AsPath(QTreeWidgetItem *item)
    {
        // The item type is checked before static_cast, so plain QTreeWidgetItems and null give
        // nullptr, which callers test with ASSERT_NE.
        return item && item->type() == TreeViewItemPath::Type ? static_cast<TreeViewItemPath *>(item) : nullptr;
    }
};

TEST_F(FolderTreeTest, FoldersComeFirstEachGroupSortedByName)
{
    MakeDir("b");
    MakeDir("a");
    MakeFile("z.txt");
    MakeFile("y.txt");
    // A dot-prefixed name is listed like any other, and '.' sorts before letters, so ".hidden"
    // heads the files.
    MakeFile(".hidden");
    Files->EnumDir(Dir.path());
    // The root is emptied at once and filled when the reading ends.
    EXPECT_TRUE(Files->Busy());
    // The begin callback fires inside EnumDir itself, before any waiting.
    EXPECT_EQ(Begins, 1);
    EXPECT_EQ(Root()->childCount(), 0);
    Wait();
    EXPECT_EQ(Ends, 1);

    EXPECT_EQ(ChildTexts(Root()), QStringList({"a", "b", ".hidden", "y.txt", "z.txt"}));
    ASSERT_EQ(Root()->childCount(), 5);
    // Folders and files are told apart by which field is set. Folders carry their full path in
    // FPath with an empty TagString, and files the other way round.
    for (int i = 0; i < 2; ++i) {
        const TreeViewItemPath *folder = AsPath(Root()->child(i));
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->FPath, Path(folder->text(0)));
        EXPECT_TRUE(folder->TagString().isEmpty());
        EXPECT_EQ(folder->childCount(), 0); // empty folders get no expand button
    }
    for (int i = 2; i < 5; ++i) {
        const TreeViewItemPath *file = AsPath(Root()->child(i));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->TagString(), Path(file->text(0)));
        EXPECT_TRUE(file->FPath.isEmpty());
    }
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // Listing anew replaces every earlier child.
    QDir(Path("a")).removeRecursively();
    // The listing runs again after "a" is deleted on disk. The old "a" item must not survive.
    Files->EnumDir(Dir.path());
    Wait();
    EXPECT_EQ(ChildTexts(Root()), QStringList({"b", ".hidden", "y.txt", "z.txt"}));

    // Many names, in whatever order the folder keeps them, letter case aside.
    const QStringList names = {"Delta", "alpha", "charlie", "Bravo", "echo", "ALPHA2", "b", "A"};
    for (const QString &name : names) {
        MakeDir("sorted/" + name + "_dir");
        MakeFile("sorted/" + name + ".txt");
    }
    Files->EnumDir(Path("sorted"));
    Wait();
    // The case-insensitive order with exact tie-breaks, worked through in ListingOrder, applied to
    // eight folders and eight files.
    EXPECT_EQ(ChildTexts(Root()), QStringList({"A_dir", "ALPHA2_dir", "alpha_dir", "b_dir", "Bravo_dir",
                                               "charlie_dir", "Delta_dir", "echo_dir", "A.txt", "alpha.txt",
                                               "ALPHA2.txt", "b.txt", "Bravo.txt", "charlie.txt", "Delta.txt",
                                               "echo.txt"}));
    // The helper and the tree must agree on the order for the names as the file system returned
    // them.
    EXPECT_EQ(ChildTexts(Root()), ListingOrder(Path("sorted")));
}

TEST_F(FolderTreeTest, OnlyFoldersWithEntriesGetAPlaceholder)
{
    MakeDir("empty");
    MakeDir("outer/inner");
    MakeFile("dotted/.profile");
    Files->EnumDir(Dir.path());
    Wait();
    // A folder with nothing in it gets no child, hence no expand button.
    EXPECT_EQ(ChildByText(Root(), "empty")->childCount(), 0);
    // "outer" holds a folder and "dotted" holds only a dot-named file. Either counts as having
    // entries and earns exactly one placeholder child, left collapsed.
    for (const char *name : {"outer", "dotted"}) {
        const QTreeWidgetItem *folder = ChildByText(Root(), name);
        ASSERT_EQ(folder->childCount(), 1) << name;
        // The placeholder's text is pinned both to this fixed literal and to FakeItemText(), so
        // the two cannot drift apart.
        EXPECT_EQ(folder->child(0)->text(0), QString::fromUtf16(u"\u00E8\u00BD|"));
        EXPECT_EQ(folder->child(0)->text(0), FakeItemText());
        EXPECT_FALSE(folder->isExpanded());
    }
    // No file sits at the top level, and files inside unexpanded folders are not counted, so the
    // list is empty.
    EXPECT_TRUE(Files->GetFilesList().isEmpty());
}

TEST_F(FolderTreeTest, ExpandingListsOnceThenToggles)
{
    MakeFile("src/unit.pas");
    MakeDir("src/deeper/deepest");
    Files->EnumDir(Dir.path());
    Wait();
    auto *src = AsPath(ChildByText(Root(), "src"));
    ASSERT_NE(src, nullptr);

    // The view's expand button: the placeholder goes, the folder is listed and expanded.
    src->setExpanded(true);
    // Expanding removes the placeholder at once, before the background read has returned anything.
    EXPECT_EQ(src->childCount(), 0);
    Wait();
    // One begin from the root listing and one from this expansion.
    EXPECT_EQ(Begins, 2);
    EXPECT_EQ(ChildTexts(src), QStringList({"deeper", "unit.pas"}));
    EXPECT_TRUE(src->isExpanded());
    // "deeper" has a subfolder of its own, so it comes back with a placeholder.
    EXPECT_EQ(ChildByText(src, "deeper")->childCount(), 1);

    // Later clicks only toggle.
    src->OnFolderClick();
    EXPECT_FALSE(src->isExpanded());
    src->OnFolderClick();
    EXPECT_TRUE(src->isExpanded());
    // Collapsing and expanding a folder that has already been listed starts no new read, so Begins
    // stays at 2 and the tree is not busy.
    src->setExpanded(false);
    src->setExpanded(true);
    QApplication::processEvents();
    EXPECT_FALSE(Files->Busy());
    EXPECT_EQ(Begins, 2);

    // A click on an unlisted folder's button lists it too.
    auto *deeper = AsPath(ChildByText(src, "deeper"));
    deeper->OnFolderClick();
    Wait();
    // The third begin comes from listing "deeper" on its first click.
    EXPECT_EQ(Begins, 3);
    EXPECT_EQ(ChildTexts(deeper), QStringList({"deepest"}));
    EXPECT_TRUE(deeper->isExpanded());
}

TEST_F(FolderTreeTest, FilesListHoldsTheListedFilesDepthFirst)
{
    const QString top = MakeFile("top.txt");
    const QString inner = MakeFile("sub/inner.txt");
    MakeFile("other/hidden.txt");
    Files->EnumDir(Dir.path());
    Wait();
    // Only the top-level file counts while "sub" and "other" are unexpanded.
    EXPECT_EQ(Files->GetFilesList(), QStringList({top}));
    ChildByText(Root(), "sub")->setExpanded(true);
    Wait();
    // Folder items come first and are walked into where they stand.
    EXPECT_EQ(Files->GetFilesList(), QStringList({inner, top}));
}

TEST_F(FolderTreeTest, OnlyRegularFilesAndNoFolderLinks)
{
    const QString target = MakeFile("real/target.txt");
    MakeFile("real/more.txt");
    // A folder link, a file link, a dangling link and a named pipe sit next to the real folder.
    ASSERT_TRUE(QFile::link(Path("real"), Path("folderlink")));
    ASSERT_TRUE(QFile::link(target, Path("filelink.txt")));
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("broken")));
    ASSERT_EQ(mkfifo(Path("pipe").toLocal8Bit().constData(), 0600), 0);
    Files->EnumDir(Dir.path());
    Wait();
    QStringList shown = ChildTexts(Root());
    shown.sort();
    // Only the file link and the real folder are shown. The folder link, the broken link and the
    // pipe are left out.
    EXPECT_EQ(shown, QStringList({"filelink.txt", "real"}));
    // The link keeps its own path, not its target's.
    EXPECT_EQ(AsPath(ChildByText(Root(), "filelink.txt"))->TagString(), Path("filelink.txt"));
}

TEST_F(FolderTreeTest, AFolderThatCannotBeReadIsTold)
{
    const QString missing = Path("missing");
    Files->EnumDir(missing);
    Wait();
    // One message whose text starts with the fixed prefix and the folder's path.
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Cannot read the folder \"" + missing + "\": "));
    // The end callback still fires after a failed read, and the root is left empty but expanded.
    EXPECT_EQ(Ends, 1);
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_TRUE(Root()->isExpanded());

    // A folder deleted after it was shown.
    MakeFile("gone/file.txt");
    Files->EnumDir(Dir.path());
    Wait();
    QTreeWidgetItem *gone = ChildByText(Root(), "gone");
    ASSERT_NE(gone, nullptr);
    QDir(Path("gone")).removeRecursively();
    Prompter.Messages.clear();
    // A folder deleted after it was listed reports one message on expansion. It ends with no
    // children but stays expanded.
    gone->setExpanded(true);
    Wait();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_EQ(gone->childCount(), 0);
    EXPECT_TRUE(gone->isExpanded());
}

TEST_F(FolderTreeTest, ANewerListingWinsAndAFreedParentGetsNothing)
{
    MakeFile("one/first.txt");
    MakeFile("two/second.txt");
    MakeFile("sub/inside.txt");
    // Two listings into the root: the later one's entries alone are shown, whichever ends last.
    Files->EnumDir(Path("one"));
    Files->EnumDir(Path("two"));
    Wait();
    // Only the later listing's entries are shown, and both listings report their end.
    EXPECT_EQ(ChildTexts(Root()), QStringList({"second.txt"}));
    EXPECT_EQ(Ends, 2);

    // A folder being listed is freed by a new listing of its parent.
    Files->EnumDir(Dir.path());
    Wait();
    // The click starts a background read of "sub", as the Busy assertion confirms.
    AsPath(ChildByText(Root(), "sub"))->OnFolderClick();
    ASSERT_TRUE(Files->Busy());
    // Listing the root again replaces the "sub" item that the pending read was meant to fill.
    Files->EnumDir(Dir.path());
    Wait();
    EXPECT_EQ(ChildTexts(Root()), ListingOrder(Dir.path()));
    EXPECT_EQ(ChildByText(Root(), "sub")->childCount(), 1); // the placeholder of the new item
    // The discarded read adds no files to the list.
    EXPECT_FALSE(Files->GetFilesList().contains(Path("sub/inside.txt")));
}

TEST_F(FolderTreeTest, ATreeFreedWhileListingGetsNothing)
{
    // Fifty files give the listing work that is still pending when the tree is freed.
    for (int i = 0; i < 50; ++i)
        MakeFile(QStringLiteral("f%1.txt").arg(i));
    Files->EnumDir(Dir.path());
    // The tree is freed right after starting. The pool is drained, and the events it may have
    // queued are then processed.
    Files.reset();
    Pool.waitForDone();
    QApplication::processEvents();
    // Nothing reaches the root and no end callback fires for a freed tree.
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_EQ(Ends, 0);
}

TEST_F(FolderTreeTest, ReadFolderLevelStopsWhenCancelled)
{
    MakeFile("a.txt");
    MakeDir("d");
    // A flag that is already set makes ReadFolderLevel return empty lists and no error, rather
    // than a partial result.
    const std::atomic<bool> cancelled{true};
    const TProtoFilesTree::TFolderLevel none = TProtoFilesTree::ReadFolderLevel(Dir.path(), cancelled);
    EXPECT_TRUE(none.Folders.empty());
    EXPECT_TRUE(none.Files.empty());
    EXPECT_TRUE(none.Error.isEmpty());
    // A folder given with a trailing "/" still gives clean paths.
    const std::atomic<bool> going{false};
    const TProtoFilesTree::TFolderLevel level = TProtoFilesTree::ReadFolderLevel(Dir.path() + "/", going);
    ASSERT_EQ(level.Files.size(), 1u);
    EXPECT_EQ(level.Files[0].Path, Path("a.txt"));
    ASSERT_EQ(level.Folders.size(), 1u);
    EXPECT_EQ(level.Folders[0].Path, Path("d"));
    // HasEntries is false for an empty folder. This is what decides whether a folder gets a
    // placeholder.
    EXPECT_FALSE(level.Folders[0].HasEntries);
}

TEST_F(FolderTreeTest, PathItemsAndSearchFolderItems)
{
    TPathItem root;
    // A root with no path counts as a directory.
    EXPECT_TRUE(root.GetIsDirectory());
    // Add with an empty path makes a directory node, and with a path a file node. FItems holds the
    // children through pointers, which is why get() is compared.
    TPathItem &folder = root.Add("src", "");
    TPathItem &file = folder.Add("a.pas", "/p/src/a.pas");
    ASSERT_EQ(root.FItems.size(), 1u);
    EXPECT_EQ(root.FItems[0].get(), &folder);
    EXPECT_EQ(folder.FItems[0].get(), &file);
    EXPECT_TRUE(folder.GetIsDirectory());
    EXPECT_FALSE(file.GetIsDirectory());
    EXPECT_EQ(file.FName, "a.pas");

    // CreateDir makes a bare folder item under the given parent, with no path, no tag and an empty
    // path item.
    TreeViewItemPath *dir = TreeViewItemPath::CreateDir(Root(), "results");
    EXPECT_EQ(dir->parent(), Root());
    EXPECT_EQ(dir->text(0), "results");
    EXPECT_TRUE(dir->FPath.isEmpty());
    EXPECT_TRUE(dir->TagString().isEmpty());
    EXPECT_TRUE(dir->FPathItem->FItems.empty());
    // An item whose first child only looks like a placeholder is no unlisted folder.
    new QTreeWidgetItem(dir, {FakeItemText()});
    TItemNotifyEvent event;
    // FoundFakeItem refuses this item and leaves its child in place, so the child's text alone
    // does not make it a placeholder.
    EXPECT_FALSE(dir->FoundFakeItem(event));
    EXPECT_EQ(dir->childCount(), 1);
}

// The explorer in the main window.
class ExplorerTest : public MainWindowFixture {
protected:
    // Files go under the fixture's Home folder, holding "text\n" unless other bytes are given.
    QString MakeFile(const QString &relative, const QByteArray &bytes = "text\n") const
    {
        const QString path = Home.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteFile(path, bytes);
        return path;
    }

    // Same second top-level item as the folder tree fixture uses.
    static QTreeWidgetItem *Root(const TfrmMain &w) { return w.TreeView1->topLevelItem(1); }

    // Queues the picker's answer before triggering Open Folder, then waits until the listing is
    // done.
    TfrmMain &StartInFolder(const QString &folder)
    {
        TfrmMain &w = Start();
        Prompter.FolderAnswers = {folder};
        w.actOpenFolder->trigger();
        WaitForListings(w);
        return w;
    }

    static void Click(TfrmMain &w, QTreeWidgetItem *item, bool twice = false)
    {
        // Scrolling first makes sure that the item's visual rectangle lies in the viewport where
        // the click lands.
        w.TreeView1->scrollToItem(item);
        const QPoint at = w.TreeView1->visualItemRect(item).center();
        QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {}, at);
        // A double click is sent as a click followed by the double-click event, as a real one
        // arrives. Events are then processed so the handlers run.
        if (twice)
            QTest::mouseDClick(w.TreeView1->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

TEST_F(ExplorerTest, OpenFolderListsTheChosenFolder)
{
    const QString file = MakeFile("project/readme.txt");
    MakeFile("project/src/main.pas");
    TfrmMain &w = Start();
    // The sidebar is hidden and the other tab chosen, so the test can see Open Folder bring the
    // explorer back.
    w.actToggleSideBarExecute();
    w.TabControl1->setCurrentWidget(w.TabItem2);
    ASSERT_TRUE(w.TabControl1->isHidden());

    // The chosen path ends in "/". ActiveProjectDir and the root's text show it without the slash.
    Prompter.FolderAnswers = {Home.path() + "/project/"};
    w.actOpenFolder->trigger();
    EXPECT_FALSE(w.TabControl1->isHidden());
    EXPECT_EQ(w.TabControl1->currentWidget(), w.TabItem1);
    // The prompter records each request as caption, "|", and the starting folder.
    EXPECT_EQ(Prompter.FolderRequests, QStringList({"Open Folder|" + UserFolder()}));
    EXPECT_EQ(w.ActiveProjectDir(), Home.path() + "/project");
    EXPECT_EQ(Root(w)->text(0), "project");
    // The title is the folder's name followed by the application's version string.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("project - Quillborn v") + GetFileVersionStr());

    // While the folder is read the progress bar runs and the explorer takes no new folder.
    EXPECT_TRUE(w.Loading());
    EXPECT_EQ(w.txtHexViewProgress->text(), "Preparing files data...");
    EXPECT_EQ(w.fltnmtnPB->state(), QAbstractAnimation::Running);
    // While loading, a second trigger does not ask at all, so the request count stays at 1.
    Prompter.FolderAnswers = {Home.path()};
    w.actOpenFolder->trigger();
    EXPECT_EQ(Prompter.FolderRequests.size(), 1);

    WaitForListings(w);
    EXPECT_FALSE(w.Loading());
    EXPECT_EQ(w.fltnmtnPB->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(ChildTexts(Root(w)), QStringList({"src", "readme.txt"}));
    EXPECT_EQ(w.FilesTree().GetFilesList(), QStringList({file}));

    // A cancelled picker changes nothing.
    Prompter.FolderAnswers.clear();
    w.actOpenFolder->trigger();
    EXPECT_EQ(Prompter.FolderRequests.size(), 2);
    EXPECT_EQ(w.ActiveProjectDir(), Home.path() + "/project");
    EXPECT_FALSE(w.Loading());
    EXPECT_EQ(Root(w)->childCount(), 2);
}

TEST_F(ExplorerTest, OpeningAFileListsItsFolder)
{
    const QString file = MakeFile("proj/a.txt");
    const QString other = MakeFile("proj/b.txt");
    // Starting with a file lists that file's folder, so its neighbour appears in the files list.
    TfrmMain &w = Start({file});
    EXPECT_EQ(w.FilesTree().GetFilesList().size(), 2);
    EXPECT_TRUE(w.FilesTree().GetFilesList().contains(other));
    EXPECT_FALSE(w.Loading());

    // The go-to file list offers what the tree lists.
    w.actGotoFile->trigger();
    QStringList offered;
    for (int i = 0; i < w.MemoFrame2->ListView1->count(); ++i)
        offered << w.MemoFrame2->ListView1->item(i)->text();
    offered.sort();
    // The offered names are sorted first, because only which names appear is checked, not their
    // order.
    EXPECT_EQ(offered, QStringList({"a.txt", "b.txt"}));
}

TEST_F(ExplorerTest, ExploreShowsTheExplorerPage)
{
    TfrmMain &w = Start();
    w.actToggleSideBarExecute();
    w.TabControl1->setCurrentWidget(w.TabItem2);
    // The Explore action alone must reveal the hidden sidebar and switch to the explorer's tab.
    w.actExplore->trigger();
    EXPECT_FALSE(w.TabControl1->isHidden());
    EXPECT_EQ(w.TabControl1->currentWidget(), w.TabItem1);
}

TEST_F(ExplorerTest, AClickOpensAFileAndADoubleClickKeepsItAtHand)
{
    const QString readme = MakeFile("proj/readme.txt", "read me\n");
    const QString notes = MakeFile("proj/notes.txt", "notes\n");
    MakeFile("proj/sub/inner.txt");
    TfrmMain &w = StartInFolder(Home.path() + "/proj");
    TMemoFrame *f = w.MemoFrame2;

    // A single click shows the file in the editor without adding it to the working files.
    Click(w, ChildByText(Root(w), "readme.txt"));
    EXPECT_EQ(f->FPredFileName, readme);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "read me\n");
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(readme), nullptr);

    // A double click also keeps the file as a working item, and the mark used for that is cleared
    // afterwards.
    Click(w, ChildByText(Root(w), "notes.txt"), true);
    EXPECT_EQ(f->FPredFileName, notes);
    const TWorkItem *kept = w.WorkFiles().WorkItemByFileName(notes);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->FFileType, TFileType::ftScript);
    EXPECT_EQ(kept->Tag(), 2);
    EXPECT_FALSE(w.AddToWorkFilesMark());

    // The entry opens with a click, as the files of the folder do.
    Click(w, ChildByText(Root(w), "readme.txt"));
    // Clicking the kept item's own tree entry shows it again, after another file was shown.
    Click(w, kept->TreeViewItem());
    EXPECT_EQ(f->FPredFileName, notes);
}

TEST_F(ExplorerTest, ClicksThatOpenNothing)
{
    const QString readme = MakeFile("proj/readme.txt");
    const QString gone = MakeFile("proj/gone.txt");
    MakeFile("proj/sub/inner.txt");
    MakeFile("proj/later/inner.txt");
    TfrmMain &w = StartInFolder(Home.path() + "/proj");
    TMemoFrame *f = w.MemoFrame2;
    // The name of the untitled document the window starts with, used as the baseline that no click
    // may change.
    const QString untitled = f->FPredFileName;
    // The file is removed after the listing, so its item now names a missing file.
    QFile::remove(gone);

    // The folder goes last: a double click on it also expands it, which lists it.
    for (QTreeWidgetItem *item : {Root(w), w.TreeView1->topLevelItem(0), ChildByText(Root(w), "gone.txt"),
                                  ChildByText(Root(w), "sub")}) {
        Click(w, item);
        Click(w, item, true);
        EXPECT_EQ(f->FPredFileName, untitled) << item->text(0).toStdString();
        EXPECT_FALSE(w.AddToWorkFilesMark());
    }
    WaitForListings(w);
    // No click added a working item, and even the missing file raised no message.
    EXPECT_EQ(w.WorkFiles().Count(), 1);
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // No mark is left behind: a file opened later by other means is not kept.
    w.LoadFrameFromFile(readme, f, 0, false);
    EXPECT_EQ(f->FPredFileName, readme);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(readme), nullptr);

    // While a folder is being listed the tree takes no click.
    auto *later = static_cast<TreeViewItemPath *>(ChildByText(Root(w), "later"));
    // A file item is made current and the editor's file name cleared, so any open that slipped
    // through would show.
    w.TreeView1->setCurrentItem(ChildByText(Root(w), "readme.txt"));
    w.MemoFrame2->FPredFileName.clear();
    later->OnFolderClick();
    ASSERT_TRUE(w.Loading());
    // The handlers are called directly while a listing runs, and must ignore the current file
    // item.
    w.TreeView1Click();
    w.TreeView1DblClick();
    EXPECT_TRUE(f->FPredFileName.isEmpty());
    WaitForListings(w);
}

TEST_F(ExplorerTest, ProgressDisplay)
{
    TfrmMain &w = Start();
    // Work progress starts with the bar at 0 and the given text, and without the animation.
    w.ProgressWorkBegin(nullptr, "Reading...", false);
    EXPECT_TRUE(w.Loading());
    EXPECT_EQ(w.ProgressBar1->value(), 0);
    EXPECT_EQ(w.txtHexViewProgress->text(), "Reading...");
    EXPECT_EQ(w.fltnmtnPB->state(), QAbstractAnimation::Stopped);

    // Switching to the animation replaces the caption and starts an animation whose loopCount of
    // -1 repeats until stopped.
    w.ProgressAnimenteBegin(nullptr);
    EXPECT_EQ(w.txtHexViewProgress->text(), "Preparing files data...");
    // The text is shown whole inside the bar.
    QApplication::processEvents();
    EXPECT_GE(w.txtHexViewProgress->width(), w.txtHexViewProgress->sizeHint().width());
    EXPECT_TRUE(w.ProgressBar1->rect().contains(w.txtHexViewProgress->geometry()));
    EXPECT_EQ(w.fltnmtnPB->state(), QAbstractAnimation::Running);
    EXPECT_EQ(w.fltnmtnPB->loopCount(), -1);

    // The end of work stops the animation and leaves the bar to its owner.
    w.HexVWorkEnd(nullptr);
    EXPECT_EQ(w.fltnmtnPB->state(), QAbstractAnimation::Stopped);
    EXPECT_TRUE(w.Loading());
    EXPECT_EQ(w.txtHexViewProgress->text(), "Preparing files data...");
    // HexVWorkEnd leaves the bar visible, so the test hides it itself.
    w.ProgressBar1->hide();
}

TEST_F(ExplorerTest, AWindowClosedWhileListingEndsCleanly)
{
    // Two hundred subfolders keep the listing busy while the window is destroyed.
    for (int i = 0; i < 200; ++i)
        MakeFile(QStringLiteral("many/sub%1/f.txt").arg(i));
    TfrmMain &w = Start();
    Prompter.FolderAnswers = {Home.path() + "/many"};
    w.actOpenFolder->trigger();
    // The window goes away mid-listing. Processing events afterwards must deliver nothing to it,
    // and the test checks only that this returns.
    Window.reset();
    QApplication::processEvents();
}

} // namespace
