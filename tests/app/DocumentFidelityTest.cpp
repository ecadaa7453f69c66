#include "MainWindowFixture.h"

#include "WholeFileWriter.h"
#include "uFileTypeHelper.h"
#include "uWorkFiles.h"

#include <QAction>
#include <QLabel>
#include <QStringDecoder>
#include <QStringEncoder>
#include <string_view>
#include <unistd.h>

namespace {

// Documents come back from disk as they went: encodings, byte-order marks, line ends, and
// files that cannot be replaced through a temporary file beside them.
class DocumentFidelityTest : public MainWindowFixture {
protected:
    // Edits the pane without changing its text, so a save writes the text as it was loaded.
    static void TouchWithoutChange(TMemoFrame *frame)
    {
        Type(frame, "x");
        QTest::keyClick(frame->TMSFMXMemo1, Qt::Key_Backspace);
        QApplication::processEvents();
    }

    // A name so long that no temporary file name can be made from it in its folder.
    static QString LongName(const char *extension) { return QString(250, QLatin1Char('n')) + extension; }

    // True when the folder takes no new file from this process (it does for root).
    static bool RefusesNewFiles(const QString &folder)
    {
        QFile probe(folder + "/probe");
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }
};

TEST_F(DocumentFidelityTest, UnicodeLineEndsAreFoundInTheDecodedText)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        const char *Encoding;
        const char *LineEnd;
    };
    const Case cases[] = {
        {"le-crlf.txt", QByteArray::fromHex("fffe61000d000a0062000d000a00"), "UTF-16 LE", "CRLF"},
        {"be-crlf.txt", QByteArray::fromHex("feff0061000d000a0062000d000a"), "UTF-16 BE", "CRLF"},
        {"le-cr.txt", QByteArray::fromHex("fffe61000d006200"), "UTF-16 LE", "CR"},
        {"be-lf.txt", QByteArray::fromHex("feff0061000a0062"), "UTF-16 BE", "LF"},
        {"utf8-crlf.txt", QByteArray::fromHex("efbbbf610d0a62"), "UTF-8", "CRLF"},
    };
    for (const Case &c : cases) {
        const QString file = MakeFile(c.Name, c.Bytes);
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        ASSERT_EQ(f->FPredFileName, file) << c.Name;
        EXPECT_EQ(w.lbEncoding->text(), c.Encoding) << c.Name;
        EXPECT_EQ(w.lbCRLF->text(), c.LineEnd) << c.Name;
        EXPECT_EQ(GetFileLineEndStr(file), c.LineEnd) << c.Name;
        TouchWithoutChange(f);
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file).toHex(), c.Bytes.toHex()) << c.Name;
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << c.Name;
    }
}

TEST_F(DocumentFidelityTest, TextThatStartsWithTheMarkCharacterKeepsIt)
{
    // U+FEFF after the byte-order mark is text (a zero-width no-break space), not a second mark.
    struct Case {
        const char *Name;
        QByteArray Bytes;
        const char *Encoding;
    };
    const Case cases[] = {
        {"utf8.txt", QByteArray::fromHex("efbbbfefbbbf78"), "UTF-8"},
        {"le.txt", QByteArray::fromHex("fffefffe7800"), "UTF-16 LE"},
        {"be.txt", QByteArray::fromHex("fefffeff0078"), "UTF-16 BE"},
    };
    for (const Case &c : cases) {
        TDecodedText decoded;
        QString error;
        ASSERT_TRUE(DecodeDocument(c.Bytes, decoded, error)) << c.Name;
        EXPECT_EQ(decoded.Text, QString(QChar(0xFEFF)) + "x") << c.Name;
        EXPECT_EQ(decoded.Encoding, c.Encoding) << c.Name;

        const QString file = MakeFile(c.Name, c.Bytes);
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        ASSERT_EQ(f->FPredFileName, file) << c.Name;
        TouchWithoutChange(f);
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file).toHex(), c.Bytes.toHex()) << c.Name;
    }
}

