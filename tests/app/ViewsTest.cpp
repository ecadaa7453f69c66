/*
 * Tests the hexadecimal, image and ZIP archive views, first as standalone parts and then inside
 * the main window. Counting, MakeZip, ReadBytes and WriteBytes build input files. HexViewerTest
 * drives a THexViewer against its own temporary folder, checking its lines, events, threading and
 * failures. The ZipViewTest cases call SafeEntryFileName and ExtractFile directly. ViewsTest
 * builds on MainWindowFixture: it starts or restarts a window, scripts the answers Prompter gives,
 * and checks the panes, status bar, working files and history, plus the questions and messages
 * Prompter recorded. Several tests wait on WaitForHexView or qWaitFor, because conversions and
 * change notices arrive through the event loop.
 */
#include "MainWindowFixture.h"

#include "uMonitoring.h"

#include "ImageViewer.h"
#include "uMemoHexView.h"
#include "uUtils.h"
#include "uWorkFiles.h"
#include "uZipView.h"

#include <QAction>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPropertyAnimation>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <csignal>
#include <deque>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <zip.h>

namespace {

// The bytes 00, 01, ... of a given count.
QByteArray Counting(int count)
{
    QByteArray bytes;
    // Each byte is its own index, so Counting(17) gives the bytes 00 to 10, whose hex view is
    // Line0 followed by a line "10". Counts past 127 wrap into negative chars but keep their bit
    // pattern.
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

// The hex text of Counting(16): sixteen bytes of two upper-case digits each, with no separators,
// making 32 characters. Many tests compare the first line of a view with it.
const QString Line0 = QStringLiteral("000102030405060708090A0B0C0D0E0F");

// One entry for MakeZip. The brace lists in the tests usually fill only Name and Data, so an entry
// is deflated and dated by the archive unless the later fields are given.
struct TZipSample {
    QByteArray Name;
    QByteArray Data;
    // True keeps the data uncompressed, so its bytes appear verbatim in the archive file, where a
    // test can find and alter them.
    bool Stored = false;
    time_t Modified = 0; // 0: when the archive is made
};

// Writes an archive; entries whose name ends in "/" are folders.
void MakeZip(const QString &path, const std::vector<TZipSample> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE discards any archive already at the path, so a loop that rebuilds the same name
    // always starts from an empty archive.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const TZipSample &entry : entries) {
        zip_int64_t index = -1;
        // A name ending in "/" gets only a directory record, and its Data is ignored.
        if (entry.Name.endsWith('/')) {
            index = zip_dir_add(archive, entry.Name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The last argument 0 tells libzip not to free the buffer. libzip reads sources only
            // at zip_close, so entry.Data, owned by the caller's vector, has to outlive that call,
            // which it does for the whole of this function.
            zip_source_t *source = zip_source_buffer(archive, entry.Data.constData(), static_cast<zip_uint64_t>(entry.Data.size()), 0);
            ASSERT_NE(source, nullptr);
            index = zip_file_add(archive, entry.Name.constData(), source, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(index, 0) << zip_strerror(archive);
            // Compression is set per entry after it is added, using the index zip_file_add
            // returned.
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), entry.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        }
        // Checked for both branches, because zip_dir_add also returns -1 on failure.
        ASSERT_GE(index, 0) << zip_strerror(archive);
        // Zero leaves libzip's own time. Any other value is seconds since the epoch, as
        // toSecsSinceEpoch gives them in DetailLinesOfAnEntry.
        if (entry.Modified)
            zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), entry.Modified, 0);
    }
    // zip_close is where the archive is written and the buffers are read, so a nonzero result
    // means no usable file exists at the path.
    ASSERT_EQ(zip_close(archive), 0);
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array rather than a failure, so a missing file
    // reads as no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly truncates the file, so the new bytes replace any longer old contents completely.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Sets the default locale for the life of the object.
class TLocaleScope {
public:
    // FOld is default-constructed before this body runs, and a default QLocale copies the default
    // in force, so FOld keeps the old locale. The destructor restores it, which keeps locale
    // formatting such as "1,536MB" or an en-US date from reaching later tests.
    explicit TLocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~TLocaleScope() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

// Gives each test its own temporary folder, removed along with the fixture.
class HexViewerTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;

