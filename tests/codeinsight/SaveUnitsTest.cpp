// SaveUnits, as the window's close calls it: every listed unit ends up in its cache file, but a
// file that holds its unit as it is already (this run wrote or read it, and nothing replaced it
// since) is not written again, so that a large unit nobody changed costs the close nothing; and a
// file that another process sharing the cache wrote after this run last read or wrote it is newer
// than anything this run holds, so it stays.

#include "EngineFixture.h"
#include "FileSizeLimit.h"

#include "PasParser.SyntaxTree.h"
#include "uSerializerJSON.h"

using namespace ci;
using namespace citest;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFoo = "unit Foo; interface type TThing = class public Size: Integer; end; "
                                  "var Thing: TThing; implementation end.";

// How the unit Foo came into the engine, and what happened to its cache file afterwards.
enum class Came {
    ParsedText,
    DocumentsText,
    ParsedSource,
    ReadFromItsFile,
    LoadedWithTheCache,
    ReadFromAFileOfAnotherForm, // the same unit, written with blanks the writer does not put
    ReadThroughALink,           // the cache file is a link to a file that holds the unit
    ParsedOverAFileItFailedToWrite, // an earlier run's file stood; the parse could not replace it
};
enum class Since { Nothing, AnotherProcessWrote, Removed, AnotherUnitListed, SerializerChanged, PlatformChanged };

class SaveUnits : public EngineFixture {
protected:
    // The unit's cache file as the engine names it now.
    std::string FooFile() const
    {
        if (engine->SerializerType() == TSerializerType::stJSON)
            return TSerializerJSON().CacheFileName(engine->GetPath("Cache"), "Foo");
        return TSerializerJDO().CacheFileName(engine->GetPath("Cache"), "Foo");
    }

    std::string Marshalled(const TUnit &unit) const
    {
        if (engine->SerializerType() == TSerializerType::stJSON)
            return TSerializerJSON().Marshal(unit);
        return TSerializerJDO().Marshal(unit);
    }

    void Bring(Came came)
    {
        bool parsed = true;
        switch (came) {
        case Came::ParsedText: parsed = ParseCurrent(kFoo); break;
        case Came::DocumentsText:
            pas::RunWithLargeStack([&] { parsed = engine->ParseFromText(kFoo, true, {}, "a"); });
            break;
        case Came::ParsedOverAFileItFailedToWrite: {
            {
                const std::unique_ptr<TCodeCompleteInfo> earlier = MakeEngine();
                ASSERT_TRUE(ParseCurrent(*earlier, "unit Foo; interface implementation end."));
            }
            const std::string earlier = ReadBytes(FooFile());
            {
                FileSizeLimit limit(earlier.size() + 10);
                parsed = ParseCurrent(kFoo);
            }
            ASSERT_EQ(ReadBytes(FooFile()), earlier);
            ASSERT_EQ(LogLines("MarshalToFile Error : .*").size(), 1u);
            break;
        }
        case Came::ParsedSource: {
            const std::string source = WriteRtl("Foo", kFoo);
            pas::RunWithLargeStack([&] { parsed = engine->ParseFromFile(source, false); });
            break;
        }
        case Came::ReadFromItsFile:
        case Came::LoadedWithTheCache:
        case Came::ReadFromAFileOfAnotherForm:
        case Came::ReadThroughALink: {
            // A file an earlier run left.
            {
                const std::unique_ptr<TCodeCompleteInfo> earlier = MakeEngine();
                ASSERT_TRUE(ParseCurrent(*earlier, kFoo));
            }
            if (came == Came::ReadFromAFileOfAnotherForm) {
                std::string text = ReadBytes(FooFile());
                ASSERT_EQ(text.front(), '{');
                std::ofstream(FooFile(), std::ios::binary | std::ios::trunc) << "{ " << text.substr(1) << "\n";
            } else if (came == Came::ReadThroughALink) {
                const std::string target = FooFile() + ".target";
                fs::rename(FooFile(), target);
                fs::create_symlink(target, FooFile());
            }
            if (came == Came::LoadedWithTheCache)
                engine->LoadUnits();
            else
                parsed = engine->LoadUnit(FooFile()) >= 0;
            break;
        }
        }
        ASSERT_TRUE(parsed);
        ASSERT_EQ(UnitNames(), std::vector<std::string>{"Foo"});
    }

