#include "MemIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own QTemporaryDir, which is deleted with its contents when the fixture is
// destroyed. Names can therefore be reused across tests, while a name reused within one test
// overwrites the earlier file.
class MemIniFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;

    // Only builds the path and creates nothing, so it also serves for files that must not exist
    // yet.
    QString PathOf(const char *name) const { return Dir.filePath(QLatin1String(name)); }

    // Opening WriteOnly truncates, so a loop that reuses a name replaces the whole earlier
    // content. The QFile closes when it goes out of scope on return, so the bytes are on disk
    // before the caller loads them. An open failure is recorded and the test carries on.
    QString Write(const char *name, const QByteArray &bytes) const
    {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // After a recorded open failure, readAll gives an empty array, which the caller's comparison
    // then also reports.
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

// A file that does not exist is not a load error: nothing is read and every lookup returns its
// default.
TEST_F(MemIniFileTest, MissingFileReadsDefaults)
{
    TMemIniFile ini(PathOf("none.ini"));
    EXPECT_TRUE(ini.LoadError().isEmpty());
    EXPECT_EQ(ini.ReadString("A", "b", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("A", "b", 7), 7);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST_F(MemIniFileTest, SectionsAndKeysIgnoreCase)
{
    // "Left = 12 " has spaces around both key and value; the read of 12 below shows both are
    // trimmed.
    TMemIniFile ini(Write("a.ini", "[General]\nTabSize=8\n[position]\nLeft = 12 \n"));
    EXPECT_EQ(ini.ReadInteger("general", "TABSIZE", 4), 8);
    EXPECT_EQ(ini.ReadInteger("Position", "left", 0), 12);
    EXPECT_TRUE(ini.ValueExists("GENERAL", "tabsize"));
    // Keys belong to their own section, so Left under [position] is not seen under General.
    EXPECT_FALSE(ini.ValueExists("General", "Left"));
}

TEST_F(MemIniFileTest, TypedReadsFallBackToTheDefault)
{
    // One value text and the expected result of each of the three typed reads.
    struct Case {
        const char *Value;
        int Integer;
        bool Bool;
        double Float;
    };
    // Defaults: integer -1, Boolean true, float 2.5.
    const Case cases[] = {
        {"42", 42, true, 42.0},
        {"-16777216", -16777216, true, -16777216.0},
        {"0", 0, false, 0.0},
        {"1", 1, true, 1.0},
        {"$FFA9A9A9", -5658199, true, 2.5},
        {"0x10", 16, true, 2.5},
        {"abc", -1, true, 2.5},
        {"", -1, true, 2.5},
        {"12abc", -1, true, 2.5},
        {"99999999999", -1, true, 99999999999.0},
        {"true", -1, true, 2.5},
        {"False", -1, false, 2.5},
        {"50.5", -1, true, 50.5},
        {"50,5", -1, true, 50.5},
        {"nan", -1, true, 2.5},
        {"inf", -1, true, 2.5},
        {"$", -1, true, 2.5},
        {"$123456789", -1, true, 2.5},
    };
    // Each case rewrites t.ini and loads a fresh object, so no state carries over between cases.
    for (const Case &c : cases) {
        TMemIniFile ini(Write("t.ini", QByteArray("[S]\nK=") + c.Value + "\n"));
        SCOPED_TRACE(c.Value);
        // "$" and "0x" hex are accepted; "$FFA9A9A9" is taken as a 32-bit two's complement value,
        // giving -5658199. Nine hex digits, "99999999999", a lone "$", "12abc" and the empty
        // string do not fit or parse, so the default -1 comes back.
        EXPECT_EQ(ini.ReadInteger("S", "K", -1), c.Integer);
        // The default is true, so only the "0" and "False" rows prove parsing; every other row
        // gives true whether parsed or defaulted.
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.Bool);
        // "50,5" reads as 50.5 just like "50.5", and a value too large for int is still a valid
        // double. Hex, "nan", "inf" and words fall back to 2.5.
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "K", 2.5), c.Float);
    }
}