    // Opening with WriteOnly truncates, so a loop can write "data.bin" again with new bytes, and
    // each new viewer reads only the latest contents.
    QString MakeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = Folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(HexViewerTest, LinesHoldSixteenBytesAsUpperCaseDigits)
{
    struct Case {
        QByteArray Bytes;
        QStringList Lines;
    };
    // Lines hold 16 bytes each. A size that is a multiple of 16, zero included, ends with an empty
    // line. So 16 bytes give Line0 and "", and 35 bytes give 16 + 16 + 3 bytes, the last line
    // being "202122".
    const Case cases[] = {
        {QByteArray(), {""}},
        {QByteArray::fromHex("001FA0FF"), {"001FA0FF"}},
        {Counting(16), {Line0, ""}},
        {Counting(17), {Line0, "10"}},
        {Counting(35), {Line0, "101112131415161718191A1B1C1D1E1F", "202122"}},
    };
    for (const Case &c : cases) {
        // A new viewer for each case reads the file MakeFile has just rewritten.
        THexViewer viewer(MakeFile("data.bin", c.Bytes));
        // ComposeHexData returns true once it has converted; the blocking call leaves the viewer
        // idle afterwards.
        ASSERT_TRUE(viewer.ComposeHexData());
        ASSERT_EQ(viewer.GetLinesCount(), c.Lines.size()) << c.Bytes.toHex().constData();
        for (int i = 0; i < c.Lines.size(); ++i)
            EXPECT_EQ(viewer.Line(i), c.Lines[i]);
        // Text is the lines joined by line feeds as Latin-1 bytes, so a trailing empty line shows
        // as a final line feed.
        EXPECT_EQ(QString::fromLatin1(viewer.Text()), c.Lines.join('\n'));
        EXPECT_FALSE(viewer.Busy());
    }
}

TEST_F(HexViewerTest, EventsReportEachPercentageOnce)
{
    THexViewer viewer(MakeFile("data.bin", QByteArray(64, 'x')));
    QStringList events;
    // Begin fires before any line is made, so the line count seen there is still 0, and the sender
    // is the viewer itself.
    viewer.OnComposeBegin = [&](QObject *sender) {
        EXPECT_EQ(sender, &viewer);
        EXPECT_EQ(viewer.GetLinesCount(), 0);
        events << "begin";
    };
    // Each report carries the bytes converted so far and their whole percentage of the file.
    viewer.OnComposing = [&](QObject *, qint64 bytes, int percent) { events << QString("%1:%2").arg(bytes).arg(percent); };
    viewer.OnComposeEnd = [&](QObject *) { events << "end"; };
    ASSERT_TRUE(viewer.ComposeHexData());
    // 64 bytes make four lines: 16 of 64 bytes is 25, 32 is 50, 48 is 75 and 64 is 100. Each is
    // reported once, between begin and end.
    EXPECT_EQ(events, QStringList({"begin", "16:25", "32:50", "48:75", "64:100", "end"}));

    // Many lines per percent: every value once, rising, up to 100.
    viewer.SetFileName(MakeFile("long.bin", QByteArray(16 * 1000, 'y')));
    std::vector<int> percents;
    viewer.OnComposing = [&](QObject *, qint64, int percent) { percents.push_back(percent); };
    ASSERT_TRUE(viewer.ComposeHexData());
    ASSERT_EQ(percents.size(), 101u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(percents[static_cast<std::size_t>(i)], i);
}

TEST_F(HexViewerTest, FilesThatCannotBeConvertedRaiseWithoutTheEndEvent)
{
    const QString tooLarge = Folder.filePath("large.bin");
    // A file one byte over the viewer's limit, so the conversion has to refuse it.
    MakeSparseFile(tooLarge, THexViewer::MaxFileSize + 1);
    struct Case {
        QString File;
        QString Message;
    };
    const Case cases[] = {
        {Folder.filePath("missing.bin"), "missing.bin"},
        {tooLarge, "too large"},
    };
    for (const Case &c : cases) {
        // Each case starts from a viewer that has already converted "ab". The checks below
        // therefore show that a failure also clears the lines from before.
        THexViewer viewer(MakeFile("old.bin", "ab"));
        ASSERT_TRUE(viewer.ComposeHexData());
        viewer.SetFileName(c.File);
        int ends = 0;
        viewer.OnComposeEnd = [&](QObject *) { ++ends; };
        // The failing call is expected to throw std::runtime_error whose text names the missing
        // file or says "too large". No end event may follow, and the viewer must be left idle with
        // no lines.
        try {
            viewer.ComposeHexData();
            ADD_FAILURE() << "no exception for " << c.File.toStdString();
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.Message)) << e.what();
        }
        EXPECT_EQ(ends, 0);
        EXPECT_FALSE(viewer.Busy());
        EXPECT_EQ(viewer.GetLinesCount(), 0);
    }
}

TEST_F(HexViewerTest, PoolConversionReportsOnTheViewersThread)
{
    QThreadPool pool;
    THexViewer viewer(MakeFile("data.bin", Counting(17)));
    QStringList events;
    // Every callback checks that it runs on the application's main thread, even though the work
    // runs in the pool.
    const auto onGuiThread = [] { EXPECT_EQ(QThread::currentThread(), qApp->thread()); };
    viewer.OnComposeBegin = [&](QObject *) { onGuiThread(); events << "begin"; };
    viewer.OnComposing = [&](QObject *, qint64, int percent) { onGuiThread(); events << QString::number(percent); };
    viewer.OnComposeEnd = [&](QObject *) { onGuiThread(); events << "end"; };
    std::optional<std::pair<bool, QString>> result;
    // The completion callback gets true and an empty message on success, or false and the error
    // text.
    ASSERT_TRUE(viewer.ComposeHexDataAsync(pool, [&](bool done, const QString &message) {
        onGuiThread();
        result.emplace(done, message);
    }));
    // Begin arrives synchronously, before ComposeHexDataAsync returns. Later events only come
    // through the event loop that qWaitFor keeps running.
    EXPECT_EQ(events, QStringList{"begin"});
    EXPECT_TRUE(viewer.Busy());
    // One conversion at a time.
    EXPECT_FALSE(viewer.ComposeHexDataAsync(pool, {}));
    EXPECT_FALSE(viewer.ComposeHexData());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    EXPECT_TRUE(result->first);
    EXPECT_TRUE(result->second.isEmpty());
    // 17 bytes make two lines, but only one progress report is expected: 94, which is 16 of 17
    // bytes rounded down, followed by end.
    EXPECT_EQ(events, QStringList({"begin", "94", "end"}));
    EXPECT_EQ(QString::fromLatin1(viewer.Text()), Line0 + "\n10");
    EXPECT_FALSE(viewer.Busy());

    // A missing file does not throw on this path. It reports through the callback with false and a
    // message naming the file, and no end event follows begin.
    viewer.SetFileName(Folder.filePath("missing.bin"));
    events.clear();
    result.reset();
    ASSERT_TRUE(viewer.ComposeHexDataAsync(pool, [&](bool done, const QString &message) { result.emplace(done, message); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    EXPECT_FALSE(result->first);
    EXPECT_TRUE(result->second.contains("missing.bin"));
    EXPECT_EQ(events, QStringList{"begin"});
    EXPECT_FALSE(viewer.Busy());
}

TEST_F(HexViewerTest, DestroyingTheViewerStopsItsConversion)
{
    QThreadPool pool;
    const QString file = Folder.filePath("big.bin");
    // 64 MiB keeps the conversion running long enough for the viewer to be destroyed while it
    // works.
    MakeSparseFile(file, 64 * 1048576);
    bool reported = false;
    {
        THexViewer viewer(file);
        viewer.OnComposing = [&](QObject *, qint64, int) { reported = true; };
        ASSERT_TRUE(viewer.ComposeHexDataAsync(pool, [&](bool, const QString &) { reported = true; }));
    }
    // Waiting for the pool and then running posted events gives any late report a chance to
    // arrive. None may: neither the progress callback nor the completion callback may run after
    // the viewer is gone.
    pool.waitForDone();
    QApplication::processEvents();
    EXPECT_FALSE(reported);
}

TEST(ZipViewTest, EntryNamesBecomeFileNamesOnlyWhenSafe)
{
    const QString longName(300, 'n');
    struct Case {
        QString Entry;
        QString FileName; // empty: refused
    };
    // Only the last path component is kept, after both "/" and "\" separators. The result is
    // empty, meaning refused, when that component is empty, "." or "..", 300 characters long, or
    // holds a control character such as 0x01 or DEL.
    const Case cases[] = {
        {"dir/file.txt", "file.txt"},
        {"../up.txt", "up.txt"},
        {"/etc/passwd", "passwd"},
        {"a\\..\\b.txt", "b.txt"},
        {"plain", "plain"},
        {"a/..", ""},
        {"..", ""},
        {"a/.", ""},
        {"folder/", ""},
        {longName, ""},
        {QString("bad") + QChar(1) + "name", ""},
        {QString("del") + QChar(0x7F), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeEntryFileName(c.Entry), c.FileName) << c.Entry.toStdString();
}

TEST(ZipViewTest, ExtractionStaysInsideItsFolder)
{
    QTemporaryDir work;
    const QString archive = work.filePath("a.zip");
    // Indexes follow the list: 0 dir/file.txt, 1 ../up.txt, 2 /abs/x.txt, 3 the folder docs/, 4
    // a/.., and 5 the 300-character name.
    MakeZip(archive, {{"dir/file.txt", "one"},
                      {"../up.txt", "two"},
                      {"/abs/x.txt", "three"},
                      {"docs/", ""},
                      {"a/..", "four"},
                      {QByteArray(300, 'n'), "five"}});
    const QString dest = work.filePath("dest");
    QDir().mkpath(dest);

    struct Case {
        int Index;
        QByteArray Data; // empty: refused with an exception
    };
    // Names that climb out or are absolute still leave a usable last component and are extracted
    // flat into dest. Entries 4 and 5, which SafeEntryFileName refuses, throw EZipError rather
    // than returning false.
    for (const Case &c : {Case{0, "one"}, Case{1, "two"}, Case{2, "three"}, Case{4, {}}, Case{5, {}}}) {
        QString extracted;
        if (c.Data.isEmpty()) {
            EXPECT_THROW(ExtractFile(archive, c.Index, dest, extracted), EZipError) << c.Index;
            continue;
        }
        ASSERT_TRUE(ExtractFile(archive, c.Index, dest, extracted)) << c.Index;
        // Canonical paths resolve any ".." and links, so this proves the file really lies under
        // dest.
        EXPECT_TRUE(QFileInfo(extracted).canonicalFilePath().startsWith(QDir(dest).canonicalPath() + "/"));
        EXPECT_EQ(ReadBytes(extracted), c.Data);
    }
    QString extracted;
    // A folder entry, index 6 past the last, a negative index, a missing file and a file that is
    // no archive all return false without throwing, and they leave extracted empty.
    EXPECT_FALSE(ExtractFile(archive, 3, dest, extracted)); // a folder
    EXPECT_FALSE(ExtractFile(archive, 6, dest, extracted));
    EXPECT_FALSE(ExtractFile(archive, -1, dest, extracted));
    EXPECT_FALSE(ExtractFile(work.filePath("missing.zip"), 0, dest, extracted));
    WriteBytes(work.filePath("text.zip"), "not an archive");
    EXPECT_FALSE(ExtractFile(work.filePath("text.zip"), 0, dest, extracted));
    EXPECT_TRUE(extracted.isEmpty());
    // Nothing beside the destination.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"a.zip", "dest", "text.zip"}));
}

TEST(ZipViewTest, EntriesOfOneNameInTwoArchivesKeepTheirOwnCopies)
{
    QTemporaryDir work;
    MakeZip(work.filePath("1.zip"), {{"readme.txt", "first"}});
    MakeZip(work.filePath("2.zip"), {{"docs/readme.txt", "second"}});
    QString first, second;
    ASSERT_TRUE(ExtractFile(work.filePath("1.zip"), 0, work.path(), first));
    ASSERT_TRUE(ExtractFile(work.filePath("2.zip"), 0, work.path(), second));
    // Both entries end in readme.txt, yet the two copies get different paths, so each archive has
    // its own place for its entries. The second copy still keeps the entry's plain file name.
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(second).fileName(), "readme.txt");
    EXPECT_EQ(ReadBytes(first), "first");
    EXPECT_EQ(ReadBytes(second), "second");
    // Extracting again replaces the copy.
    QString again;
    ASSERT_TRUE(ExtractFile(work.filePath("1.zip"), 0, work.path(), again));
    // The same archive and entry map to the same path every time, so a second extraction
    // overwrites the first copy instead of making a new one.
    EXPECT_EQ(again, first);
}

TEST(ZipViewTest, DamagedDataLeavesNoPartOfTheEntry)
{
    QTemporaryDir work;
    const QString archive = work.filePath("a.zip");
    const QByteArray data = "hello hello hello";
    // The third field, Stored, keeps "hello hello hello" verbatim in the archive, so indexOf can
    // find it.
    MakeZip(archive, {{"a.txt", data, true}});
    QByteArray bytes = ReadBytes(archive);
    // Replaces the first byte of the stored data with 'J' while leaving every header intact, so
    // the data no longer matches the entry's recorded CRC.
    bytes[bytes.indexOf(data)] = 'J';
    WriteBytes(archive, bytes);
    const QString dest = work.filePath("dest");
    QString extracted;
    try {
        ExtractFile(archive, 0, dest, extracted);
        ADD_FAILURE() << "no exception";
    } catch (const EZipError &e) {
        // The error text names the archive. Neither the copy nor any partial file may remain
        // anywhere under dest.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("a.zip")) << e.what();
    }
    EXPECT_TRUE(extracted.isEmpty());
    QDirIterator files(dest, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext());
}

// An entry the system stops writing partway (here by the file-size limit, its signal ignored,
// as a full disk would) is told with the system's reason and leaves no part of it behind.
TEST(ZipViewTest, AnEntryCutShortIsToldWithTheSystemsReason)
{
    QTemporaryDir work;
    const QString archive = work.filePath("a.zip");
    MakeZip(archive, {{"big.txt", QByteArray(64 * 1024, 'b')}});
    const QString dest = work.filePath("dest");
    const QString told = work.filePath("told.txt");
    // Exits 0 when the extraction failed; the message is left in a file for this process.
    const auto extractUnderALimit = [&] {
        // 4096 bytes is far below the 64 KiB entry, so the write stops partway. With SIGXFSZ
        // ignored, the write fails with EFBIG instead of the signal ending the process.
        const struct rlimit limit {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        QString message, extracted;
        try {
            ExtractFile(archive, 0, dest, extracted);
        } catch (const EZipError &e) {
            message = QString::fromUtf8(e.what());
        }
        // The limit is lifted before the message file is written, so that write is not cut short
        // as well.
        const struct rlimit none {RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &none);
        WriteBytes(told, message.toUtf8());
        // _Exit ends the child at once, without destructors or test teardown. Exit code 1 means
        // ExtractFile threw nothing, which fails the EXPECT_EXIT below.
        std::_Exit(message.isEmpty() ? 1 : 0);
    };
    // EXPECT_EXIT runs the lambda in a child process, so the limit and the ignored signal never
    // affect this process. The message comes back only through the told file.
    EXPECT_EXIT(extractUnderALimit(), ::testing::ExitedWithCode(0), "");
    const QString message = QString::fromUtf8(ReadBytes(told));
    EXPECT_TRUE(message.startsWith("Cannot write \"")) << message.toStdString();
    // strerror(EFBIG) is the system's own wording, so the check holds whatever text the C library
    // uses.
    EXPECT_TRUE(message.endsWith(QStringLiteral("big.txt\": ") + QString::fromLocal8Bit(std::strerror(EFBIG))))
        << message.toStdString();
    // Hidden files are listed too, so a dot-named temporary file left behind would also fail the
    // check.
    QDirIterator files(dest, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext());
}

class ViewsTest : public MainWindowFixture {
protected:
    QString MakePng(const QString &name, int width, int height) const
    {
        // Written under the fixture's Home folder. The name may include a subfolder, which must
        // already exist for save to succeed.
        const QString path = Home.path() + "/" + name;
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // A fresh window whose pane 2 shows the file, and pane 1, split from it, too.
    TfrmMain &ShowInTwoPanes(const QString &file)
    {
        TfrmMain &w = Restart();
        // Pane 2 loads first, and its conversion is waited for. Splitting pane 2 then shows the
        // same file in pane 1, which starts a second conversion and needs a second wait.
        w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
        WaitForHexView(w);
        w.actSplitEditorExecute(2);
        WaitForHexView(w);
        EXPECT_EQ(w.MemoFrame1->FPredFileName, file);
        return w;
    }

    // The working-files entries of a name.
    int WorkEntries(const QString &fileName) const
    {
        int count = 0;
        for (int i = 0; i < Window->WorkFiles().Count(); ++i)
            if (Window->WorkFiles().Item(i).FileName().compare(fileName, Qt::CaseInsensitive) == 0)
                ++count;
        return count;
    }
};

// The hexadecimal view.

TEST_F(ViewsTest, BinaryAndUnknownFilesShowAsReadOnlyHexText)
{
    // None of these names has a text, image or archive kind the window opens, .webp and the
    // upper-case .A among them, so each is expected in the hex view.
    for (const char *name : {"data.bin", "noextension", "picture.webp", "lib.A"}) {
        const QString file = MakeFile(name, Counting(17));
        TfrmMain &w = Restart();
        const QString untitled = w.MemoFrame2->FPredFileName;
        w.OpenFile(file);
        // OpenFile returns while the conversion is still running, so Loading stays true until
        // WaitForHexView.
        EXPECT_TRUE(w.Loading()) << name;
        WaitForHexView(w);
        TMemoFrame *f = w.MemoFrame2;
        TCodeEditor *editor = f->TMSFMXMemo1;
        EXPECT_EQ(editor->Text(), Line0 + "\n10") << name;
        EXPECT_TRUE(editor->isReadOnly());
        // The hex text gets no syntax style, and the pane shows neither the image viewer nor the
        // archive tree.
        EXPECT_EQ(editor->SyntaxStyles(), nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(f->ImageViewer1->isHidden());
        EXPECT_TRUE(f->treeZipView->isHidden());
        EXPECT_EQ(f->FPredFileName, file);
        EXPECT_EQ(f->lbFileName->text(), name);
        EXPECT_EQ(w.lbStyleSetting->text(), "Plain Text");
        EXPECT_EQ(w.lbEncoding->text(), "Hex");
        EXPECT_EQ(w.lbCRLF->text(), "");
        EXPECT_TRUE(w.FileHistoryList().contains(file));
        // The untouched new document it replaced is dropped.
        EXPECT_EQ(WorkEntries(untitled), 0);
        // A hex view opened this way goes into the history but not into the working files.
        EXPECT_EQ(WorkEntries(file), 0);
        // Once the conversion ends, the progress bar is hidden and its text cleared.
        EXPECT_TRUE(w.ProgressBar1->isHidden());
        EXPECT_EQ(w.txtHexViewProgress->text(), "");
        EXPECT_TRUE(Prompter.Messages.isEmpty());
    }
}

TEST_F(ViewsTest, TheStatusBarShowsTheConversionAndCommandsWait)
{
    const QString file = MakeFile("data.bin", Counting(64));
    TfrmMain &w = Start();
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    EXPECT_TRUE(w.Loading());
    EXPECT_TRUE(w.ProgressBar1->isVisible());
    EXPECT_EQ(w.txtHexViewProgress->text(), "Preparing hex data...");
    // A hex load shows the bar and its text but leaves the animation stopped, unlike
    // ProgressWorkBegin called with true in ProgressDisplay.
    EXPECT_EQ(w.fltnmtnPB->state(), QAbstractAnimation::Stopped);
    // The Open command does nothing meanwhile, and neither does a second conversion.
    w.actOpenFileExecute();
    EXPECT_TRUE(Prompter.FileRequests.empty());
    const QString other = MakeFile("other.bin", "zz");
    // A second load during the conversion is ignored. The pane ends on the first file, and its bar
    // ends at 100 before the text is cleared.
    w.LoadFrameFromFile(other, w.MemoFrame2, 0, false);
    WaitForHexView(w);
    EXPECT_EQ(w.MemoFrame2->FPredFileName, file);
    EXPECT_EQ(w.ProgressBar1->value(), 100);
    EXPECT_EQ(w.txtHexViewProgress->text(), "");
}

TEST_F(ViewsTest, ProgressDisplay)
{
    TfrmMain &w = Start();
    w.ProgressWorkBegin(&w, "Preparing files data...", true);
    EXPECT_TRUE(w.ProgressBar1->isVisible());
    EXPECT_EQ(w.txtHexViewProgress->text(), "Preparing files data...");
    EXPECT_EQ(w.fltnmtnPB->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(w.Loading());
    // HexVWorkEnd stops only the animation.
    w.HexVWorkEnd(&w);
    EXPECT_EQ(w.fltnmtnPB->state(), QAbstractAnimation::Stopped);
    // The end leaves the bar and its text alone.
    EXPECT_TRUE(w.ProgressBar1->isVisible());
    EXPECT_EQ(w.txtHexViewProgress->text(), "Preparing files data...");
    // HexVProgress sets the bar to the percent and shows the percent as text; the byte count, 1024
    // here, is not shown.
    w.HexVProgress(&w, 1024, 42);
    EXPECT_EQ(w.ProgressBar1->value(), 42);
    EXPECT_EQ(w.txtHexViewProgress->text(), "42");
}

TEST_F(ViewsTest, LargeFilesAreOpenedOnlyWhenTheUserAgrees)
{
    const TLocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString tail = "\nOpening the file takes a few seconds and depends file size.\nContinue opening?";
    struct Case {
        qint64 Size;
        QString Question; // empty: none asked
    };
    // The limit is 20 MiB. 20971520 bytes open with no question, while one byte more asks. The
    // question gives the size in whole MiB with the locale's grouping, so 20971521 bytes read
    // "20MB" and 1536 MiB read "1,536MB" under en-US.
    const Case cases[] = {
        {20971520, ""},
        {20971521, "File size is over 20 MB. (20MB)" + tail},
        {qint64(1536) * 1048576, "File size is over 20 MB. (1,536MB)" + tail},
    };
    for (const Case &c : cases) {
        const QString file = Home.path() + "/large.bin";
        MakeSparseFile(file, c.Size);
        TfrmMain &w = Restart();
        // Typed text makes the pane hold a changed document, so the checks after a No show that it
        // is kept.
        Type(w.MemoFrame2, "abc");
        const QString document = w.MemoFrame2->FPredFileName;
        Prompter.Questions.clear();
        Prompter.Answers = {TModalResult::No};
        w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
        if (c.Question.isEmpty()) {
            EXPECT_TRUE(Prompter.Questions.isEmpty());
            WaitForHexView(w);
            EXPECT_EQ(w.MemoFrame2->FPredFileName, file);
            // A zero-filled file of 20971520 bytes makes 1310720 full lines of 32 zeros. Because
            // the size is a multiple of 16, one empty line follows, so the count is size / 16 + 1.
            EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->LineCount(), c.Size / 16 + 1);
            EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Line(0), QString(32, '0'));
            continue;
        }
        EXPECT_EQ(Prompter.Questions, QStringList{c.Question});
        // A No starts no conversion and leaves the typed document editable.
        EXPECT_FALSE(w.Loading());
        EXPECT_EQ(w.MemoFrame2->FPredFileName, document);
        EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "abc");
        EXPECT_FALSE(w.MemoFrame2->TMSFMXMemo1->isReadOnly());
    }
}

TEST_F(ViewsTest, AFailedConversionLeavesThePaneAsItWas)
{
    const QString file = Home.path() + "/huge.bin";
    MakeSparseFile(file, THexViewer::MaxFileSize + 1);
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "abc");
    const QString document = w.MemoFrame2->FPredFileName;
    // Yes to the size question lets the conversion start; only the viewer then refuses the file as
    // too large.
    Prompter.Answers = {TModalResult::Yes};
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    WaitForHexView(w);
    // The failure is told once, at the end of the conversion. The pane keeps its document, the
    // viewer keeps no lines, and the file stays out of the history.
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("The file is too large for the hexadecimal view"));
    EXPECT_EQ(w.MemoFrame2->FPredFileName, document);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "abc");
    EXPECT_FALSE(w.MemoFrame2->TMSFMXMemo1->isReadOnly());
    EXPECT_EQ(w.HexViewer().GetLinesCount(), 0);
    EXPECT_FALSE(w.FileHistoryList().contains(file));
    EXPECT_TRUE(w.ProgressBar1->isHidden());
    EXPECT_EQ(w.txtHexViewProgress->text(), "");
}

TEST_F(ViewsTest, ADocumentLoadedDuringTheConversionKeepsThePane)
{
    const QString binary = MakeFile("data.bin", Counting(64));
    const QString text = MakeFile("notes.txt", "notes");
    TfrmMain &w = Start();
    w.LoadFrameFromFile(binary, w.MemoFrame2, 0, false);
    // The text file is loaded while the binary's conversion runs. The text takes the pane, and the
    // conversion ending later must not replace it or tell anything.
    w.LoadFrameFromFile(text, w.MemoFrame2, 0, false);
    WaitForHexView(w);
    EXPECT_EQ(w.MemoFrame2->FPredFileName, text);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "notes");
    EXPECT_FALSE(w.MemoFrame2->TMSFMXMemo1->isReadOnly());
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(ViewsTest, APaneClosedDuringTheConversionStaysClosed)
{
    const QString archive = Home.path() + "/sample.zip";
    MakeZip(archive, {{"data.bin", Counting(64)}});
    TfrmMain &w = Start();
    w.OpenFile(archive);
    QTreeWidget *tree = w.MemoFrame2->treeZipView;
    // Selecting the single entry makes actOpenZipFileExecute extract it and show it in pane 1,
    // which starts a hex conversion there.
    tree->setCurrentItem(tree->topLevelItem(0));
    w.actOpenZipFileExecute(tree);
    ASSERT_TRUE(w.Loading());
    ASSERT_TRUE(w.MemoFrame1->isVisible());
    // Pane 1 is closed while that conversion runs. Its end must not show pane 1 again, and the
    // archive pane stays the current one.
    w.actClosePaneExecute(1);
    WaitForHexView(w);
    EXPECT_TRUE(w.MemoFrame1->isHidden());
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame2);
    EXPECT_EQ(w.MemoFrame1->TMSFMXMemo1->Text(), "");
    EXPECT_EQ(w.MemoFrame2->FPredFileName, archive);
}

TEST_F(ViewsTest, OpeningTheShownBinaryFileAgainChangesNothing)
{
    const QString file = MakeFile("data.bin", Counting(17));
    TfrmMain &w = Start({file});
    WaitForHexView(w);
    ASSERT_EQ(w.MemoFrame2->FPredFileName, file);
    // The file changes on disk, but opening the shown file again reads nothing and starts no
    // conversion, so the old hex text stays.
    MakeFile("data.bin", "changed on disk");
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    EXPECT_FALSE(w.Loading());
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), Line0 + "\n10");
    // Marked by a double-click, the same opening still lists it once.
    w.MarkForWorkFiles();
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    EXPECT_EQ(WorkEntries(file), 1);
    // The one entry is recorded with the binary file type.
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(file)->FFileType, TFileType::ftBinary);
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    EXPECT_EQ(WorkEntries(file), 1);
}

