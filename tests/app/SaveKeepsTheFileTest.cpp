#include "MainWindowFixture.h"

#include "WholeFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A save replaces the bytes of a file, not the file: its other names, its owner and its group
// stay as they were.
class SaveKeepsTheFileTest : public MainWindowFixture {
protected:
    static struct stat StatOf(const QString &path)
    {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st;
    }

    // Opens the file, types at its start and saves it.
    void TypeAndSave(const QString &file, const QString &text)
    {
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        ASSERT_EQ(f->FPredFileName, file);
        f->TMSFMXMemo1->SetCaret(0, 0);
        Type(f, text);
        w.actSaveFileExecute();
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
        EXPECT_FALSE(f->FMemoChanged);
    }
};

TEST_F(SaveKeepsTheFileTest, ASavedFileShowsTheNewTextThroughEveryHardLink)
{
    struct Case {
        const char *Name;
        QString Opened; // the name the editor opens
    };
    const QString first = MakeFile("first.txt", "one\n");
    const QString second = Home.path() + "/second.txt";
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
    const QString symlink = Home.path() + "/symlink.txt";
    ASSERT_TRUE(QFile::link(second, symlink));
    const ino_t inode = StatOf(first).st_ino;
    const Case cases[] = {{"first name", first}, {"second name", second}, {"symbolic link to a name", symlink}};
    QByteArray expected = "one\n";
    for (const Case &c : cases) {
        TypeAndSave(c.Opened, "z");
        expected.prepend('z');
        for (const QString &name : {first, second})
            EXPECT_EQ(ReadFile(name), expected) << c.Name << ", read as " << name.toStdString();
        EXPECT_EQ(StatOf(first).st_ino, inode) << c.Name;
        EXPECT_EQ(StatOf(first).st_nlink, 2u) << c.Name;
        EXPECT_TRUE(QFileInfo(symlink).isSymLink()) << c.Name;
    }
    // Nothing is left beside them.
    EXPECT_EQ(QDir(Home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(".txt").size(), 3);
}

TEST_F(SaveKeepsTheFileTest, ASaveKeepsTheOwnerAndGroupOfTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const uid_t otherUser = 65534;
    const gid_t otherGroup = 65534;
    const QString file = MakeFile("theirs.txt", "one\n");
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), otherUser, otherGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    TypeAndSave(file, "z");
    EXPECT_EQ(ReadFile(file), "zone\n");
    const struct stat st = StatOf(file);
    EXPECT_EQ(st.st_uid, otherUser);
    EXPECT_EQ(st.st_gid, otherGroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // The same through the writer alone, for a file of the writer's own group only.
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), ::geteuid(), otherGroup), 0);
    QString reason;
    ASSERT_TRUE(WriteWholeFile(file, "two\n", reason)) << reason.toStdString();
    EXPECT_EQ(ReadFile(file), "two\n");
    EXPECT_EQ(StatOf(file).st_uid, ::geteuid());
    EXPECT_EQ(StatOf(file).st_gid, otherGroup);
}

} // namespace
