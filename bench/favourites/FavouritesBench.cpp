// Opening a favourites folder of 1,000 blocks against the reference server on loopback: the
// block list request, the mirror and tree update, the grid filled and painted once, in a grid of
// the panel's size, offscreen. The panel's fixed 300 ms pause before filling a favourites grid is
// not part of it. Afterwards the rows the first paint reported without a file go through the
// download queue as the panel's 700 ms timer sends them; the counters say how many downloads that
// started and how many rows were on screen.

#include "CloudFavourites.h"
#include "DataRoot.h"
#include "DisplayScale.h"
#include "FavouritesDialogs.h"
#include "FavouritesEndpoints.h"
#include "FavouritesPanel.h"
#include "FavouritesReplies.h"
#include "HostChannel.h"
#include "HostRequests.h"
#include "HttpTransport.h"
#include "InfoFiles.h"
#include "LibraryNode.h"
#include "ManualMessagePump.h"
#include "PanelClock.h"
#include "PanelState.h"
#include "PanelView.h"
#include "PromptService.h"
#include "ServerReply.h"
#include "Settings.h"
#include "VirtualTimerService.h"
#include "grid/DWGListView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace blockdock;

constexpr int kBlocks = 1000;
const QString kToken = QStringLiteral("sample-token-10001");

// The window as far as the favourites ask it: the grid's rectangles and height.
class GridView final : public PanelView {
public:
    explicit GridView(CDWGListView& grid) : grid_(grid) {}
    void showPanel() override {}
    void hidePanel() override {}
    bool isPanelVisible() const override { return true; }
    void enablePanel(bool) override {}
    void dragWindow() override {}
    void quit(int) override {}
    void repaint(const PixelRect&) override {}
    void repaintAll() override {}
    int clientWidth() const override { return 0; }
    int clientHeight() const override { return 0; }
    void showControl(int, bool) override {}
    bool isControlVisible(int) const override { return true; }
    void enableControl(int, bool) override {}
    void moveControl(int, const PixelRect&) override {}
    void focusControl(int) override {}
    bool hasFocus(int) const override { return false; }
    QString searchText() const override { return {}; }
    void setSearchText(const QString&) override {}
    void setTabs(const QStringList&) override {}
    int selectedTab() const override { return 1; }
    void selectTab(int) override {}
    void setTabMarker(int, int) override {}
    void setCategoryButton(int, const QString&, const QString&, const QString&) override {}
    void setCategorySelected(int, bool) override {}
    void fillGrid(const QStringList& paths) override { grid_.SetPaths(paths); }
    void selectGridItem(int index) override { grid_.selectItem(index); }
    int selectedGridItem() const override { return grid_.selectedIndex(); }
    std::optional<PixelRect> gridItemRect(int index) const override
    {
        const std::optional<QRect> rect = grid_.itemRect(index);
        return rect ? std::optional<PixelRect>(PixelRect{rect->x(), rect->y(), rect->width(), rect->height()}) : std::nullopt;
    }
    int gridClientHeight() const override { return grid_.viewport()->height(); }
    void renameGridItem(int, const QString&) override {}
    void setProgress(int) override {}

private:
    CDWGListView& grid_;
};

class NoHost final : public HostChannel {
public:
    WindowHandle self() const override { return 1; }
    bool isWindow(WindowHandle) override { return false; }
    void post(WindowHandle, const Message&) override {}
    void setWindowText(WindowHandle, const QString&) override {}
};

class NoPrompts final : public PromptService {
public:
    bool ask(const Prompt&) override { return false; }
    void waitModally(int, const std::function<bool()>&) override {}
};

class NoDialogs final : public FavouritesDialogs {
public:
    int popupMenu(const std::vector<MenuItem>&) override { return 0; }
    QStringList chooseDrawings() override { return {}; }
    bool collectBlock(const QString&, const QString&, bool, const QStringList&,
                      const std::function<bool(const QString&)>&) override { return false; }
    bool moveBlock(const QString&, const QString&, const QStringList&,
                   const std::function<bool(const QString&)>&) override { return false; }
    bool editName(NameDialogMode, const QString&, const std::function<NameAnswer(const QString&)>&) override
    {
        return false;
    }
    void shareFavourites(const QStringList&, const std::function<bool()>&) override {}
};

class NoPause final : public PanelClock {
public:
    std::int64_t nowMs() const override { return 0; }
    int localHour() const override { return 12; }
    int randomBelow100() override { return 0; }
    void pause(int) override {}
};