TEST_F(ViewsTest, AWorkingFileShowsItsParkedTextWithoutReadingTheFile)
{
    const QString file = MakeFile("data.bin", Counting(17));
    const QString text = MakeFile("notes.txt", "notes");
    TfrmMain &w = Start();
    // Marking makes the next load a working file, whose text is parked in the entry when another
    // document takes the pane.
    w.MarkForWorkFiles();
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    WaitForHexView(w);
    ASSERT_EQ(WorkEntries(file), 1);
    w.LoadFrameFromFile(text, w.MemoFrame2, 0, false);
    // FStream holds the hex text parked as the pane moved on to the notes.
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(file)->FStream, Line0 + "\n10");
    // Deleting the file proves that the next load comes from the parked text, not from disk: no
    // conversion starts, and no error is told.
    ASSERT_TRUE(QFile::remove(file));
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    EXPECT_FALSE(w.Loading());
    EXPECT_EQ(w.MemoFrame2->FPredFileName, file);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), Line0 + "\n10");
    EXPECT_TRUE(w.MemoFrame2->TMSFMXMemo1->isReadOnly());
    EXPECT_EQ(w.lbStyleSetting->text(), "Plain Text");
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(ViewsTest, ClosingTheWindowStopsARunningConversion)
{
    const QString file = Home.path() + "/big.bin";
    // 64 MiB, so the conversion is still running when the window goes.
    MakeSparseFile(file, 64 * 1048576);
    TfrmMain &w = Start();
    Prompter.Answers = {TModalResult::Yes};
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    EXPECT_TRUE(w.Loading());
    // Destroying the window mid-conversion must tell nothing, including after the posted events
    // have run.
    Window.reset();
    QApplication::processEvents();
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

// The image view.

TEST_F(ViewsTest, ImagesShowInTheImageViewer)
{
    const QString image = MakePng("picture.PNG", 4, 3);
    TfrmMain &w = Start();
    const QString untitled = w.MemoFrame2->FPredFileName;
    // The find panel is shown first, so the check below proves the image view hides it.
    w.MemoFrame2->pnlMemoFind->show();
    // Marked, so the image becomes a working file with the image type, while the untitled document
    // it replaced leaves the list.
    w.MarkForWorkFiles();
    w.LoadFrameFromFile(image, w.MemoFrame2, 0, false);
    TMemoFrame *f = w.MemoFrame2;
    EXPECT_TRUE(f->ImageViewer1->isVisible());
    EXPECT_EQ(f->ImageViewer1->Bitmap().size(), QSize(4, 3));
    EXPECT_TRUE(f->TMSFMXMemo1->isHidden());
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "");
    EXPECT_TRUE(f->pnlMemoFind->isHidden());
    EXPECT_TRUE(f->treeZipView->isHidden());
    EXPECT_EQ(f->FPredFileName, image);
    EXPECT_EQ(f->lbFileName->text(), "picture.PNG");
    // The encoding label shows the extension with its case as the file name gives it.
    EXPECT_EQ(w.lbEncoding->text(), ".PNG");
    EXPECT_EQ(w.lbCRLF->text(), "");
    EXPECT_TRUE(w.FileHistoryList().contains(image));
    EXPECT_EQ(WorkEntries(untitled), 0);
    ASSERT_EQ(WorkEntries(image), 1);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(image)->FFileType, TFileType::ftImage);

    // The same image again changes nothing.
    EXPECT_FALSE(w.ShowImage(image, f));
    EXPECT_TRUE(f->ImageViewer1->isVisible());

    // A text document takes the pane back and lets the bitmap go.
    const QString text = MakeFile("notes.txt", "notes");
    w.LoadFrameFromFile(text, f, 0, false);
    EXPECT_TRUE(f->ImageViewer1->isHidden());
    // The text load hides the viewer and also drops its bitmap, so the picture is not kept in
    // memory.
    EXPECT_TRUE(f->ImageViewer1->Bitmap().isNull());
    EXPECT_TRUE(f->TMSFMXMemo1->isVisible());
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "notes");
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

