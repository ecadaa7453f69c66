/*
 * Tests how the main window keeps its place and writes its settings file. Each test writes a
 * settings file through the fixture, starts or restarts the window, acts on it, closes it, and
 * then reads back the file or the messages the prompter collected. The window's place is checked
 * against the screen's available area and against full-screen toggles. Closing is also checked
 * when the settings folder was removed, replaced by a file or made read-only, and when the old
 * file is not text.
 */
#include "MainWindowFixture.h"

#include <QScreen>

namespace {

// The window's place from the settings file, and the file's own safety.
class WindowSettingsTest : public MainWindowFixture {
protected:
    // The lines of the [Position] section as written at the last close.
    QStringList PositionLines() const
    {
        // Cuts the text just after the section header and stops at the first empty line, which is
        // where a new section or the end of the file begins.
        const QString text = QString::fromUtf8(ReadFile(SettingsPath()));
        const qsizetype start = text.indexOf("[Position]\n");
        // With no section, an empty list makes the later comparison fail and print what was found.
        if (start < 0)
            return {};
        // 11 is the length of "[Position]\n": ten characters and the newline.
        QStringList lines = text.mid(start + 11).split('\n');
        // A file ending in "\n" still leaves a trailing empty string, so a section at the end of
        // the file is cut there too.
        const qsizetype end = lines.indexOf(QString());
        return end < 0 ? lines : lines.mid(0, end);
    }
};

TEST_F(WindowSettingsTest, AStoredPlaceLargerThanTheScreenIsFittedToIt)
{
    struct Case {
        const char *Name;
        int Left, Top, Width, Height;
    };
    const Case cases[] = {
        {"huge", 0, 0, 99999, 99999},
        {"too wide", 10, 20, 99999, 200},
        {"beyond the right and bottom edges", 700, 500, 300, 200},
        {"huge and far off", -50000, 90000, 99999, 99999},
        {"at the ends of the number range", 2147483647, -2147483647, 2147483647, 2147483647},
    };
    for (const Case &c : cases) {
        // The file is rewritten before each restart, so each case starts from its own stored
        // place.
        WriteSettings(QStringLiteral("[Position]\nFullScreen=0\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n")
                          .arg(c.Left)
                          .arg(c.Top)
                          .arg(c.Width)
                          .arg(c.Height)
                          .toUtf8());
        TfrmMain &w = Restart();
        const QRect available = w.screen()->availableGeometry();
        // The place is built from pos() and size(), the same values the file stores.
        const QRect place(w.pos(), w.size());
        EXPECT_TRUE(available.contains(place)) << c.Name;
        // For "too wide", 99999 must shrink to the available width, while a height of 200 stays
        // 200 on any screen taller than that.
        EXPECT_EQ(w.width(), std::min(c.Width, available.width())) << c.Name;
        EXPECT_EQ(w.height(), std::min(c.Height, available.height())) << c.Name;
        // What is written back is the fitted place, so the next start is sound as well.
        ASSERT_TRUE(Close()) << c.Name;
        // The keys must come back in this order and hold the fitted numbers, not the stored ones.
        EXPECT_EQ(PositionLines(), QStringList({"FullScreen=0", QStringLiteral("Left=%1").arg(place.left()),
                                                QStringLiteral("Top=%1").arg(place.top()),
                                                QStringLiteral("Width=%1").arg(place.width()),
                                                QStringLiteral("Height=%1").arg(place.height())}))
            << c.Name;
    }
}

TEST_F(WindowSettingsTest, LeavingFullScreenBringsBackThePlaceFromBefore)
{
    // Started full screen: the stored place is the one to come back to.
    WriteSettings("[Position]\nFullScreen=1\nLeft=10\nTop=11\nWidth=500\nHeight=300\n");
    // A pointer rather than a reference, because Restart later hands back a window that has to
    // replace this one.
    TfrmMain *w = &Start();
    ASSERT_TRUE(w->isFullScreen());
    w->actToggleFullscreenExecute();
    QApplication::processEvents();
    ASSERT_FALSE(w->isFullScreen());
    EXPECT_EQ(w->size(), QSize(500, 300));
    EXPECT_EQ(w->pos(), QPoint(10, 11));
    ASSERT_TRUE(Close());
    // FullScreen is 0 because the window left full screen before closing, and the place is the one
    // from before, not the screen's size.
    EXPECT_EQ(PositionLines(), QStringList({"FullScreen=0", "Left=10", "Top=11", "Width=500", "Height=300"}));

    // Gone full screen while running: the place the window had.
    w = &Restart();
    w->move(30, 40);
    w->resize(420, 310);
    // The move and resize are handled first, so the window has this place when it goes full
    // screen.
    QApplication::processEvents();
    w->actToggleFullscreenExecute();
    QApplication::processEvents();
    ASSERT_TRUE(w->isFullScreen());
    w->actToggleFullscreenExecute();
    QApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(420, 310));
    EXPECT_EQ(w->pos(), QPoint(30, 40));
}

