// pascomplete: asks the completion engine what it would offer at one place of a Pascal file.
//   pascomplete --rtl DIR [--platform NAME] [--cache DIR] FILE LINE COL EXPR [--params]
// parses FILE as the edited text, lets the background loader load every used unit (sources
// below DIR and FILE's folder, or their cache files), waits until nothing is pending, makes
// the routine at LINE (from 1) and COL (the caret column, from 0) the current routine, and
// prints the entries the query for EXPR returns, one per line. --params asks for parameter
// lists. NAME is one of MSWINDOWS (the default), ANDROID, MACOS, IOS and none. The cache lives
// below --cache DIR (default: the editor's, "quillborn" in the user's cache folder,
// $XDG_CACHE_HOME or ~/.cache), in a folder named after the platform.
// Exit status: 0 with entries, 1 when the query returns none, 2 for a usage error, a platform
// the engine does not know, a file that cannot be read, a syntax error in FILE, or loading that
// does not end.

#include "uCodeCompleteInfo.h"

#include "PasParser.SyntaxTree.h"
#include "PasParser.Thread.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TOptions {
    std::string rtl;
    std::string platform;
    std::string cache;
    std::string file;
    int line = 0;
    int column = 0;
    std::string expression;
    bool params = false;
};

int Usage()
{
    std::cerr << "usage: pascomplete --rtl DIR [--platform NAME] [--cache DIR] FILE LINE COL EXPR [--params]\n";
    return 2;
}

std::optional<int> Number(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

std::optional<TOptions> ReadArguments(const std::vector<std::string> &args)
{
    TOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--rtl" && hasValue)
            options.rtl = args[++i];
        else if (arg == "--platform" && hasValue)
            options.platform = args[++i];
        else if (arg == "--cache" && hasValue)
            options.cache = args[++i];
        else if (arg == "--params")
            options.params = true;
        else if (arg.starts_with("--"))
            return std::nullopt;
        else
            positional.push_back(arg);
    }
    if (options.rtl.empty() || positional.size() != 4)
        return std::nullopt;
    const std::optional<int> line = Number(positional[1]);
    const std::optional<int> column = Number(positional[2]);
    if (!line || !column || *line == 0)
        return std::nullopt;
    options.file = positional[0];
    options.line = *line;
    options.column = *column;
    options.expression = positional[3];
    return options;
}

// The whole loading of a large library may take a while; a loader that does not end within
// this time is reported rather than waited for forever.
constexpr std::chrono::minutes kLoadTimeout{10};

int Run(const TOptions &options)
{
    std::string text;
    if (!ci::TSerializerUtils::LoadString(options.file, text)) {
        std::cerr << "pascomplete: cannot read " << options.file << "\n";
        return 2;
    }
    ci::TCodeCompleteInfo engine;
    if (!options.cache.empty())
        engine.SetBaseFolder(options.cache);
    if (!options.platform.empty()) {
        try {
            engine.SetCurrentPlatform(options.platform);
        } catch (const std::invalid_argument &error) {
            std::cerr << "pascomplete: " << error.what() << "\n";
            return 2;
        }
    }
    const std::string folder = std::filesystem::absolute(options.file).parent_path().string();
    engine.SetPathList({options.rtl, folder});

    bool parsed = false;
    try {
        pas::RunWithLargeStack([&] { parsed = engine.ParseFromText(text, true); });
    } catch (const pas::EParserException &error) {
        std::cerr << options.file << ": [" << error.Line() << ", " << error.Col() << "] " << error.what() << "\n";
        return 2;
    } catch (const std::exception &error) {
        std::cerr << options.file << ": " << error.what() << "\n";
        return 2;
    }
    if (!parsed) {
        std::cerr << options.file << ": no unit\n";
        return 2;
    }
    if (!engine.ThreadLoad().WaitIdle(kLoadTimeout)) {
        std::cerr << "pascomplete: loading the used units did not end\n";
        return 2;
    }
    engine.FindMethod({options.column, options.line});

    std::unique_ptr<ci::TStringList> entries;
    if (!engine.TryGetValue(options.expression, entries, true, options.params))
        return 1;
    for (const std::string &entry : *entries)
        std::cout << entry << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<TOptions> options = ReadArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!options)
        return Usage();
    return Run(*options);
}
