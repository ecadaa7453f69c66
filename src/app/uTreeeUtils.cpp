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

void TTreeUtils::BuildTreeFromFiles(QTreeWidgetItem *parent, const QStringList &files)
{
    FFiles = files;
    BuildTreeFromFiles(parent);
}

void TTreeUtils::BuildTreeFromFiles(QTreeWidgetItem *parent)
{
    FCancel = false;
    QHash<QString, QTreeWidgetItem *> folders;
    for (int index = 0; index < FFiles.size() && !Stopped(); ++index) {
        const QString &path = FFiles[index];
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString fileName = path.mid(slash + 1);
        const QString folder = slash < 0 ? QString() : path.left(slash);
        QTreeWidgetItem *current = parent;
        // Empty components (a leading "/" or a doubled one) only add their delimiter to the
        // key, so that the keys of an absolute folder are full paths.
        QString key;
        qsizetype start = 0;
        while (current && start <= folder.size() && !folder.isEmpty() && !Stopped()) {
            qsizetype end = folder.indexOf(QLatin1Char('/'), start);
            if (end < 0)
                end = folder.size();
            const QString component = folder.mid(start, end - start);
            if (start > 0)
                key += QLatin1Char('/');
            key += component;
            start = end + 1;
            if (component.isEmpty())
                continue;
            auto found = folders.constFind(key);
            if (found == folders.constEnd())
                found = folders.insert(key, FDirFunc(component, key, current));
            current = found.value();
        }
        if (current && !fileName.isEmpty() && !Stopped())
            FFileProc(fileName, path, index, current);
    }
}