TEST_F(MemIniFileTest, WritesKeepFileOrderCommentsAndUnknownKeys)
{
    // The file has a comment before the first section, a blank line between sections, and a key
    // that no call writes.
    const QString path = Write("o.ini", "; kept comment\n[Zeta]\nb=1\na=2\n\n[Alpha]\nx=old\nunknown=keep me\n");
    TMemIniFile ini(path);
    // The section and key are matched ignoring case; the file keeps its own spelling "x" and only
    // the value changes.
    ini.WriteString("alpha", "X", "new");
    // A new key in an existing section goes after that section's last key.
    ini.WriteInteger("Zeta", "c", 3);
    // An unknown section is appended at the end, with its keys in write order.
    ini.WriteBool("Gamma", "On", true);
    ini.WriteBool("Gamma", "Off", false);
    ini.UpdateFile();
    // On output a blank line now separates the comment from [Zeta], the existing blank line before
    // [Alpha] stays, [Gamma] gets one too, and Booleans are written as 1 and 0.
    EXPECT_EQ(Read(path), "; kept comment\n\n[Zeta]\nb=1\na=2\nc=3\n\n[Alpha]\nx=new\nunknown=keep me\n\n"
                          "[Gamma]\nOn=1\nOff=0\n");
}

TEST_F(MemIniFileTest, RepeatedSectionsAndKeysReadTheFirst)
{
    // [s] repeats [S] ignoring case, and k appears twice in the first block.
    TMemIniFile ini(Write("d.ini", "[S]\nk=1\nk=2\n[T]\n[s]\nm=3\n"));
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
    // m comes from the later [s] block, so repeated blocks are read as one section.
    EXPECT_EQ(ini.ReadInteger("S", "m", 0), 3);
    // Each section is listed once, in its first spelling and in file order.
    EXPECT_EQ(ini.ReadSections(), QStringList({"S", "T"}));
    // Key names of all blocks are listed with duplicates, in file order.
    EXPECT_EQ(ini.ReadSection("s"), QStringList({"k", "k", "m"}));
}

TEST_F(MemIniFileTest, FloatsAndColoursRoundTrip)
{
    // The file does not exist yet; the first object creates it, and the block ends that object
    // before the reread.
    const QString path = PathOf("f.ini");
    {
        TMemIniFile ini(path);
        ini.WriteFloat("G", "Width", 50.0);
        ini.WriteFloat("G", "Third", 1.0 / 3.0);
        ini.WriteFloat("G", "Tenth", 0.1);
        ini.WriteSingle("G", "Single", 45.3f);
        // The cast stores the colour as a signed int, the same -5658199 that "$FFA9A9A9" reads as
        // above.
        ini.WriteInteger("C", "Dark", static_cast<int>(0xFFA9A9A9u));
        ini.UpdateFile();
    }
    const QByteArray text = Read(path);
    // Whole numbers lose the decimal point, 0.1 comes out in its shortest form, and the float
    // 45.3f is written as 45.3 rather than as its wider double expansion.
    EXPECT_TRUE(text.contains("Width=50\n"));
    EXPECT_TRUE(text.contains("Tenth=0.1\n"));
    EXPECT_TRUE(text.contains("Single=45.3\n"));
    EXPECT_TRUE(text.contains("Dark=-5658199\n"));
    TMemIniFile ini(path);
    // The text for 1/3 is not checked, but it must read back as the same double.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("G", "Third", 0), 1.0 / 3.0);
}

TEST_F(MemIniFileTest, NamesAndValuesThatCannotBeOneLineAreRefused)
{
    const QString path = Write("r.ini", "[S]\nk=v\n");
    TMemIniFile ini(path);
    // Refused are an empty section or key, "]" in a section, line breaks, "=" in a key, a key
    // starting with "[" or ";", and leading or trailing spaces, which reading would trim away.
    const std::pair<QString, QString> badNames[] = {
        {"", "k"}, {"A]B", "k"}, {"A\nB", "k"}, {"S", ""}, {"S", "a=b"}, {"S", "a\nb"},
        {"S", "[x"}, {"S", ";x"}, {" S", "k"}, {"S", "k "},
    };
    for (const auto &[section, key] : badNames)
        EXPECT_THROW(ini.WriteString(section, key, "v"), EIniFileError) << section.toStdString() << "/" << key.toStdString();
    // A value may hold neither LF nor CR.
    EXPECT_THROW(ini.WriteString("S", "k", "two\nlines"), EIniFileError);
    EXPECT_THROW(ini.WriteString("S", "k", "cr\r"), EIniFileError);
    // The refused writes leave no trace: the file written back is byte for byte the original.
    ini.UpdateFile();
    EXPECT_EQ(Read(path), "[S]\nk=v\n");
}