// A new document in a pane that shows an image gets the editor back, visible and empty.
TEST_F(ViewsTest, ANewFileInAnImagePaneShowsItsEditor)
{
    const QString image = MakePng("picture.png", 4, 3);
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    w.LoadFrameFromFile(image, f, 0, false);
    ASSERT_TRUE(f->TMSFMXMemo1->isHidden());
    // NewFile in a pane showing an image has to undo the image view itself: show the editor, hide
    // the viewer and clear its bitmap.
    w.NewFile(f);
    EXPECT_TRUE(f->TMSFMXMemo1->isVisible());
    EXPECT_TRUE(f->ImageViewer1->isHidden());
    EXPECT_TRUE(f->ImageViewer1->Bitmap().isNull());
    EXPECT_TRUE(f->treeZipView->isHidden());
    EXPECT_EQ(f->TMSFMXMemo1->Text(), "");
    // The new document takes the next untitled name.
    EXPECT_EQ(f->lbFileName->text(), "Untitled2");
}

TEST_F(ViewsTest, AnImageThatCannotBeDecodedLeavesThePaneAsItWas)
{
    const QString broken = MakeFile("broken.png", "this is no picture");
    TfrmMain &w = Start();
    Type(w.MemoFrame2, "abc");
    const QString document = w.MemoFrame2->FPredFileName;
    w.LoadFrameFromFile(broken, w.MemoFrame2, 0, false);
    ASSERT_EQ(Prompter.Messages.size(), 1);
    // One message starting "Error: Show image: " is told. The typed document stays shown and
    // listed among the working files, and the broken file stays out of the history.
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Show image: "));
    EXPECT_TRUE(w.MemoFrame2->TMSFMXMemo1->isVisible());
    EXPECT_TRUE(w.MemoFrame2->ImageViewer1->isHidden());
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "abc");
    EXPECT_EQ(w.MemoFrame2->FPredFileName, document);
    EXPECT_EQ(WorkEntries(document), 1);
    EXPECT_FALSE(w.FileHistoryList().contains(broken));
}

TEST_F(ViewsTest, AnImageGoesToThePaneItWasGivenTo)
{
    const QString image = MakePng("picture.png", 2, 2);
    TfrmMain &w = Start();
    w.actSplitEditorExecute(2);
    // Focus goes to pane 2 first, so the check below proves that the image load selects pane 1,
    // the pane it was given.
    w.SetMemoFocus(w.MemoFrame2);
    const QString document = w.MemoFrame2->FPredFileName;
    w.LoadFrameFromFile(image, w.MemoFrame1, 0, false);
    EXPECT_EQ(w.MemoFrame1->FPredFileName, image);
    EXPECT_TRUE(w.MemoFrame1->ImageViewer1->isVisible());
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame1);
    EXPECT_EQ(w.MemoFrame2->FPredFileName, document);
    EXPECT_TRUE(w.MemoFrame2->TMSFMXMemo1->isVisible());

    // A click on the picture makes its pane current again.
    w.SetMemoFocus(w.MemoFrame2);
    QTest::mouseRelease(w.MemoFrame1->ImageViewer1->viewport(), Qt::LeftButton);
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame1);
    EXPECT_EQ(w.MemoFrame1->lbFileName->text(), "picture.png");
    EXPECT_TRUE(w.MemoFrame1->lbFileName->font().bold());
}

// The archive view.

TEST_F(ViewsTest, AnArchiveShowsAsATreeOfItsEntries)
{
    const QString archive = Home.path() + "/sample.zip";
    // Items are built from the path parts in the order they first appear: a holds b and d.txt, b
    // holds c.txt, and docs/ becomes a folder item with no children.
    MakeZip(archive, {{"a/b/c.txt", "c"}, {"a/d.txt", "d"}, {"e.txt", "e"}, {"docs/", ""}});
    TfrmMain &w = Start();
    w.OpenFile(archive);
    TMemoFrame *f = w.MemoFrame2;
    QTreeWidget *tree = f->treeZipView;
    EXPECT_TRUE(tree->isVisible());
    EXPECT_TRUE(f->TMSFMXMemo1->isHidden());
    EXPECT_TRUE(f->ImageViewer1->isHidden());
    EXPECT_EQ(f->FPredFileName, archive);
    EXPECT_EQ(f->lbFileName->text(), "sample.zip");
    EXPECT_EQ(w.lbEncoding->text(), "ZIP");
    EXPECT_EQ(w.lbCRLF->text(), "");
    // The tree keeps the archive's path in its TagString property.
    EXPECT_EQ(tree->property("TagString").toString(), archive);
    EXPECT_TRUE(w.FileHistoryList().contains(archive));
    ASSERT_EQ(WorkEntries(archive), 1);
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(archive)->FFileType, TFileType::ftArchive);

    QTreeWidgetItem *root = tree->invisibleRootItem();
    EXPECT_EQ(ChildTexts(root), QStringList({"a", "e.txt", "docs"}));
    QTreeWidgetItem *a = ChildByText(root, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ChildTexts(a), QStringList({"b", "d.txt"}));
    EXPECT_EQ(ChildTexts(ChildByText(a, "b")), QStringList{"c.txt"});
    EXPECT_EQ(ChildByText(root, "docs")->childCount(), 0);
    // Folder items carry no entry name. Only file items hold their archive index in ZipTagRole and
    // their full name in ZipTagStringRole.
    EXPECT_TRUE(a->data(0, ZipTagStringRole).toString().isEmpty());
    struct Case {
        QTreeWidgetItem *Item;
        int Index;
        QString Name;
    };
    // Indexes are the files' positions in the archive: c.txt 0, d.txt 1 and e.txt 2, while the
    // folder entry docs/ comes after them.
    for (const Case &c : {Case{ChildByText(ChildByText(a, "b"), "c.txt"), 0, "a/b/c.txt"}, Case{ChildByText(a, "d.txt"), 1, "a/d.txt"},
                          Case{ChildByText(root, "e.txt"), 2, "e.txt"}}) {
        ASSERT_NE(c.Item, nullptr) << c.Name.toStdString();
        EXPECT_EQ(c.Item->data(0, ZipTagRole).toInt(), c.Index);
        EXPECT_EQ(c.Item->data(0, ZipTagStringRole).toString(), c.Name);
        // File items start collapsed, each with four detail children. Each sample holds one byte,
        // so the uncompressed size line reads 1.
        EXPECT_FALSE(c.Item->isExpanded());
        const QStringList details = ChildTexts(c.Item);
        ASSERT_EQ(details.size(), 4);
        EXPECT_TRUE(details[0].startsWith("Modified: "));
        EXPECT_TRUE(details[1].startsWith("Compressed size: "));
        EXPECT_EQ(details[2], "Uncompressed size: 1");
        EXPECT_TRUE(details[3].startsWith("CRC32: "));
    }

    // Shown again in the pane, it is still listed once.
    w.LoadFrameFromFile(MakeFile("notes.txt", "notes"), f, 0, false);
    EXPECT_TRUE(tree->isHidden());
    w.LoadFrameFromFile(archive, f, 0, false);
    // Loading the archive again into the same pane adds no second working-files entry.
    EXPECT_EQ(WorkEntries(archive), 1);
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(ViewsTest, DetailLinesOfAnEntry)
{
    const TLocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 8));
    const QString archive = Home.path() + "/details.zip";
    // crc.txt is stored, so its compressed size equals its 3 bytes. packed.txt is 1000 equal bytes
    // deflated, so it has to pack smaller.
    MakeZip(archive, {{"crc.txt", "x31", true, modified.toSecsSinceEpoch()},
                      {"packed.txt", QByteArray(1000, 'p'), false, modified.toSecsSinceEpoch()}});
    TfrmMain &w = Start();
    w.OpenFile(archive);
    QTreeWidgetItem *root = w.MemoFrame2->treeZipView->invisibleRootItem();
    // Under en-US the date is month/day/two-digit year, and the time uses the locale's long
    // format.
    const QString when = "Modified: 3/4/21 " + QLocale().toString(QTime(5, 6, 8), QLocale::LongFormat);
    EXPECT_EQ(ChildTexts(ChildByText(root, "crc.txt")),
              QStringList({when, "Compressed size: 3", "Uncompressed size: 3", "CRC32: 001685F0"}));
    const QStringList packed = ChildTexts(ChildByText(root, "packed.txt"));
    ASSERT_EQ(packed.size(), 4);
    EXPECT_EQ(packed[0], when);
    // mid(17) skips "Compressed size: ", which is 17 characters long, leaving just the number.
    EXPECT_LT(packed[1].mid(17).toInt(), 1000);
    EXPECT_EQ(packed[2], "Uncompressed size: 1000");
}

TEST_F(ViewsTest, ArchivesThatCannotBeShown)
{
    TfrmMain &w = Start();
    const QString notes = MakeFile("notes.txt", "notes");
    const QString sample = Home.path() + "/sample.zip";
    MakeZip(sample, {{"a.txt", QByteArray(1000, 'a')}, {"b.txt", QByteArray(1000, 'b')}});
    const QByteArray whole = ReadFile(sample);
    QByteArray damaged = whole;
    // Offset 16 of the ZIP end record holds the offset of the central directory. Changing its
    // first byte points it elsewhere while the file keeps its size.
    damaged[damaged.indexOf(QByteArray("PK\x05\x06", 4)) + 16] = '\x7f';
    struct Case {
        QString Name;
        QByteArray Bytes;
        QString Message; // followed by a line feed and the path; empty: a message naming the file
    };
    // The empty case is a bare 22-byte end record, the signature and 18 zero bytes, which is an
    // archive with no entries. Cutting the archive in half drops its end record.
    const Case cases[] = {
        {"text.zip", "not an archive", "Not a valid ZIP archive: "},
        {"cut.zip", whole.left(whole.size() / 2), "Not a valid ZIP archive: "},
        {"empty.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), "ZIP archive is empty: "},
        {"nothing.zip", "", "Not a valid ZIP archive: "},
        {"damaged.zip", damaged, ""},
    };
    for (const Case &c : cases) {
        // The pane keeps its document, and the archive is not recorded anywhere.
        w.LoadFrameFromFile(notes, w.MemoFrame2, 0, false);
        Prompter.Messages.clear();
        const QString path = MakeFile(c.Name, c.Bytes);
        w.LoadFrameFromFile(path, w.MemoFrame2, 0, false);
        ASSERT_EQ(Prompter.Messages.size(), 1) << c.Name.toStdString();
        if (c.Message.isEmpty())
            EXPECT_TRUE(Prompter.Messages[0].contains(c.Name)) << Prompter.Messages[0].toStdString();
        else
            EXPECT_EQ(Prompter.Messages[0].toStdString(), (c.Message + "\n" + path).toStdString());
        EXPECT_EQ(w.MemoFrame2->FPredFileName, notes) << c.Name.toStdString();
        EXPECT_TRUE(w.MemoFrame2->TMSFMXMemo1->isVisible());
        EXPECT_TRUE(w.MemoFrame2->treeZipView->isHidden());
        EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), "notes");
        EXPECT_EQ(WorkEntries(path), 0);
        EXPECT_FALSE(w.FileHistoryList().contains(path));
    }

    // A missing file.
    const QString missing = Home.path() + "/missing.zip";
    try {
        // ShowZipFile called directly throws for a missing file instead of telling it, and the
        // pane keeps the notes.
        w.ShowZipFile(missing, w.MemoFrame2);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "File does not exists: \n" + missing);
    }
    EXPECT_EQ(w.MemoFrame2->FPredFileName, notes);
}

