#include "Prompter.h"

QStringList FilterToQt(const QString &filter)
{
    const auto spaced = [](QString patterns) { return patterns.replace(QLatin1Char(';'), QLatin1Char(' ')); };
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = spaced(parts[i + 1]);
        QString caption = parts[i].trimmed();
        // A caption that ends in its own patterns ("TXT file (*.txt)") shows them once, in the
        // form Qt filters by.
        const QString named = QStringLiteral("(%1)").arg(patterns);
        if (spaced(caption).endsWith(named))
            caption.chop(named.size());
        entries << QStringLiteral("%1 %2").arg(caption.trimmed(), named);
    }
    return entries;
}