TEST_F(DocumentFidelityTest, UnicodeTextCutInsideACharacterIsRefused)
{
    // A lone last byte of UTF-16 would be dropped without a word, and the save would lose it.
    struct Case {
        QByteArray Bytes;
        const char *Error;
    };
    const Case cases[] = {
        {QByteArray::fromHex("fffe61000a"), "The file is not valid UTF-16 LE text"},
        {QByteArray::fromHex("feff0061000a0a"), "The file is not valid UTF-16 BE text"},
        {QByteArray::fromHex("efbbbf61e2"), "The file is not valid UTF-8 text"},
    };
    for (const Case &c : cases) {
        TDecodedText decoded;
        QString error;
        EXPECT_FALSE(DecodeDocument(c.Bytes, decoded, error)) << c.Error;
        EXPECT_EQ(error, c.Error);
    }
    // Without a mark, bytes that end inside a UTF-8 sequence are 8-bit text, every byte kept.
    TDecodedText decoded;
    QString error;
    ASSERT_TRUE(DecodeDocument("caf\xE9", decoded, error));
    EXPECT_EQ(decoded.Encoding, "ISO-8859-1");
    EXPECT_EQ(decoded.Text, QString::fromLatin1("caf\xE9"));
}

// The bytes of UTF-16 code units behind their byte-order mark, packed by hand so that a
// surrogate without its partner can be written.
template <std::size_t N>
QByteArray Wide(const char16_t (&literal)[N], bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // Every unit of the literal but its closing zero, so a NUL inside it is text.
    for (const char16_t unit : std::u16string_view(literal, N - 1)) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// A file is either refused when it opens, with a word why, or every byte of it the user did not
// touch is written back as it was read: saved untouched it comes back whole, and with "X" typed
// at the end of its first line every other line keeps its bytes. The editor holds its text as
// UTF-8, which has no form for a surrogate without its partner: such a UTF-16 file is refused,
// as it would otherwise come back with "?" in its place.
TEST_F(DocumentFidelityTest, AFileIsRefusedOrItsUntouchedLinesAreSavedAsTheyWereRead)
{
    constexpr bool LE = false, BE = true;
    struct Case {
        const char *Name;
        QByteArray Bytes;
        const char *Error;   // the reason it is refused; nullptr when it opens
        QByteArray Edited;   // when it opens: the bytes saved after "X" ends its first line
    };
    const Case cases[] = {
        {"lone high surrogate, LE", Wide(u"one\r\ntwo\r\n\xD800x\r\nfour", LE),
         "The file is not valid UTF-16 LE text", {}},
        {"lone low surrogate, LE", Wide(u"one\n\xDC00\n", LE), "The file is not valid UTF-16 LE text", {}},
        {"lone high surrogate, BE", Wide(u"one\n\xD800x", BE), "The file is not valid UTF-16 BE text", {}},
        {"lone low surrogate, BE", Wide(u"one\n\xDFFF", BE), "The file is not valid UTF-16 BE text", {}},
        {"high surrogate last, LE", Wide(u"one\n\xDBFF", LE), "The file is not valid UTF-16 LE text", {}},
        {"high surrogate before a line end, BE", Wide(u"\xD83D\r\n\xDE00", BE),
         "The file is not valid UTF-16 BE text", {}},
        {"low before high, LE", Wide(u"one\n\xDE00\xD83D", LE), "The file is not valid UTF-16 LE text", {}},
        {"two high surrogates, BE", Wide(u"\xD83D\xD83D\xDE00", BE), "The file is not valid UTF-16 BE text", {}},
        {"odd length, LE", Wide(u"one\n", LE) + "x", "The file is not valid UTF-16 LE text", {}},
        {"encoded surrogate behind a UTF-8 mark", "\xEF\xBB\xBFone\n\xED\xA0\x80", "The file is not valid UTF-8 text",
         {}},
        {"overlong form behind a UTF-8 mark", "\xEF\xBB\xBFone\n\xC0\x80", "The file is not valid UTF-8 text", {}},
        {"no UTF-8 byte behind a UTF-8 mark", "\xEF\xBB\xBFone\n\xFF", "The file is not valid UTF-8 text", {}},

        {"surrogate pair, LE", Wide(u"one\r\n\xD83D\xDE00\r\nend", LE), nullptr,
         Wide(u"oneX\r\n\xD83D\xDE00\r\nend", LE)},
        {"surrogate pair, BE", Wide(u"\xDBFF\xDFFF\n\xD800\xDC00", BE), nullptr,
         Wide(u"\xDBFF\xDFFFX\n\xD800\xDC00", BE)},
        {"noncharacters, LE", Wide(u"\xFFFF\xFDD0\n\xFFFE", LE), nullptr, Wide(u"\xFFFF\xFDD0X\n\xFFFE", LE)},
        {"NUL and controls, BE", Wide(u"a\0b\x01\r\x7F\0", BE), nullptr, Wide(u"a\0b\x01X\r\x7F\0", BE)},
        {"mark only, LE", Wide(u"", LE), nullptr, Wide(u"X", LE)},
        {"UTF-8 behind its mark", "\xEF\xBB\xBF\xEF\xBF\xBF\r\n\xF4\x8F\xBF\xBF", nullptr,
         "\xEF\xBB\xBF\xEF\xBF\xBFX\r\n\xF4\x8F\xBF\xBF"},
        {"UTF-8 without a mark, NUL and controls", QByteArray("a\0\x01\r\n\x7F\0", 7), nullptr,
         QByteArray("a\0\x01X\r\n\x7F\0", 8)},
        {"encoded surrogate without a mark: 8-bit text", "one\n\xED\xA0\x80\n", nullptr, "oneX\n\xED\xA0\x80\n"},
        {"overlong form without a mark: 8-bit text", "one\r\xC0\x80\r", nullptr, "oneX\r\xC0\x80\r"},
        {"8-bit text, controls and all", QByteArray("\x80\x9F\0\xFF\r\n\xE9\x7F", 8), nullptr,
         QByteArray("\x80\x9F\0\xFFX\r\n\xE9\x7F", 9)},
        {"mixed line ends", "one\rtwo\r\nthree\nfour", nullptr, "oneX\rtwo\r\nthree\nfour"},
    };
    int number = 0;
    for (const Case &c : cases) {
        const QString file = MakeFile(QStringLiteral("case%1.txt").arg(++number), c.Bytes);
        Prompter.Messages.clear();
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        if (c.Error) {
            EXPECT_EQ(Prompter.Messages.join('\n').toStdString(), std::string("Error: Open file: ") + c.Error)
                << c.Name;
            EXPECT_NE(f->FPredFileName.toStdString(), file.toStdString()) << c.Name;
            EXPECT_EQ(ReadFile(file).toHex().toStdString(), c.Bytes.toHex().toStdString()) << c.Name;
            continue;
        }
        ASSERT_TRUE(Prompter.Messages.isEmpty()) << c.Name << ": " << Prompter.Messages.join('\n').toStdString();
        ASSERT_EQ(f->FPredFileName, file) << c.Name;
        TouchWithoutChange(f);
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file).toHex().toStdString(), c.Bytes.toHex().toStdString()) << c.Name << ", saved untouched";
        f->TMSFMXMemo1->SetCaret(static_cast<int>(f->TMSFMXMemo1->Line(0).size()), 0);
        Type(f, "X");
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file).toHex().toStdString(), c.Edited.toHex().toStdString())
            << c.Name << ", saved with its first line edited";
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << c.Name << ": " << Prompter.Messages.join('\n').toStdString();
    }
}