// The user's folder goes away while the window runs: the close makes it again, as start-up
// does, and the settings of this run are there at the next start. A folder that cannot be
// made is reported.
TEST_F(WindowSettingsTest, TheCloseWritesTheSettingsWhenTheirFolderWentAway)
{
    struct Case {
        const char *What;
        const char *Removed; // under the home folder
        bool TakenByAFile;
    };
    const Case cases[] = {
        {"the user's folder", "Documents/Quillborn", false},
        {"the documents folder", "Documents", false},
        {"a file in the user's folder's place", "Documents/Quillborn", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const QString removed = Home.path() + '/' + c.Removed;
        // Clears a file left at this path by an earlier case, such as the third one.
        QFile::remove(removed);
        WriteSettings("[Theme]\nIndex=1\n[General]\nMarginVisible=1\nMarginColumn=40\n");
        TfrmMain &w = Restart();
        ASSERT_EQ(w.ThemeIndex(), 1);
        ASSERT_EQ(w.MemoFrame2->TMSFMXMemo1->RightMarginColumn(), 40);
        // Only messages from the close are checked, not those from the start.
        Prompter.Messages.clear();
        // Removing "Documents" also removes the user's folder beneath it.
        ASSERT_TRUE(QDir(removed).removeRecursively());
        if (c.TakenByAFile)
            WriteFile(removed, "x");

        EXPECT_TRUE(Close());
        if (c.TakenByAFile) {
            ASSERT_FALSE(Prompter.Messages.isEmpty());
            EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save settings: ")) << Prompter.Messages[0].toStdString();
            // The file in the folder's place is left as it was and not replaced.
            EXPECT_TRUE(QFileInfo(removed).isFile());
            continue;
        }
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
        TfrmMain &again = Restart();
        EXPECT_EQ(again.ThemeIndex(), 1);
        EXPECT_TRUE(again.MemoFrame2->TMSFMXMemo1->RightMarginVisible());
        EXPECT_EQ(again.MemoFrame2->TMSFMXMemo1->RightMarginColumn(), 40);
    }
}

TEST_F(WindowSettingsTest, ASettingsFileInAFolderClosedToNewFilesIsWrittenInPlace)
{
    WriteSettings("; mine\n[Theme]\nIndex=2\n");
    TfrmMain &w = Start();
    w.actLightThemeExecute();
    const QString folder = UserFolder();
    // With only read and execute rights, no new file can be made in the folder, but the existing
    // file can still be written.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(folder + "probe");
    // Some users, such as an administrator, can write anyway. The probe finds this out so the test
    // can skip instead of failing.
    const bool closed = !probe.open(QIODevice::WriteOnly);
    probe.remove();
    if (closed) {
        ASSERT_TRUE(Close());
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
        const QByteArray text = ReadFile(SettingsPath());
        // The comment line is kept and the theme index is changed from 2 to 1.
        EXPECT_TRUE(text.startsWith("; mine\n\n[Theme]\nIndex=1\n")) << text.constData();
        // Only one name containing "settings" remains, so no temporary or second file is left
        // behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter("settings").size(), 1);
    }
    // Write rights are given back before any skip, so the folder can be cleaned up afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!closed)
        GTEST_SKIP() << "this user may write into any folder";
}

TEST_F(WindowSettingsTest, ASettingsFileThatIsNotTextIsKeptBesideWhenItIsWritten)
{
    const QByteArray junk = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200ff00fe7f80");
    WriteSettings(junk);
    TfrmMain &w = Start();
    w.actLightThemeExecute();
    ASSERT_TRUE(Close());
    EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
    // Compared as hex, so a mismatch prints readable bytes.
    EXPECT_EQ(ReadFile(SettingsPath() + ".bad").toHex(), junk.toHex());
    EXPECT_TRUE(ReadFile(SettingsPath()).contains("[Theme]\nIndex=1\n"));

    // The settings now read as settings: the next close keeps no copy of them.
    Restart();
    ASSERT_TRUE(Close());
    // Only the settings file and the one ".bad" copy exist, so the second close made no new copy.
    EXPECT_EQ(QDir(UserFolder()).entryList(QDir::Files).filter("settings").size(), 2);
    EXPECT_EQ(ReadFile(SettingsPath() + ".bad").toHex(), junk.toHex());
}

} // namespace