TEST_F(ViewsTest, LargeEntriesAreExtractedOnlyWhenTheUserAgrees)
{
    const TLocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString question = "File size is over 20 MB. (20MB)\nOpening the file takes a few seconds and depends "
                             "file size.\nContinue opening?";
    // Packs into some 20 KB, unpacks past 20 MB.
    const QByteArray zeros = (QByteArray(79, '0') + "\n").repeated(20971520 / 80 + 1);
    const QString archive = Home.path() + "/big.zip";
    MakeZip(archive, {{"zeros.txt", zeros}, {"zeros.bin", zeros}});
    ASSERT_LT(QFileInfo(archive).size(), 1048576);
    TfrmMain &w = Start();
    w.OpenFile(archive);
    QTreeWidget *tree = w.MemoFrame2->treeZipView;
    // Selects the named top-level entry and runs the open command, with one scripted answer to the
    // size question.
    const auto open = [&](const QString &name, TModalResult answer) {
        Prompter.Questions.clear();
        Prompter.Answers = {answer};
        tree->setCurrentItem(ChildByText(tree->invisibleRootItem(), name));
        w.actOpenZipFileExecute(tree);
    };

    // No: nothing is extracted, for a text entry as for a binary one.
    for (const QString name : {"zeros.txt", "zeros.bin"}) {
        open(name, TModalResult::No);
        EXPECT_EQ(Prompter.Questions, QStringList{question}) << name.toStdString();
        EXPECT_EQ(w.MemoFrameVisibleCount(), 1);
        QDirIterator files(w.ExtractFolder(), QDir::Files, QDirIterator::Subdirectories);
        // The message streamed after the check is built only on failure, when next() has a file to
        // name.
        EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
    }

    // Yes: asked once, before the extraction; the view does not ask again.
    open("zeros.bin", TModalResult::Yes);
    EXPECT_EQ(Prompter.Questions, QStringList{question});
    WaitForHexView(w);
    EXPECT_TRUE(w.MemoFrame1->FPredFileName.endsWith("/zeros.bin"));
    EXPECT_EQ(w.MemoFrame1->FEncoding, "Hex");

    // The text entry goes to pane 3, since pane 1 is taken. Its copy holds the full unpacked size.
    open("zeros.txt", TModalResult::Yes);
    EXPECT_EQ(Prompter.Questions, QStringList{question});
    TMemoFrame *text = w.MemoFrame3;
    ASSERT_TRUE(text->isVisible());
    EXPECT_TRUE(text->FPredFileName.endsWith("/zeros.txt"));
    EXPECT_EQ(QFileInfo(text->FPredFileName).size(), zeros.size());
    EXPECT_EQ(text->TMSFMXMemo1->Line(0), QString(79, '0'));
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(ViewsTest, AnEntryWhoseHeaderLiesIsNotExtracted)
{
    // The data unpacks to more than the header says, or the header says more than the packed
    // data can hold.
    struct Case {
        const char *Name;
        quint32 Size;
    };
    // short.txt claims 1000 bytes but unpacks to 3000. huge.txt claims 0x7FFFFFF0 bytes, far more
    // than its small packed data can hold.
    const Case cases[] = {{"short.txt", 1000}, {"huge.txt", 0x7FFFFFF0}};
    for (const Case &c : cases) {
        const QString archive = Home.path() + "/lie.zip";
        MakeZip(archive, {{c.Name, QByteArray(3000, 'a')}});
        QByteArray bytes = ReadFile(archive);
        // Writes Size little-endian, as ZIP stores numbers, at the offset from the first match of
        // the four-byte signature.
        const auto setSize = [&](const char *signature, int offset) {
            const qsizetype at = bytes.indexOf(QByteArray(signature, 4));
            ASSERT_GE(at, 0);
            for (int i = 0; i < 4; ++i)
                bytes[at + offset + i] = static_cast<char>(c.Size >> (8 * i));
        };
        // Offset 22 of the local file header and offset 24 of the central directory record both
        // hold the uncompressed size, so the two records agree on the false size.
        setSize("PK\x03\x04", 22);
        setSize("PK\x01\x02", 24);
        WriteFile(archive, bytes);
        TfrmMain &w = Restart();
        w.OpenFile(archive);
        QTreeWidget *tree = w.MemoFrame2->treeZipView;
        tree->setCurrentItem(tree->topLevelItem(0));
        Prompter.Questions.clear();
        Prompter.Messages.clear();
        Prompter.Answers = {TModalResult::Yes};
        w.actOpenZipFileExecute(tree);
        // Even the huge claim, far above 20 MiB, asks no question. The entry is refused as
        // damaged, with one message naming the archive and the entry, no pane is opened and
        // nothing is extracted.
        EXPECT_TRUE(Prompter.Questions.isEmpty()) << c.Name;
        ASSERT_EQ(Prompter.Messages.size(), 1) << c.Name;
        EXPECT_EQ(Prompter.Messages[0].toStdString(),
                  QStringLiteral("Cannot read the archive \"%1\": the entry \"%2\" is damaged")
                      .arg(archive, c.Name)
                      .toStdString());
        EXPECT_EQ(w.MemoFrameVisibleCount(), 1);
        QDirIterator files(w.ExtractFolder(), QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
    }
}

TEST_F(ViewsTest, DoubleClickingAFileEntryOpensItsCopyInAnotherPane)
{
    const QString archive = Home.path() + "/sample.zip";
    MakeZip(archive, {{"src/unit1.pas", "unit unit1;"}});
    TfrmMain &w = Start();
    w.OpenFile(archive);
    QTreeWidget *tree = w.MemoFrame2->treeZipView;
    QTreeWidgetItem *folder = tree->topLevelItem(0);
    // Expanding the items makes the file item and its detail lines reachable for double-clicks.
    folder->setExpanded(true);
    QTreeWidgetItem *file = folder->child(0);
    file->setExpanded(true);

    // Folders and detail lines open nothing.
    for (QTreeWidgetItem *item : {folder, file->child(0)}) {
        DoubleClickTreeItem(tree, item);
        EXPECT_EQ(w.MemoFrameVisibleCount(), 1) << item->text(0).toStdString();
    }

    DoubleClickTreeItem(tree, file);
    ASSERT_TRUE(w.MemoFrame1->isVisible());
    TMemoFrame *opened = w.MemoFrame1;
    // The copy lies in the window's extraction folder under its own name. It opens read-only and
    // gets the Pascal style from its .pas extension.
    EXPECT_TRUE(opened->FPredFileName.startsWith(w.ExtractFolder() + "/"));
    EXPECT_TRUE(opened->FPredFileName.endsWith("/unit1.pas"));
    EXPECT_EQ(opened->TMSFMXMemo1->Text(), "unit unit1;");
    EXPECT_TRUE(opened->TMSFMXMemo1->isReadOnly());
    EXPECT_EQ(opened->TMSFMXMemo1->SyntaxStyles()->Description(), "Pascal");
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // A mouse-up on the tree makes its pane current.
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton);
    EXPECT_EQ(w.SelectedFrame(), w.MemoFrame2);
}

TEST_F(ViewsTest, WithEveryPaneShownAnEntryIsOnlyExtracted)
{
    const QString archive = Home.path() + "/sample.zip";
    MakeZip(archive, {{"e.txt", "e"}});
    TfrmMain &w = Start();
    w.OpenFile(archive);
    // Two splits show panes 1, 2 and 3, so no pane is free for the entry.
    w.actSplitEditorExecute(2);
    w.actSplitEditorExecute(1);
    ASSERT_EQ(w.MemoFrameVisibleCount(), 3);
    const QString one = w.MemoFrame1->FPredFileName, three = w.MemoFrame3->FPredFileName;
    QTreeWidget *tree = w.MemoFrame2->treeZipView;
    tree->setCurrentItem(tree->topLevelItem(0));
    w.actOpenZipFileExecute(tree);
    EXPECT_EQ(w.MemoFrame1->FPredFileName, one);
    EXPECT_EQ(w.MemoFrame3->FPredFileName, three);
    // The entry is still extracted, while panes 1 and 3 keep their documents.
    QDirIterator files(w.ExtractFolder(), {"e.txt"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(files.hasNext());
}

TEST_F(ViewsTest, AnArchiveInsideAnArchiveOpensAsAnArchive)
{
    const QString inner = Home.path() + "/inner.zip";
    MakeZip(inner, {{"deep.txt", "deep"}});
    const QString outer = Home.path() + "/outer.zip";
    MakeZip(outer, {{"inner.zip", ReadFile(inner)}});
    TfrmMain &w = Start();
    w.OpenFile(outer);
    QTreeWidget *tree = w.MemoFrame2->treeZipView;
    tree->setCurrentItem(tree->topLevelItem(0));
    // Triggering the action opens the selected entry as the direct call does. The inner archive
    // opens as a tree in pane 1, counts once among the working files and becomes current, while
    // each pane's label shows its own archive.
    w.actOpenZipFile->trigger();
    TMemoFrame *opened = w.MemoFrame1;
    ASSERT_TRUE(opened->isVisible());
    EXPECT_TRUE(opened->treeZipView->isVisible());
    EXPECT_EQ(ChildTexts(opened->treeZipView->invisibleRootItem()), QStringList{"deep.txt"});
    EXPECT_EQ(WorkEntries(opened->FPredFileName), 1);
    EXPECT_EQ(w.SelectedFrame(), opened);
    EXPECT_EQ(opened->lbFileName->text(), "inner.zip");
    EXPECT_EQ(w.MemoFrame2->lbFileName->text(), "outer.zip");
}

// A copy extracted from an archive is there to be read: it lies in the window's extraction
// folder, which goes at the close, and what is typed into it could never reach the archive.
// However the copy comes back to a pane, it comes back read-only, and Save neither offers
// itself nor writes into the copy.
TEST_F(ViewsTest, AnExtractedEntryStaysReadOnlyHoweverItIsShownAgain)
{
    const QString archive = Home.path() + "/sample.zip";
    const std::string text = "read me\n";
    MakeZip(archive, {{"docs/readme.txt", QByteArray::fromStdString(text)}});
    const QString notes = MakeFile("notes.txt", "notes\n");
    // The pane the entry opened in takes another file.
    const auto showNotes = [&notes](TfrmMain &w, TMemoFrame *pane) { w.LoadFrameFromFile(notes, pane, 0, false); };
    // The explorer lists the copy's folder, as Open Folder chosen there lists it.
    const auto openCopyFolder = [this](TfrmMain &w, const QString &copy) {
        // The scripted folder answer is set before Open Folder is triggered, and the listing is
        // then waited for, so the file list, go-to list and search all see the copy's folder.
        Prompter.FolderAnswers = {QFileInfo(copy).absolutePath()};
        w.actOpenFolder->trigger();
        WaitForListings(w);
    };
    struct TCase {
        const char *Way;
        // Shows the copy again, which pane 1 showed as it was extracted; returns the pane that
        // shows it now.
        std::function<TMemoFrame *(TfrmMain &w, const QString &copy)> ShowAgain;
    };
    const TCase cases[] = {
        {"history Back",
         [&](TfrmMain &w, const QString &) {
             // Notes replace the copy in pane 1, and Back brings the copy again.
             showNotes(w, w.MemoFrame1);
             w.actGoBack->trigger();
             return w.MemoFrame1;
         }},
        {"history Forward",
         [&](TfrmMain &w, const QString &) {
             showNotes(w, w.MemoFrame1);
             // Two Backs and a Forward must land pane 1 on the copy again.
             w.actGoBack->trigger();
             w.actGoBack->trigger();
             w.actGoForward->trigger();
             return w.MemoFrame1;
         }},
        {"history Back in another pane, while the first still shows the copy",
         [&](TfrmMain &w, const QString &) {
             // A mouse release on the tree makes pane 2 current, so the notes and Back act on pane
             // 2 while pane 1 still shows the copy.
             w.MemoFrame2treeZipViewMouseUp(w.MemoFrame2->treeZipView);
             showNotes(w, w.MemoFrame2);
             w.actGoBack->trigger();
             return w.MemoFrame2;
         }},
        {"the split command",
         [&](TfrmMain &w, const QString &) {
             // Splitting pane 1 shows its copy in pane 3.
             w.actSplitEditorExecute(1);
             return w.MemoFrame3;
         }},
        {"the go-to file list",
         [&](TfrmMain &w, const QString &copy) {
             openCopyFolder(w, copy);
             showNotes(w, w.MemoFrame1);
             // The go-to list filters the listed folder by the typed name, and Return opens the
             // match in pane 1.
             w.actGotoFile->trigger();
             QTest::keyClicks(w.MemoFrame1->edGoToFilter, "readme.txt");
             QTest::keyClick(w.MemoFrame1->edGoToFilter, Qt::Key_Return);
             return w.MemoFrame1;
         }},
        {"a click in the folder tree",
         [&](TfrmMain &w, const QString &copy) {
             openCopyFolder(w, copy);
             showNotes(w, w.MemoFrame1);
             ClickInFolderList(w, "readme.txt");
             return w.MemoFrame1;
         }},
        {"the working files",
         [&](TfrmMain &w, const QString &copy) {
             openCopyFolder(w, copy);
             // A double-click in the folder list lists the copy among the working files, which
             // ClickWorkingFile then brings back after the notes.
             DoubleClickInFolderList(w, "readme.txt");
             showNotes(w, w.MemoFrame1);
             ClickWorkingFile(w, copy);
             return w.MemoFrame1;
         }},
        {"a search result",
         [&](TfrmMain &w, const QString &copy) {
             openCopyFolder(w, copy);
             showNotes(w, w.MemoFrame1);
             w.edFindInFiles->setText("read");
             w.actSearchInFiles->trigger();
             // The search runs in the background, so the test waits for it to finish before taking
             // the first hit of the first file.
             EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.SearchTree().SearchRunning(); }, 60000));
             QTreeWidgetItem *file = w.TreeView2->topLevelItem(0);
             // A missing file item passes null, which leaves the failure to the checks that
             // follow.
             ClickTreeItem(w.TreeView2, file ? file->child(0) : nullptr);
             return w.MemoFrame1;
         }},
        {"the Open File command",
         [&](TfrmMain &w, const QString &copy) {
             showNotes(w, w.MemoFrame1);
             // The scripted file dialog accepts the copy's path, so Open loads the copy into the
             // current pane.
             Prompter.FileAnswers = {{.Accepted = true, .FileName = copy}};
             w.actOpenFile->trigger();
             WaitForListings(w);
             return w.MemoFrame1;
         }},
        {"drag and drop",
         [&](TfrmMain &w, const QString &copy) {
             showNotes(w, w.MemoFrame1);
             EXPECT_TRUE(Drop(w.MemoFrame1, {QUrl::fromLocalFile(copy)}));
             return w.MemoFrame1;
         }},
        {"reload",
         [&](TfrmMain &w, const QString &) {
             // Reload reads the copy again into the pane that shows it.
             w.actReloadFrameExecute(w.MemoFrame1);
             return w.MemoFrame1;
         }},
    };
    for (const TCase &c : cases) {
        const std::string trace = c.Way;
        // Each way starts from a new window, so the archive is opened and the entry extracted into
        // pane 1 again.
        TfrmMain &w = Restart();
        w.OpenFile(archive);
        WaitForListings(w);
        QTreeWidget *tree = w.MemoFrame2->treeZipView;
        QTreeWidgetItem *folder = tree->topLevelItem(0);
        ASSERT_NE(folder, nullptr);
        tree->setCurrentItem(folder->child(0));
        w.actOpenZipFileExecute(tree);
        const QString copy = w.MemoFrame1->FPredFileName;
        ASSERT_TRUE(copy.endsWith("/readme.txt")) << trace;
        ASSERT_TRUE(w.MemoFrame1->TMSFMXMemo1->isReadOnly()) << trace;
        Prompter.Messages.clear();
        Prompter.Questions.clear();

        TMemoFrame *pane = c.ShowAgain(w, copy);
        ASSERT_NE(pane, nullptr) << trace;
        // The path is compared with SameFile, not as a string, and printed on failure.
        ASSERT_TRUE(SameFile(pane->FPredFileName, copy)) << trace << ": " << pane->FPredFileName.toStdString();
        TCodeEditor *editor = pane->TMSFMXMemo1;
        ASSERT_TRUE(pane->isVisible() && editor->isVisible()) << trace;
        EXPECT_EQ(editor->Text().toStdString(), text) << trace;
        EXPECT_TRUE(editor->isReadOnly()) << trace;

        // What is typed goes nowhere; Save is not offered, and run all the same it writes nothing.
        ClickPane(w, pane);
        Type(pane, "typed ");
        EXPECT_EQ(editor->Text().toStdString(), text) << trace;
        EXPECT_FALSE(pane->Changed()) << trace;
        // actSaveFileUpdate is run by hand to refresh the enabled state before it is read.
        w.actSaveFileUpdate();
        EXPECT_FALSE(w.actSaveFile->isEnabled()) << trace;
        // Execute runs even though Save is disabled, to prove it writes nothing and tells nothing.
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(copy).toStdString(), text) << trace;
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << trace << ": " << Prompter.Messages.join('\n').toStdString();
        // Nothing of the copy's is left to ask about at the close.
        EXPECT_TRUE(Close()) << trace;
        EXPECT_TRUE(Prompter.Questions.isEmpty()) << trace << ": " << Prompter.Questions.join('\n').toStdString();
    }
}