TEST_F(MemIniFileTest, AFailedUpdateLeavesTheOldFile)
{
    // The target is a folder, so the file cannot be replaced.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.ini"));
    // A folder in the file's place is a load error, yet reads still answer with defaults.
    TMemIniFile ini(PathOf("folder.ini"));
    EXPECT_FALSE(ini.LoadError().isEmpty());
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
    ini.WriteString("S", "k", "v");
    // Replacement fails with EIniFileError and the folder is left standing.
    EXPECT_THROW(ini.UpdateFile(), EIniFileError);
    EXPECT_TRUE(QFileInfo(PathOf("folder.ini")).isDir());

    // Parent folders are not created, so a path under missing folders fails on update.
    TMemIniFile nowhere(PathOf("missing/sub/x.ini"));
    nowhere.WriteString("S", "k", "v");
    EXPECT_THROW(nowhere.UpdateFile(), EIniFileError);
}

TEST_F(MemIniFileTest, EncodingsSurviveAWrite)
{
    // A UTF-8 mark, then a two-byte UTF-8 character as the value.
    const QString bom = Write("bom.ini", "\xEF\xBB\xBF[S]\nname=\xC3\xA4\n");
    TMemIniFile utf8(bom);
    EXPECT_EQ(utf8.ReadString("S", "name", ""), QString::fromUtf8("\xC3\xA4"));
    // The mark is kept, and the rewrite is byte-identical.
    utf8.UpdateFile();
    EXPECT_EQ(Read(bom), "\xEF\xBB\xBF[S]\nname=\xC3\xA4\n");

    // Bytes that are not UTF-8 are read as Latin-1 and written back as the same characters.
    const QString latin = Write("latin.ini", "[S]\nname=\xE4\n");
    TMemIniFile latin1(latin);
    EXPECT_EQ(latin1.ReadString("S", "name", ""), QString(QChar(0xE4)));

    // U+FEFF after the mark is text, not a second mark: it survives every write (UTF-16 is
    // written back as UTF-8).
    const QByteArray marked[] = {QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx=1\n"),
                                 QByteArray::fromHex("fffefffe78003d0031000a00")};
    // ToText shows one U+FEFF kept as text in both inputs, whichever encoding held it.
    for (const QByteArray &bytes : marked) {
        const QString path = Write("marked.ini", bytes);
        TMemIniFile ini(path);
        EXPECT_EQ(ini.ToText(), QString(QChar(0xFEFF)) + "x=1\n");
        // A second write checks that writing is stable: same bytes, and a reload gives the same
        // text.
        for (int write = 0; write < 2; ++write) {
            ini.UpdateFile();
            EXPECT_EQ(Read(path), "\xEF\xBB\xBF\xEF\xBB\xBFx=1\n");
            EXPECT_EQ(TMemIniFile(path).ToText(), ini.ToText());
        }
    }
}

