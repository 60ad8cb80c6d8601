// One grid cell made from a real drawing at scale 1: ReadDwgPreview from a warm file, then
// FitThumbnail. One benchmark per drawing that carries a preview.

#include "thumbnails/DwgPreview.h"
#include "thumbnails/FitThumbnail.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kDrawings = QStringLiteral(BLOCKDOCK_TESTDATA_DIR "/files");

void BM_PreviewCell(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        const QImage cell = blockdock::FitThumbnail(blockdock::ReadDwgPreview(path), 0, 0);
        benchmark::DoNotOptimize(cell.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList files = QDir(kDrawings).entryList({QStringLiteral("*.dwg")}, QDir::Files, QDir::Name);
    int registered = 0;
    for (const QString& name : files) {
        const QString path = kDrawings + u'/' + name;
        if (blockdock::ReadDwgPreview(path).isNull())
            continue;
        benchmark::RegisterBenchmark(("BM_PreviewCell/" + name).toStdString().c_str(), BM_PreviewCell, path)
            ->Unit(benchmark::kMicrosecond);
        ++registered;
    }
    if (registered == 0) {
        std::fprintf(stderr, "no drawings with previews in %s\n", qPrintable(kDrawings));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
