/*
 * Checks the plugin stack from the bottom up: the JSON reader and writer, the plugin list and its
 * file, the small Pascal script engine, and the runner that upper-cases an editor through a
 * script. It then checks the plugin edit dialog and the main window's plugin panel and options
 * page. The lower tests use the types directly in a temporary folder. The window tests start the
 * main window through MainWindowFixture and answer its dialogs and file pickers through the
 * prompter. A plugin file is a UTF-8 mark followed by Base64 lines of a JSON array of plugin
 * objects.
 */
#include "MainWindowFixture.h"

#include "JsonValue.h"
#include "ScriptEngine.h"
#include "uOptions.h"
#include "uPlugin.h"
#include "uPluginEdit.h"
#include "uPluginUtils.h"
#include "uScripts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

// ---------------------------------------------------------------------------------------------
// JSON

TEST(PluginJsonTest, ParsesWhatThePluginFileHolds)
{
    // One reader input and the string expected in its single-element array, written as UTF-16
    // literals so raw control characters can be put in directly.
    struct Case {
        const char16_t *Text;
        const char16_t *Value; // the string value of the array's only element; nullptr: refused
    };
    const Case cases[] = {
        {u"[\"a\nb\"]", u"a\nb"},           // raw line feed inside a string
        {u"[\"a\tb\u0001\"]", u"a\tb\u0001"}, // other raw control characters
        {u"[\"q\\\"q\"]", u"q\"q"},
        {u"[\"back\\\\slash\"]", u"back\\slash"},
        {u"[\"\\/\\b\\f\\n\\r\\t\\u00e9\"]", u"/\b\f\n\r\t\u00e9"},
        {u" [ \"x\" ] ", u"x"},
        {u"[\"bad \\q escape\"]", nullptr},
        {u"[\"bad \\u12 escape\"]", nullptr},
        {u"[\"\\u0041\\uFfFf\"]", u"A\uffff"},
        // Four hexadecimal digits and nothing else: no sign, prefix or blank.
        {u"[\"\\u0x41\"]", nullptr},
        {u"[\"\\u+041\"]", nullptr},
        {u"[\"\\u-041\"]", nullptr},
        {u"[\"\\u 041\"]", nullptr},
        {u"[\"\\u004 \"]", nullptr},
        {u"[\"unterminated]", nullptr},
        {u"[\"x\"] trailing", nullptr},
        {u"[\"x\",]", nullptr},
        {u"", nullptr},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        SCOPED_TRACE(text.toStdString());
        QString error;
        // A refusal must both return no value and fill the error text; each accepted case must
        // come back as a one-element array.
        const std::optional<TJSONValue> value = ParseJSON(text, &error);
        if (!c.Value) {
            EXPECT_FALSE(value);
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_TRUE(value) << error.toStdString();
        ASSERT_TRUE(value->IsArray());
        ASSERT_EQ(value->Items().size(), 1u);
        EXPECT_EQ(value->Items()[0].Text(), QString::fromUtf16(c.Value));
    }
}

TEST(PluginJsonTest, DeepNestingIsRefusedNotRecursedInto)
{
    // A hundred thousand opening brackets must give a nesting error rather than exhaust the stack,
    // while a hundred levels still parse, so the limit lies between the two.
    const QString deep = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    QString error;
    EXPECT_FALSE(ParseJSON(deep, &error));
    EXPECT_TRUE(error.contains("nesting"));
    const QString shallow = QString(100, QLatin1Char('[')) + QString(100, QLatin1Char(']'));
    EXPECT_TRUE(ParseJSON(shallow));
}

TEST(PluginJsonTest, WriterEscapesOnlyQuoteAndBackslash)
{
    TJSONValue object = TJSONValue::Object();
    object.AddPair("n\"ame", TJSONValue::String("a\"b\\c\nd\te"));
    TJSONValue array = TJSONValue::Array();
    array.Append(std::move(object));
    array.Append(TJSONValue::Number("12"));
    // The compact writer puts no blanks in and escapes only the quote and the backslash, leaving
    // the line feed and tab raw; the reader takes them back because it accepts raw control
    // characters.
    const QString text = ToCompactJSON(array);
    EXPECT_EQ(text, QString::fromUtf8("[{\"n\\\"ame\":\"a\\\"b\\\\c\nd\te\"},12]"));
    const std::optional<TJSONValue> back = ParseJSON(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Items()[0].Find("n\"ame")->Text(), "a\"b\\c\nd\te");
}

TEST(PluginJsonTest, ValidateReportsUnusableValues)
{
    // A default-constructed value is the JSON null.
    const TJSONValue null;
    const TJSONValue text = TJSONValue::String("x");
    const TJSONValue array = TJSONValue::Array();
    const TJSONValue object = TJSONValue::Object();
    const TJSONValue *out = nullptr;
    // Both validators return true for an unusable value: a null pointer, JSON null or the wrong
    // kind. For the object check, out stays null through all four of them.
    EXPECT_TRUE(ValidateJSONObject(nullptr, out));
    EXPECT_TRUE(ValidateJSONObject(&null, out));
    EXPECT_TRUE(ValidateJSONObject(&text, out));
    EXPECT_TRUE(ValidateJSONObject(&array, out));
    EXPECT_EQ(out, nullptr);
    // On a match the validator returns false and points out at the value it was given.
    EXPECT_FALSE(ValidateJSONObject(&object, out));
    EXPECT_EQ(out, &object);
    out = nullptr;
    EXPECT_TRUE(ValidateJSONArray(&object, out));
    EXPECT_TRUE(ValidateJSONArray(&null, out));
    EXPECT_FALSE(ValidateJSONArray(&array, out));
    EXPECT_EQ(out, &array);
}

// ---------------------------------------------------------------------------------------------
// Plugin model and file

QString DecodedJson(const QByteArray &fileBytes)
{
    // Skips the three-byte UTF-8 mark and decodes the Base64 lines into the JSON text; a failed
    // decode fails the calling test.
    bool ok = false;
    const QByteArray json = DecodeBase64Lines(QString::fromLatin1(fileBytes.mid(3)), ok);
    EXPECT_TRUE(ok);
    return QString::fromUtf8(json);
}

QByteArray FileBytes(const QString &path)
{
    // Reads a whole file for byte-for-byte comparisons; a file that cannot be opened fails the
    // test.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    // ASSERT in a void helper only returns from the helper, so the caller goes on after a failed
    // open.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A plugin file as the list writes it, around a JSON text.
QByteArray PluginFile(const QByteArray &json)
{
    QByteArray bytes("\xEF\xBB\xBF");
    // Each Base64 line, the last included, is followed by a line feed in Latin-1.
    for (const QString &line : EncodeBase64Lines(json).split('\n'))
        bytes += line.toLatin1() + '\n';
    return bytes;
}

std::unique_ptr<TPlugin> MakePlugin(const QString &name, int type = 0, const QString &path = {})
{
    // Builds a bare plugin with only name, kind and path set, ready for TPlugins::Add.
    auto plugin = std::make_unique<TPlugin>();
    plugin->FName = name;
    plugin->FType = type;
    plugin->FPath = path;
    return plugin;
}

QImage TestIcon(int size)
{
    // An opaque square picture whose colours vary with x and y, so a round trip that damaged
    // pixels would compare unequal.
    QImage icon(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            icon.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x ^ y) % 256, 255));
    return icon;
}

