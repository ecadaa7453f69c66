#pragma once
// Where the completion engine keeps its unit cache unless told otherwise: a folder named after
// the program in the user's cache folder. The executable's folder will not do: an installed
// program's folder is no place for a user's files, most users cannot write there at all, and a
// cache can grow large.

#include <string>
#include <string_view>

namespace ci {

// The name of that folder; lower case, as the folders of programs there are named, and as the
// executable itself is.
inline constexpr std::string_view kUserCacheFolderName = "quillborn";

// The user's cache folder by the XDG base-directory rule, from the values of XDG_CACHE_HOME and
// HOME (null for a variable that is not set): XDG_CACHE_HOME when it is an absolute path (a
// relative or empty one counts as not set), else HOME followed by "/.cache" when HOME is
// absolute; empty when neither is. Without a trailing "/".
std::string XdgCacheHome(const char *AXdgCacheHome, const char *AHome);
// The same from this process's environment; when HOME gives no absolute folder either, the
// home folder of the user's account stands for it.
std::string UserCacheHome();
// UserCacheHome, "/", kUserCacheFolderName and "/"; empty when the user has no cache folder.
std::string DefaultCacheBaseFolder();

// Makes the folder and every folder above it that is missing, each with mode 0700: the cache
// holds the model of the user's own code, which no other account may read (a stricter umask
// still has its way). A folder that is there already keeps its mode. True when the folder is
// there at the end.
bool MakeCacheFolder(const std::string &AFolder);

} // namespace ci