    void Change(Since since)
    {
        switch (since) {
        case Since::Nothing: break;
        case Since::AnotherProcessWrote: {
            const std::unique_ptr<TCodeCompleteInfo> other = MakeEngine();
            ASSERT_TRUE(ParseCurrent(*other, "unit Foo; interface var Other: Integer; implementation end."));
            break;
        }
        case Since::Removed: ASSERT_TRUE(fs::remove(FooFile())); break;
        case Since::AnotherUnitListed: {
            // The same model, as a caller may add it: another unit all the same.
            std::unique_ptr<TUnit> copy = TSerializerJDO().UnMarshal(Marshalled(*engine->UnitList().front()));
            ASSERT_NE(copy, nullptr);
            ASSERT_EQ(engine->Add(std::move(copy)), 0);
            break;
        }
        case Since::SerializerChanged: engine->SetSerializerType(TSerializerType::stJSON); break;
        case Since::PlatformChanged: engine->SetCurrentPlatform("ANDROID"); break;
        }
    }
};

TEST_F(SaveUnits, OnlyAFileThatDoesNotHoldItsUnitAsItIsIsWritten)
{
    struct Case {
        const char *name;
        Came came;
        Since since;
        bool written;
    };
    const Case cases[] = {
        {"parsed from a text", Came::ParsedText, Since::Nothing, false},
        {"parsed from a document's text", Came::DocumentsText, Since::Nothing, false},
        {"parsed from its source", Came::ParsedSource, Since::Nothing, false},
        {"read from its cache file", Came::ReadFromItsFile, Since::Nothing, false},
        {"loaded with the whole cache", Came::LoadedWithTheCache, Since::Nothing, false},
        {"read from a file of another form", Came::ReadFromAFileOfAnotherForm, Since::Nothing, true},
        {"read through a link", Came::ReadThroughALink, Since::Nothing, true},
        {"another process wrote the file since", Came::ParsedText, Since::AnotherProcessWrote, false},
        {"another process wrote the file read since", Came::ReadFromItsFile, Since::AnotherProcessWrote, false},
        {"another process wrote the file of another form read since", Came::ReadFromAFileOfAnotherForm,
         Since::AnotherProcessWrote, false},
        {"another process wrote the file of a document's text since", Came::DocumentsText,
         Since::AnotherProcessWrote, false},
        {"the parse failed to write over an earlier file", Came::ParsedOverAFileItFailedToWrite, Since::Nothing,
         true},
        {"another process wrote the file the parse failed to write since", Came::ParsedOverAFileItFailedToWrite,
         Since::AnotherProcessWrote, false},
        {"the file was removed since", Came::DocumentsText, Since::Removed, true},
        {"another unit of the name was listed since", Came::ParsedText, Since::AnotherUnitListed, true},
        {"the serializer changed since", Came::ParsedText, Since::SerializerChanged, true},
        {"the platform changed since", Came::LoadedWithTheCache, Since::PlatformChanged, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine = MakeEngine();
        fs::remove_all(folder / "bin");
        fs::remove_all(folder / "rtl");
        ASSERT_NO_FATAL_FAILURE(Bring(c.came));
        ASSERT_NO_FATAL_FAILURE(Change(c.since));
        const std::optional<TFileStamp> before = FileStamp(FooFile());
        const std::string standing = ReadBytes(FooFile());
        engine->SaveUnits();
        const std::optional<TFileStamp> after = FileStamp(FooFile());
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after != before, c.written);
        // What is on disk is the unit written, or the file that stood, untouched.
        EXPECT_EQ(ReadBytes(FooFile()), c.written ? Marshalled(*engine->UnitList().front()) : standing);
    }
}