// Nothing is written into the extraction folder: it goes at the close, and what was written
// there with it, without a word. A Save As or an export that names a file there is refused and
// told; the document stays as it was, changed if it was. The export of a copy does not offer
// that folder to begin with.
TEST_F(ViewsTest, NothingIsWrittenIntoTheExtractionFolder)
{
    const QString archive = Home.path() + "/sample.zip";
    MakeZip(archive, {{"readme.txt", "read me\n"}});
    enum class TWay { SaveAsNewDocument, ExportCopy };
    struct TCase {
        const char *Name;
        TWay Way;
        const char *Target; // in the copy's folder
    };
    const TCase cases[] = {
        {"Save As of a new document over the copy", TWay::SaveAsNewDocument, "readme.txt"},
        {"Save As of a new document beside the copy", TWay::SaveAsNewDocument, "mine.txt"},
        {"export of the copy beside it", TWay::ExportCopy, "readme.html"},
    };
    for (const TCase &c : cases) {
        const std::string trace = c.Name;
        TfrmMain &w = Restart();
        w.OpenFile(archive);
        WaitForListings(w);
        QTreeWidget *tree = w.MemoFrame2->treeZipView;
        tree->setCurrentItem(tree->topLevelItem(0));
        w.actOpenZipFileExecute(tree);
        const QString copy = w.MemoFrame1->FPredFileName;
        ASSERT_TRUE(copy.endsWith("/readme.txt")) << trace;
        // Every target lies in the copy's folder, which is the extraction folder.
        const QString target = QFileInfo(copy).absolutePath() + "/" + c.Target;
        const QByteArray before = ReadFile(target);
        Prompter.Messages.clear();
        Prompter.FileRequests.clear();
        // One scripted file dialog answer accepts the target in the copy's folder.
        Prompter.FileAnswers = {{true, target, 1}};
        TMemoFrame *pane = w.MemoFrame1;
        QString document;
        if (c.Way == TWay::SaveAsNewDocument) {
            // A new document in pane 1, typed into so it counts as changed, is saved under the
            // target.
            w.actNewFileExecute();
            Type(pane, "mine");
            document = pane->FPredFileName;
            w.actSaveAsExecute();
        } else {
            document = copy;
            // Exporting the copy must first offer a folder outside the extraction folder. The
            // scripted answer then names a file inside it anyway.
            w.actExportToHTMLExecute();
            ASSERT_EQ(Prompter.FileRequests.size(), 1u) << trace;
            EXPECT_FALSE(w.InExtractFolder(Prompter.FileRequests[0].Folder + "/" + c.Target))
                << trace << ": " << Prompter.FileRequests[0].Folder.toStdString();
        }
        // Both ways tell the same single message naming the target. The target's bytes stay as
        // before, the pane keeps its document, and only the typed new document stays changed.
        EXPECT_EQ(Prompter.Messages.join('\n').toStdString(),
                  ("Error: Save file: Cannot write \"" + target
                   + "\": the folder of extracted archive entries is removed at the close")
                      .toStdString())
            << trace;
        EXPECT_EQ(ReadFile(target), before) << trace;
        EXPECT_EQ(pane->FPredFileName, document) << trace;
        EXPECT_EQ(pane->Changed(), c.Way == TWay::SaveAsNewDocument) << trace;
    }
}

// A view whose file changed on disk.

// Yes to the reload question makes the view again from the file, by the file's kind, as
// opening it does: the file's bytes never reach the editor as text, and nothing is written.
TEST_F(ViewsTest, YesToReloadMakesTheViewOfTheFilesKindAgain)
{
    enum class TKind { Hex, Image, Archive, ReadOnlyText };
    struct TCase {
        const char *Name;
        TKind Kind;
        bool OpenedAgain; // asked as the file is opened again, not as its pane is clicked
    };
    const TCase cases[] = {
        {"hex, clicked", TKind::Hex, false},
        {"hex, opened again", TKind::Hex, true},
        {"image, clicked", TKind::Image, false},
        {"image, opened again", TKind::Image, true},
        {"archive, clicked", TKind::Archive, false},
        {"archive, opened again", TKind::Archive, true},
        {"text opened for reading, clicked", TKind::ReadOnlyText, false},
    };
    for (const TCase &c : cases) {
        const std::string trace = c.Name;
        // Each case gets an emptied v folder, so the file it watches is new.
        QDir(Home.path() + "/v").removeRecursively();
        QDir().mkpath(Home.path() + "/v");
        QString file;
        switch (c.Kind) {
        case TKind::Hex: file = MakeFile("v/data.bin", Counting(17)); break;
        case TKind::Image: file = MakePng("v/picture.png", 4, 3); break;
        case TKind::Archive:
            file = Home.path() + "/v/sample.zip";
            MakeZip(file, {{"old.txt", "o"}});
            break;
        case TKind::ReadOnlyText: file = MakeFile("v/notes.txt", "old\n"); break;
        }
        TfrmMain &w = Restart();
        TMemoFrame *f = w.MemoFrame2;
        TCodeEditor *editor = f->TMSFMXMemo1;
        // The last argument opens only the text case read-only.
        w.LoadFrameFromFile(file, f, 0, c.Kind == TKind::ReadOnlyText);
        WaitForHexView(w);
        ASSERT_EQ(f->FPredFileName, file) << trace;

        // Changes the file on disk by its kind: two new bytes, a larger picture, an archive with
        // other entries, or other text.
        switch (c.Kind) {
        case TKind::Hex: WriteBytes(file, "\xAA\xBB"); break;
        case TKind::Image: MakePng("v/picture.png", 8, 5); break;
        case TKind::Archive: MakeZip(file, {{"new.txt", "n"}, {"other.txt", "x"}}); break;
        case TKind::ReadOnlyText: WriteBytes(file, "new\n"); break;
        }
        const QByteArray onDisk = ReadBytes(file);
        // The pane's change flag is set in the background once the change is noticed, so the test
        // waits for it.
        ASSERT_TRUE(QTest::qWaitFor([f] { return f->FFileChanged; }, 10000)) << trace;
        // A click where the pane shows its file.
        const auto clickView = [&w, f] {
            if (f->ImageViewer1->isVisible())
                QTest::mouseRelease(f->ImageViewer1->viewport(), Qt::LeftButton);
            else if (f->treeZipView->isVisible())
                QTest::mouseRelease(f->treeZipView->viewport(), Qt::LeftButton);
            else
                ClickPane(w, f);
            QApplication::processEvents();
        };
        Prompter.Questions.clear();
        Prompter.Answers = {TModalResult::Yes};
        // Cases marked OpenedAgain meet the question when the file is opened again instead of when
        // its pane is clicked.
        if (c.OpenedAgain) {
            w.OpenFile(file);
            WaitForListings(w);
        } else {
            clickView();
        }
        WaitForHexView(w);
        EXPECT_EQ(Prompter.Questions, QStringList{"Module \"" + file + "\" time/date changed. Reload?"}) << trace;
        EXPECT_EQ(f->FPredFileName, file) << trace;
        EXPECT_FALSE(f->FFileChanged) << trace;
        switch (c.Kind) {
        case TKind::Hex:
            // The two new bytes AA BB make the hex text "AABB". The view stays read-only, unstyled
            // and labelled Hex, so the bytes never reach the editor as text.
            EXPECT_EQ(editor->Text().toStdString(), "AABB") << trace;
            EXPECT_TRUE(editor->isReadOnly()) << trace;
            EXPECT_EQ(editor->SyntaxStyles(), nullptr) << trace;
            EXPECT_EQ(f->FEncoding.toStdString(), "Hex") << trace;
            EXPECT_EQ(w.lbEncoding->text().toStdString(), "Hex") << trace;
            break;
        case TKind::Image:
            EXPECT_EQ(f->ImageViewer1->Bitmap().size(), QSize(8, 5)) << trace;
            EXPECT_TRUE(f->ImageViewer1->isVisible()) << trace;
            EXPECT_TRUE(editor->isHidden()) << trace;
            EXPECT_EQ(editor->Text().toStdString(), "") << trace;
            // The image encoding shows the file's extension with its own case, here lower-case.
            EXPECT_EQ(f->FEncoding.toStdString(), ".png") << trace;
            EXPECT_EQ(w.lbEncoding->text().toStdString(), ".png") << trace;
            break;
        case TKind::Archive:
            EXPECT_EQ(ChildTexts(f->treeZipView->invisibleRootItem()), QStringList({"new.txt", "other.txt"})) << trace;
            EXPECT_TRUE(f->treeZipView->isVisible()) << trace;
            EXPECT_TRUE(editor->isHidden()) << trace;
            EXPECT_EQ(editor->Text().toStdString(), "") << trace;
            EXPECT_EQ(f->FEncoding.toStdString(), "ZIP") << trace;
            EXPECT_EQ(w.lbEncoding->text().toStdString(), "ZIP") << trace;
            break;
        case TKind::ReadOnlyText:
            EXPECT_EQ(editor->Text().toStdString(), "new\n") << trace;
            EXPECT_TRUE(editor->isReadOnly()) << trace;
            break;
        }
        // The file on disk still holds what the test wrote, so the reload only read it.
        EXPECT_EQ(ReadBytes(file), onDisk) << trace;
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('|').toStdString();

        // Asked once.
        clickView();
        EXPECT_EQ(Prompter.Questions.size(), 1) << trace;
    }
}

