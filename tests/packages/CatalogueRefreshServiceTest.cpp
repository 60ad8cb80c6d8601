// The catalogue refresh worker and the synchronous fetch against a raw server on loopback.

#include "CatalogueRefreshService.h"
#include "CatalogueRefreshWorker.h"
#include "NetTestSupport.h"
#include "RawListener.h"
#include "Settings.h"
#include "VirtualTimerService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

const char kOld[] = "<root><type id='Kitchen'><item><name>Old</name><ver>1</ver></item></type></root>";
const char kNew[] = "<root><type id='Kitchen'><item><name>New</name><ver>2</ver></item></type></root>";

class CatalogueRefreshServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForgetSettings();
        timers_.setHandler([](int) {});
    }

    void serve(RawListener::Step reply)
    {
        server_ = std::make_unique<RawListener>(std::vector{std::move(reply)});
        AppSettings().setText(QStringLiteral("ServerRoot"), server_->url({}));
    }
    QString storedPath() const { return root_.filePath(QStringLiteral("NewAllGalleryType.xml")); }

    VirtualTimerService timers_;
    QTemporaryDir root_;
    std::unique_ptr<RawListener> server_;
    CatalogueRefreshService service_{timers_, root_.path()};
};

// The worker stores the reply as received and then hands over to the panel through 1004.
TEST_F(CatalogueRefreshServiceTest, WorkerStoresTheNewCatalogueAndArms1004)
{
    serve(RawListener::Reply(200, kNew));
    WriteAll(storedPath(), kOld);
    service_.startRefresh();
    service_.waitForWorkers();
    ASSERT_EQ(server_->connections(), 1);
    const std::string request = server_->requests()[0];
    EXPECT_EQ(RequestLine(request).rfind("POST /oss/selpageinfo HTTP/", 0), 0u) << request;
    EXPECT_EQ(BodyOf(request), "");
    EXPECT_EQ(ReadAll(storedPath()), kNew);
    EXPECT_TRUE(timers_.isActive(kTimerCatalogueReload));
    EXPECT_EQ(AppSettings().netUseInet(), 2);  // the request went through the rotation
}

// Whatever goes wrong, the stored file stays, and the panel is still told to re-read it.
TEST_F(CatalogueRefreshServiceTest, FailedRefreshKeepsTheFileAndStillArms1004)
{
    const std::pair<const char*, RawListener::Step> cases[] = {
        {"status 500 with a catalogue", RawListener::Reply(500, kNew)},
        {"not XML", RawListener::Reply(200, "<root><type")},
        {"empty reply", RawListener::Reply(200, "")},
        {"connection closed", RawListener::CloseAtOnce()},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        serve(reply);
        WriteAll(storedPath(), kOld);
        timers_.stop(kTimerCatalogueReload);
        service_.startRefresh();
        service_.waitForWorkers();
        EXPECT_EQ(ReadAll(storedPath()), kOld);
        EXPECT_TRUE(timers_.isActive(kTimerCatalogueReload));
    }
}

TEST_F(CatalogueRefreshServiceTest, MissingLibraryRootIsNoFailureOfTheHandOver)
{
    serve(RawListener::Reply(200, kNew));
    CatalogueRefreshService service(timers_, root_.filePath(QStringLiteral("missing")));
    service.startRefresh();
    service.waitForWorkers();
    EXPECT_TRUE(timers_.isActive(kTimerCatalogueReload));
}

// The fetch the panel waits for: the reply on success, empty text otherwise, even when a back
// end handed over the body of an error reply.
TEST_F(CatalogueRefreshServiceTest, FetchGivesTheReplyOrNothing)
{
    serve(RawListener::Reply(200, kNew));
    EXPECT_EQ(service_.fetchCatalogue(), QString::fromLatin1(kNew));
    serve(RawListener::Reply(500, kNew));
    EXPECT_EQ(service_.fetchCatalogue(), QString());
}

} // namespace
} // namespace blockdock::test