// Text is UTF-8 exactly when Qt's decoder takes every byte of it and encodes the text back to
// them; else, without a mark, it is 8-bit text, and behind a UTF-8 mark it is refused. Every
// lead byte is tried before every second byte and a continuation byte or none at each end of
// the third and fourth, whole and cut short.
TEST(DocumentEncodingTest, TextIsUtf8ExactlyWhenQtsDecoderTakesItWhole)
{
    const auto decoderTakes = [](const QByteArray &bytes) {
        constexpr auto Flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
        QStringDecoder decoder(QStringConverter::Utf8, Flags);
        const QString text = decoder.decode(bytes);
        return !decoder.hasError() && QByteArray(QStringEncoder(QStringConverter::Utf8, Flags).encode(text)) == bytes;
    };
    const char laterBytes[] = {'\x7F', '\x80', '\xBF', '\xC0'};
    QStringList mismatches;
    const auto check = [&](const QByteArray &bytes) {
        const bool utf8 = decoderTakes(bytes);
        TDecodedText plain, marked;
        QString error;
        const bool plainRead = DecodeDocument("x" + bytes, plain, error);
        const bool markedRead = DecodeDocument("\xEF\xBB\xBFx" + bytes, marked, error);
        const bool agrees = plainRead && plain.Encoding == (utf8 ? "default" : Latin8BitEncoding) &&
                            plain.Text == (utf8 ? "x" + QString::fromUtf8(bytes) : QString::fromLatin1("x" + bytes)) &&
                            markedRead == utf8 && IsUtf8Text(bytes) == utf8;
        if (!agrees && mismatches.size() < 10)
            mismatches << QString::fromLatin1(bytes.toHex(' '));
    };
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        check(QByteArray(1, static_cast<char>(lead)));
        for (int second = 0; second <= 0xFF; ++second) {
            const QByteArray two{static_cast<char>(lead), static_cast<char>(second)};
            check(two);
            for (const char third : laterBytes) {
                check(two + third);
                for (const char fourth : laterBytes)
                    check(two + third + fourth);
            }
        }
    }
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join(", ").toStdString();
}