// Two panes show one binary file or picture: one Yes to the question about its change on disk
// shows the new bytes in both, and neither is asked again.
TEST_F(ViewsTest, OneYesToReloadMakesTheViewAgainInEveryPaneOnTheFile)
{
    for (const bool image : {false, true}) {
        const std::string trace = image ? "image" : "hex";
        QDir(Home.path() + "/v").removeRecursively();
        QDir().mkpath(Home.path() + "/v");
        const QString file = image ? MakePng("v/picture.png", 4, 3) : MakeFile("v/data.bin", Counting(17));
        TfrmMain &w = ShowInTwoPanes(file);
        TMemoFrame *first = w.MemoFrame2;
        TMemoFrame *second = w.MemoFrame1;

        if (image)
            MakePng("v/picture.png", 8, 5);
        else
            WriteBytes(file, "\xAA\xBB");
        // Both panes watch the same file, so both must see the change before the test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->FFileChanged && second->FFileChanged; }, 10000)) << trace;
        Prompter.Questions.clear();
        Prompter.Answers = {TModalResult::Yes};
        // Focusing the first pane asks, and its Yes reloads both panes; the wait covers the hex
        // conversion. Focusing the second pane must then ask nothing.
        w.SetMemoFocus(first);
        WaitForHexView(w);
        w.SetMemoFocus(second);
        WaitForHexView(w);
        EXPECT_EQ(Prompter.Questions.size(), 1) << trace << ": " << Prompter.Questions.join(" | ").toStdString();
        for (TMemoFrame *f : {first, second}) {
            EXPECT_FALSE(f->FFileChanged) << trace << " " << f->Tag();
            EXPECT_EQ(f->FPredFileName, file) << trace << " " << f->Tag();
            if (image)
                EXPECT_EQ(f->ImageViewer1->Bitmap().size(), QSize(8, 5)) << trace << " " << f->Tag();
            else
                EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "AABB") << trace << " " << f->Tag();
        }
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('|').toStdString();
    }
}

// A reload whose pane goes before its new view is ready leaves the change to be asked about in
// the other pane on the file.
TEST_F(ViewsTest, AReloadWhosePaneGoesLeavesTheChangeToBeAskedInTheOther)
{
    const QString file = MakeFile("v/data.bin", Counting(17));
    TfrmMain &w = ShowInTwoPanes(file);
    TMemoFrame *first = w.MemoFrame2;
    TMemoFrame *second = w.MemoFrame1;
    WriteBytes(file, "\xAA\xBB");
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->FFileChanged && second->FFileChanged; }, 10000));
    Prompter.Answers = {TModalResult::Yes};
    // The new view is being made as the pane that asked for it closes.
    w.SetMemoFocus(first);
    // The asking pane closes before WaitForHexView, while its new view is still being made, so the
    // result finds no pane to show in.
    w.actClosePaneExecute(first->Tag());
    WaitForHexView(w);
    // The second pane's flag is still set, so focusing it asks again. That makes two questions in
    // all, and its own Yes makes its view.
    EXPECT_TRUE(second->FFileChanged);
    Prompter.Answers = {TModalResult::Yes};
    w.SetMemoFocus(second);
    WaitForHexView(w);
    EXPECT_EQ(second->TMSFMXMemo1->Text().toStdString(), "AABB");
    EXPECT_EQ(Prompter.Questions.size(), 2);
}

// A view that gets ready while a dialog about the pane's document stands waits for its answer:
// a Save As writes the document it was asked for, not the view.
TEST_F(ViewsTest, AViewReadyWhileADialogStandsWaitsForItsAnswer)
{
    const QString file = MakeFile("v/data.bin", Counting(17));
    const QString saved = Home.path() + "/v/doc.txt";
    TfrmMain &w = Restart();
    TMemoFrame *f = w.MemoFrame2;
    Type(f, "draft");
    // The draft stays in the pane while the binary's conversion starts in the background.
    w.LoadFrameFromFile(file, f, 0, false);
    ASSERT_TRUE(w.HexViewer().Busy());
    Prompter.OnFileDialog = [&w, saved](const TFileDialogRequest &) {
        // The conversion ends while the dialog stands: the call that leaves the viewer idle
        // hands the end to the window too, which puts the view off until the answer.
        EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.HexViewer().Busy(); }, 60000));
        // Accepts the dialog with doc.txt as the name to save under.
        return TFileDialogResult{true, saved, 18};
    };
    w.actSaveAsExecute();
    Prompter.OnFileDialog = nullptr;
    // The draft, not the hex text, is what lands in doc.txt.
    EXPECT_EQ(ReadBytes(saved), "draft");
    // Then the view comes, in place of the document saved.
    EXPECT_TRUE(QTest::qWaitFor([f, &file] { return f->FPredFileName == file; }, 10000));
    EXPECT_EQ(f->FEncoding.toStdString(), "Hex");
    // The hex view is not a working file, while the saved draft is one, and clicking it brings the
    // draft back into the pane.
    EXPECT_EQ(w.WorkFiles().WorkItemByFileName(file), nullptr);
    ClickWorkingFile(w, saved);
    EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "draft");
}

// A view that cannot be made again from the changed file stays as it was, and the change is
// still to be asked about.
TEST_F(ViewsTest, AReloadThatCannotMakeTheViewAgainLeavesItToBeAskedAgain)
{
    const QString image = MakePng("picture.png", 4, 3);
    TfrmMain &w = Start();
    TMemoFrame *f = w.MemoFrame2;
    w.LoadFrameFromFile(image, f, 0, false);
    ASSERT_EQ(f->FPredFileName, image);
    WriteBytes(image, "this is no picture");
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->FFileChanged; }, 10000));

    Prompter.Answers = {TModalResult::Yes};
    // Yes asks for a reload that cannot decode the new bytes. The error is told once, the old 4 by
    // 3 picture stays shown, and the flag stays set.
    QTest::mouseRelease(f->ImageViewer1->viewport(), Qt::LeftButton);
    EXPECT_EQ(Prompter.Questions.size(), 1);
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Show image: "));
    EXPECT_EQ(f->FPredFileName, image);
    EXPECT_EQ(f->ImageViewer1->Bitmap().size(), QSize(4, 3));
    EXPECT_TRUE(f->ImageViewer1->isVisible());
    EXPECT_TRUE(f->TMSFMXMemo1->isHidden());
    EXPECT_EQ(f->TMSFMXMemo1->Text().toStdString(), "");
    EXPECT_TRUE(f->FFileChanged);

    // A No then clears the flag without reloading, and the question count proves it was asked
    // again.
    Prompter.Answers = {TModalResult::No};
    QTest::mouseRelease(f->ImageViewer1->viewport(), Qt::LeftButton);
    EXPECT_EQ(Prompter.Questions.size(), 2);
    EXPECT_FALSE(f->FFileChanged);
}

// The panes as the user sees them: which are shown, with which document and text, their widths,
// split buttons and splitters, the pane whose name is bold, the current pane and what the status
// bar tells of it.
QString PanesAsSeen(TfrmMain &w)
{
    QStringList seen;
    // For each pane it records the tag, whether it is shown, the file, the text length and first
    // 32 characters, read-only, the split button, the width, a bold name and the label. Comparing
    // two joined strings compares all of these at once.
    for (TMemoFrame *f : {w.MemoFrame1, w.MemoFrame2, w.MemoFrame3}) {
        const TCodeEditor *e = f->TMSFMXMemo1;
        seen << QStringLiteral("pane %1 %2 \"%3\" %4 chars \"%5\"%6%7 width %8%9%10")
                    .arg(QString::number(f->Tag()), f->isHidden() ? "hidden" : "shown", f->FPredFileName,
                         QString::number(e->Text().size()), e->Text().left(32),
                         e->isReadOnly() ? " read-only" : "", f->btnSplitEditor->isHidden() ? "" : " split button",
                         QString::number(w.PaneWidth(f)), f->lbFileName->font().bold() ? " bold " : " ",
                         f->lbFileName->text());
    }
    seen << QStringLiteral("Splitter2 %1, Splitter3 %2")
                .arg(w.Splitter2->isHidden() ? "hidden" : "shown", w.Splitter3->isHidden() ? "hidden" : "shown");
    // The last line records the current pane's tag and the encoding, line-end and style labels of
    // the status bar.
    seen << QStringLiteral("current pane %1; %2|%3|%4")
                .arg(QString::number(w.SelectedFrame()->Tag()), w.lbEncoding->text(), w.lbCRLF->text(),
                     w.lbStyleSetting->text());
    return seen.join('\n');
}