// Starts blockdock-server over a fresh data folder with the sample user; the server root.
QString StartServer(QProcess& server, const QTemporaryDir& data)
{
    QDir(data.path()).mkpath(QStringLiteral("libraries"));
    QFile users(data.filePath(QStringLiteral("users.txt")));
    if (!users.open(QIODevice::WriteOnly))
        return {};
    users.write("10001 sample-token-10001\n");
    users.close();
    server.start(QStringLiteral(BLOCKDOCK_SERVER), {QStringLiteral("--data"), data.path(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    while (server.waitForReadyRead(20000) || server.canReadLine()) {
        const QByteArray line = server.readLine().trimmed();
        if (line.startsWith("listening on "))
            return QString::fromLatin1(line.mid(13));
    }
    return {};
}

// A folder "大文件夹" of kBlocks copies of a real drawing; its id.
QString SeedFolder(const QTemporaryDir& scratch)
{
    const ServerReply created = PostEmptyForm(CreateFolderUrl(kToken, QStringLiteral("大文件夹")));
    const auto folders = ReadFolderList(created.text);
    if (!folders || folders->empty())
        return {};
    const QString id = folders->front().id;
    QFile drawing(QStringLiteral(BLOCKDOCK_TESTDATA_DIR "/files/ATMOS-DC22S.dwg"));
    if (!drawing.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = drawing.readAll();
    for (int i = 0; i < kBlocks; ++i) {
        const QString path = scratch.filePath(QStringLiteral("图块%1.dwg").arg(i, 4, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        file.close();
        QString reply;
        if (!HttpUploadFile(CollectBlockUrl(kToken, id, 0), QString(), path, reply, nullptr) || reply != kReplyCollected)
            return {};
        QFile::remove(path);
    }
    return id;
}

// The benchmark only opens folders: no operation reaches the controller.
class NoPanel final : public FavouritesPanel {
public:
    void selectTab(int, bool) override {}
    void openPendingPath() override {}
    void reopenSelectedCategory() override {}
    bool afterCollecting(const QString&, const QString&) override { return false; }
};

struct Panel {
    ManualMessagePump pump;
    VirtualTimerService timers{&pump};
    NoHost host;
    NoPrompts prompts;
    NoDialogs dialogs;
    NoPause clock;
    QWidget window;
    CDWGListView* grid = new CDWGListView(&window, pump);
    GridView view{*grid};
    PanelState state;
    HostRequests requests{state, view, host, prompts};
    NoPanel controller;
    CloudFavourites favourites{pump, view, timers, prompts, dialogs, clock, GetLibraryRoot()};
};

void BM_OpenFavouritesFolder(benchmark::State& bench, Panel& panel)
{
    const QString folder = GetLibraryRoot() + QStringLiteral("/10001_收藏/大文件夹");
    for (auto _ : bench) {
        if (!panel.favourites.openFavouriteFolder(folder)) {
            bench.SkipWithError("the folder did not open");
            return;
        }
        const LibraryNode* node = FindNodeByPath(*panel.state.root, folder);
        QStringList paths;
        panel.state.gridItems.clear();
        for (const auto& file : node->files) {
            panel.state.gridItems.push_back({false, file->title, file->path, file->description});
            paths << file->path;
        }
        panel.view.fillGrid(paths);
        panel.grid->viewport()->repaint();
    }

    // What the first paint reported missing, sent on as timer 1008 does; every download that
    // started ends with code 1 or 2.
    int started = 0;
    panel.pump.setHandler([&panel, &started](const Message& message) -> std::int64_t {
        if (message.id != UM_FAVOURITES_EVENT)
            return 0;
        if (message.wParam == 0) {
            panel.favourites.queueMissingFile(static_cast<int>(message.lParam));
        } else if (message.wParam == 3) {
            panel.favourites.startNextFileDownload();
        } else if (message.wParam == 1 || message.wParam == 2) {
            ++started;
            panel.favourites.fileDownloadEnded(static_cast<int>(message.wParam), message.lParam);
            panel.favourites.startNextFileDownload();
        }
        return 0;
    });
    panel.pump.drain();
    panel.favourites.fetchQueuedFiles(true);
    while (!panel.favourites.downloads().idle())
        panel.pump.waitAndDrain(50);
    // The next repetition starts without the files again.
    for (const QString& file : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + u'/' + file);
    int visible = 0;
    for (int i = 0; i < panel.grid->count(); ++i) {
        const std::optional<QRect> rect = panel.grid->itemRect(i);
        if (rect && rect->bottom() >= 0 && rect->top() <= panel.grid->viewport()->height())
            ++visible;
    }
    bench.counters["downloads_started"] = started;
    bench.counters["visible_rows"] = visible;
    bench.counters["blocks"] = panel.grid->count();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    LoadDisplayScale(1920, 1080);

    const QTemporaryDir data;
    const QTemporaryDir scratch;
    QProcess server;
    const QString root = StartServer(server, data);
    if (root.isEmpty()) {
        std::fprintf(stderr, "blockdock-server did not start\n");
        return 1;
    }
    AppSettings().setText(QStringLiteral("ServerRoot"), root);
    if (SeedFolder(scratch).isEmpty()) {
        std::fprintf(stderr, "the server did not take the blocks\n");
        return 1;
    }

    QDir().mkpath(GetLibraryRoot());
    (void)SetOldFavouritesHandled();
    Panel panel;
    panel.pump.setHandler([](const Message&) { return 0; });
    panel.window.resize(Scaled(755), Scaled(454));
    panel.grid->setGeometry(Scaled(133), Scaled(110), Scaled(617), Scaled(305));
    panel.window.show();
    QApplication::processEvents();
    panel.favourites.attach(panel.state, panel.requests, panel.controller);
    panel.state.root = MakeNode(QString(), kRootTitle, GetLibraryRoot(), kDirKind);
    panel.state.userId = 10001;
    panel.state.usertoken = kToken;
    if (panel.favourites.loadFavourites() != 1) {
        std::fprintf(stderr, "the favourites did not load\n");
        return 1;
    }

    benchmark::RegisterBenchmark("BM_OpenFavouritesFolder/1000_blocks", BM_OpenFavouritesFolder, std::ref(panel))
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.terminate();
    server.waitForFinished();
    return 0;
}
