// Opening a category of 1,000 blocks in a grid of the panel's size, offscreen: the time from
// SetPaths to the first painted grid, which reads and fits the previews of the items in view, and
// the bytes the pictures hold afterwards. The blocks are copies of one real drawing in a
// temporary folder.

#include "DisplayScale.h"
#include "OffscreenBench.h"
#include "ManualMessagePump.h"
#include "grid/DWGListView.h"
#include "thumbnails/DwgPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kDrawings = QStringLiteral(BLOCKDOCK_TESTDATA_DIR "/files");
constexpr int kBlocks = 1000;

void BM_OpenCategory(benchmark::State& state, int screenWidth, int screenHeight, const QStringList& paths)
{
    using namespace blockdock;
    LoadDisplayScale(screenWidth, screenHeight);
    ManualMessagePump pump;
    pump.setHandler([](const Message&) { return 0; });
    QWidget panel;
    panel.resize(Scaled(755), Scaled(454));
    auto* grid = new CDWGListView(&panel, pump);
    grid->setGeometry(Scaled(133), Scaled(72), Scaled(617), Scaled(343));
    panel.show();
    QApplication::processEvents();

    for (auto _ : state) {
        grid->SetPaths(paths);
        grid->viewport()->repaint();
        state.PauseTiming();
        if (grid->pictureCount() == 0)
            state.SkipWithError("the first paint made no pictures");
        state.ResumeTiming();
    }
    state.counters["pictures"] = grid->pictureCount();
    state.counters["picture_bytes"] = static_cast<double>(grid->pictureBytes());
    pump.drain();
}

} // namespace

int main(int argc, char** argv)
{
    const blockdock::bench::OffscreenBench offscreen;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    // The first drawing that carries a preview, 1,000 times over.
    QString drawing;
    for (const QString& name : QDir(kDrawings).entryList({QStringLiteral("*.dwg")}, QDir::Files, QDir::Name)) {
        if (!blockdock::ReadDwgPreview(kDrawings + u'/' + name).isNull()) {
            drawing = kDrawings + u'/' + name;
            break;
        }
    }
    if (drawing.isEmpty()) {
        std::fprintf(stderr, "no drawings with previews in %s\n", qPrintable(kDrawings));
        return 1;
    }
    QTemporaryDir category;
    QStringList paths;
    for (int i = 0; i < kBlocks; ++i) {
        paths << category.filePath(QStringLiteral("图块%1.dwg").arg(i, 4, 10, QLatin1Char('0')));
        if (!QFile::copy(drawing, paths.back())) {
            std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(drawing), qPrintable(paths.back()));
            return 1;
        }
    }

    benchmark::RegisterBenchmark("BM_OpenCategory/scale_1", BM_OpenCategory, 1600, 1200, paths)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_OpenCategory/scale_1.28", BM_OpenCategory, 1920, 1080, paths)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
