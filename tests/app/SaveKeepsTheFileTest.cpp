#include "MainWindowFixture.h"

#include "WholeFileWriter.h"
#include "uFileTypeHelper.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The writer meets the file-size limit partway through the new bytes. Killed by it, as by any
// kill, it leaves the old text findable, in the file itself or in a copy beside it; told of it,
// it says so and leaves the file as it was with nothing beside it. The file keeps its names.
TEST_F(SaveKeepsTheFileTest, AWriteStoppedPartwayLeavesTheOldTextOfEveryFile)
{
    struct Case {
        const char *Name;
        bool HardLinked;
        bool Killed;
    };
    const Case cases[] = {
        {"one name, killed", false, true},
        {"two hard links, killed", true, true},
        {"one name, told", false, false},
        {"two hard links, told", true, false},
    };
    const QByteArray old = "the old text\n";
    const QByteArray longer(64 * 1024, 'n');
    for (const Case &c : cases) {
        const QString folder = Home.path() + "/" + c.Name;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/doc.txt";
        WriteFile(file, old);
        if (c.HardLinked) {
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/other.txt").constData()), 0);
        }
        const bool killed = c.Killed;
        // Exits 0 when the write failed and said why.
        const auto writeUnderALimit = [&file, &longer, killed] {
            const struct rlimit limit {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            QString reason;
            const bool written = WriteWholeFile(file, longer, reason);
            std::_Exit(written || reason.isEmpty() ? 1 : 0);
        };
        if (c.Killed) {
            EXPECT_EXIT(writeUnderALimit(), ::testing::KilledBySignal(SIGXFSZ), "") << c.Name;
        } else {
            EXPECT_EXIT(writeUnderALimit(), ::testing::ExitedWithCode(0), "") << c.Name;
        }
        QStringList holdingOld;
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
            if (ReadFile(entry.filePath()) == old)
                holdingOld << entry.fileName();
        EXPECT_FALSE(holdingOld.isEmpty()) << c.Name << ": the old text is lost; the folder holds "
                                           << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        if (c.HardLinked) {
            EXPECT_EQ(StatOf(file).st_nlink, 2u) << c.Name;
        }
        if (!c.Killed) {
            EXPECT_EQ(ReadFile(file), old) << c.Name;
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), c.HardLinked ? 2 : 1) << c.Name;
        }
        // A later save that succeeds leaves nothing beside the file but what a kill left.
        QString reason;
        ASSERT_TRUE(WriteWholeFile(file, "new\n", reason)) << reason.toStdString();
        EXPECT_EQ(ReadFile(file), "new\n") << c.Name;
        for (const QString &name : holdingOld)
            if (name != "doc.txt" && name != "other.txt")
                QFile::remove(folder + "/" + name);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), c.HardLinked ? 2 : 1) << c.Name;
    }
}

