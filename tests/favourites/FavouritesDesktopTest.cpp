// The favourites tab on a real X server through the reference host: the host signs the user in
// when the favourites ask for it, the folder's button shows, and the grid fetches the block files
// of the rows it draws from the reference server.

#include "HostSession.h"
#include "ReferenceServer.h"
#include "Settings.h"
#include "TestHooks.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

using namespace test;

const QString kTitle = QStringLiteral("Plinthos-Casa");

QByteArray DrawingWithPreview()
{
    QFile file(QStringLiteral(BLOCKDOCK_SOURCE_DIR "/../shared/testdata/dwg/files/ATMOS-DC22S.dwg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FavouritesDesktop, SignInFromTheFavouritesShowsTheFolderAndItsThumbnails)
{
    ReferenceServer server;
    ASSERT_FALSE(server.root().isEmpty()) << "blockdock-server did not start";
    const QByteArray drawing = DrawingWithPreview();
    ASSERT_FALSE(drawing.isEmpty());
    // The cloud side is arranged through the panel's transport, which reads the server root from
    // the settings of this process.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    AppSettings().setText(QStringLiteral("ServerRoot"), server.root());
    const QString folder = server.createFolder(QStringLiteral("客厅"));
    ASSERT_TRUE(server.addBlock(folder, QStringLiteral("空调.dwg"), drawing));
    ASSERT_TRUE(server.addBlock(folder, QStringLiteral("空调2.dwg"), drawing));
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房"), QStringLiteral("--user"), QStringLiteral("10001"),
                      QStringLiteral("--token"), QStringLiteral("sample-token-10001")},
                     display.name(), [&](const QString& home) { WritePanelSetting(home, QStringLiteral("ServerRoot"), server.root()); });
    const WindowHandle self = HostWindow(host);
    ASSERT_NE(PanelWindow(host), 0u);

    ASSERT_TRUE(display.waitVisible(kTitle, true));
    // The host opens the favourites tab (again, until the panel has its tabs and takes it). They
    // need a user: the panel asks the host, which answers with user 10001, and shows the first
    // folder.
    QJsonObject request;
    for (int attempt = 0; attempt < 40 && request.isEmpty(); ++attempt) {
        host.send(QStringLiteral("favourites"));
        request = host.waitFor([](const QJsonObject& e) { return IsEvent(e, "request"); }, 500);
    }
    EXPECT_EQ(request.value(QStringLiteral("code")).toInt(), 12);
    ASSERT_TRUE(display.waitVisible(kTitle, true));
    const QString mirror = host.home() + QStringLiteral("/Documents/Tessellary/10001_收藏/客厅");
    const auto arrived = [&mirror] { return QDir(mirror).entryList(QDir::Files, QDir::Name); };
    for (int attempt = 0; attempt < 200 && arrived().size() < 2; ++attempt)
        QThread::msleep(100);
    EXPECT_EQ(arrived(), (QStringList{QStringLiteral("空调.dwg"), QStringLiteral("空调2.dwg")}));
    PanelReport report;
    for (int attempt = 0; attempt < 50 && report.currentTab != 1; ++attempt) {
        report = Report(host, self);
        QThread::msleep(100);
    }
    EXPECT_EQ(report.userId, QStringLiteral("10001"));
    EXPECT_EQ(report.currentTab, 1);

    // The thumbnails are the drawings' previews, drawn once their files arrived.
    QThread::msleep(500);
    const QTemporaryDir shots;
    const QString shot = shots.filePath(QStringLiteral("favourites.png"));
    ASSERT_TRUE(display.screenshot(shot));
    const QImage image(shot);
    const QRect panel = display.windowGeometry(kTitle);
    // The folder's button row and the grid below it: more than the plain white of an empty view.
    const QRect grid(panel.x() + static_cast<int>(133 * 1.28), panel.y() + static_cast<int>(110 * 1.28),
                     static_cast<int>(300 * 1.28), static_cast<int>(130 * 1.28));
    int coloured = 0;
    for (int y = grid.top(); y <= grid.bottom(); y += 2) {
        for (int x = grid.left(); x <= grid.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - c.blue()) > 40 || std::abs(c.green() - c.blue()) > 40)
                ++coloured;
        }
    }
    EXPECT_GT(coloured, 50) << "no preview in the grid";
    host.send(QStringLiteral("end"));
}

} // namespace
} // namespace blockdock