// A unit whose source file changed after the unit was made is older than that source: written
// into a cache folder cleared meanwhile, it would pass for the newer source at every later load.
// The close leaves it out, and the newer source is parsed next time. A source that is gone
// leaves nothing newer; a unit of no file is written as ever.
TEST_F(SaveUnits, AUnitOlderThanItsChangedSourceIsNotWritten)
{
    enum class Made { ParsedFromItsFile, LoadedFromItsSource, LoadedFromTheCache, FromAnEditorsText, ThroughALink };
    enum class Source { Unchanged, Rewritten, TouchedOnly, Removed };
    struct Case {
        const char *name;
        Made made;
        Source source;
        bool written;
    };
    const Case cases[] = {
        {"parsed from its file, unchanged", Made::ParsedFromItsFile, Source::Unchanged, true},
        {"parsed from its file, rewritten", Made::ParsedFromItsFile, Source::Rewritten, false},
        {"loaded from its source, unchanged", Made::LoadedFromItsSource, Source::Unchanged, true},
        {"loaded from its source, rewritten", Made::LoadedFromItsSource, Source::Rewritten, false},
        {"loaded from its source, touched", Made::LoadedFromItsSource, Source::TouchedOnly, false},
        {"loaded from its source, removed", Made::LoadedFromItsSource, Source::Removed, true},
        {"read from the cache, unchanged", Made::LoadedFromTheCache, Source::Unchanged, true},
        {"read from the cache, rewritten", Made::LoadedFromTheCache, Source::Rewritten, false},
        {"an editor's text of its file, unchanged", Made::FromAnEditorsText, Source::Unchanged, true},
        {"an editor's text of its file, rewritten", Made::FromAnEditorsText, Source::Rewritten, false},
        {"a source read through a link, unchanged", Made::ThroughALink, Source::Unchanged, true},
        {"a source read through a link, its file rewritten", Made::ThroughALink, Source::Rewritten, false},
    };
    constexpr std::string_view kNewer = "unit Foo; interface procedure BetaNew; implementation procedure BetaNew; "
                                        "begin end; end.";
    const std::string mainFile = CacheFile("Main");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine = MakeEngine();
        fs::remove_all(folder / "bin");
        fs::remove_all(folder / "rtl");
        fs::remove_all(folder / "elsewhere");
        std::string source = WriteRtl("Foo", kFoo);
        if (c.made == Made::ThroughALink) {
            const std::string target = folder.Write("elsewhere/Foo.pas", kFoo);
            fs::remove(source);
            fs::create_symlink(target, source);
            source = target;
        }
        bool made = true;
        switch (c.made) {
        case Made::ParsedFromItsFile:
            pas::RunWithLargeStack([&] { made = engine->ParseFromFile(source, false); });
            break;
        case Made::LoadedFromTheCache: {
            {
                const std::unique_ptr<TCodeCompleteInfo> earlier = MakeEngine();
                ASSERT_TRUE(ParseCurrent(*earlier, kFoo));
            }
            SetAge(source, std::chrono::hours(2));
            SetAge(FooFile(), std::chrono::hours(1));
            [[fallthrough]];
        }
        case Made::LoadedFromItsSource:
        case Made::ThroughALink:
            made = ParseCurrent("unit Main; interface uses Foo; implementation end.");
            ASSERT_TRUE(WaitLoaded());
            ASSERT_EQ(engine->ThreadLoad().SuccessTasks(), TStringList{"Foo"});
            break;
        case Made::FromAnEditorsText:
            pas::RunWithLargeStack(
                [&] { made = engine->ParseFromText(kFoo, true, {}, "pane", TSourceFile::Now(source)); });
            break;
        }
        ASSERT_TRUE(made);
        ASSERT_TRUE(fs::exists(FooFile()));

        switch (c.source) {
        case Source::Unchanged: break;
        case Source::Rewritten: folder.Write(fs::relative(source, folder.Path()).string(), kNewer); break;
        case Source::TouchedOnly: SetAge(source, -std::chrono::hours(1)); break;
        case Source::Removed: ASSERT_TRUE(fs::remove(source)); break;
        }
        // The user clears the cache, as costs only parsing again.
        fs::remove_all(engine->GetPath("Cache"));
        engine->SaveUnits();
        EXPECT_EQ(fs::exists(FooFile()), c.written);
        if (c.written) {
            int index = -1;
            ASSERT_TRUE(engine->FindUnit("Foo", index));
            EXPECT_EQ(ReadBytes(FooFile()), Marshalled(*engine->UnitList()[static_cast<std::size_t>(index)]));
        }
        // A unit of no file is written whatever its uses became.
        if (c.made == Made::LoadedFromItsSource || c.made == Made::LoadedFromTheCache || c.made == Made::ThroughALink) {
            EXPECT_TRUE(fs::exists(mainFile));
        }
    }
}

// The same holds for the parse's own write: a text taken before its file changed makes a unit
// older than that file, and no cache file is written for it, then or at the close.
TEST_F(SaveUnits, NoCacheFileIsWrittenForATextWhoseFileChangedSinceItWasTaken)
{
    const std::string source = folder.Write("src/Foo.pas", kFoo);
    const TSourceFile taken = TSourceFile::Now(source);
    folder.Write("src/Foo.pas", std::string(kFoo) + " ");
    bool parsed = false;
    pas::RunWithLargeStack([&] { parsed = engine->ParseFromText(kFoo, true, {}, "pane", taken); });
    ASSERT_TRUE(parsed);
    EXPECT_EQ(UnitNames(), std::vector<std::string>{"Foo"});
    EXPECT_FALSE(fs::exists(FooFile()));
    engine->SaveUnits();
    EXPECT_FALSE(fs::exists(FooFile()));
}

} // namespace
