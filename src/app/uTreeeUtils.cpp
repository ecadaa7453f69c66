/*
 * Builds the folder nodes and file items from the stored path list by handing each folder and file
 * to the caller's callbacks. Each path is split at its last "/" into a folder and a file name, and
 * the folder into its parts. A hash keyed by the folder path up to each part makes each folder
 * reach FDirFunc only once per build; the node it returns becomes the parent of the next part and
 * of the path's file.
 */
#include "uTreeeUtils.h"

#include <QHash>

TTreeUtils::TTreeUtils(const QStringList &files, TDirFunc dirFunc, TFileProc fileProc)
    : FFiles(files), FDirFunc(std::move(dirFunc)), FFileProc(std::move(fileProc))
{
}

std::unique_ptr<TTreeUtils> TTreeUtils::GetTreeUtils(const QStringList &files, TDirFunc dirFunc, TFileProc fileProc)
{
    return std::unique_ptr<TTreeUtils>(new TTreeUtils(files, std::move(dirFunc), std::move(fileProc)));
}

bool TTreeUtils::Stopped() const
{
    return FCancel || !FDirFunc || !FFileProc;
}

void TTreeUtils::BuildTreeFromFiles(QTreeWidgetItem *parent, const QStringList &files)
{
    FFiles = files;
    BuildTreeFromFiles(parent);
}

void TTreeUtils::BuildTreeFromFiles(QTreeWidgetItem *parent)
{
    // Clearing the request here means a Cancel made before the build starts has no effect on it.
    FCancel = false;
    // Kept per build, so a second build hands every folder to FDirFunc again.
    QHash<QString, QTreeWidgetItem *> nodes;
    // The alternative path delimiter of this platform is "/" itself, so folder parts need no
    // rewriting before they are split.
    const QChar delimiter = QLatin1Char('/');
    for (qsizetype index = 0; index < FFiles.size(); ++index) {
        if (Stopped())
            return;
        const QString &path = FFiles[index];
        const qsizetype slash = path.lastIndexOf(delimiter);
        const QString fileName = path.mid(slash + 1);
        const QString folder = slash < 0 ? QString() : path.left(slash);
        QTreeWidgetItem *current = parent;
        if (!folder.isEmpty()) {
            const QStringList components = folder.split(delimiter);
            QString key;
            for (qsizetype i = 0; i < components.size(); ++i) {
                if (Stopped())
                    return;
                const QString &component = components[i];
                // For "/x/y.txt" the parts are "" and "x", so the keys are "" and "/x"; for
                // "a/b/c.txt" they are "a" and "a/b".
                key = i == 0 ? component : key + delimiter + component;
                // An empty component (the start of an absolute path) names no folder; it only
                // gives the keys after it their delimiter.
                if (component.isEmpty())
                    continue;
                auto found = nodes.constFind(key);
                // Keys are whole paths, so "a/lib" and "b/lib" become two nodes, each made under
                // its own parent.
                if (found == nodes.constEnd())
                    found = nodes.insert(key, FDirFunc(component, key, current));
                current = found.value();
            }
        }
        // A path that ends in "/" has no file name: only its folders are made.
        if (!fileName.isEmpty())
            FFileProc(fileName, path, static_cast<int>(index), current);
    }
}