class PluginFileTest : public ::testing::Test {
protected:
    // A temporary folder that is removed with the fixture, so each test writes its lists into a
    // fresh folder.
    QTemporaryDir Dir;
    QString Path(const QString &name) const { return Dir.path() + '/' + name; }
};

TEST_F(PluginFileTest, AUrlPluginIsStoredWithItsBackslashesProtected)
{
    TPlugins plugins(Path("list.plugins"));
    // Kind 0 is the url kind in the editor's list.
    plugins.Add(MakePlugin("Site", 0, "C:\\tmp\\x"));
    ASSERT_TRUE(plugins.SaveToFile());

    const QByteArray bytes = FileBytes(Path("list.plugins"));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The stored JSON holds all five members, the kind as a decimal string, and each backslash of
    // the path as the token shown.
    EXPECT_EQ(DecodedJson(bytes),
              QStringLiteral("[{\"name\":\"Site\",\"type\":\"0\",\"path\":\"C:21*56_41tmp21*56_41x\",\"script\":\"\",\"icon\":\"\"}]"));

    TPlugins loaded(Path("list.plugins"));
    ASSERT_EQ(loaded.Count(), 1);
    const TPlugin &site = loaded.Item(0);
    EXPECT_EQ(site.FName, "Site");
    EXPECT_EQ(site.FType, 0);
    EXPECT_EQ(site.FPath, "C:\\tmp\\x");
    EXPECT_TRUE(site.FScript.isEmpty());
    EXPECT_TRUE(site.FIcon.isNull());
    // A read plugin has FIndex -1 and FChanged set, and the last plugin read becomes current.
    EXPECT_EQ(site.FIndex, -1);
    EXPECT_TRUE(site.FChanged);
    EXPECT_EQ(loaded.ItemIndex(), 0);
}

TEST_F(PluginFileTest, ScriptsIconsAndOddNamesSurviveAWriteAndARead)
{
    const QString script = QString::fromUtf8("begin\n  ShowMessage('Grüße, ☃');\nend.");
    const QString longScript = QString("x := 1;\n").repeated(200);
    TPlugins plugins(Path("list.plugins"));
    // The name carries non-ASCII letters, a backslash, quotes and a line feed, all of which must
    // survive the JSON and Base64 layers.
    auto first = MakePlugin("Ünïcode \\ name \"quoted\"\nsecond line", 1, "/tmp/s.pas");
    first->FScript = script;
    first->FIcon = TestIcon(40);
    plugins.Add(std::move(first));
    // The path holds a backslash followed by the token's own text, which reads back as a second
    // backslash.
    auto second = MakePlugin("Long", 1, "path\\21*56_41");
    second->FScript = longScript;
    plugins.Add(std::move(second));
    ASSERT_TRUE(plugins.SaveToFile());

    // Every line of the file is 76 characters but the last, each followed by a line feed, and
    // the long script's Base64 spans lines that stand raw inside its JSON string.
    const QByteArray bytes = FileBytes(Path("list.plugins"));
    // The split leaves an empty piece after the final line feed, so the loop's bound of two skips
    // that piece and the last text line, which may be shorter.
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.last().isEmpty());
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
    const QString json = DecodedJson(bytes);
    // The script member holds the script's own Base64 with its line feeds as they are, so the JSON
    // string spans lines.
    EXPECT_TRUE(json.contains(QStringLiteral("\",\"script\":\"") + EncodeBase64Lines(longScript.toUtf8()) + "\""));
    EXPECT_TRUE(EncodeBase64Lines(longScript.toUtf8()).contains('\n'));

    TPlugins loaded(Path("list.plugins"));
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Item(0).FName, "Ünïcode \\ name \"quoted\"\nsecond line");
    EXPECT_EQ(loaded.Item(0).FScript, script);
    EXPECT_EQ(loaded.Item(0).FType, 1);
    // The icon is compared after conversion to the format TestIcon uses, since the read picture
    // may come back in another format.
    EXPECT_EQ(loaded.Item(0).FIcon.convertToFormat(QImage::Format_ARGB32), TestIcon(40));
    EXPECT_EQ(loaded.Item(1).FScript, longScript);
    // Stored text that reads as the token is a backslash too.
    EXPECT_EQ(loaded.Item(1).FPath, "path\\\\");
    EXPECT_EQ(loaded.ItemIndex(), 1);
}

TEST_F(PluginFileTest, StoredValuesAreReadLeniently)
{
    // Kinds as numbers or decimal strings, the token in any case, members missing, elements
    // that are not objects.
    TPlugins plugins;
    // A number element and a null element each give an empty plugin of kind 0, missing members
    // stay empty, and a kind that is no number reads as 0. The token inside the path reads back as
    // a backslash between mixed-case letters.
    ASSERT_TRUE(plugins.LoadFromJson(EncodeBase64Lines(
        R"([1,{"name":"OnlyName"},{"name":"N","type":1,"path":"a21*56_41B21*56_41c"},{"type":"x"},null])")));
    ASSERT_EQ(plugins.Count(), 5);
    EXPECT_EQ(plugins.Item(0).FName, "");
    EXPECT_EQ(plugins.Item(0).FType, 0);
    EXPECT_EQ(plugins.Item(1).FName, "OnlyName");
    EXPECT_EQ(plugins.Item(1).FType, 0);
    EXPECT_EQ(plugins.Item(1).FPath, "");
    EXPECT_EQ(plugins.Item(2).FType, 1);
    EXPECT_EQ(plugins.Item(2).FPath, "a\\B\\c");
    EXPECT_EQ(plugins.Item(3).FType, 0);
    // Five elements were read, so the last, at index 4, is current.
    EXPECT_EQ(plugins.ItemIndex(), 4);
    // An icon that is Base64 but no picture is left out.
    ASSERT_TRUE(plugins.LoadFromJson(EncodeBase64Lines(R"([{"name":"I","icon":"AAAA"}])")));
    EXPECT_TRUE(plugins.Item(0).FIcon.isNull());
}

