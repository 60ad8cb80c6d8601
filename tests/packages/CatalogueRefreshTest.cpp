// The catalogue refresh against a raw server on loopback, driven by a virtual clock: the start-up
// rule, the worker's store and hand-over through timer 1004, and the thinning of timer 1005.

#include "CatalogueRefresh.h"
#include "CatalogueRefreshWorker.h"
#include "ManualMessagePump.h"
#include "NetTestSupport.h"
#include "RawListener.h"
#include "Settings.h"
#include "VirtualTimerService.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

// The two catalogues differ only in item name and version, so the shown name tells which one the
// panel read.
const char kOld[] = "<root><type id='Kitchen'><item><name>Old</name><ver>1</ver></item></type></root>";
const char kNew[] = "<root><type id='Kitchen'><item><name>New</name><ver>2</ver></item></type></root>";
// One hour in milliseconds, the unit that advance takes below.
constexpr int kHour = 3600000;

// In this fixture, timer callbacks go straight to refresh_.handleTimer and every posted message is
// kept in posted_. The two values the refresh reads through its callbacks come from hour_ and
// draw_, so each test chooses them.
class CatalogueRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForgetSettings();
        pump_.setHandler([this](const Message& message) {
            posted_.push_back(message);
            return std::int64_t{0};
        });
        // Timers fire only when a test calls advance, and then they reach refresh_ directly.
        timers_.setHandler([this](int id) { refresh_.handleTimer(id); });
    }

    void serve(RawListener::Step reply)
    {
        server_ = std::make_unique<RawListener>(std::vector{std::move(reply)});
        // Each call replaces the previous listener and points the ServerRoot setting at the new
        // one.
        AppSettings().setText(QStringLiteral("ServerRoot"), server_->url({}));
    }
    void setRequestNetwork(int value) { AppSettings().setInteger(QStringLiteral("RequestNetwork"), value); }

    QString storedPath() const { return root_.filePath(QStringLiteral("NewAllGalleryType.xml")); }
    void store(const char* text) { WriteAll(storedPath(), text); }
    QString shownName() const
    {
        // This returns the name of the first item of the first type, or empty text while the
        // catalogue or that type is empty.
        return catalogue_.empty() || catalogue_.begin()->second.empty() ? QString()
                                                                        : catalogue_.begin()->second.front().name;
    }
    int updateMarkRequests() const
    {
        // The count covers panel-action messages with wParam 19, which these tests treat as the
        // request for update marks.
        return static_cast<int>(std::count_if(posted_.begin(), posted_.end(), [](const Message& m) {
            return m.id == UM_PANEL_ACTION && m.wParam == 19;
        }));
    }
    // Returns zero before any server has been started.
    int requestsSeen() { return server_ ? server_->connections() : 0; }

    ManualMessagePump pump_;
    VirtualTimerService timers_{&pump_};
    QTemporaryDir root_;
    LibraryCatalogue catalogue_;
    std::vector<Message> posted_;
    int hour_ = 11;
    int draw_ = 0;
    std::unique_ptr<RawListener> server_;
    // Declared last, so catalogue_, pump_, timers_ and root_ exist before it is built. The lambdas
    // read hour_ and draw_ each time they are called, not when the fixture is built.
    CatalogueRefresh refresh_{catalogue_, pump_, timers_, root_.path(), [this] { return hour_; },
                              [this] { return draw_; }};
};

// First start with a stored catalogue: RequestNetwork becomes 1, the worker stores the new
// catalogue and arms 1004; only then does the panel re-read it and ask for the update marks.
TEST_F(CatalogueRefreshTest, StoredCatalogueStartsWorkerWhichHandsOverThrough1004)
{
    serve(RawListener::Reply(200, kNew));
    store(kOld);
    // startUp shows the stored file at once and sets RequestNetwork to 1 before the worker runs.
    refresh_.startUp();
    EXPECT_EQ(shownName(), QStringLiteral("Old"));
    EXPECT_EQ(AppSettings().requestNetwork(), 1);

    refresh_.waitForWorkers();
    ASSERT_EQ(requestsSeen(), 1);
    EXPECT_EQ(RequestLine(server_->requests()[0]).rfind("POST /oss/selpageinfo HTTP/", 0), 0u);
    EXPECT_EQ(ReadAll(storedPath()), kNew);
    EXPECT_TRUE(timers_.isActive(kTimerCatalogueReload));
    EXPECT_EQ(shownName(), QStringLiteral("Old"));  // the worker leaves the panel's catalogue alone

    // Advancing 100 ms fires the reload timer, and draining delivers what it posted. After that,
    // New is shown, the timer has stopped, and one update-mark request has gone out.
    timers_.advance(100);
    pump_.drain();
    EXPECT_EQ(shownName(), QStringLiteral("New"));
    EXPECT_FALSE(timers_.isActive(kTimerCatalogueReload));
    EXPECT_EQ(updateMarkRequests(), 1);
}

