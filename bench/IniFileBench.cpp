// Loading and writing the settings file: a hostile or grown settings.ini must not stall the
// start or the close of the editor. The sizes run up to a 1 MB file of 80,000 sections.

#include "MemIniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A settings file of `sections` sections, one key each, plus the sections the editor reads.
QByteArray SettingsText(int sections)
{
    QByteArray text = "[Theme]\nIndex=2\n[General]\nTabSize=4\n[Position]\nLeft=10\nTop=10\nWidth=712\nHeight=480\n";
    for (int i = 0; i < sections; ++i)
        text += "[S" + QByteArray::number(i) + "]\nk=1\n";
    return text;
}

QString WriteSettings(const QTemporaryDir &dir, int sections)
{
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(SettingsText(sections)) < 0)
        return {};
    return path;
}

// Loading, the reads of a start and the writes of a close, as the editor does them.
void BM_IniLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, static_cast<int>(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    for (auto _ : state) {
        const TMemIniFile ini(path);
        benchmark::DoNotOptimize(ini.ReadInteger(QStringLiteral("Position"), QStringLiteral("Width"), 0));
        benchmark::DoNotOptimize(ini.ReadInteger(QStringLiteral("Missing"), QStringLiteral("Key"), 0));
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_IniLoad)->Arg(1000)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_IniUpdate(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, static_cast<int>(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    TMemIniFile ini(path);
    int value = 0;
    for (auto _ : state) {
        for (int key = 0; key < 100; ++key)
            ini.WriteInteger(QStringLiteral("General"), QStringLiteral("Key%1").arg(key), ++value);
        ini.UpdateFile();
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_IniUpdate)->Arg(1000)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