TEST_F(DocumentFidelityTest, EightBitTextOpensAndSavesByteForByte)
{
    // Not UTF-8, no byte-order mark: the bytes of an older Pascal source.
    const QByteArray bytes("{ caf\xE9 \xA9 1999 }\r\nbegin\r\n  S := '\x80\x9F\xFF';\r\nend.\r\n");
    const QString file = MakeFile("legacy.pas", bytes);
    TfrmMain &w = Start({file});
    TMemoFrame *f = w.MemoFrame2;
    ASSERT_TRUE(Prompter.Messages.isEmpty()) << Prompter.Messages.join('\n').toStdString();
    ASSERT_EQ(f->FPredFileName, file);
    EXPECT_EQ(f->TMSFMXMemo1->Text(), QString::fromLatin1(bytes));
    EXPECT_EQ(w.lbEncoding->text(), "ISO-8859-1");
    EXPECT_EQ(w.lbCRLF->text(), "CRLF");

    TouchWithoutChange(f);
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(file).toHex(), bytes.toHex());

    // Typed text in the file's own encoding is written in it.
    f->TMSFMXMemo1->insert(QString::fromLatin1("\xE4"));
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(file).toHex(), (QByteArray("\xE4") + bytes).toHex());
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // A character the encoding has no byte for is refused, not written as "?", unless the
    // document becomes UTF-8.
    f->TMSFMXMemo1->insert(QString::fromUtf8("\xE2\x82\xAC"));
    Prompter.Answers = {TModalResult::No};
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(file).toHex(), (QByteArray("\xE4") + bytes).toHex());
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].contains("ISO-8859-1")) << Prompter.Messages[0].toStdString();
    EXPECT_TRUE(f->FMemoChanged);
}

// An 8-bit document that gains a character its encoding cannot hold can still be saved, as
// UTF-8, by Save, Save As and the save of a working file; No writes nothing and tells why.
TEST_F(DocumentFidelityTest, EightBitTextWithACharacterItCannotHoldIsSavedAsUtf8WhenAsked)
{
    const QByteArray latin("caf\xE9\n");
    const QString euro = QString::fromUtf8("\xE2\x82\xAC");
    const QByteArray utf8 = (euro + QString::fromLatin1(latin)).toUtf8();
    const QString question = "The text holds characters that ISO-8859-1 cannot store. Save as UTF-8?";
    enum class TWay { Save, SaveAs, WorkingFile };
    for (const TWay way : {TWay::Save, TWay::SaveAs, TWay::WorkingFile}) {
        const int n = static_cast<int>(way);
        const QString file = MakeFile("latin.txt", latin);
        const QString other = MakeFile("other.txt", "o\n");
        QFile::remove(Home.path() + "/copy.txt");
        TfrmMain &w = Restart({file});
        TMemoFrame *f = w.MemoFrame2;
        ASSERT_EQ(f->FEncoding, "ISO-8859-1");
        f->TMSFMXMemo1->insert(euro);
        QApplication::processEvents();
        const QString target = way == TWay::SaveAs ? Home.path() + "/copy.txt" : file;
        const auto save = [&] {
            Prompter.FileAnswers = {{true, target, 1}};
            switch (way) {
            case TWay::Save: w.actSaveFileExecute(); break;
            case TWay::SaveAs: w.actSaveAsExecute(); break;
            case TWay::WorkingFile: w.SaveWorkFile(*w.WorkFiles().WorkItemByFileName(file)); break;
            }
        };
        if (way == TWay::WorkingFile)
            w.LoadFrameFromFile(other, f, 0, false);

        Prompter.Answers = {TModalResult::No};
        save();
        EXPECT_EQ(Prompter.Questions, QStringList({question})) << n;
        ASSERT_EQ(Prompter.Messages.size(), 1) << n;
        EXPECT_TRUE(Prompter.Messages[0].startsWith("Error: Save file: ")) << n;
        EXPECT_EQ(ReadFile(file), latin) << n;
        EXPECT_FALSE(QFileInfo::exists(Home.path() + "/copy.txt")) << n;

        Prompter.Answers = {TModalResult::Yes};
        save();
        EXPECT_EQ(Prompter.Questions.size(), 2) << n;
        EXPECT_EQ(Prompter.Messages.size(), 1) << n;
        EXPECT_EQ(ReadFile(target).toHex(), utf8.toHex()) << n;
        if (way == TWay::WorkingFile) {
            EXPECT_FALSE(w.WorkFiles().WorkItemByFileName(file)->Modified());
            // Taken back, the document is UTF-8 like the file.
            w.LoadFrameFromFile(file, f, 0, false);
        }
        EXPECT_FALSE(f->FMemoChanged) << n;
        EXPECT_EQ(f->FEncoding, "default") << n;
        EXPECT_EQ(w.lbEncoding->text(), "default") << n;
        Prompter.Questions.clear();
        Prompter.Messages.clear();
    }
}

