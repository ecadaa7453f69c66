#pragma once
// A completion engine over small unit sets in a temporary folder: "rtl" holds the library's
// sources, "src" the folder of the edited unit, and "bin" stands for the executable's folder,
// below which the engine keeps its cache. An engine whose base folder is left unset keeps it below
// the temporary user cache folder that the test program's main sets up for every test.

#include "TempFolder.h"
#include "uCodeCompleteInfo.h"
#include "uSerializerJDO.h"

#include "PasParser.Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace citest {

using ci::TCodeCompleteInfo;
using ci::TStringList;

// Generous: the sanitizer builds run many times slower. Nothing waits this long unless it hangs;
// and a hang must fail with the test's own message well before ctest's limit for a test (300 s)
// kills the test without one.
inline constexpr std::chrono::milliseconds kLoadTimeout = std::chrono::minutes(2);

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() { engine = MakeEngine(); }

    std::unique_ptr<TCodeCompleteInfo> MakeEngine(std::shared_ptr<ci::TGuiBridge> bridge = nullptr) const
    {
        auto made = std::make_unique<TCodeCompleteInfo>(std::move(bridge));
        made->SetBaseFolder(folder / "bin");
        made->SetPathList({folder / "rtl", folder / "src"});
        return made;
    }

    std::string WriteRtl(std::string_view name, std::string_view text) const
    {
        return folder.Write("rtl/" + std::string(name) + ".pas", text);
    }

    // Parses as the editor's live parse does, on a thread with a large stack.
    static bool ParseCurrent(TCodeCompleteInfo &on, std::string_view text, std::string_view platform = {})
    {
        bool result = false;
        pas::RunWithLargeStack([&] { result = on.ParseFromText(text, true, platform); });
        return result;
    }
    bool ParseCurrent(std::string_view text, std::string_view platform = {}) { return ParseCurrent(*engine, text, platform); }

    bool WaitLoaded() { return engine->ThreadLoad().WaitIdle(kLoadTimeout); }

    std::string CacheFile(std::string_view unit) const { return engine->GetPath("Cache") + std::string(unit) + ".JDO"; }

    // The entries of a query, or nothing when it answers False (then it must hand out no list).
    static std::optional<TStringList> Query(TCodeCompleteInfo &on, std::string_view expression, bool params = false)
    {
        std::unique_ptr<TStringList> list;
        if (!on.TryGetValue(expression, list, true, params)) {
            EXPECT_EQ(list, nullptr) << expression;
            return std::nullopt;
        }
        EXPECT_NE(list, nullptr) << expression;
        if (list == nullptr)
            return std::nullopt;
        EXPECT_FALSE(list->empty()) << expression;
        return *list;
    }
    std::optional<TStringList> Query(std::string_view expression, bool params = false)
    {
        return Query(*engine, expression, params);
    }

    std::vector<std::string> UnitNames() const
    {
        std::vector<std::string> names;
        for (const auto &unit : engine->UnitList())
            names.push_back(unit->Name());
        return names;
    }

    bool InScope(std::string_view name) const
    {
        ci::TVar entry;
        return engine->FindVariable(name, entry);
    }

    // The log lines that match the pattern as a whole.
    std::vector<std::string> LogLines(const std::string &pattern) const
    {
        const std::regex re(pattern);
        std::vector<std::string> lines;
        for (const std::string &line : engine->Log())
            if (std::regex_match(line, re))
                lines.push_back(line);
        return lines;
    }

    // Sets a file's last-write time to a fixed offset from the fixture's start, so that "newer"
    // never depends on how fast the test runs.
    void SetAge(const std::string &file, std::chrono::seconds age) const
    {
        std::filesystem::last_write_time(file, start - age);
    }

    const std::filesystem::file_time_type start = std::filesystem::file_time_type::clock::now();
    TempFolder folder;
    std::unique_ptr<TCodeCompleteInfo> engine;
};

} // namespace citest
