/*
 * Decides which files a search in files visits, using TSearchOptions' three lists and its case
 * flag. SetOptionsList fills a list from ";"-separated text. The Is* tests then check each folder
 * name of a path against the exclude and include lists, and the file name against the wildcard
 * masks through MatchesPattern.
 */
#include "uSearchOptions.h"

namespace {

bool Listed(const QStringList &list, const QString &name, bool caseSensitive)
{
    return list.contains(name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool SameChar(QChar a, QChar b, Qt::CaseSensitivity cs)
{
    // When case is ignored, characters compare by their case-folded forms.
    return a == b || (cs == Qt::CaseInsensitive && a.toCaseFolded() == b.toCaseFolded());
}

} // namespace

bool MatchesPattern(const QString &name, const QString &pattern, Qt::CaseSensitivity cs)
{
    // Iterative match with one backtrack point: each "*" only moves the restart forward.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || SameChar(pattern[p], name[n], cs))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

void TSearchOptions::SetOptionsList(const QString &value, QStringList &list)
{
    list.clear();
    const QString text = value.trimmed();
    if (text.isEmpty())
        return;
    // Without a ";", the untrimmed value is the single item, so " h " stays " h ". With one, "a;
    // b" gives "a" and " b".
    if (!value.contains(QLatin1Char(';'))) {
        list << value;
        return;
    }
    list = text.split(QLatin1Char(';'));
}

bool TSearchOptions::IsDirExcludes(const QString &name) const
{
    return Listed(FExcludeDirlist, name, FCaseSensitive);
}

bool TSearchOptions::IsDirIncludes(const QString &name) const
{
    // An empty include list includes every name.
    return FIncludeDirList.isEmpty() || Listed(FIncludeDirList, name, FCaseSensitive);
}

bool TSearchOptions::IsMathFileName(const QString &fileName) const
{
    // With no masks, every file name matches.
    if (FFilesPatternList.isEmpty())
        return true;
    const Qt::CaseSensitivity cs = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString &mask : FFilesPatternList)
        if (MatchesPattern(fileName, mask, cs))
            return true;
    return false;
}

bool TSearchOptions::IsFolderSearched(const QString &folder) const
{
    // A path is included from the start when there is no include list.
    bool included = FIncludeDirList.isEmpty();
    for (const QString &component : folder.split(QLatin1Char('/'))) {
        // The empty start of an absolute path (or of a doubled delimiter) is no folder: were it
        // looked up, an empty item (left by a trailing ";") would exclude or include every path.
        if (component.isEmpty())
            continue;
        // One excluded folder anywhere in the path rejects it, even after an included one. For
        // example, "/src/tmp" with "tmp" excluded is not searched.
        if (IsDirExcludes(component))
            return false;
        if (!included && IsDirIncludes(component))
            included = true;
    }
    return included;
}