TEST_F(DocumentFidelityTest, ANewDocumentIsUtf8WhateverThePaneShowedBefore)
{
    const QString before = MakeFile("be.txt", QByteArray::fromHex("feff0061000d000a0062"));
    TfrmMain &w = Start({before});
    TMemoFrame *f = w.MemoFrame2;
    ASSERT_EQ(w.lbEncoding->text(), "UTF-16 BE");
    w.actNewFileExecute();
    EXPECT_EQ(w.lbEncoding->text(), "default");
    Type(f, "new");
    QTest::keyClick(f->TMSFMXMemo1, Qt::Key_Return);
    Type(f, "text");
    const QString target = Home.path() + "/new.txt";
    Prompter.FileAnswers = {{true, target, 18}};
    ASSERT_TRUE(w.SaveAs(f));
    EXPECT_EQ(ReadFile(target), "new\ntext");
}

TEST_F(DocumentFidelityTest, AParkedDocumentKeepsItsOwnEncoding)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        QByteArray Saved; // after typing "x" at the start
    };
    const Case cases[] = {
        // Two bytes: too short for the file's encoding to be sniffed again from disk.
        {"bom-only.txt", QByteArray::fromHex("fffe"), QByteArray::fromHex("fffe7800")},
        {"be-crlf.txt", QByteArray::fromHex("feff0061000d000a0062"), QByteArray::fromHex("feff00780061000d000a0062")},
        {"latin.txt", QByteArray("caf\xE9\r\n"), QByteArray("xcaf\xE9\r\n")},
    };
    for (const Case &c : cases) {
        const QString file = MakeFile(c.Name, c.Bytes);
        TfrmMain &w = Restart();
        TMemoFrame *f = w.MemoFrame2;
        w.MarkForWorkFiles();
        w.LoadFrameFromFile(file, f, 0, false);
        ASSERT_NE(w.WorkFiles().WorkItemByFileName(file), nullptr) << c.Name;
        f->TMSFMXMemo1->SetCaret(0, 0);
        Type(f, "x");
        w.actNewFileExecute();
        ASSERT_NE(f->FPredFileName, file) << c.Name;
        EXPECT_EQ(w.lbEncoding->text(), "default") << c.Name;

        w.LoadFrameFromFile(file, f, 0, false);
        ASSERT_EQ(f->FPredFileName, file) << c.Name;
        EXPECT_TRUE(f->FMemoChanged) << c.Name;
        w.actSaveFileExecute();
        EXPECT_EQ(ReadFile(file).toHex(), c.Saved.toHex()) << c.Name;
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << c.Name;
    }
}

