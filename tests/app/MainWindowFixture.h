#pragma once
// A main window started with HOME pointing at a fresh temporary folder, a scripted prompter,
// and helpers to type, close and restart.

#include "CodeEditor.h"
#include "Image.h"
#include "TestPrompter.h"
#include "uFilesTree.h"
#include "uMain.h"
#include "Splitter.h"
#include "uMemoFrame.h"
#include "uWorkFiles.h"

#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

// The texts of an item's children, in order.
inline QStringList ChildTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// The first child with that text, or nullptr.
inline QTreeWidgetItem *ChildByText(const QTreeWidgetItem *item, const QString &text)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return item->child(i);
    return nullptr;
}

// A file of that size whose bytes are never written (all zero).
inline void MakeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_TRUE(file.resize(size));
}

class MainWindowFixture : public ::testing::Test {
protected:
    QTemporaryDir Home;
    QByteArray OldHome;
    TTestPrompter Prompter;
    std::unique_ptr<TfrmMain> Window;
    // The web pages the window asked to open; no browser is started.
    QList<QUrl> OpenedUrls;

    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        OldHome = qgetenv("HOME");
        qputenv("HOME", Home.path().toUtf8());
    }

    void TearDown() override
    {
        Window.reset();
        qputenv("HOME", OldHome);
    }

    QString UserFolder() const { return Home.path() + QStringLiteral("/Documents/Quillborn/"); }
    QString SettingsPath() const { return UserFolder() + QStringLiteral("settings.ini"); }

    void WriteSettings(const QByteArray &text) const
    {
        QDir().mkpath(UserFolder());
        WriteFile(SettingsPath(), text);
    }

    // A file under the temporary home folder (name may hold sub-folders, made as needed).
    QString MakeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = Home.path() + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteFile(path, bytes);
        return path;
    }

    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    // Who starts the live parses: the window's parse timer, or only the test, tick by tick.
    enum class TParses { ByTimer, ByTest };

    TfrmMain &Start(const QStringList &arguments = {}, TParses parses = TParses::ByTimer)
    {
        Window = std::make_unique<TfrmMain>(Prompter, arguments);
        // The timer ticks only from the event loop, which has not run yet: stopped here, it
        // never parses before the test's first step, however slow the machine.
        if (parses == TParses::ByTest)
            Window->ParseTimer->stop();
        Window->SetUrlOpener([this](const QUrl &url) {
            OpenedUrls << url;
            return true;
        });
        Window->show();
        QApplication::processEvents();
        // A file opened at start lists its folder in the background.
        WaitForListings(*Window);
        return *Window;
    }

    // Lets the event loop run until the explorer tree has attached every listing begun.
    static void WaitForListings(TfrmMain &window)
    {
        ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.FilesTree().Busy(); }, 60000));
    }

    // Lets the event loop run until the progress in the status bar is gone: a hexadecimal view
    // being made is shown by then, or has failed.
    static void WaitForHexView(TfrmMain &window)
    {
        ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.Loading(); }, 120000));
    }

    // Auto save turned on, its timer stopped: it ticks only where the test says, however long
    // the test takes.
    static void TurnOnAutoSaveTickedByTest(TfrmMain &w)
    {
        w.actAutoSave->trigger();
        w.AutosaveTimer->stop();
    }

    // True when the window accepted the close request.
    bool Close()
    {
        const bool closed = Window->close();
        QApplication::processEvents();
        return closed;
    }

    TfrmMain &Restart(const QStringList &arguments = {})
    {
        Window.reset();
        return Start(arguments);
    }

    // A click on a tree item where the view draws it, its parents expanded first.
    static void ClickTreeItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        ASSERT_NE(item, nullptr);
        for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tree->scrollToItem(item);
        QApplication::processEvents();
        const QPoint point = tree->visualItemRect(item).center();
        QWidget *hit = tree->viewport()->childAt(point);
        QWidget *target = hit ? hit : tree->viewport();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(tree->viewport(), point));
        QApplication::processEvents();
    }

    // A click on a file of the folder list.
    static void ClickInFolderList(TfrmMain &w, const QString &name)
    {
        ClickTreeItem(w.TreeView1, ChildByText(w.TreeView1->topLevelItem(1), name));
    }

    // A double click on a tree item where the view draws it: press and release, then the second
    // press that makes it a double click, and its release.
    static void DoubleClickTreeItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        ASSERT_NE(item, nullptr);
        tree->scrollToItem(item);
        QApplication::processEvents();
        const QPoint point = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QApplication::processEvents();
    }

    // A double click on a file of the folder list: the file opens and is kept at hand.
    static void DoubleClickInFolderList(TfrmMain &w, const QString &name)
    {
        QTreeWidgetItem *item = ChildByText(w.TreeView1->topLevelItem(1), name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        DoubleClickTreeItem(w.TreeView1, item);
    }

    // The pointer goes over a working file's entry and clicks its close icon.
    static void ClickEntryClose(TfrmMain &w, TWorkItem &item)
    {
        w.WorkFiles().ItemMouseEnter(item.TreeViewItem());
        TImage *close = item.CloseImage();
        ASSERT_NE(close, nullptr);
        ASSERT_FALSE(close->isHidden());
        QTest::mouseClick(close, Qt::LeftButton);
        QApplication::processEvents();
    }

    // A click on a working file's entry.
    static void ClickWorkingFile(TfrmMain &w, const QString &path)
    {
        const TWorkItem *item = w.WorkFiles().WorkItemByFileName(path);
        ASSERT_NE(item, nullptr) << path.toStdString();
        ClickTreeItem(w.TreeView1, item->TreeViewItem());
    }

    // A click in a pane's editor, as the window's mouse-up handler hears of it.
    static void ClickPane(TfrmMain &w, TMemoFrame *frame)
    {
        w.TMSFMXMemo1MouseUp(frame->TMSFMXMemo1);
        QApplication::processEvents();
    }

    // Files dragged onto a widget and dropped there; True when the drop was taken.
    static bool Drop(QWidget *target, const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    static void Type(TMemoFrame *frame, const QString &text)
    {
        frame->TMSFMXMemo1->setFocus();
        QTest::keyClicks(frame->TMSFMXMemo1, text);
        QApplication::processEvents();
    }
};
