// Block files of the favourites grid fetched on demand: visible rows only, six at a time.

#include "FavouritesFixture.h"
#include "HeldFileServer.h"
#include "ReferenceServer.h"

#include "FileDownloads.h"

#include <numeric>

namespace blockdock::test {
namespace {

class Downloads : public FavouritesFixture {
protected:
    explicit Downloads(const QStringList& serverOptions = {}) : server(serverOptions)
    {
        useServer(server.root());
        (void)SetOldFavouritesHandled();
    }

    // The grid reports each row it drew without a file, then stays quiet for 700 ms.
    void drawRows(int first, int last)
    {
        for (int row = first; row <= last; ++row)
            pump.post({UM_FAVOURITES_EVENT, 0, row});
        pump.drain();
        timers.advance(700);
    }

    // Handles what the workers post until none is running.
    void drainDownloads()
    {
        for (int i = 0; i < 500 && !favourites.downloads().idle(); ++i)
            pump.waitAndDrain(100);
    }

    const QStringList& activeDownloads() const { return favourites.downloads().activePaths(); }

    ReferenceServer server;
};

QByteArray BlockBytes(int i)
{
    return QByteArray("block ") + QByteArray::number(i) + QByteArray(3000, 'x');
}

// The block files come from a server that holds every reply until the test releases them.
struct HeldFiles {
    HeldFileServer files;
};

class HeldDownloads : protected HeldFiles, public Downloads {
protected:
    HeldDownloads() : Downloads({QStringLiteral("--public-url"), files.root()})
    {
        files.serveFrom(server.dataFolder() + QStringLiteral("/store"));
    }
    // Before the favourites wait for their workers.
    ~HeldDownloads() override { files.release(); }
};

TEST_F(HeldDownloads, TwentyVisibleMissingBlocksDownloadSixAtATime)
{
    const QString folder = server.createFolder(QStringLiteral("大文件夹"));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(server.addBlock(folder, QStringLiteral("块%1.dwg").arg(i, 2, 10, QChar(u'0')), BlockBytes(i)));
    start();
    openFavourites();
    ASSERT_EQ(state().gridItems.size(), 30u);
    // Rows 20 to 29 lie below the grid's visible area.
    for (int row = 0; row < 30; ++row)
        view.gridRects[row] = PixelRect{0, (row / 5) * 100 - 50, 100, 100};
    view.gridHeight = 320;  // rows 0 to 19 touch it: tops -50 to 250

    drawRows(0, 29);

    // No file can arrive yet: what was started is all that runs, each request open at the server.
    EXPECT_EQ(activeDownloads().size(), kMaxFileDownloads);
    ASSERT_TRUE(files.waitUntilWaiting(static_cast<int>(activeDownloads().size()), 30000));
    files.release();
    drainDownloads();
    EXPECT_EQ(files.mostWaiting(), kMaxFileDownloads);
    const QString path = userFolder() + QStringLiteral("/大文件夹/");
    for (int i = 0; i < 30; ++i) {
        const QString file = path + QStringLiteral("块%1.dwg").arg(i, 2, 10, QChar(u'0'));
        QFile read(file);
        if (i < 20) {
            ASSERT_TRUE(read.open(QIODevice::ReadOnly)) << i;
            EXPECT_EQ(read.readAll(), BlockBytes(i));
        } else {
            EXPECT_FALSE(read.exists()) << i;
        }
    }
    std::sort(redrawnRows.begin(), redrawnRows.end());
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(redrawnRows, expected);
}

TEST_F(Downloads, RowsDrawnOutsideTheFavouritesWaitForThem)
{
    const QString folder = server.createFolder(QStringLiteral("客厅"));
    ASSERT_TRUE(server.addBlock(folder, QStringLiteral("沙发.dwg"), "sofa"));
    start();
    openFavourites();
    pump.post({UM_FAVOURITES_EVENT, 0, 0});
    pump.drain();
    state().currentTab = 0;
    timers.advance(700);
    EXPECT_FALSE(favourites.isFileDownloadQueued());

    state().currentTab = 1;
    pump.post({UM_FAVOURITES_EVENT, 0, 0});
    pump.drain();
    timers.advance(700);
    drainDownloads();
    EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("/客厅/沙发.dwg")));
}

TEST_F(Downloads, FailedDownloadLeavesNoFileAndTheDefaultPicture)
{
    const QString folder = server.createFolder(QStringLiteral("客厅"));
    ASSERT_TRUE(server.addBlock(folder, QStringLiteral("沙发.dwg"), "sofa"));
    ASSERT_TRUE(server.addBlock(folder, QStringLiteral("茶几.dwg"), "table"));
    // The server lost the sofa's file: its address answers 404.
    ASSERT_TRUE(QFile::remove(server.storedFile(server.blocks(folder)[0])));
    start();
    openFavourites();

    drawRows(0, 1);
    drainDownloads();

    const QString path = userFolder() + QStringLiteral("/客厅");
    EXPECT_EQ(listTree(path), QStringList{QStringLiteral("茶几.dwg")});
    // Only the row that got its file is redrawn; the other keeps the default picture.
    EXPECT_EQ(redrawnRows, std::vector<int>{1});
    EXPECT_TRUE(favourites.downloads().idle());
}

using FetchFile = FavouritesFixture;

TEST_F(FetchFile, OnlyHttpAddressesAreFetched)
{
    TempDir dir;
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x.dwg", "", "http://127.0.0.1:1/x.dwg"}) {
        const QString path = dir.file(QStringLiteral("x.dwg"));
        EXPECT_FALSE(FetchFavouriteFile(path, QString::fromLatin1(url))) << url;
        EXPECT_FALSE(QFile::exists(path)) << url;
    }
}

} // namespace
} // namespace blockdock::test