TEST_F(DocumentFidelityTest, AnEntryNeverParkedTakesTheEncodingOfItsFile)
{
    const QByteArray bytes("caf\xE9\r\n");
    const QString file = MakeFile("listed.txt", bytes);
    TfrmMain &w = Start();
    w.WorkFiles().AddToWorkList(file, TFileType::ftScript, 2);
    w.WorkFiles().WorkItemByFileName(file)->FStream = QString::fromLatin1(bytes);
    w.LoadFrameFromFile(file, w.MemoFrame2, 0, false);
    ASSERT_EQ(w.MemoFrame2->FPredFileName, file);
    EXPECT_EQ(w.lbEncoding->text(), "ISO-8859-1");
    EXPECT_EQ(w.lbCRLF->text(), "CRLF");
    TouchWithoutChange(w.MemoFrame2);
    w.actSaveFileExecute();
    EXPECT_EQ(ReadFile(file).toHex(), bytes.toHex());
}

TEST_F(DocumentFidelityTest, AFileThatCannotBeReplacedIsWrittenInPlace)
{
    struct Case {
        const char *Name;
        QString Folder;
        QString File;
    };
    const QString readOnly = Home.path() + "/ro";
    QDir().mkpath(readOnly);
    const QString lockedFile = MakeFile("ro/a.txt", "one\ntwo\n");
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    std::vector<Case> cases = {{"name too long for a temporary name", Home.path(), MakeFile(LongName(".txt"), "one\ntwo\n")}};
    if (RefusesNewFiles(readOnly))
        cases.push_back({"read-only folder", readOnly, lockedFile});
    for (const Case &c : cases) {
        const QFileDevice::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        const QFileDevice::Permissions modeBits = permissions | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                  | QFile::WriteOther | QFile::ExeOther | QFile::ExeOwner;
        QFile::setPermissions(c.File, permissions);
        TfrmMain &w = Restart({c.File});
        TMemoFrame *f = w.MemoFrame2;
        ASSERT_EQ(f->FPredFileName, c.File) << c.Name;
        Type(f, "zero ");
        w.actSaveFileExecute();
        EXPECT_TRUE(Prompter.Messages.isEmpty()) << c.Name << ": " << Prompter.Messages.join('\n').toStdString();
        EXPECT_EQ(ReadFile(c.File), "zero one\ntwo\n") << c.Name;
        EXPECT_FALSE(f->FMemoChanged) << c.Name;
        EXPECT_EQ(QFile::permissions(c.File) & modeBits, permissions) << c.Name;
        // Nothing is left beside it.
        EXPECT_EQ(QDir(c.Folder).entryList(QDir::Files | QDir::Hidden).filter(QFileInfo(c.File).fileName()).size(), 1)
            << c.Name;
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(DocumentFidelityTest, WholeFileWriterTellsEveryFailureAndKeepsTheOldBytes)
{
    const QString longName = MakeFile(LongName(".ini"), "old old old");
    struct Case {
        const char *Name;
        QString File;
        QByteArray Bytes;
        bool Ok;
        QByteArray After; // what the file holds afterwards
    };
    const Case cases[] = {
        {"new file", Home.path() + "/new.txt", "new", true, "new"},
        {"in place, shorter", longName, "new", true, "new"},
        {"in place, longer", longName, "new text, longer than the old", true, "new text, longer than the old"},
        {"in place, empty", longName, "", true, ""},
        {"folder missing", Home.path() + "/none/x.txt", "x", false, {}},
        {"a folder", Home.path(), "x", false, {}},
    };
    for (const Case &c : cases) {
        QString reason;
        EXPECT_EQ(WriteWholeFile(c.File, c.Bytes, reason), c.Ok) << c.Name;
        EXPECT_EQ(reason.isEmpty(), c.Ok) << c.Name << ": " << reason.toStdString();
        if (c.Ok) {
            EXPECT_EQ(ReadFile(c.File), c.After) << c.Name;
        }
    }

    // A file that takes no bytes at all, in a folder that takes no new file, whoever runs it.
    const QString proc = QStringLiteral("/proc/version");
    if (QFileInfo(proc).isFile()) {
        const QByteArray before = ReadFile(proc);
        QString reason;
        EXPECT_FALSE(WriteWholeFile(proc, "x", reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(ReadFile(proc), before);
    }
}

} // namespace
