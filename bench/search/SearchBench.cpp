// A search through the panel's search service against the reference server serving the large
// sample (109,080 blocks) on loopback: from the start of the search to the first row painted in
// the result list, offscreen. The server's address comes from BLOCKDOCK_SEARCH_SERVER.

#include "../../tests/panel/PanelFakes.h"

#include "DisplayScale.h"
#include "OffscreenBench.h"
#include "ManualMessagePump.h"
#include "OnlineSearch.h"
#include "PanelState.h"
#include "Settings.h"
#include "search/SearchListCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const char* const kTexts[] = {"沙发", "sofa", "Office chair 05", "shafa"};

void BM_SearchToFirstRow(benchmark::State& state)
{
    using namespace blockdock;
    const QString text = QString::fromUtf8(kTexts[state.range(0)]);
    QTemporaryDir libraryRoot;
    ManualMessagePump pump;
    test::FakeView view;
    OnlineSearch search(pump, view, libraryRoot.path());
    PanelState panelState;
    panelState.panelMode = PanelMode::Search;
    panelState.lastSearchText = text;
    search.watch(panelState);
    pump.setHandler([&](const Message& message) {
        if (message.id == UM_PANEL_ACTION && message.wParam == 16)
            search.rowAction(16, message.lParam);
        return std::int64_t{0};
    });
    QWidget panel;
    panel.resize(Scaled(755), Scaled(454));
    auto* list = new CSearchListCtrl(&panel, pump);
    list->setGeometry(Scaled(7), Scaled(72), Scaled(740), Scaled(343));
    list->setSource(&search, &panelState);
    search.setList(list);
    panel.show();
    QApplication::processEvents();

    int rows = 0;
    for (auto _ : state) {
        search.clearDisplayed();
        search.startOnlineSearch(text);
        QElapsedTimer waited;
        waited.start();
        while (search.rowCount() == 0 && waited.elapsed() < 20000)
            pump.waitAndDrain(1);
        rows = search.rowCount();
        if (rows == 0) {
            state.SkipWithError("no rows: is the server running?");
            break;
        }
        list->show();
        list->viewport()->repaint();
    }
    state.counters["rows"] = rows;
    search.waitForWorkers();
}
BENCHMARK(BM_SearchToFirstRow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const blockdock::bench::OffscreenBench offscreen;
    QApplication application(argc, argv);
    blockdock::LoadDisplayScale(1600, 1200);
    blockdock::AppSettings().setText(QStringLiteral("ServerRoot"), qEnvironmentVariable("BLOCKDOCK_SEARCH_SERVER"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
