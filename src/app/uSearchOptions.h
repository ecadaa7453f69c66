#pragma once
// The options that choose which files a search in files looks into: file-name masks, folder
// names to include and to exclude, and case sensitivity (which also governs the masks and the
// folder names).

#include <QString>
#include <QStringList>

struct TSearchOptions {
    QStringList FFilesPatternList;
    QStringList FIncludeDirList;
    QStringList FExcludeDirlist;
    bool FCaseSensitive = false;

    // Fills the list from a text separated by ";". A text that is empty after trimming leaves
    // the list empty; otherwise the trimmed text is cut at every ";" and each piece, untrimmed
    // and empty or not, becomes an item.
    static void SetOptionsList(const QString &value, QStringList &list);

    bool IsDirExcludes(const QString &name) const;
    // True for an empty include list.
    bool IsDirIncludes(const QString &name) const;
    // The name matches one of the masks ("*" and "?" wildcards); an empty list matches every
    // name.
    bool IsMathFileName(const QString &fileName) const;
    // No folder of the path is excluded and, when there are folders to include, one of them is
    // included.
    bool IsFolderSearched(const QString &folder) const;
};

// File-name match with "*" (any run of characters) and "?" (one character).
bool MatchesPattern(const QString &name, const QString &pattern, Qt::CaseSensitivity cs);