TEST_F(MemIniFileTest, AFileThatIsNotTextIsKeptBesideBeforeItIsReplaced)
{
    // The table pairs close inputs, e.g. an escape character in UTF-8 text (no copy) against one
    // in 8-bit text (copy), and UTF-16 with its mark (no copy) against UTF-16 without it (copy).
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool Kept; // a copy is made before the file is written over
    };
    const Case cases[] = {
        {"random bytes", QByteArray::fromHex("8f00d2e31b9c07ff41fe5d0a13c8"), true},
        {"NUL characters in UTF-8", QByteArray("[S]\nk=v\0\0\n", 10), true},
        {"UTF-8 mark, then no UTF-8", "\xEF\xBB\xBF[S]\nk=\xFF\n", true},
        {"UTF-16 mark, cut inside a character", QByteArray::fromHex("fffe5b0053005d000a"), true},
        {"UTF-16 without its mark", QByteArray::fromHex("5b0053005d000a006b003d0076000a00"), true},
        {"8-bit text with an escape character", "[S]\nk=\xE9\x1b\n", true},
        {"UTF-8 with an escape character", "[S]\nk=a\x1b" "b\n", false},
        {"UTF-16 text with a form feed", QByteArray::fromHex("fffe5b0053005d000a006b003d000c000a00"), false},
        {"8-bit text", "[S]\nname=caf\xE9\n", false},
        {"UTF-8 with Windows line ends", "[S]\r\nk=v\tw\r\n", false},
        {"UTF-16 text", QByteArray::fromHex("fffe5b0053005d000a006b003d0076000a00"), false},
        {"empty", "", false},
    };
    // The leftover .bad from the previous case is removed, so Kept reflects only this case.
    for (const Case &c : cases) {
        const QString path = Write("case.ini", c.Bytes);
        QFile::remove(path + ".bad");
        TMemIniFile ini(path);
        // No case is a load error; the difference shows only when the file is replaced.
        EXPECT_TRUE(ini.LoadError().isEmpty()) << c.Name;
        ini.WriteString("Theme", "Index", "1");
        ini.UpdateFile();
        EXPECT_EQ(TMemIniFile(path).ReadString("Theme", "Index", ""), "1") << c.Name;
        // The copy exists only for kept cases and then holds the original bytes unchanged.
        EXPECT_EQ(QFileInfo::exists(path + ".bad"), c.Kept) << c.Name;
        if (c.Kept) {
            EXPECT_EQ(Read(path + ".bad").toHex(), c.Bytes.toHex()) << c.Name;
        }
        // The file now reads as text: later updates keep no second copy.
        ini.UpdateFile();
        TMemIniFile(path).UpdateFile();
        // Counts names containing "case.ini": the file plus its copy when kept, else the file
        // alone. Neither the second UpdateFile nor one from a fresh load adds another copy.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).filter("case.ini").size(), c.Kept ? 2 : 1) << c.Name;
    }
}

// What this class writes is text to it when read again: a folder name or a typed mask may hold
// any character but a line break, and such a value comes back with no copy kept of the file.
TEST_F(MemIniFileTest, ValuesWithControlCharactersComeBackAsWrittenAndTheFileStaysText)
{
    // One control-laden value, and whether the file starts with only a UTF-8 mark.
    struct Case {
        const char *Name;
        QString Value;
        bool Utf8Mark;
    };
    const Case cases[] = {
        {"escape in a folder name", QStringLiteral("/home/u/a\x1b[1mb"), false},
        {"form feed", QStringLiteral("a\fb"), false},
        {"vertical tab, bell and backspace", QStringLiteral("a\vb\a\b"), false},
        {"escape, written after a mark", QStringLiteral("\x1b"), true},
        {"next line and line separator", QString::fromUtf8("a\xC2\x85" "b\xE2\x80\xA8" "c"), false},
        {"replacement character and noncharacters", QString::fromUtf8("a\xEF\xBF\xBD" "b\xEF\xBF\xBE\xEF\xBF\xBF"), false},
    };
    for (const Case &c : cases) {
        // The file is empty or holds only the mark, so the two keys are its whole content.
        const QString path = Write("control.ini", c.Utf8Mark ? QByteArray("\xEF\xBB\xBF") : QByteArray());
        QFile::remove(path + ".bad");
        {
            TMemIniFile ini(path);
            ini.WriteString("S", "Other", "kept");
            ini.WriteString("S", "Path", c.Value);
            ini.UpdateFile();
        }
        TMemIniFile again(path);
        EXPECT_EQ(again.ReadString("S", "Path", "lost"), c.Value) << c.Name;
        // The neighbouring key still reads "kept", so the control characters did not break line
        // parsing.
        EXPECT_EQ(again.ReadString("S", "Other", "lost"), "kept") << c.Name;
        again.UpdateFile();
        // Saving again after loading these values makes no .bad copy: the file counts as text.
        EXPECT_FALSE(QFileInfo::exists(path + ".bad")) << c.Name;
        EXPECT_EQ(TMemIniFile(path).ReadString("S", "Path", "lost"), c.Value) << c.Name;
    }
}