// A write the system cuts short partway (here by the file-size limit, its signal ignored) is
// told with the system's reason, not as an unknown error, on every path of the writer. When
// writing in place after the temporary file failed fails too, for another reason (here no file
// may be opened any more), the first reason still leads.
TEST_F(SaveKeepsTheFileTest, AWriteCutShortIsToldWithTheSystemsReason)
{
    struct Case {
        const char *Name;
        QString FileName;
        bool HardLinked;
        bool NoFileLeftToOpen;
        QString Reason;
    };
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const Case cases[] = {
        {"one name", "doc.txt", false, false, tooLarge},
        {"two hard links", "doc.txt", true, false, tooLarge},
        {"no temporary name beside it", QString(250, QLatin1Char('n')) + ".txt", false, false, tooLarge},
        {"no file left to open in place", "doc.txt", false, true,
         tooLarge + "; writing in place: " + QString::fromLocal8Bit(std::strerror(EMFILE))},
    };
    const QByteArray old = "the old text\n";
    const QByteArray longer(64 * 1024, 'n');
    for (const Case &c : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' own checks open file handles (a pipe to probe memory): with none left
        // they report the writer's objects as broken.
        if (c.NoFileLeftToOpen)
            continue;
#endif
        const QString folder = Home.path() + "/" + c.Name;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/" + c.FileName;
        const QString told = Home.path() + "/reason.txt";
        WriteFile(file, old);
        if (c.HardLinked) {
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/other.txt").constData()), 0);
        }
        const bool fewFiles = c.NoFileLeftToOpen;
        // Exits 0 when the write failed; the reason is left in a file for this process to read.
        const auto writeUnderLimits = [&file, &longer, &told, fewFiles] {
            const struct rlimit sizeLimit {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &sizeLimit);
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit files {};
            ::getrlimit(RLIMIT_NOFILE, &files);
            if (fewFiles) {
                // Room for the temporary file and no more: the lowest free handle is the last.
                const int lowestFree = ::open("/dev/null", O_RDONLY);
                ::close(lowestFree);
                const struct rlimit one {static_cast<rlim_t>(lowestFree) + 1, files.rlim_max};
                ::setrlimit(RLIMIT_NOFILE, &one);
            }
            QString reason;
            const bool written = WriteWholeFile(file, longer, reason);
            const struct rlimit noSizeLimit {RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &noSizeLimit);
            ::setrlimit(RLIMIT_NOFILE, &files);
            WriteFile(told, reason.toUtf8());
            std::_Exit(written ? 1 : 0);
        };
        EXPECT_EXIT(writeUnderLimits(), ::testing::ExitedWithCode(0), "") << c.Name;
        EXPECT_EQ(ReadFile(told).toStdString(), c.Reason.toStdString()) << c.Name;
        EXPECT_EQ(ReadFile(file), old) << c.Name;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), c.HardLinked ? 2 : 1) << c.Name;
    }
}

// A save that meets a full disk keeps the file whole, leaves nothing beside it and says that the
// disk is full. A small disk of its own is mounted where this process may do so, in a mount
// namespace of a child process, so that nothing outlives the test.
TEST_F(SaveKeepsTheFileTest, ASaveOnAFullDiskSaysSo)
{
    const QString disk = Home.path() + "/disk";
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString file = disk + "/doc.txt";
    const QString told = Home.path() + "/told.txt";
    const QByteArray old(100 * 1024, 'o');
    constexpr int NoMount = 77;
    const auto saveOnAFullDisk = [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0)
            std::_Exit(NoMount);
        WriteFile(file, old);
        // Filled to the last block.
        QFile filler(disk + "/filler");
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            std::_Exit(2);
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        QString message;
        try {
            WriteWholeFile(file, "x" + old);
        } catch (const std::runtime_error &e) {
            message = QString::fromUtf8(e.what());
        }
        const bool kept = ReadFile(file) == old;
        const QStringList beside = QDir(disk).entryList(QDir::Files | QDir::Hidden);
        ::umount(QFile::encodeName(disk).constData());
        WriteFile(told, (message + "\n" + beside.join(' ')).toUtf8());
        std::_Exit(kept ? 0 : 1);
    };
    const auto keptOrNoMount = [](int status) {
        return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == NoMount);
    };
    EXPECT_EXIT(saveOnAFullDisk(), keptOrNoMount, "");
    if (!QFileInfo::exists(told))
        GTEST_SKIP() << "no small disk can be mounted here";
    const QStringList result = QString::fromUtf8(ReadFile(told)).split('\n');
    ASSERT_EQ(result.size(), 2);
    const QString diskFull = QString::fromLocal8Bit(std::strerror(ENOSPC));
    EXPECT_EQ(result[0].toStdString(), QStringLiteral("Cannot write \"%1\": %2").arg(file, diskFull).toStdString());
    EXPECT_EQ(result[1].toStdString(), "doc.txt filler");
}

} // namespace
