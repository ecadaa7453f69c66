#pragma once
// Where the loader finds a used unit's source or cache file. Loading a library asks for one unit
// after another in the same folder trees, so each tree is listed once and kept as a table from
// unit name to the file that TSerializerUtils::FindFIle would find first; the answers are those
// of FindFIle. A listing is checked again (every listed folder's status change time, one stat
// each) at the first lookup after Recheck, when a name is not in it, and when a file it names
// is gone; only a tree that changed since it was listed is listed again.

#include "uSerializer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ci {

// The files below one folder that match a pattern, by name without extension (ASCII letters in
// upper case), the first in FindFIle's order for each name.
class TFolderListing {
public:
    // Lists the tree now; a folder that cannot be listed itself raises ECacheError, a subfolder
    // that cannot be listed is passed over.
    TFolderListing(std::string AFolder, std::string APattern);

    // The file found for a unit name, or null.
    const std::string *Find(std::string_view AName) const;
    // True when a folder of the tree may have changed since it was listed.
    bool Stale() const;

private:
    // What identifies a folder's state: a new or removed entry, a rename or a change of
    // permissions all change its status change time.
    struct TStamp {
        std::string folder;
        std::uint64_t inode = 0;
        std::int64_t changed = 0;
    };

    void List();
    static bool StampOf(const std::string &AFolder, TStamp &AStamp);

    std::string FFolder;
    std::string FPattern;
    std::unordered_map<std::string, std::string> FFiles;
    std::vector<TStamp> FStamps;
    // Nanoseconds since the epoch when the listing began.
    std::int64_t FListed = 0;
};

class TSearchFolders {
public:
    // As TSerializerUtils::FindFIle: the first folder of the list that exists and holds a file
    // that matches the pattern and is named AName (ignoring ASCII case, without extension) gives
    // that file and its last-write time; a folder of the list that cannot be listed raises
    // ECacheError.
    bool Find(const std::vector<std::string> &AFolders, std::string_view AName, std::string_view APattern,
              std::string &AFileName, TDateTime &AWriteTime);
    // Every listing is checked before it answers again. Never waits for a lookup.
    void Recheck();
    // The listings of folders that are not in the list are dropped, and the others checked
    // again, at the next lookup. Never waits for a lookup.
    void Keep(const std::vector<std::string> &AFolders);
    // How many folder trees were listed so far.
    std::size_t Listings() const;
    // Called by a lookup as it begins to list a folder tree, under the lookup's lock, with the
    // folder: what a lookup is doing can be seen, or held, from outside. Set before any lookup.
    void SetOnList(std::function<void(const std::string &AFolder)> AOnList);

private:
    struct TEntry {
        std::unique_ptr<TFolderListing> listing;
        std::uint64_t checked = 0;
    };

    void Relist(TEntry &AEntry, const std::string &AFolder, std::string_view APattern);

    // Held through a lookup, listing included; only lookups take it.
    std::mutex FLock;
    std::map<std::pair<std::string, std::string>, TEntry, std::less<>> FListings;
    // What Recheck and Keep ask of the next lookup. They come from the editor's thread and the
    // live parse, which must not wait while a large tree is listed.
    std::mutex FRequestLock;
    std::uint64_t FEpoch = 1;
    std::optional<std::vector<std::string>> FKept;
    std::atomic<std::size_t> FListingCount = 0;
    std::function<void(const std::string &)> FOnList;
};

} // namespace ci