TEST_F(MemIniFileTest, AnOlderCopyOfAFileThatWasNotTextIsNotWrittenOver)
{
    // Two different contents, neither of them text; the older one already sits in the .bad slot.
    const QByteArray older = QByteArray::fromHex("00ff00ff");
    const QByteArray newer = QByteArray::fromHex("01fe01fe");
    const QString path = Write("s.ini", newer);
    Write("s.ini.bad", older);
    TMemIniFile ini(path);
    ini.WriteString("S", "k", "v");
    // The existing .bad is not overwritten, and the new copy goes to .bad.1.
    ini.UpdateFile();
    EXPECT_EQ(TMemIniFile(path).ReadString("S", "k", ""), "v");
    EXPECT_EQ(Read(path + ".bad"), older);
    EXPECT_EQ(Read(path + ".bad.1"), newer);

    // With every name taken, the file is left as it was.
    const QString full = Write("full.ini", newer);
    Write("full.ini.bad", older);
    // With .bad already taken, this fills .bad.1 to .bad.99: 100 names in all.
    for (int i = 1; i <= 99; ++i)
        Write(QStringLiteral("full.ini.bad.%1").arg(i).toUtf8().constData(), older);
    TMemIniFile refused(full);
    refused.WriteString("S", "k", "v");
    // With no free name left, UpdateFile throws rather than write without a copy, and the file
    // keeps its bytes.
    EXPECT_THROW(refused.UpdateFile(), EIniFileError);
    EXPECT_EQ(Read(full), newer);
}

TEST_F(MemIniFileTest, LineEndsOfAnyKindAreRead)
{
    // CRLF in [A], a lone CR in [B], and a last line ending in CR.
    TMemIniFile ini(Write("crlf.ini", "[A]\r\nx=1\r\n[B]\ry=2\r"));
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
    EXPECT_EQ(ini.ReadInteger("B", "y", 0), 2);
}

TEST_F(MemIniFileTest, DeleteKeyAndEraseSection)
{
    TMemIniFile ini(Write("e.ini", "[A]\nx=1\ny=2\n[B]\nz=3\n"));
    // Both calls match their names ignoring case.
    ini.DeleteKey("a", "X");
    ini.EraseSection("b");
    // Erasing [B] removes its header and its keys, leaving no blank line behind.
    EXPECT_EQ(ini.ToText(), "[A]\ny=2\n");
    EXPECT_FALSE(ini.SectionExists("B"));
}

TEST_F(MemIniFileTest, KeysUnderAnEmptySectionHeaderStayThereThroughAWrite)
{
    struct Case {
        const char *Name;
        QByteArray Before;
        QByteArray After; // after writing A/x=2
    };
    const Case cases[] = {
        {"between sections", "[A]\nx=1\n[]\ny=2\n[B]\nz=3\n", "[A]\nx=2\n\n[]\ny=2\n\n[B]\nz=3\n"},
        {"after keys without a section", "top=0\n[]\ny=2\n[A]\nx=1\n", "top=0\n\n[]\ny=2\n\n[A]\nx=2\n"},
        {"twice", "[]\ny=2\n[A]\nx=1\n[ ]\nw=4\n", "[]\ny=2\nw=4\n\n[A]\nx=2\n"},
    };
    // A "[]" header starts its own section, so keys after it are not part of the [A] before it.
    // Keys above any header stay at the top, a blank line precedes each header on output, and "[
    // ]" is the same section as "[]", its keys written under the first one.
    for (const Case &c : cases) {
        const QString path = Write("empty.ini", c.Before);
        TMemIniFile ini(path);
        // y sits under the empty header, so [A] must not see it.
        EXPECT_FALSE(ini.ValueExists("A", "y")) << c.Name;
        ini.WriteInteger("A", "x", 2);
        ini.UpdateFile();
        EXPECT_EQ(Read(path), c.After) << c.Name;
        // And the file written reads the same again.
        TMemIniFile again(path);
        EXPECT_EQ(again.ToText(), ini.ToText()) << c.Name;
    }
}

