#include "uSearchFolders.h"

#include "uHelper.SvStringTrie.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace ci {
namespace {

namespace fs = std::filesystem;

// A folder changed this close before its listing began may change again within the same tick of
// the file system's clock without its time moving (some file systems count in whole seconds):
// such a folder is never trusted to be unchanged.
constexpr std::int64_t kClockTick = 2'000'000'000;

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

TFolderListing::TFolderListing(std::string AFolder, std::string APattern)
    : FFolder(std::move(AFolder)), FPattern(std::move(APattern))
{
    List();
}

void TFolderListing::List()
{
    FListed = Now();
    // Depth first, the files of a folder before its subfolders: the order in which FindFIle
    // meets the files, so the first file kept for a name is the one it finds.
    std::vector<std::string> pending{FFolder};
    bool top = true;
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        // Taken before the listing: a change while it runs shows as a newer time.
        TStamp stamp;
        const bool stamped = StampOf(folder, stamp);
        std::vector<std::string> files;
        std::vector<std::string> folders;
        const bool listed = ListFolder(folder, files, folders);
        if (!listed && top)
            throw ECacheError("Cannot list the folder \"" + FFolder + "\"");
        top = false;
        if (stamped)
            FStamps.push_back(std::move(stamp));
        else
            FStamps.push_back({folder, 0, FListed});
        if (!listed)
            continue;
        const fs::path base(folder);
        for (const std::string &file : files)
            if (MatchesPattern(file, FPattern))
                FFiles.try_emplace(StringTrieKey(FileUnitName(file)), (base / file).string());
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            pending.push_back((base / *it).string());
    }
}

bool TFolderListing::StampOf(const std::string &AFolder, TStamp &AStamp)
{
    struct stat status {};
    if (::stat(AFolder.c_str(), &status) != 0)
        return false;
    AStamp.folder = AFolder;
    AStamp.inode = status.st_ino;
    AStamp.changed = static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    return true;
}

const std::string *TFolderListing::Find(std::string_view AName) const
{
    const auto it = FFiles.find(StringTrieKey(AName));
    return it == FFiles.end() ? nullptr : &it->second;
}

bool TFolderListing::Stale() const
{
    for (const TStamp &stamp : FStamps) {
        if (stamp.changed >= FListed - kClockTick)
            return true;
        TStamp now;
        if (!StampOf(stamp.folder, now) || now.inode != stamp.inode || now.changed != stamp.changed)
            return true;
    }
    return false;
}

bool TSearchFolders::Find(const std::vector<std::string> &AFolders, std::string_view AName,
                          std::string_view APattern, std::string &AFileName, TDateTime &AWriteTime)
{
    std::lock_guard lock(FLock);
    std::uint64_t epoch = 0;
    std::optional<std::vector<std::string>> kept;
    {
        std::lock_guard request(FRequestLock);
        epoch = FEpoch;
        kept.swap(FKept);
    }
    if (kept)
        std::erase_if(FListings, [&](const auto &item) {
            return std::find(kept->begin(), kept->end(), item.first.first) == kept->end();
        });
    AFileName.clear();
    AWriteTime = MinDateTime();
    for (const std::string &folder : AFolders) {
        std::error_code ec;
        if (folder.empty() || !fs::is_directory(folder, ec))
            continue;
        TEntry &entry = FListings[std::make_pair(folder, std::string(APattern))];
        // Listed or checked by this lookup: nothing newer to learn from checking it again.
        bool fresh = true;
        if (!entry.listing || (entry.checked != epoch && entry.listing->Stale()))
            Relist(entry, folder, APattern);
        else if (entry.checked == epoch)
            fresh = false;
        entry.checked = epoch;
        const std::string *file = entry.listing->Find(AName);
        // A name that is not there, or a file that is gone, may be news the listing has not seen.
        if (!fresh && (file == nullptr || !fs::exists(*file, ec)) && entry.listing->Stale()) {
            Relist(entry, folder, APattern);
            file = entry.listing->Find(AName);
        }
        if (file == nullptr)
            continue;
        AFileName = *file;
        AWriteTime = FileWriteTime(*file);
        return true;
    }
    return false;
}

void TSearchFolders::Relist(TEntry &AEntry, const std::string &AFolder, std::string_view APattern)
{
    if (FOnList)
        FOnList(AFolder);
    // A folder that cannot be listed keeps no listing: the next lookup tries again.
    AEntry.listing.reset();
    AEntry.listing = std::make_unique<TFolderListing>(AFolder, std::string(APattern));
    ++FListingCount;
}

void TSearchFolders::Recheck()
{
    std::lock_guard request(FRequestLock);
    ++FEpoch;
}

void TSearchFolders::Keep(const std::vector<std::string> &AFolders)
{
    std::lock_guard request(FRequestLock);
    FKept = AFolders;
    ++FEpoch;
}

std::size_t TSearchFolders::Listings() const
{
    return FListingCount;
}

void TSearchFolders::SetOnList(std::function<void(const std::string &)> AOnList)
{
    FOnList = std::move(AOnList);
}

} // namespace ci
