// Scrolling a search result list of 2,000 rows at the panel's size, offscreen: the time of one
// frame, a scroll by one wheel step and the repaint it causes. Every row is a cached result whose
// block file is one real drawing, so frames that bring new rows into view read their previews.

#include "../../tests/panel/PanelFakes.h"

#include "DisplayScale.h"
#include "OffscreenBench.h"
#include "ManualMessagePump.h"
#include "PanelState.h"
#include "search/SearchListCtrl.h"

#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 2000;

void BM_ScrollResults(benchmark::State& state, int screenWidth, int screenHeight)
{
    using namespace blockdock;
    LoadDisplayScale(screenWidth, screenHeight);
    const QString drawing = QStringLiteral(BLOCKDOCK_TESTDATA_DIR "/files/autocad_2000.dwg");
    const bool withFile = QFileInfo(drawing).isFile();
    test::FakeSearch results;
    for (int i = 0; i < kRows; ++i) {
        SearchRow row;
        row.name = QStringLiteral("办公椅组合%1.dwg").arg(i);
        row.className = QStringLiteral("家具");
        row.subClassName = QStringLiteral("01..椅子");
        row.localPath = drawing;
        row.state = withFile ? 4 : 5;
        results.rows.push_back(row);
    }
    PanelState panelState;
    panelState.lastSearchText = QStringLiteral("椅");
    ManualMessagePump pump;
    pump.setHandler([](const Message&) { return 0; });
    QWidget panel;
    panel.resize(Scaled(755), Scaled(454));
    auto* list = new CSearchListCtrl(&panel, pump);
    list->setGeometry(Scaled(7), Scaled(72), Scaled(740), Scaled(343));
    list->setSource(&results, &panelState);
    list->setRowCount(kRows);
    panel.show();
    QApplication::processEvents();

    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 3 * bar->singleStep());
        list->viewport()->repaint();
        state.PauseTiming();
        pump.drain();
        state.ResumeTiming();
    }
    state.counters["previews"] = list->previewCount();
}

} // namespace

int main(int argc, char** argv)
{
    const blockdock::bench::OffscreenBench offscreen;
    QApplication application(argc, argv);
    benchmark::RegisterBenchmark("BM_ScrollResults/scale_1", BM_ScrollResults, 1600, 1200)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScrollResults/scale_1.28", BM_ScrollResults, 1920, 1080)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