TEST_F(CatalogueRefreshTest, RequestNetworkDecidesTheStartUpWorker)
{
    // A value of 0 starts no worker, while 1 and 5 each start one. In every case startUp leaves
    // the stored value as it was set.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {5, 1}};  // value, requests
    for (const auto& [value, requests] : cases) {
        SCOPED_TRACE(value);
        // A new server each round resets the connection count to what this round makes.
        serve(RawListener::Reply(200, kNew));
        store(kOld);
        setRequestNetwork(value);
        refresh_.startUp();
        refresh_.waitForWorkers();
        EXPECT_EQ(requestsSeen(), requests);
        EXPECT_EQ(AppSettings().requestNetwork(), value);
        EXPECT_EQ(shownName(), QStringLiteral("Old"));
    }
}

// Without a stored catalogue the panel fetches it itself and starts no worker; the delayed
// refresh still comes an hour later.
TEST_F(CatalogueRefreshTest, NoStoredCatalogueFetchesSynchronously)
{
    serve(RawListener::Reply(200, kNew));
    // With no stored file, startUp fetches synchronously, shows New and writes the file itself.
    refresh_.startUp();
    EXPECT_EQ(shownName(), QStringLiteral("New"));
    EXPECT_EQ(ReadAll(storedPath()), kNew);
    // Arming the delayed refresh makes no request yet; the second connection comes only after a
    // full hour.
    refresh_.armDelayedRefresh();
    refresh_.waitForWorkers();
    EXPECT_EQ(requestsSeen(), 1);
    EXPECT_FALSE(timers_.isActive(kTimerCatalogueReload));

    timers_.advance(kHour);
    refresh_.waitForWorkers();
    EXPECT_EQ(requestsSeen(), 2);
}

TEST_F(CatalogueRefreshTest, FailedStartUpFetchLeavesAnEmptyCatalogue)
{
    // A 500 reply at start-up writes no file and leaves the catalogue empty.
    serve(RawListener::Reply(500, kNew));
    refresh_.startUp();
    EXPECT_TRUE(catalogue_.empty());
    EXPECT_FALSE(QFileInfo::exists(storedPath()));
}

// Whatever goes wrong, the stored file stays and the panel still re-reads it and asks for marks.
TEST_F(CatalogueRefreshTest, FailedRefreshStillRereadsAndAsksForMarks)
{
    const std::pair<const char*, RawListener::Step> cases[] = {
        {"status 500 with a catalogue", RawListener::Reply(500, kNew)},
        {"not XML", RawListener::Reply(200, "<root><type")},
        {"connection closed", RawListener::CloseAtOnce()},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        posted_.clear();
        serve(reply);
        store(kOld);
        // RequestNetwork 1 makes startUp run the worker that meets the failing reply.
        setRequestNetwork(1);
        refresh_.startUp();
        refresh_.waitForWorkers();
        EXPECT_EQ(ReadAll(storedPath()), kOld);
        // Even after a failure, the reload timer fires, the old file is read again and update
        // marks are asked for once.
        timers_.advance(100);
        pump_.drain();
        EXPECT_EQ(shownName(), QStringLiteral("Old"));
        EXPECT_EQ(updateMarkRequests(), 1);
    }
}

TEST_F(CatalogueRefreshTest, DelayedRefreshThinsFourHours)
{
    // A row sets the clock hour and draw the callbacks return, the RequestNetwork setting, and the
    // expected outcome.
    struct Case {
        int hour;
        int draw;
        int requestNetwork;  // -1: absent
        bool refreshes;
        bool keepsWaiting;
    };
    // Rows as traced: with RequestNetwork 0 nothing refreshes and the timer stops. Otherwise, hour
    // 10 refreshes with draw 9 but keeps waiting with draw 10. Hours 9 and 15 keep waiting with
    // draws 99 and 50, while hours 11, 14 and 23 refresh with draws 99, 0 and 99.
    const Case cases[] = {
        {10, 10, 1, false, true}, {10, 9, 1, true, false},   {9, 99, -1, false, true}, {14, 0, -1, true, false},
        {15, 50, 1, false, true}, {11, 99, 1, true, false},  {23, 99, -1, true, false}, {11, 0, 0, false, false},
        {15, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hour " << c.hour << " draw " << c.draw << " RequestNetwork "
                                        << c.requestNetwork);
        // Settings are cleared each row so that -1 really leaves RequestNetwork unset.
        ForgetSettings();
        serve(RawListener::Reply(200, kNew));
        if (c.requestNetwork != -1)
            setRequestNetwork(c.requestNetwork);
        hour_ = c.hour;
        draw_ = c.draw;
        refresh_.armDelayedRefresh();
        timers_.advance(kHour);
        refresh_.waitForWorkers();
        EXPECT_EQ(requestsSeen(), c.refreshes ? 1 : 0);
        EXPECT_EQ(timers_.isActive(kTimerCatalogueRefresh), c.keepsWaiting);
        // Both timers are stopped so that one row's timers cannot fire during the next row's
        // advance.
        timers_.stop(kTimerCatalogueRefresh);
        timers_.stop(kTimerCatalogueReload);
    }
}

} // namespace
} // namespace blockdock::test