// Every way a document can come to nothing, at every place that shows a pane to load a document
// into it, and at a drop, which loads into the pane it fell on: the user is told what there is to
// tell, and the panes stand as they stood. No pane is left shown without a document, where
// typed text could be neither saved nor kept.
TEST_F(ViewsTest, AnOpeningThatShowsNothingLeavesThePanesAsTheyWere)
{
    enum class TNothing { Declined, UnreadableImage, UnreadableArchive, UndecodableText, ConversionRunning, TooLarge };
    // One way a document comes to nothing: its file's contents and the start of the one question
    // and one message it should give.
    struct TWay {
        TNothing Nothing;
        const char *Extension;
        const char *FormExtension; // of a form file that comes to nothing so; null: none does
        QByteArray Bytes;
        qint64 SparseSize; // when not 0, a file of that many zero bytes instead
        std::deque<TModalResult> Answers;
        const char *Question; // the start of the one question asked; null: none
        const char *Message;  // the start of the one message told; null: none
    };
    const TWay ways[] = {
        {TNothing::Declined, ".bin", ".lfm", {}, 20971521, {TModalResult::No}, "File size is over 20 MB.", nullptr},
        {TNothing::UnreadableImage, ".png", nullptr, "this is no picture", 0, {}, nullptr, "Error: Show image: "},
        {TNothing::UnreadableArchive, ".zip", nullptr, "this is no archive", 0, {}, nullptr, "Not a valid ZIP archive: "},
        {TNothing::UndecodableText, ".txt", ".fmx", "\xEF\xBB\xBF" "caf\xE9\n", 0, {}, nullptr, "Error: Open file: "},
        // The one conversion at a time is another one's.
        {TNothing::ConversionRunning, ".bin", ".lfm", Counting(17), 0, {}, nullptr, nullptr},
        {TNothing::TooLarge, ".bin", ".lfm", {}, THexViewer::MaxFileSize + 1, {TModalResult::Yes},
         "File size is over 20 MB.", "The file is too large for the hexadecimal view"},
    };
    // Finds the row for a kind. Every TNothing value has a row in ways, so the dereference always
    // finds one.
    const auto wayOf = [&ways](TNothing nothing) -> const TWay & {
        return *std::find_if(std::begin(ways), std::end(ways), [nothing](const TWay &way) { return way.Nothing == nothing; });
    };
    const auto makeNothing = [](const TWay &way, const QString &path) {
        if (way.SparseSize)
            MakeSparseFile(path, way.SparseSize);
        else
            WriteBytes(path, way.Bytes);
    };
    // Starts another file's conversion in pane 2, so that a later hex load finds the viewer busy.
    // It has to be running when the case acts.
    const auto runConversion = [this](TfrmMain &w) {
        w.LoadFrameFromFile(MakeFile("running.bin", Counting(64)), w.MemoFrame2, 0, false);
        ASSERT_TRUE(w.HexViewer().Busy());
    };

    enum class TPlace { Split, FormOfAUnit, ArchiveEntry, NoPaneShown, Drop };
    struct Case {
        TPlace Place;
        TNothing Nothing;
    };
    // Each place pairs only with ways it can meet. Split omits text and too-large files;
    // FormOfAUnit takes the four ways with a form extension; ArchiveEntry takes the four whose
    // bytes are given rather than sized.
    const Case cases[] = {
        {TPlace::Split, TNothing::Declined},
        {TPlace::Split, TNothing::UnreadableImage},
        {TPlace::Split, TNothing::UnreadableArchive},
        {TPlace::Split, TNothing::ConversionRunning},
        {TPlace::FormOfAUnit, TNothing::Declined},
        {TPlace::FormOfAUnit, TNothing::UndecodableText},
        {TPlace::FormOfAUnit, TNothing::ConversionRunning},
        {TPlace::FormOfAUnit, TNothing::TooLarge},
        {TPlace::ArchiveEntry, TNothing::UnreadableImage},
        {TPlace::ArchiveEntry, TNothing::UnreadableArchive},
        {TPlace::ArchiveEntry, TNothing::UndecodableText},
        {TPlace::ArchiveEntry, TNothing::ConversionRunning},
        {TPlace::NoPaneShown, TNothing::Declined},
        {TPlace::NoPaneShown, TNothing::UnreadableImage},
        {TPlace::NoPaneShown, TNothing::UnreadableArchive},
        {TPlace::NoPaneShown, TNothing::UndecodableText},
        {TPlace::NoPaneShown, TNothing::ConversionRunning},
        {TPlace::NoPaneShown, TNothing::TooLarge},
        {TPlace::Drop, TNothing::Declined},
        {TPlace::Drop, TNothing::UnreadableImage},
        {TPlace::Drop, TNothing::UnreadableArchive},
        {TPlace::Drop, TNothing::UndecodableText},
        {TPlace::Drop, TNothing::ConversionRunning},
        {TPlace::Drop, TNothing::TooLarge},
    };
    int row = 0;
    for (const Case &c : cases) {
        ++row;
        // Each failure is tagged with its row number, which also names the row's own folder.
        SCOPED_TRACE(QStringLiteral("row %1").arg(row).toStdString());
        const TWay &way = wayOf(c.Nothing);
        const bool running = c.Nothing == TNothing::ConversionRunning;
        const QString folder = Home.path() + QStringLiteral("/row%1/").arg(row);
        QDir().mkpath(folder);
        const QString path = folder + "nothing" + way.Extension;
        QString before;
        switch (c.Place) {
        case TPlace::Split: {
            // The pane split shows the document well; then it comes to nothing.
            if (c.Nothing == TNothing::UnreadableImage)
                MakePng(QStringLiteral("row%1/nothing.png").arg(row), 4, 3);
            else if (c.Nothing == TNothing::UnreadableArchive)
                MakeZip(path, {{"a.txt", "a"}});
            else
                makeNothing(way, path);
            TfrmMain &w = Restart();
            // During setup any question is answered Yes so the file opens. The way's own answers
            // are set only for the split.
            Prompter.Answers = way.Answers.empty() ? std::deque<TModalResult>{} : std::deque{TModalResult::Yes};
            w.LoadFrameFromFile(path, w.MemoFrame2, 0, false);
            WaitForHexView(w);
            ASSERT_EQ(w.MemoFrame2->FPredFileName, path);
            if (c.Nothing == TNothing::UnreadableImage || c.Nothing == TNothing::UnreadableArchive)
                makeNothing(way, path);
            if (running)
                runConversion(w);
            before = PanesAsSeen(w);
            Prompter.Questions.clear();
            Prompter.Answers = way.Answers;
            // Splitting pane 2 loads its file into another pane, which must come to nothing rather
            // than stay shown empty.
            w.actSplitEditorExecute(2);
            break;
        }
        case TPlace::FormOfAUnit: {
            // The unit is open; the form file beside it, Unit1 with the way's form extension, is
            // the one that comes to nothing.
            const QString unit = MakeFile(QStringLiteral("row%1/Unit1.pas").arg(row), "unit Unit1;\n");
            TfrmMain &w = Restart({unit});
            if (running)
                runConversion(w);
            before = PanesAsSeen(w);
            makeNothing(way, folder + "Unit1" + way.FormExtension);
            Prompter.Answers = way.Answers;
            w.TryOpenFormUnit(unit);
            break;
        }
        case TPlace::ArchiveEntry: {
            const QString archive = folder + "sample.zip";
            // The archive holds one entry named nothing with the way's extension and the way's
            // bytes.
            MakeZip(archive, {{QByteArray("nothing") + way.Extension, way.Bytes}});
            TfrmMain &w = Restart();
            w.LoadFrameFromFile(archive, w.MemoFrame2, 0, false);
            if (running)
                runConversion(w);
            before = PanesAsSeen(w);
            QTreeWidget *tree = w.MemoFrame2->treeZipView;
            tree->setCurrentItem(tree->topLevelItem(0));
            Prompter.Answers = way.Answers;
            w.actOpenZipFileExecute(tree);
            break;
        }
        case TPlace::NoPaneShown: {
            TfrmMain &w = Restart();
            if (running)
                runConversion(w);
            // Closing the only shown pane leaves none visible, and the load goes to the selected
            // frame, which is hidden.
            w.actClosePaneExecute(2);
            ASSERT_EQ(w.MemoFrameVisibleCount(), 0);
            before = PanesAsSeen(w);
            makeNothing(way, path);
            Prompter.Answers = way.Answers;
            w.LoadFrameFromFile(path, w.SelectedFrame(), 0, false);
            break;
        }
        case TPlace::Drop: {
            TfrmMain &w = Restart();
            if (running)
                runConversion(w);
            before = PanesAsSeen(w);
            makeNothing(way, path);
            Prompter.Answers = way.Answers;
            // The file is dropped onto pane 2's editor viewport, so it loads into that pane.
            Drop(w.MemoFrame2->TMSFMXMemo1->viewport(), {QUrl::fromLocalFile(path)});
            break;
        }
        }
        // The window each branch restarted is the fixture's Window, read here once the switch has
        // ended.
        TfrmMain &w = *Window;
        // A conversion that fails tells so when it ends; another one's is still running.
        if (c.Nothing == TNothing::TooLarge)
            WaitForHexView(w);
        // The panes as seen must match the snapshot taken before the act, string for string.
        EXPECT_EQ(PanesAsSeen(w).toStdString(), before.toStdString());
        ASSERT_EQ(Prompter.Questions.size(), way.Question ? 1 : 0);
        if (way.Question) {
            EXPECT_TRUE(Prompter.Questions[0].startsWith(way.Question)) << Prompter.Questions[0].toStdString();
        }
        ASSERT_EQ(Prompter.Messages.size(), way.Message ? 1 : 0);
        if (way.Message) {
            EXPECT_TRUE(Prompter.Messages[0].startsWith(way.Message)) << Prompter.Messages[0].toStdString();
        }
        // Every scripted answer must have been used, so each expected question was really asked.
        EXPECT_TRUE(Prompter.Answers.empty());
        Prompter.Questions.clear();
        Prompter.Messages.clear();
    }
}

// A pane shown for a hexadecimal view still being made holds no document yet: it takes no typing,
// which the view would replace without a word.
TEST_F(ViewsTest, APaneWaitingForItsViewTakesNoTyping)
{
    const QString file = MakeFile("data.bin", Counting(17));
    TfrmMain &w = Start();
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    WaitForHexView(w);
    // Splitting the hex pane starts a new conversion for pane 1, which is shown while still empty.
    w.actSplitEditorExecute(2);
    ASSERT_TRUE(w.HexViewer().Busy());
    TCodeEditor *waiting = w.MemoFrame1->TMSFMXMemo1;
    ASSERT_TRUE(waiting->isVisible());
    waiting->setFocus();
    // Typing into the waiting pane is refused. When the view arrives, it holds the hex text.
    QTest::keyClicks(waiting, "notes");
    EXPECT_EQ(waiting->Text().toStdString(), "");
    WaitForHexView(w);
    EXPECT_EQ(w.MemoFrame1->FPredFileName, file);
    EXPECT_EQ(waiting->Text(), Line0 + "\n10");
}

// A view that fails after the panes changed meanwhile: the pane opened for it goes as a close
// takes it, and the panes shown since keep their splitter.
TEST_F(ViewsTest, APaneWhoseViewFailsAfterThePanesChangedGoesAsAClose)
{
    const QString unit = MakeFile("Unit1.pas", "unit Unit1;\n");
    TfrmMain &w = Start({unit});
    // A form file past the viewer's limit. Yes to the size question lets its conversion start in
    // pane 1.
    MakeSparseFile(Home.path() + "/Unit1.lfm", THexViewer::MaxFileSize + 1);
    Prompter.Answers = {TModalResult::Yes};
    w.TryOpenFormUnit(unit);
    ASSERT_TRUE(w.HexViewer().Busy());
    ASSERT_TRUE(w.MemoFrame1->isVisible());
    // Pane 2 is split meanwhile, which shows pane 3.
    w.actSplitEditorExecute(2);
    ASSERT_TRUE(w.MemoFrame3->isVisible());
    WaitForHexView(w);
    // The conversion fails with one message. Pane 1 is hidden as a close would hide it, it is no
    // longer read-only, and Splitter2 goes with it, while Splitter3 stays between panes 2 and 3,
    // both on the unit.
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(w.MemoFrame1->isHidden());
    EXPECT_FALSE(w.MemoFrame1->TMSFMXMemo1->isReadOnly());
    EXPECT_TRUE(w.Splitter2->isHidden());
    EXPECT_TRUE(w.Splitter3->isVisible());
    EXPECT_EQ(w.MemoFrame3->FPredFileName, unit);
    EXPECT_EQ(w.MemoFrame2->FPredFileName, unit);
    // Pane 3 takes half of Layout2's width less 8, and the selected pane is one that is shown.
    EXPECT_DOUBLE_EQ(w.PaneWidth(w.MemoFrame3), w.Layout2->width() / 2.0 - 8);
    EXPECT_FALSE(w.SelectedFrame()->isHidden());
}

TEST_F(ViewsTest, TheExtractionFolderGoesWithTheWindow)
{
    TfrmMain &w = Start();
    const QString folder = w.ExtractFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Other users get no read, write or execute permission on the extraction folder.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), 0);
    // Destroying the window removes the folder together with anything in it.
    Window.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
