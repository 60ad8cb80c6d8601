/*
 * Tests two message pumps that deliver Message values to one handler. ManualMessagePump queues
 * posts until drain or waitAndDrain runs them on the calling thread, including posts made during a
 * drain. QtMessagePump delivers worker posts and sends on the QCoreApplication's thread. On the
 * pump's own thread, send calls the handler directly and returns its result. From a worker, send
 * waits until the handler has run after that worker's earlier posts.
 */
#include "ManualMessagePump.h"
#include "QtMessagePump.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace blockdock {
namespace {

// Builds a UM_PANEL_ACTION message carrying n in wParam, so the handler can record the delivery
// order.
Message Numbered(std::uint64_t n)
{
    return {UM_PANEL_ACTION, n, 0};
}

TEST(ManualMessagePump, PostedMessagesWaitForDrainAndKeepTheirOrder)
{
    ManualMessagePump pump;
    std::vector<std::uint64_t> seen;
    pump.setHandler([&](const Message& m) {
        seen.push_back(m.wParam);
        if (m.wParam == 1)
            pump.post(Numbered(3));  // posted while handling: handled in the same drain
        return 0;
    });
    pump.post(Numbered(1));
    pump.post(Numbered(2));
    EXPECT_TRUE(seen.empty());
    // drain returns how many messages it handled, three here, counting the one posted from inside
    // the handler.
    EXPECT_EQ(pump.drain(), 3u);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(ManualMessagePump, SendOnThePumpThreadRunsAtOnceWithItsResult)
{
    ManualMessagePump pump;
    pump.setHandler([](const Message& m) { return static_cast<std::int64_t>(m.wParam * 2); });
    pump.post(Numbered(5));
    EXPECT_EQ(pump.send(Numbered(21)), 42);
    // send skipped the queue, so the post of 5 is still waiting.
    EXPECT_EQ(pump.pending(), 1u);
}

TEST(ManualMessagePump, SendFromAWorkerIsHandledAfterItsEarlierPosts)
{
    ManualMessagePump pump;
    std::vector<std::uint64_t> seen;
    pump.setHandler([&](const Message& m) {
        seen.push_back(m.wParam);
        return static_cast<std::int64_t>(m.wParam + 100);
    });
    std::int64_t result = 0;
    std::thread worker([&] {
        pump.post(Numbered(1));
        result = pump.send(Numbered(2));
    });
    // The main thread drains in 50 ms waits until both messages arrive; the worker's send blocks
    // until its message has been handled.
    while (seen.size() < 2)
        pump.waitAndDrain(50);
    worker.join();
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(result, 102);
}

// The tests that run a server start it from the pump's thread before workers post to that pump.
// Under ThreadSanitizer the pump's lock must still order the thread's drains after the posts.
TEST(ManualMessagePump, WorkerPostsAfterThePumpThreadStartedAProgram)
{
    // Starting and reaping a child process on this thread first matches what the server tests do
    // before workers post.
    QProcess program;
    program.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(program.waitForFinished(10000));
    ASSERT_EQ(program.exitCode(), 0);

    ManualMessagePump pump;
    std::vector<std::uint64_t> seen;
    pump.setHandler([&](const Message& m) {
        seen.push_back(m.wParam);
        return 0;
    });
    constexpr std::uint64_t kPosts = 200;
    std::thread worker([&] {
        for (std::uint64_t n = 0; n < kPosts; ++n)
            pump.post(Numbered(n));
    });
    // Drains in 50 ms waits until all 200 posts have been handled, then checks they came in
    // posting order.
    while (seen.size() < kPosts)
        pump.waitAndDrain(50);
    worker.join();
    std::vector<std::uint64_t> expected(kPosts);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seen, expected);
}

TEST(QtMessagePump, WorkerPostsAndSendsReachTheOwnerThreadInOrder)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // The QCoreApplication provides the owner thread's event loop; exec returns once the handler
    // sees message 3 and calls quit.
    QCoreApplication app(argc, argv);
    QtMessagePump pump;
    std::vector<std::uint64_t> seen;
    std::vector<bool> onOwnerThread;
    pump.setHandler([&](const Message& m) {
        seen.push_back(m.wParam);
        onOwnerThread.push_back(QThread::currentThread() == app.thread());
        if (m.wParam == 3)
            QCoreApplication::quit();
        return static_cast<std::int64_t>(m.wParam * 10);
    });
    std::int64_t sent = 0;
    std::thread worker([&] {
        pump.post(Numbered(1));
        sent = pump.send(Numbered(2));
        pump.post(Numbered(3));
    });
    QCoreApplication::exec();
    worker.join();
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(onOwnerThread, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(sent, 20);
    // After exec ends, this thread is the owner, so send runs the handler directly and returns 4 ×
    // 10.
    EXPECT_EQ(pump.send(Numbered(4)), 40);  // on the owner thread: direct
}

} // namespace
} // namespace blockdock
