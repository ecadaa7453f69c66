#pragma once
// The Pascal source corpus the benchmarks run over, loaded from disk once per process.
//
// By default the corpus is every .pas and .pp file under the "rtl" and "packages" folders of
// Debian's fpc-source package (/usr/share/fpcsrc/VERSION/). QB_CORPUS overrides it with a
// colon-separated list of folders (searched recursively) or single files; a folder that holds
// both "rtl" and "packages" counts as a Free Pascal source tree and only those two are
// searched, as bench/compare-passrc.sh does.

#include "PasParser.Text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qbbench {

struct SourceFile {
    std::filesystem::path path;
    std::u16string text;
    // Size of the source as UTF-8 without a byte-order mark: what throughput figures count,
    // so that UTF-16 files are not counted twice.
    std::size_t utf8Bytes = 0;
};

struct Corpus {
    std::vector<SourceFile> files;
    std::size_t utf8Bytes = 0;
    std::string searched; // where the files were looked for, for the message when none are found

    bool empty() const { return files.empty(); }
    std::string MissingMessage() const
    {
        return "no .pas/.pp files found in " + searched +
               " (install fpc-source with `bash scripts/deps.sh --bench`, or point QB_CORPUS "
               "at a folder of Pascal sources)";
    }
};

// UTF-8 with or without a byte-order mark, UTF-16 with one; malformed bytes become U+FFFD.
inline SourceFile DecodeSource(std::filesystem::path path, std::string_view bytes)
{
    pas::TextEncoding encoding;
    const std::size_t bom = pas::DetectByteOrderMark(bytes, encoding);
    const std::string_view body = bytes.substr(bom);
    SourceFile file{std::move(path), pas::DecodeBytes(body, encoding), body.size()};
    if (encoding != pas::TextEncoding::Utf8)
        file.utf8Bytes = pas::Utf16ToUtf8(file.text).size();
    return file;
}

inline bool ReadBytes(const std::filesystem::path &path, std::string &bytes)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

inline bool IsPascalSource(const std::filesystem::path &path)
{
    const std::filesystem::path ext = path.extension();
    return ext == ".pas" || ext == ".pp";
}

inline bool IsFpcSourceTree(const std::filesystem::path &folder)
{
    std::error_code ec;
    return std::filesystem::is_directory(folder / "rtl", ec) &&
           std::filesystem::is_directory(folder / "packages", ec);
}

// The default roots: rtl and packages of every fpc-source version present.
inline std::vector<std::filesystem::path> DefaultCorpusRoots()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> roots;
    std::error_code ec;
    for (fs::directory_iterator it("/usr/share/fpcsrc", ec), end; !ec && it != end; it.increment(ec)) {
        if (IsFpcSourceTree(it->path())) {
            roots.push_back(it->path() / "rtl");
            roots.push_back(it->path() / "packages");
        }
    }
    std::sort(roots.begin(), roots.end());
    return roots;
}

inline std::vector<std::filesystem::path> CorpusRoots(std::string &searched)
{
    const char *env = std::getenv("QB_CORPUS");
    if (env == nullptr || *env == 0) {
        searched = "/usr/share/fpcsrc/*/{rtl,packages}";
        return DefaultCorpusRoots();
    }
    searched = std::string("QB_CORPUS=") + env;
    std::vector<std::filesystem::path> roots;
    std::string_view list(env);
    while (!list.empty()) {
        const std::size_t colon = std::min(list.find(':'), list.size());
        const std::filesystem::path root(list.substr(0, colon));
        if (colon > 0 && IsFpcSourceTree(root)) {
            roots.push_back(root / "rtl");
            roots.push_back(root / "packages");
        } else if (colon > 0) {
            roots.push_back(root);
        }
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    return roots;
}

inline Corpus LoadCorpus()
{
    namespace fs = std::filesystem;
    Corpus corpus;
    std::vector<fs::path> paths;
    for (const fs::path &root : CorpusRoots(corpus.searched)) {
        std::error_code ec;
        if (fs::is_regular_file(root, ec)) {
            paths.push_back(root);
            continue;
        }
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (IsPascalSource(it->path()) && it->is_regular_file(ec))
                paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    std::string bytes;
    for (fs::path &path : paths) {
        if (!ReadBytes(path, bytes))
            continue;
        corpus.files.push_back(DecodeSource(std::move(path), bytes));
        corpus.utf8Bytes += corpus.files.back().utf8Bytes;
    }
    return corpus;
}

// Loaded on first use and shared by every benchmark of the program.
inline const Corpus &SharedCorpus()
{
    static const Corpus corpus = LoadCorpus();
    return corpus;
}

} // namespace qbbench
