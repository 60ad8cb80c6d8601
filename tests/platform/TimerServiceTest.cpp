/*
 * Tests the timer services. The virtual one fires due timers in time order as advance moves its
 * clock, lets a restart replace a schedule, and handles posted messages between ticks. The Qt one
 * must fire on its owner's thread, even for a timer started from a worker thread.
 */
#include "ManualMessagePump.h"
#include "QtTimerService.h"
#include "VirtualTimerService.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace blockdock {
namespace {

using Firing = std::pair<std::int64_t, int>;  // virtual time, timer id

TEST(VirtualTimerService, FiresDueTimersInOrderAndRepeatsUntilStopped)
{
    VirtualTimerService timers;
    std::vector<Firing> fired;
    // Each firing is stored with now() at that moment, so the expected list checks both the order
    // and the time.
    timers.setHandler([&](int id) {
        fired.emplace_back(timers.now(), id);
        if (id == 1003)
            timers.stop(1003);  // a one-shot, as the panel's deferred actions are
    });
    timers.start(1002, 350);
    timers.start(1003, 100);
    timers.start(1001, 350);
    // Nothing is due before 100, so advancing 99 fires nothing. The next 701 takes the clock to
    // 800.
    timers.advance(99);
    EXPECT_TRUE(fired.empty());
    timers.advance(701);
    // Timers due together fire by id, not by start order: 1002 started before 1001 yet fires after
    // it. Both repeat every 350, at 350 and 700, and the next firing at 1050 lies past 800.
    EXPECT_EQ(fired, (std::vector<Firing>{{100, 1003}, {350, 1001}, {350, 1002}, {700, 1001}, {700, 1002}}));
    EXPECT_FALSE(timers.isActive(1003));
    EXPECT_TRUE(timers.isActive(1001));
}

TEST(VirtualTimerService, RestartingAnIdReplacesItsSchedule)
{
    VirtualTimerService timers;
    std::vector<Firing> fired;
    timers.setHandler([&](int id) { fired.emplace_back(timers.now(), id); });
    timers.start(2000, 100);
    timers.advance(80);
    timers.start(2000, 350);  // a quick second request: only the later schedule counts
    // The new 350 counts from the restart at 80, so it is due at 430. Reaching 429 fires nothing,
    // and one more unit fires it once.
    timers.advance(349);
    EXPECT_TRUE(fired.empty());
    timers.advance(1);
    EXPECT_EQ(fired, (std::vector<Firing>{{430, 2000}}));
}

TEST(VirtualTimerService, PostedMessagesAreHandledBeforeTheNextTick)
{
    ManualMessagePump pump;
    VirtualTimerService timers(&pump);
    std::vector<std::string> events;
    pump.setHandler([&](const Message& m) {
        events.push_back("message " + std::to_string(m.wParam));
        return 0;
    });
    timers.setHandler([&](int id) {
        events.push_back("timer " + std::to_string(id));
        pump.post({UM_PANEL_ACTION, static_cast<std::uint64_t>(id), 0});
    });
    timers.start(7, 10);
    timers.advance(20);
    // Each tick posts a message, and the pump handles it before the tick at 20, so timer and
    // message events alternate.
    EXPECT_EQ(events, (std::vector<std::string>{"timer 7", "message 7", "timer 7", "message 7"}));
}

TEST(QtTimerService, StartFromAWorkerFiresOnTheOwnerThreadAndRestartReplaces)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QtTimerService timers;
    std::vector<int> fired;
    timers.setHandler([&](int id) {
        fired.push_back(id);
        timers.stop(id);
        if (id == 2)
            QCoreApplication::quit();
    });
    // The handler stops each id after its first firing and quits after id 2. Exec therefore
    // returns with each timer fired once, and the 60000 schedule never fires.
    timers.start(1, 60000);
    timers.start(1, 10);  // replaces the long schedule
    std::thread worker([&] { timers.start(2, 50); });
    worker.join();
    QCoreApplication::exec();
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    EXPECT_FALSE(timers.isActive(1));
    EXPECT_FALSE(timers.isActive(2));
}

} // namespace
} // namespace blockdock