TEST_F(PluginFileTest, TextThatIsNoPluginListLeavesTheListAsItWas)
{
    struct Case {
        const char *What;
        QString Text;
        const char *Reason;
    };
    // Each failure names its reason in LoadError; a bad script in the second element is named as
    // plugin 2, counting from one.
    const Case cases[] = {
        {"an object", EncodeBase64Lines(R"({"name":"x"})"), "not a JSON array"},
        {"not Base64", QStringLiteral("@@@@"), "not Base64"},
        {"not UTF-8", EncodeBase64Lines("[\"\xff\xfe\"]"), "not UTF-8"},
        {"not JSON", EncodeBase64Lines("[{\"name\":"), "not JSON"},
        {"a damaged script", EncodeBase64Lines(R"([{"name":"a"},{"name":"b","script":"!!"}])"), "plugin 2"},
        {"a damaged icon", EncodeBase64Lines(R"([{"name":"c","icon":"***"}])"), "icon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TPlugins plugins;
        plugins.Add(MakePlugin("Kept"));
        int notified = 0;
        // Counts notifications so the test can check that a refused load raises none.
        plugins.FOnNotify = [&] { ++notified; };
        // A refused load must leave the one existing plugin in place, so a load either replaces
        // the whole list or changes nothing.
        EXPECT_FALSE(plugins.LoadFromJson(c.Text));
        EXPECT_TRUE(plugins.LoadError().contains(c.Reason)) << plugins.LoadError().toStdString();
        ASSERT_EQ(plugins.Count(), 1);
        EXPECT_EQ(plugins.Item(0).FName, "Kept");
        EXPECT_EQ(notified, 0);
    }
}

TEST_F(PluginFileTest, ADamagedFileIsReportedAndNeverWrittenOver)
{
    struct Case {
        const char *What;
        QByteArray Bytes;
        const char *Message;
    };
    // The cases are a JSON object, bytes that are not text, a list cut off in the middle and an
    // empty file; each message must name the file.
    const Case cases[] = {
        {"object", PluginFile(R"({"name":"x"})"), "does not hold a plugin list"},
        {"bytes that are not text", QByteArray("\x80\x81\xfe\x00\x01", 5), "is not text"},
        {"truncated", PluginFile(R"([{"name":"Lost"},{"na)"), "does not hold a plugin list"},
        {"empty", QByteArray(), "does not hold a plugin list"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const QString file = Path(QStringLiteral("damaged.plugins"));
        WriteBytes(file, c.Bytes);
        // At start-up the list has no file yet: it keeps the name but never writes over it.
        TPlugins plugins;
        try {
            // SetFileName reads the file at once and throws EPluginFileError on a damaged one.
            plugins.SetFileName(file);
            ADD_FAILURE() << "no error";
        } catch (const EPluginFileError &e) {
            EXPECT_TRUE(e.Message().contains(c.Message)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(file));
        }
        // The list stays empty but keeps the name, and CanWriteFile is false. A later save
        // therefore throws instead of writing, and the bytes on disk stay as they were.
        EXPECT_TRUE(plugins.GetIsEmpty());
        EXPECT_EQ(plugins.FileName(), file);
        EXPECT_FALSE(plugins.CanWriteFile());
        plugins.Add(MakePlugin("New"));
        EXPECT_THROW(plugins.SaveToFile(), EPluginFileError);
        EXPECT_EQ(FileBytes(file), c.Bytes);
    }
}

TEST_F(PluginFileTest, LoadingAnotherFile)
{
    // A list saved to a second file, for a later SetFileName to read.
    TPlugins other(Path("other.plugins"));
    other.Add(MakePlugin("Other"));
    ASSERT_TRUE(other.SaveToFile());
    WriteBytes(Path("junk.plugins"), "not a plugin list");

    TPlugins plugins(Path("mine.plugins"));
    plugins.Add(MakePlugin("Mine"));
    // A file that is no plugin list keeps the plugins and the list's own file.
    EXPECT_THROW(plugins.SetFileName(Path("junk.plugins")), EPluginFileError);
    EXPECT_EQ(plugins.FileName(), Path("mine.plugins"));
    ASSERT_EQ(plugins.Count(), 1);
    EXPECT_TRUE(plugins.CanWriteFile());
    // A plugin list replaces them, and the list writes to that file from then on.
    plugins.SetFileName(Path("other.plugins"));
    ASSERT_EQ(plugins.Count(), 1);
    EXPECT_EQ(plugins.Item(0).FName, "Other");
    plugins.Add(MakePlugin("Added"));
    ASSERT_TRUE(plugins.SaveToFile());
    // The second file holds both plugins, the list's first file was never made, and the junk file
    // is untouched.
    EXPECT_EQ(TPlugins(Path("other.plugins")).Count(), 2);
    EXPECT_FALSE(QFileInfo::exists(Path("mine.plugins")));
    EXPECT_EQ(FileBytes(Path("junk.plugins")), QByteArray("not a plugin list"));
    // The same name again is not read again.
    plugins.Add(MakePlugin("Unsaved"));
    plugins.SetFileName(Path("other.plugins"));
    EXPECT_EQ(plugins.Count(), 3);
}

TEST_F(PluginFileTest, WritingNeedsAFileNameAndAFolder)
{
    TPlugins none;
    none.Add(MakePlugin("x"));
    // A list with no file name cannot save.
    EXPECT_FALSE(none.SaveToFile());

    TPlugins nested(Path("a/b/c/list.plugins"));
    // Missing folders up to the file are made, even for an empty list.
    EXPECT_TRUE(nested.SaveToFile());
    EXPECT_TRUE(QFileInfo::exists(Path("a/b/c/list.plugins")));

    WriteBytes(Path("file"), "x");
    TPlugins blocked(Path("file/list.plugins"));
    blocked.Add(MakePlugin("x"));
    // A plain file where a folder is needed makes the save fail, and that file keeps its byte.
    EXPECT_FALSE(blocked.SaveToFile());
    EXPECT_EQ(FileBytes(Path("file")), QByteArray("x"));
}

TEST(PluginListTest, CurrentPluginFollowsAdditionsAndRemovals)
{
    TPlugins plugins;
    QList<int> changes;
    int notified = 0;
    // Records every index reported as current, to check which calls report a change.
    plugins.FOnChangeCurrent = [&](int index) { changes << index; };
    plugins.FOnNotify = [&] { ++notified; };
    EXPECT_TRUE(plugins.GetIsEmpty());
    EXPECT_EQ(plugins.GetCurrent(), nullptr);

    // Add returns the new index, makes the new plugin current and calls both callbacks once.
    EXPECT_EQ(plugins.Add(MakePlugin("a")), 0);
    EXPECT_EQ(plugins.Add(MakePlugin("b")), 1);
    EXPECT_EQ(plugins.Add(MakePlugin("c")), 2);
    EXPECT_EQ(changes, QList<int>({0, 1, 2}));
    EXPECT_EQ(notified, 3);

    plugins.SetCurrent(&plugins.Item(0));
    EXPECT_EQ(plugins.ItemIndex(), 0);
    plugins.SetItemIndex(0);
    // Between SetCurrent on item 0 and SetItemIndex(0), only one further change is reported.
    EXPECT_EQ(changes, QList<int>({0, 1, 2, 0}));
    // Removing item 0 of three leaves c, the last one, current at index 1.
    plugins.RemoveCurrent();
    EXPECT_EQ(plugins.Count(), 2);
    EXPECT_EQ(plugins.GetCurrent()->FName, "c");
    EXPECT_EQ(plugins.ItemIndex(), 1);

    const TPlugin stranger;
    // A plugin that is not in the list gives index -1; with no current plugin, RemoveCurrent
    // removes nothing, and an index out of range leaves no current plugin.
    plugins.SetCurrent(&stranger);
    EXPECT_EQ(plugins.ItemIndex(), -1);
    plugins.RemoveCurrent();
    EXPECT_EQ(plugins.Count(), 2);
    plugins.SetItemIndex(7);
    EXPECT_EQ(plugins.GetCurrent(), nullptr);

    plugins.SetItemIndex(0);
    plugins.RemoveCurrent();
    plugins.RemoveCurrent();
    EXPECT_TRUE(plugins.GetIsEmpty());
    EXPECT_EQ(plugins.ItemIndex(), -1);
    // Six notifications: three adds and three removals that took a plugin; the removal with no
    // current plugin added none.
    EXPECT_EQ(notified, 6);
}

// ---------------------------------------------------------------------------------------------
// Script engine

TEST(ScriptEngineTest, RunsAssignmentsOfVariablesCallsAndProperties)
{
    TScriptCompiler compiler;
    TScriptPascalLanguage language;
    // A module can only be added for a registered language, so the language is registered first.
    compiler.RegisterLanguage(language);
    compiler.AddModule("m", language.LanguageName());
    QString a = "abc";
    QString b;
    // Type names match regardless of case, as "String" and "string" show.
    compiler.RegisterVariable("A", "String", &a);
    compiler.RegisterVariable("B", "string", &b);
    // The heading's parameters become the callback's arguments in order, and the callback's return
    // value is the function's result.
    compiler.RegisterHeader("function Twice(const S: string; T: String): string;",
                            [](const std::vector<TScriptValue> &args) -> TScriptValue {
                                return std::get<QString>(args[0]) + std::get<QString>(args[1]);
                            });
    QObject holder;
    holder.setObjectName("first");
    QObject *object = &holder;
    // Obj is registered by the address of a QObject pointer, so the script reads through whatever
    // the pointer holds when it runs.
    compiler.RegisterClassType("TObj", QObject::staticMetaObject);
    compiler.RegisterVariable("Obj", "TObj", &object);
    // Nested begin and end, an empty statement and a last statement without a semicolon are all
    // accepted. Identifiers and property names match regardless of case, as TWICE and
    // obj.objectname show.
    for (const char *line : {"begin", "  b := TWICE(a, A);", "  begin Obj.ObjectName := b; end;", "  ;", "  a := obj.objectname", "end."})
        compiler.AddCode("m", line);
    TScriptInterpreter interpreter;
    ASSERT_TRUE(compiler.CompileProgram(interpreter)) << compiler.ErrorMessage(0).toStdString();
    // Compiling runs nothing, so B is still empty until Run.
    EXPECT_EQ(b, "");
    interpreter.Run();
    EXPECT_EQ(b, "abcabc");
    EXPECT_EQ(holder.objectName(), "abcabc");
    EXPECT_EQ(a, "abcabc");

    object = nullptr;
    try {
        interpreter.Run();
        ADD_FAILURE() << "no error";
    } catch (const EScriptError &e) {
        EXPECT_EQ(e.Message(), "Module \"m\", line 3, column 9: The object is nil");
    }
}

TEST(ScriptEngineTest, WhatLiesOutsideTheLanguageIsAClearCompileError)
{
    struct Case {
        const char *Code;
        const char *Error;
    };
    // Messages are checked as prefixes. The column points at the offending token: in "  S := Up(S,
    // S);", column 14 is the second S, the parameter too many.
    const Case cases[] = {
        {"begin\n  X := S;\nend.", "Module \"1\", line 2, column 3: Undeclared identifier \"X\""},
        {"begin\n  S := 'text';\nend.", "Module \"1\", line 2, column 8: Not supported: literal"},
        {"begin\n  if S = S then S := S;\nend.", "Module \"1\", line 2, column 3: Not supported: if statement"},
        {"begin\n  S := Up(S, S);\nend.", "Module \"1\", line 2, column 14: Too many actual parameters for \"Up\""},
        {"begin\n  S := Up;\nend.", "Module \"1\", line 2, column 8: Not enough actual parameters for \"Up\""},
        {"begin\n  S := S(S);\nend.", "Module \"1\", line 2, column 8: \"S\" is not a function"},
        {"begin\n  Up := S;\nend.", "Module \"1\", line 2, column 3: Cannot assign to the function \"Up\""},
        {"begin\n  S := O;\nend.", "Module \"1\", line 2, column 3: Incompatible types: \"String\" and \"TObj\""},
        {"begin\n  S := O.Nothing;\nend.", "Module \"1\", line 2, column 10: \"TObj\" has no property \"Nothing\""},
        {"begin\n  S := S.Length;\nend.", "Module \"1\", line 2, column 10: A string has no member \"Length\""},
        {"begin\n  S := S\nend", "Module \"1\", line 3, column 4: Syntax error: "},
        {"begin\n  S := S;", "Module \"1\", line 2, column 10: Syntax error: "},
        {"var I: Integer;\nbegin\nend.", "Module \"1\", line 1, column 1: Not supported: variables; a module holds only its main block"},
        {"", "Module \"1\", line 1, column 1: Syntax error: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code);
        TScriptCompiler compiler;
        TScriptPascalLanguage language;
        compiler.RegisterLanguage(language);
        compiler.AddModule("1", language.LanguageName());
        QString s;
        QObject *o = nullptr;
        compiler.RegisterVariable("S", "String", &s);
        compiler.RegisterClassType("TObj", QObject::staticMetaObject);
        compiler.RegisterVariable("O", "TObj", &o);
        compiler.RegisterHeader("function Up(const S: string): string;",
                                [](const std::vector<TScriptValue> &) -> TScriptValue { return QString(); });
        for (const QString &line : QString::fromUtf8(c.Code).split('\n'))
            compiler.AddCode("1", line);
        // A failed compile leaves the interpreter with no program, and running it then throws.
        TScriptInterpreter interpreter;
        EXPECT_FALSE(compiler.CompileProgram(interpreter));
        EXPECT_FALSE(interpreter.HasProgram());
        ASSERT_GE(compiler.ErrorCount(), 1);
        EXPECT_TRUE(compiler.ErrorMessage(0).startsWith(QString::fromUtf8(c.Error))) << compiler.ErrorMessage(0).toStdString();
        EXPECT_THROW(interpreter.Run(), EScriptError);
    }
}

TEST(ScriptEngineTest, RegistrationMistakesAreCompileErrors)
{
    TScriptCompiler compiler;
    TScriptPascalLanguage language;
    // A module whose language is not registered yet records an error; the same module added after
    // registration is accepted.
    compiler.AddModule("1", language.LanguageName()); // language not registered yet
    compiler.RegisterLanguage(language);
    compiler.AddModule("1", language.LanguageName());
    // Code added to a module that was never added records an error too.
    compiler.AddCode("2", "begin end.");
    QString s;
    compiler.RegisterVariable("S", "TNothing", &s);
    compiler.RegisterHeader("procedure P;", {});
    compiler.RegisterHeader("function F(var S: string): string;", {});
    compiler.RegisterHeader("function G(S: TNothing): string;", {});
    compiler.RegisterHeader("not a heading", {});
    compiler.AddCode("1", "begin end.");
    TScriptInterpreter interpreter;
    // After compiling, the errors begin with each registration mistake in call order; the one for
    // "not a heading" is checked only by its start.
    EXPECT_FALSE(compiler.CompileProgram(interpreter));
    const QStringList expected = {
        "The language \"Pascal\" of module \"1\" is not registered",
        "Unknown module \"2\"",
        "Unknown type \"TNothing\" of variable \"S\"",
        "Cannot register the heading \"procedure P;\": only functions are supported",
        "Cannot register the heading \"function F(var S: string): string;\": var parameters are not supported",
        "Cannot register the heading \"function G(S: TNothing): string;\": a parameter has no registered type",
    };
    ASSERT_GE(compiler.ErrorCount(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(compiler.ErrorMessage(i), expected[i]);
    EXPECT_TRUE(compiler.ErrorMessage(expected.size()).startsWith("Cannot register the heading \"not a heading\""));

    // Reset clears the recorded errors.
    compiler.Reset();
    EXPECT_EQ(compiler.ErrorCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The script runner

class ScriptRunnerTest : public ::testing::Test {
protected:
    // Collects the messages the runner shows.
    TTestPrompter Prompter;
    TCodeEditor Editor;
};

TEST_F(ScriptRunnerTest, UpperCasesTheAsciiLettersOfTheText)
{
    struct Case {
        QString Text;
        QString Expected;
    };
    // Only ASCII letters change: accented letters and ß stay as they are, and CRLF ends and empty
    // lines are kept.
    const Case cases[] = {
        {"a := b;", "A := B;"},
        {QString::fromUtf8("é ß ä z"), QString::fromUtf8("é ß ä Z")},
        {"one\r\ntwo\r\n", "ONE\r\nTWO\r\n"},
        {"x\n\ny", "X\n\nY"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        Editor.LoadText(c.Text);
        // The editor's line-end mode is set to match the text, so the text written back keeps its
        // line ends.
        if (c.Text.contains("\r\n"))
            Editor.setEolMode(QsciScintilla::EolWindows);
        else
            Editor.setEolMode(QsciScintilla::EolUnix);
        RunMemoUppercase(Editor, Prompter);
        EXPECT_EQ(Editor.Text(), c.Expected);
        EXPECT_TRUE(Prompter.Messages.isEmpty());
    }
    // One step of undo brings the text back.
    Editor.LoadText("undo me");
    RunMemoUppercase(Editor, Prompter);
    Editor.undo();
    EXPECT_EQ(Editor.Text(), "undo me");
}

TEST_F(ScriptRunnerTest, GetMemoTextEndsEveryLineWithALineFeed)
{
    Editor.LoadText("a\r\nb");
    // CRLF ends become line feeds, and a last line without an end gets one.
    EXPECT_EQ(GetMemoText(Editor), "a\nb\n");
    // The built-in script reads the text into MemoText and writes it back upper-cased through
    // Lines.Text.
    EXPECT_EQ(MemoUppercaseScript(), QStringList({"begin", "  MemoText := GetMemoText(Memo1);",
                                                  "  Memo1.Lines.Text := UpperCase(MemoText);", "end."}));
}

TEST_F(ScriptRunnerTest, CompileErrorsAreShownOneByOneAndChangeNothing)
{
    Editor.LoadText("keep me");
    // Each compile error is shown as its own message in source order, and nothing runs. Column 15
    // is where Nothing starts after "  MemoText := ".
    RunMemoScript(Editor, Prompter,
                  {"begin", "  MemoText := Nothing(Memo1);", "  Memo1.Lines.Count := UpperCase(MemoText);", "end."});
    EXPECT_EQ(Prompter.Messages,
              QStringList({"Module \"1\", line 2, column 15: Undeclared identifier \"Nothing\"",
                           "Module \"1\", line 3, column 15: \"TScriptLines\" has no property \"Count\""}));
    EXPECT_EQ(Editor.Text(), "keep me");
}

TEST_F(ScriptRunnerTest, ARunTimeFailureIsThrown)
{
    Editor.LoadText("read only");
    // Writing to a read-only editor fails on the script's third line, the write-back.
    Editor.setReadOnly(true);
    try {
        RunMemoUppercase(Editor, Prompter);
        ADD_FAILURE() << "no error";
    } catch (const EScriptError &e) {
        EXPECT_TRUE(e.Message().contains("line 3")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("read-only"));
    }
    // The failure leaves the text as it was.
    EXPECT_EQ(Editor.Text(), "read only");
}

// ---------------------------------------------------------------------------------------------
// The plugin editor

class PluginEditTest : public ::testing::Test {
protected:
    // Collects messages and supplies file-picker answers for the dialog.
    TTestPrompter Prompter;
    QTemporaryDir Dir;
};

TEST_F(PluginEditTest, TheKindShowsOrHidesTheScript)
{
    TfPluginEdit dialog(Prompter, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Edit plugin");
    // The two kinds are url at 0 and plugin at 1. The url kind hides the script controls and
    // leaves the path editable; the plugin kind shows them and makes the path read-only, with the
    // script button filling it.
    ASSERT_EQ(dialog.cbbTypes->count(), 2);
    EXPECT_EQ(dialog.cbbTypes->itemText(0), "url");
    EXPECT_EQ(dialog.cbbTypes->itemText(1), "plugin");
    EXPECT_EQ(dialog.cbbTypes->currentIndex(), 0);
    EXPECT_TRUE(dialog.btnAddScript->isHidden());
    EXPECT_TRUE(dialog.mmoScript->isHidden());
    EXPECT_FALSE(dialog.txtPath->isReadOnly());
    EXPECT_TRUE(dialog.mmoScript->isReadOnly());

    dialog.cbbTypes->setCurrentIndex(1);
    EXPECT_FALSE(dialog.btnAddScript->isHidden());
    EXPECT_FALSE(dialog.mmoScript->isHidden());
    EXPECT_TRUE(dialog.txtPath->isReadOnly());
    dialog.cbbTypes->setCurrentIndex(0);
    EXPECT_TRUE(dialog.btnAddScript->isHidden());
    EXPECT_FALSE(dialog.txtPath->isReadOnly());

    // Opened on a plugin of kind 1, the script shows at once.
    TPlugin plugin;
    plugin.FType = 1;
    plugin.FScript = "begin end.";
    TfPluginEdit other(Prompter, nullptr);
    // Loading a kind 1 plugin shows its script at once.
    other.LoadPLugin(&plugin);
    EXPECT_FALSE(other.btnAddScript->isHidden());
    EXPECT_FALSE(other.mmoScript->isHidden());
    EXPECT_EQ(other.mmoScript->toPlainText(), "begin end.");
    EXPECT_EQ(other.Plugin(), &plugin);
    // A null plugin leaves the one loaded before in place.
    other.LoadPLugin(nullptr);
    EXPECT_EQ(other.Plugin(), &plugin);
}

TEST_F(PluginEditTest, FilesFillThePathTheScriptAndTheIcon)
{
    const QString script = Dir.path() + "/s.pas";
    WriteBytes(script, QByteArray("\xEF\xBB\xBF") + "begin\n  // Grüße\nend.\n");
    const QString picture = Dir.path() + "/i.png";
    ASSERT_TRUE(TestIcon(16).save(picture));
    WriteBytes(Dir.path() + "/bad.png", "not a picture");
    WriteBytes(Dir.path() + "/bad.pas", QByteArray("\x80\x81", 2));

    TfPluginEdit dialog(Prompter, nullptr);
    dialog.cbbTypes->setCurrentIndex(1);
    // Three answers: a good script, a file that is not text, and an empty answer that is not
    // accepted.
    Prompter.FileAnswers = {{true, script, 1}, {true, Dir.path() + "/bad.pas", 1}, {}};
    dialog.btnAddScript->click();
    EXPECT_EQ(Prompter.FileRequests.back().Filter, "Scripts|*.pas");
    EXPECT_EQ(dialog.txtPath->text(), script);
    // The UTF-8 mark is dropped from the loaded script text.
    EXPECT_EQ(dialog.mmoScript->toPlainText(), QString::fromUtf8("begin\n  // Grüße\nend.\n"));
    // A file that is no text is reported and changes nothing; a cancelled pick neither.
    dialog.btnAddScript->click();
    EXPECT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages.back().contains("bad.pas"));
    dialog.btnAddScript->click();
    EXPECT_EQ(dialog.txtPath->text(), script);

    // A good picture and then a file that is no picture.
    Prompter.FileAnswers = {{true, picture, 1}, {true, Dir.path() + "/bad.png", 1}};
    dialog.btnLoadImage->click();
    EXPECT_EQ(Prompter.FileRequests.back().Filter, "Icons|*.png");
    EXPECT_EQ(dialog.Image().convertToFormat(QImage::Format_ARGB32), TestIcon(16));
    dialog.btnLoadImage->click();
    // The bad picture adds a second message and keeps the icon loaded before.
    EXPECT_EQ(Prompter.Messages.size(), 2);
    EXPECT_EQ(dialog.Image().convertToFormat(QImage::Format_ARGB32), TestIcon(16));
}

TEST_F(PluginEditTest, SaveWritesAllFieldsAndCancelOrEscapeNone)
{
    // Changes every field but the icon, so a rejected dialog can be checked for writing none back.
    const auto fill = [](TfPluginEdit &dialog) {
        dialog.txtName->setText("Changed");
        dialog.cbbTypes->setCurrentIndex(1);
        dialog.txtPath->setText("/new/path");
        dialog.mmoScript->setPlainText("new script");
    };
    for (const char *how : {"cancel", "escape"}) {
        SCOPED_TRACE(how);
        TPlugin plugin;
        plugin.FName = "Old";
        plugin.FPath = "http://old";
        TfPluginEdit dialog(Prompter, nullptr);
        dialog.LoadPLugin(&plugin);
        fill(dialog);
        if (QByteArray(how) == "cancel")
            dialog.btnCancel->click();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        // Whether rejected by Cancel or Escape, the dialog writes nothing back, so each field
        // keeps its loaded value.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(plugin.FName, "Old");
        EXPECT_EQ(plugin.FType, 0);
        EXPECT_EQ(plugin.FPath, "http://old");
        EXPECT_EQ(plugin.FScript, "");
    }
    TPlugin plugin;
    TfPluginEdit dialog(Prompter, nullptr);
    dialog.LoadPLugin(&plugin);
    fill(dialog);
    const QString picture = Dir.path() + "/i.png";
    ASSERT_TRUE(TestIcon(8).save(picture));
    Prompter.FileAnswers = {{true, picture, 1}};
    dialog.btnLoadImage->click();
    // Save writes every field back, the icon included.
    dialog.btnSave->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(plugin.FName, "Changed");
    EXPECT_EQ(plugin.FType, 1);
    EXPECT_EQ(plugin.FPath, "/new/path");
    EXPECT_EQ(plugin.FScript, "new script");
    EXPECT_EQ(plugin.FIcon.convertToFormat(QImage::Format_ARGB32), TestIcon(8));
}

// ---------------------------------------------------------------------------------------------
// The main window's plugin list

class PluginWindowTest : public MainWindowFixture {
protected:
    // The plugin file that a window started by the fixture reads and writes.
    QString PluginsPath() const { return UserFolder() + "filePlugins.plugins"; }

    // Runs the action with the plugin editor answered by the function when it shows.
    void WithEditor(QAction *action, const std::function<void(TfPluginEdit &)> &answer)
    {
        bool shown = false;
        // Answered from inside the editor's own event loop; when no editor shows, the answer
        // must not run later, after this scope is gone.
        QObject scope;
        // The zero timeout fires inside the editor's modal loop, where the editor is the visible
        // TfPluginEdit among the top-level widgets.
        QTimer::singleShot(0, &scope, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<TfPluginEdit *>(w); dialog && dialog->isVisible()) {
                    shown = true;
                    answer(*dialog);
                    return;
                }
        });
        action->trigger();
        // An action that showed no editor fails the test here.
        EXPECT_TRUE(shown);
    }

    void AddPlugin(TfrmMain &w, const QString &name)
    {
        // Adds a plugin through the add action by naming it and saving the editor.
        WithEditor(w.actAddPlugin, [&](TfPluginEdit &dialog) {
            dialog.txtName->setText(name);
            dialog.btnSave->click();
        });
    }

    // The item texts of a list widget in row order.
    static QStringList Names(const QListWidget &list)
    {
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names << list.item(i)->text();
        return names;
    }
};

TEST_F(PluginWindowTest, ThePanelAndItsCommands)
{
    TfrmMain &w = Start();
    EXPECT_TRUE(w.Plugins().GetIsEmpty());
    EXPECT_EQ(w.Plugins().FileName(), PluginsPath());
    EXPECT_TRUE(w.PluginsPanel->isHidden());
    EXPECT_TRUE(w.actTogglePluginBar->isEnabled());
    // With no plugins, the panel's menu bar holds one Preferences menu containing only the add
    // action.
    ASSERT_EQ(w.PluginsMenuBar->actions().size(), 1);
    EXPECT_EQ(w.PluginsMenuBar->actions()[0]->text(), "Preferences");
    EXPECT_EQ(w.PluginsMenuBar->actions()[0]->menu()->actions(), QList<QAction *>({w.actAddPlugin}));

    w.actTogglePluginBar->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(w.PluginsPanel->isVisible());
    // The shown panel is 192 pixels wide, sits at the top and keeps its right edge on the central
    // widget's right edge, also after a resize.
    EXPECT_EQ(w.PluginsPanel->width(), 192);
    EXPECT_EQ(w.PluginsPanel->geometry().right(), w.centralWidget()->width() - 1);
    EXPECT_EQ(w.PluginsPanel->y(), 0);
    w.resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(w.PluginsPanel->geometry().right(), w.centralWidget()->width() - 1);
    // A zoom step reaches the shown panel too.
    const double size = w.lvPlugins->font().pointSizeF();
    w.actZoomIn->trigger();
    QApplication::processEvents();
    EXPECT_NEAR(w.lvPlugins->font().pointSizeF(), size * w.ZoomScale(), 0.01);
    EXPECT_GT(w.ZoomScale(), 1.0);

    // A shown panel is shown again at the next start.
    ASSERT_TRUE(Close());
    TfrmMain &again = Restart();
    EXPECT_TRUE(again.PluginsPanel->isVisible());
    again.actTogglePluginBar->trigger();
    EXPECT_TRUE(again.PluginsPanel->isHidden());
}

TEST_F(PluginWindowTest, AddEditAndRemoveKeepBothListsInStep)
{
    TfrmMain &w = Start();
    QListWidget &panel = *w.lvPlugins;
    // The panel's list and the options page's list must always show the same plugins with the same
    // current row.
    QListWidget &page = *w.FrameOptions->lvPlugins;

    // Cancel and Escape add nothing.
    WithEditor(w.actAddPlugin, [](TfPluginEdit &dialog) {
        dialog.txtName->setText("Dropped");
        dialog.btnCancel->click();
    });
    WithEditor(w.actAddPlugin, [](TfPluginEdit &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_TRUE(w.Plugins().GetIsEmpty());

    AddPlugin(w, "First");
    AddPlugin(w, "Second");
    AddPlugin(w, "Third");
    EXPECT_EQ(Names(panel), QStringList({"First", "Second", "Third"}));
    EXPECT_EQ(Names(page), Names(panel));
    // Each added plugin becomes current in the model and in both lists, and Edit and Remove become
    // enabled.
    EXPECT_EQ(w.Plugins().ItemIndex(), 2);
    EXPECT_EQ(panel.currentRow(), 2);
    EXPECT_EQ(page.currentRow(), 2);
    EXPECT_TRUE(w.FrameOptions->btnEdit->isEnabled());
    EXPECT_TRUE(w.FrameOptions->btnRemove->isEnabled());

    // A click in either list makes that plugin current in both.
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, panel.visualItemRect(panel.item(0)).center());
    EXPECT_EQ(w.Plugins().ItemIndex(), 0);
    EXPECT_EQ(page.currentRow(), 0);
    // Choosing a row on the options page moves the panel's row too.
    page.setCurrentRow(1);
    EXPECT_EQ(w.Plugins().ItemIndex(), 1);
    EXPECT_EQ(panel.currentRow(), 1);

    WithEditor(w.actEditPlugin, [](TfPluginEdit &dialog) {
        // The editor opens on the current plugin, and a save renames it in both lists.
        EXPECT_EQ(dialog.txtName->text(), "Second");
        dialog.txtName->setText("Renamed");
        dialog.btnSave->click();
    });
    EXPECT_EQ(Names(panel), QStringList({"First", "Renamed", "Third"}));
    EXPECT_EQ(Names(page), Names(panel));
    EXPECT_EQ(panel.currentRow(), 1);

    // Removing the current plugin makes the last one current.
    w.FrameOptions->btnRemove->click();
    EXPECT_EQ(Names(panel), QStringList({"First", "Third"}));
    EXPECT_EQ(Names(page), Names(panel));
    EXPECT_EQ(w.Plugins().ItemIndex(), 1);
    EXPECT_EQ(panel.currentRow(), 1);
    EXPECT_EQ(page.currentRow(), 1);
    // Two more removals empty the list and disable Edit and Remove.
    w.actRemovePlugin->trigger();
    w.actRemovePlugin->trigger();
    EXPECT_TRUE(w.Plugins().GetIsEmpty());
    EXPECT_EQ(panel.count(), 0);
    EXPECT_EQ(page.count(), 0);
    EXPECT_FALSE(w.FrameOptions->btnEdit->isEnabled());
    EXPECT_FALSE(w.FrameOptions->btnRemove->isEnabled());

    // Edit with no plugin works on a new one that is thrown away.
    WithEditor(w.actEditPlugin, [](TfPluginEdit &dialog) {
        dialog.txtName->setText("Ghost");
        dialog.btnSave->click();
    });
    // Nothing is added and no message shows.
    EXPECT_TRUE(w.Plugins().GetIsEmpty());
    EXPECT_TRUE(Prompter.Messages.isEmpty());
}

TEST_F(PluginWindowTest, TheListIsKeptAcrossRunsAndSavedOnRequest)
{
    TfrmMain &w = Start();
    AddPlugin(w, "Kept");
    // Adding does not write the file; the Save action does.
    EXPECT_FALSE(QFileInfo::exists(PluginsPath()));
    w.actSavePlugin->trigger();
    ASSERT_TRUE(QFileInfo::exists(PluginsPath()));
    EXPECT_EQ(TPlugins(PluginsPath()).Count(), 1);

    AddPlugin(w, "Also kept");
    // The second plugin, added after the save, is there after a restart, so closing writes the
    // list; the last plugin read is current.
    TfrmMain &again = Restart();
    EXPECT_EQ(Names(*again.lvPlugins), QStringList({"Kept", "Also kept"}));
    EXPECT_EQ(again.Plugins().ItemIndex(), 1);
    EXPECT_EQ(again.lvPlugins->currentRow(), 1);
}

TEST_F(PluginWindowTest, LoadPluginSwitchesTheFileTheListIsWrittenTo)
{
    QTemporaryDir elsewhere;
    const QString other = elsewhere.path() + "/other.plugins";
    {
        // The list is saved and destroyed in its own scope before the window starts, so the window
        // reads the file itself.
        TPlugins list(other);
        list.Add(MakePlugin("From elsewhere"));
        ASSERT_TRUE(list.SaveToFile());
    }
    const QString junk = elsewhere.path() + "/junk.txt";
    WriteBytes(junk, "junk");

    TfrmMain &w = Start();
    AddPlugin(w, "Mine");
    // A file that is no plugin list shows one message naming it and keeps the window's plugins.
    Prompter.FileAnswers = {{true, junk, 1}};
    w.actLoadPlugin->trigger();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].contains("junk.txt"));
    EXPECT_EQ(Names(*w.lvPlugins), QStringList({"Mine"}));

    Prompter.FileAnswers = {{true, other, 1}};
    w.actLoadPlugin->trigger();
    // The load picker is given an empty filter.
    EXPECT_EQ(Prompter.FileRequests.back().Filter, "");
    EXPECT_EQ(Names(*w.lvPlugins), QStringList({"From elsewhere"}));
    AddPlugin(w, "Added");
    // Destroying the window writes the list to the loaded file. That file holds two plugins, none
    // was written to the user folder's file, and the junk file is unchanged.
    Window.reset();
    EXPECT_EQ(TPlugins(other).Count(), 2);
    EXPECT_FALSE(QFileInfo::exists(PluginsPath()));
    EXPECT_EQ(FileBytes(junk), QByteArray("junk"));
}

TEST_F(PluginWindowTest, ADamagedFileAtStartUpIsReportedAndKept)
{
    QDir().mkpath(UserFolder());
    // The script member is not Base64, so the whole file is refused.
    const QByteArray damaged = PluginFile(R"([{"name":"Precious","script":"not base64!"}])");
    WriteBytes(PluginsPath(), damaged);
    TfrmMain &w = Start();
    // One start-up message names the file and the script, and the list starts empty.
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].contains(PluginsPath()));
    EXPECT_TRUE(Prompter.Messages[0].contains("script"));
    EXPECT_TRUE(w.Plugins().GetIsEmpty());

    AddPlugin(w, "New");
    w.actSavePlugin->trigger();
    ASSERT_EQ(Prompter.Messages.size(), 2);
    // The save over the damaged file is refused with a message saying the plugins were not saved,
    // and closing leaves the bytes as they were.
    EXPECT_TRUE(Prompter.Messages[1].contains("not saved"));
    Window.reset();
    EXPECT_EQ(FileBytes(PluginsPath()), damaged);
}

// Plugins the close cannot write are told of, by the name of the file, and the window still
// closes; when the file holds the list already, or the list holds nothing, nothing is said.
TEST_F(PluginWindowTest, PluginsTheCloseCannotWriteAreToldOfAndTheCloseGoesOn)
{
    const QByteArray damaged = PluginFile(R"([{"name":"Precious","script":"not base64!"}])");
    // A readable file with one plugin and every member, for the rename, remove and unchanged
    // cases.
    const QByteArray one = PluginFile(R"([{"name":"One","type":"0","path":"","script":"","icon":""}])");
    using TStep = std::function<void(TfrmMain &)>;
    const TStep nothing = [](TfrmMain &) {};
    const TStep add = [this](TfrmMain &w) { AddPlugin(w, "New"); };
    const TStep rename = [this](TfrmMain &w) {
        WithEditor(w.actEditPlugin, [](TfPluginEdit &dialog) {
            dialog.txtName->setText("Renamed");
            dialog.btnSave->click();
        });
    };
    const TStep remove = [](TfrmMain &w) { w.actRemovePlugin->trigger(); };
    // A folder made at the file's path stops the file from being written.
    const TStep folderForFile = [this](TfrmMain &) {
        QFile::remove(PluginsPath());
        QDir().mkpath(PluginsPath());
    };
    // Removes the user folder and puts a plain file at a path under Documents, so the folder
    // cannot be made again.
    const TStep fileForFolder = [this](TfrmMain &) {
        QDir(UserFolder()).removeRecursively();
        WriteBytes(Home.path() + "/Documents/Quillborn", "x");
    };
    struct Case {
        const char *What;
        QByteArray AtStart; // the plugin file's bytes; none when empty
        TStep Change;       // what the user does with the list
        TStep Meanwhile;    // what then befalls the user's folder
        // Whether the close must give exactly one message about plugins.
        bool Told;
    };
    // Only a change the close cannot write is told of: an unchanged list, or an unread file with
    // nothing added, gives no message.
    const Case cases[] = {
        {"the file did not read, a plugin added", damaged, add, nothing, true},
        {"the file did not read, nothing added", damaged, nothing, nothing, false},
        {"a plugin added, a folder in the file's place", {}, add, folderForFile, true},
        {"a plugin added, a file in the folder's place", {}, add, fileForFolder, true},
        {"a plugin renamed, a folder in the file's place", one, rename, folderForFile, true},
        {"a plugin removed, a folder in the file's place", one, remove, folderForFile, true},
        {"nothing changed, a folder in the file's place", one, nothing, folderForFile, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts with no window and a user folder that holds only the chosen plugin
        // bytes, if any.
        Window.reset();
        QFile::remove(Home.path() + "/Documents/Quillborn");
        QDir(UserFolder()).removeRecursively();
        if (!c.AtStart.isEmpty()) {
            QDir().mkpath(UserFolder());
            WriteBytes(PluginsPath(), c.AtStart);
        }
        TfrmMain &w = Start();
        // Start-up messages, such as the damaged-file report, are cleared so that only the close's
        // messages count.
        Prompter.Messages.clear();
        c.Change(w);
        c.Meanwhile(w);

        EXPECT_TRUE(Close());
        // Only messages containing "plugin" count as about the plugins.
        const QStringList told = Prompter.Messages.filter("plugin");
        if (c.Told) {
            EXPECT_EQ(told.size(), 1) << Prompter.Messages.join('\n').toStdString();
            for (const QString &message : told) {
                EXPECT_TRUE(message.contains('"' + PluginsPath() + '"')) << message.toStdString();
                EXPECT_TRUE(message.contains("not saved")) << message.toStdString();
            }
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        }
        // Nothing more is said as the window goes, and a damaged file is never written over.
        const qsizetype said = Prompter.Messages.size();
        Window.reset();
        EXPECT_EQ(Prompter.Messages.size(), said);
        if (c.AtStart == damaged) {
            EXPECT_EQ(FileBytes(PluginsPath()), damaged);
        }
    }
}

TEST_F(PluginWindowTest, ADoubleClickUpperCasesTheCurrentPane)
{
    TfrmMain &w = Start();
    // The added plugin keeps the default kind; a double click on it upper-cases the current pane's
    // ASCII letters.
    AddPlugin(w, "url plugin");
    w.MemoFrame2->TMSFMXMemo1->LoadText(QString::fromUtf8("a := b; // é ß"));
    QListWidget &panel = *w.lvPlugins;
    w.actTogglePluginBar->trigger();
    QApplication::processEvents();
    // A double click is a click followed by the double-click event.
    const QPoint at = panel.visualItemRect(panel.item(0)).center();
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(panel.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w.MemoFrame2->TMSFMXMemo1->Text(), QString::fromUtf8("A := B; // é ß"));
    EXPECT_TRUE(Prompter.Messages.isEmpty());

    // A failure while the script runs is shown.
    w.MemoFrame2->TMSFMXMemo1->setReadOnly(true);
    // PluginOpen runs the current plugin directly; the read-only editor makes the script fail, and
    // the failure shows as one message naming it.
    w.PluginOpen();
    ASSERT_EQ(Prompter.Messages.size(), 1);
    EXPECT_TRUE(Prompter.Messages[0].contains("read-only"));
}

} // namespace
