// One grid cell made from a real drawing at scale 1: ReadDwgPreview from a warm file, then
// FitThumbnail; and FitThumbnail alone on the decoded preview. One pair of benchmarks per drawing
// that carries a preview, named by the kind of its preview (bmp or png) as the manifest gives it.

#include "thumbnails/DwgPreview.h"
#include "thumbnails/FitThumbnail.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kTestData = QStringLiteral(BLOCKDOCK_TESTDATA_DIR);

void BM_PreviewCell(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        const QImage cell = blockdock::FitThumbnail(blockdock::ReadDwgPreview(path), 0, 0);
        benchmark::DoNotOptimize(cell.constBits());
    }
}

void BM_FitCell(benchmark::State& state, const QImage& preview)
{
    for (auto _ : state) {
        const QImage cell = blockdock::FitThumbnail(preview, 0, 0);
        benchmark::DoNotOptimize(cell.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QFile manifest(kTestData + QStringLiteral("/manifest.tsv"));
    if (!manifest.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no manifest of real drawings in %s\n", qPrintable(kTestData));
        return 1;
    }
    int registered = 0;
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        const QList<QByteArray> columns = line.split('\t');
        if (columns.size() < 3 || columns[2] == "none" || columns[2] == "preview")
            continue;
        const QString name = QString::fromUtf8(columns[0]);
        const QString path = kTestData + QStringLiteral("/files/") + name;
        const QImage preview = blockdock::ReadDwgPreview(path);
        if (preview.isNull())
            continue;
        const std::string suffix = "/" + columns[2].toStdString() + "/" + name.toStdString();
        benchmark::RegisterBenchmark(("BM_PreviewCell" + suffix).c_str(), BM_PreviewCell, path)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_FitCell" + suffix).c_str(), BM_FitCell, preview)->Unit(benchmark::kMicrosecond);
        ++registered;
    }
    if (registered == 0) {
        std::fprintf(stderr, "no drawings with previews in %s\n", qPrintable(kTestData));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