TEST_F(MemIniFileTest, ManySectionsAndKeysAreFoundByNameIgnoringCase)
{
    QByteArray text;
    // Sections Section0 to Section4999, each with KeyN=N.
    for (int i = 0; i < 5000; ++i)
        text += "[Section" + QByteArray::number(i) + "]\nKey" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    // The same names again in lower case, each a repeat block with keyN=repeated and more=N.
    for (int i = 0; i < 5000; ++i)
        text += "[section" + QByteArray::number(i) + "]\nkey" + QByteArray::number(i) + "=repeated\nmore=" + QByteArray::number(i) + "\n";
    TMemIniFile ini(Write("many.ini", text));
    // The repeat blocks are counted once, so the total is 5000.
    EXPECT_EQ(ini.ReadSections().size(), 5000);
    for (int i : {0, 1, 2500, 4999}) {
        const QString section = QStringLiteral("SECTION%1").arg(i);
        // KeyN finds the first block's N, not "repeated", and More is found in the repeat block.
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("KEY%1").arg(i), -1), i);
        EXPECT_EQ(ini.ReadInteger(section, "More", -1), i);
    }
    // Erasing by name removes both blocks of section0.
    ini.EraseSection("section0");
    // Only the first match is deleted, so the repeat block's key1 then answers with "repeated".
    ini.DeleteKey("Section1", "key1");
    EXPECT_FALSE(ini.SectionExists("Section0"));
    EXPECT_EQ(ini.ReadString("Section1", "Key1", "def"), "repeated");
    EXPECT_EQ(ini.ReadInteger("Section4999", "Key4999", -1), 4999);
    ini.WriteString("Section4999", "New", "v");
    // The new key is listed after all keys of both blocks.
    EXPECT_EQ(ini.ReadSection("Section4999"), QStringList({"Key4999", "key4999", "more", "New"}));

    // One long section: repeated keys read the first, a deleted key gives way to the next.
    QByteArray longSection = "[Long]\n";
    // K0 to K49 each appear twice: the first Ki holds i and the second holds i+50.
    for (int i = 0; i < 100; ++i)
        longSection += "K" + QByteArray::number(i % 50) + "=" + QByteArray::number(i) + "\n";
    TMemIniFile big(Write("long.ini", longSection));
    EXPECT_EQ(big.ReadInteger("long", "k49", -1), 49);
    big.DeleteKey("LONG", "K3");
    // Deleting K3 removes the value 3, so the second K3, holding 53, answers.
    EXPECT_EQ(big.ReadInteger("Long", "K3", -1), 53);
    // This updates the remaining K3 in place instead of adding another.
    big.WriteInteger("Long", "k3", 7);
    big.WriteInteger("Long", "Fresh", 8);
    EXPECT_EQ(big.ReadInteger("Long", "K3", -1), 7);
    EXPECT_EQ(big.ReadInteger("Long", "FRESH", -1), 8);
    // 100 keys, minus the deleted one, plus Fresh, is 100, which confirms k3 replaced a value
    // rather than adding a key.
    EXPECT_EQ(big.ReadSection("Long").size(), 100);
}

TEST_F(MemIniFileTest, AFileThatCannotBeReplacedIsWrittenInPlaceOrLeftAsItWas)
{
    // No temporary file name can be made from a name this long.
    const QString longName = Write(QByteArray(250, 'n').append(".ini").constData(), "[S]\nk=old\n");
    TMemIniFile ini(longName);
    ini.WriteString("S", "k", "new");
    // The file cannot be replaced, so it is written in place and its content still updates.
    ini.UpdateFile();
    EXPECT_EQ(Read(longName), "[S]\nk=new\n");

    // Neither replaced nor overwritten, whoever runs the test: told, and the old bytes stay.
    const QString proc = QStringLiteral("/proc/version");
    // Where /proc/version is not a file, the test ends here with only the first part checked.
    if (!QFileInfo(proc).isFile())
        return;
    const QByteArray before = Read(proc);
    // Loading succeeds because the file is readable; only the write is expected to fail.
    TMemIniFile locked(proc);
    locked.WriteString("S", "k", "v");
    try {
        locked.UpdateFile();
        ADD_FAILURE() << "no error";
    } catch (const EIniFileError &e) {
        // The message begins with the quoted path, so callers can tell which file failed.
        EXPECT_TRUE(e.Message().startsWith("Cannot write \"/proc/version\"")) << e.what();
    }
    // The failed write left the file's bytes as they were.
    EXPECT_EQ(Read(proc), before);
}

} // namespace
