// The panel on a real X server, driven as a user drives it: xdotool moves the pointer, clicks and
// types, the reference host starts the panel and prints what it asks for, and the reference
// server delivers the libraries.

#include "DesktopSteps.h"
#include "HostSession.h"
#include "SampleServer.h"
#include "TestHooks.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <optional>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

using namespace test;

const QString kTitle = QStringLiteral("Plinthos-Casa");
TEST(Desktop, ChineseTypedIntoTheSearchBoxArrives)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")}, display.name());
    const WindowHandle self = HostWindow(host);
    ASSERT_NE(PanelWindow(host), 0u);
    ASSERT_TRUE(display.waitVisible(kTitle, true));
    const QRect panel = display.windowGeometry(kTitle);
    ASSERT_EQ(panel.size(), QSize(966, 581));
    // The start library opens first; opening it leaves a search begun before.
    ASSERT_TRUE(TypeIntoSearchBox(host, self, display, panel, QStringLiteral("椅子 chair")));
    QString typed;
    EXPECT_TRUE(WaitForReport(host, self, [&typed](const PanelReport& r) {
        typed = r.searchText;
        return typed == QStringLiteral("椅子 chair");
    })) << typed.toStdString();
    host.send(QStringLiteral("end"));
}

TEST(Desktop, SignInWaitHidesThePanelUntilTheHostAnswers)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房"), QStringLiteral("--ignore-sign-in")}, display.name());
    const WindowHandle self = HostWindow(host);
    ASSERT_NE(PanelWindow(host), 0u);
    ASSERT_TRUE(display.waitVisible(kTitle, true));

    host.send(QStringLiteral("post %1 1 0").arg(UM_TEST_HOOK));
    EXPECT_EQ(host.waitForEvent(QStringLiteral("request")).value(QStringLiteral("code")).toInt(), 12);
    EXPECT_TRUE(display.waitVisible(kTitle, false));
    host.send(QStringLiteral("identity 10001 sample-token-10001"));
    host.send(QStringLiteral("user 10001"));
    EXPECT_TRUE(display.waitVisible(kTitle, true));
    EXPECT_TRUE(WaitForReport(host, self, [](const PanelReport& r) { return r.visible && r.userId == QStringLiteral("10001"); }));
    host.send(QStringLiteral("end"));
}

// The panel on a display, started by the host with the library "Kitchen" of a sample server.
class DesktopWithServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.root().isEmpty()) << "blockdock-server did not start";
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        session.emplace(QStringList{QStringLiteral("--class"), QStringLiteral("Kitchen")}, display.name(),
                        [this](const QString& home) { WritePanelSetting(home, QStringLiteral("ServerRoot"), server.root()); });
        self = HostWindow(*session);
        ASSERT_NE(PanelWindow(*session), 0u);
        ASSERT_TRUE(display.waitVisible(kTitle, true));
        panel = display.windowGeometry(kTitle);
    }

    SampleServer server;
    VirtualDisplay display;
    std::optional<HostSession> session;
    WindowHandle self = 0;
    QRect panel;
};

TEST_F(DesktopWithServer, DownloadALibraryThenDoubleClickAThumbnailToInsertIt)
{
    HostSession& host = *session;
    const QString library = host.home() + QStringLiteral("/Documents/Tessellary/Kitchen");

    // The library is not installed: its tab offers "下载图库".
    const QStringList categories = DownloadShownLibrary(host, self, display, panel, library);
    ASSERT_FALSE(categories.isEmpty()) << "the library was not installed";

    // Once installed, the tab shows its first category; the first thumbnail sits at the grid's
    // top left.
    const QString category = categories.front();
    QJsonObject request;
    for (int attempt = 0; attempt < 50 && request.isEmpty(); ++attempt) {
        display.click(OnPanel(panel, 133 + 74, 72 + 40), 2);
        request = host.waitFor([](const QJsonObject& e) { return IsEvent(e, "request"); }, 400);
    }
    ASSERT_FALSE(request.isEmpty()) << "no insert request";
    EXPECT_EQ(request.value(QStringLiteral("code")).toInt(), 9);
    const QString block = request.value(QStringLiteral("hostText")).toString();
    EXPECT_TRUE(block.startsWith(library + u'/' + category + u'/')) << block.toStdString();
    EXPECT_TRUE(block.endsWith(QStringLiteral(".dwg")));
    EXPECT_TRUE(QFileInfo(block).isFile());
    host.send(QStringLiteral("end"));
}

TEST_F(DesktopWithServer, SearchTheServerThenDoubleClickAResultToInsertIt)
{
    HostSession& host = *session;
    // Type a name and press the search button.
    ASSERT_TRUE(TypeIntoSearchBox(host, self, display, panel, QStringLiteral("Sofa")));
    ASSERT_TRUE(WaitForReport(host, self, [](const PanelReport& r) { return r.searchText == QStringLiteral("Sofa"); }));

    // The first row's preview: the block is fetched into the search cache, then inserted. The
    // search is pressed again now and then, in case a busy machine lost the click.
    const QString cache = host.home() + QStringLiteral("/Documents/Tessellary/search/");
    QJsonObject request;
    for (int attempt = 0; attempt < 60 && request.isEmpty(); ++attempt) {
        if (attempt % 15 == 0)
            display.click(OnPanel(panel, 662, 52));
        QThread::msleep(300);
        display.click(OnPanel(panel, 7 + 45, 72 + 30), 2);
        request = host.waitFor([](const QJsonObject& e) { return IsEvent(e, "request"); }, 400);
    }
    ASSERT_FALSE(request.isEmpty()) << "no insert request";
    EXPECT_EQ(request.value(QStringLiteral("code")).toInt(), 9);
    const QString block = request.value(QStringLiteral("hostText")).toString();
    EXPECT_TRUE(block.startsWith(cache)) << block.toStdString();
    EXPECT_TRUE(block.contains(QStringLiteral("Sofa"))) << block.toStdString();
    EXPECT_TRUE(QFileInfo(block).isFile());
    host.send(QStringLiteral("end"));
}

} // namespace
} // namespace blockdock
