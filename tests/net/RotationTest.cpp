// Which back end a call tries first, which it moves on to, and what FNetUseInet remembers.

#include "HttpTransport.h"
#include "NetTestSupport.h"
#include "RawListener.h"
#include "Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

// Back end 0 sends HTTP/1.0 request lines and the libcurl back ends send 1.1, so this tells back
// end 0's requests apart.
bool IsHttp10(const std::string& request)
{
    return RequestLine(request).ends_with("HTTP/1.0");
}

class RotationTest : public ::testing::Test {
protected:
    // Every test starts with FNetUseInet absent, so the default order applies unless the test
    // stores a value.
    void SetUp() override { ForgetSettings(); }

    QTemporaryDir dir_;
};

// Absent setting: back end 2 first; when it fails back end 0 serves, is remembered and then
// asked first.
TEST_F(RotationTest, FirstBackEndFailsNextServesAndIsRememberedFromThenOn)
{
    // The first connection is refused and every later one gets the 200 reply.
    RawListener listener({RawListener::CloseAtOnce(), RawListener::Reply(200, "ok")});
    QString reply;
    ASSERT_TRUE(HttpPostForm(listener.url(QStringLiteral("/oss/selpageinfo")), {}, reply));
    EXPECT_EQ(reply, QStringLiteral("ok"));
    EXPECT_EQ(AppSettings().netUseInet(), 0);
    auto requests = listener.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(IsHttp10(requests[0]));  // libcurl
    EXPECT_TRUE(IsHttp10(requests[1]));   // Beast

    // This is the third connection, which reuses the last step. Back end 0 goes first now, and
    // serving with it leaves the stored 0 as it was.
    ASSERT_TRUE(HttpGetToFile(listener.url(QStringLiteral("/p.zip")), dir_.filePath(QStringLiteral("p.zip")), nullptr, 0));
    requests = listener.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(IsHttp10(requests[2]));
    EXPECT_EQ(AppSettings().netUseInet(), 0);
}

TEST_F(RotationTest, AbsentSettingBecomes2WhenLibcurlServes)
{
    RawListener listener({RawListener::Reply(200, "ok")});
    QString reply;
    ASSERT_TRUE(HttpPostForm(listener.url(QStringLiteral("/oss/selpageinfo")), {}, reply));
    // A single connection shows that nothing was retried after libcurl served.
    EXPECT_EQ(listener.connections(), 1);
    EXPECT_EQ(AppSettings().netUseInet(), 2);
}

TEST_F(RotationTest, StoredBackEndIsTriedFirstAndWrapsAround)
{
    AppSettings().setInteger(QStringLiteral("FNetUseInet"), 1);
    // With 1 stored, the order is 1, 2, 0: the two refusals take back ends 1 and 2, and the
    // rotation wraps to 0.
    RawListener listener({RawListener::CloseAtOnce(), RawListener::CloseAtOnce(), RawListener::Reply(200, "ok")});
    QString reply;
    ASSERT_TRUE(HttpPostForm(listener.url(QStringLiteral("/x")), {}, reply));
    const auto requests = listener.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(IsHttp10(requests[2]));  // 1 and 2 were refused, then 0 served
    EXPECT_EQ(AppSettings().netUseInet(), 0);
}

TEST_F(RotationTest, AllThreeFailingLeavesTheSettingAlone)
{
    AppSettings().setInteger(QStringLiteral("FNetUseInet"), 1);
    // The single refusing step repeats, so each back end is refused once, giving three
    // connections.
    RawListener listener({RawListener::CloseAtOnce()});
    EXPECT_FALSE(HttpGetToFile(listener.url(QStringLiteral("/p.zip")), dir_.filePath(QStringLiteral("p.zip")), nullptr, 0));
    EXPECT_EQ(listener.connections(), 3);
    EXPECT_EQ(AppSettings().netUseInet(), 1);
}

TEST_F(RotationTest, GarbledSettingStillReachesEveryBackEnd)
{
    // An out-of-range value still leads to exactly one try per back end.
    AppSettings().setInteger(QStringLiteral("FNetUseInet"), -7);
    RawListener listener({RawListener::CloseAtOnce()});
    QString reply;
    EXPECT_FALSE(HttpPostForm(listener.url(QStringLiteral("/x")), {}, reply));
    EXPECT_EQ(listener.connections(), 3);
}

// Back end 0 has no TLS for posts: an https URL must not leave it as plain text, and the
// rotation goes on.
TEST_F(RotationTest, HttpsPostNeverGoesOutAsPlainText)
{
    AppSettings().setInteger(QStringLiteral("FNetUseInet"), 0);
    RawListener listener({RawListener::CloseAtOnce()});
    QString reply;
    // The listener speaks plain HTTP and records, then closes, a TLS handshake. The check is that
    // no recorded bytes carry the query token in the clear, whichever back end tried.
    const QString url = QStringLiteral("https://127.0.0.1:%1/gallery/sharef?usertoken=secret").arg(listener.port());
    EXPECT_FALSE(HttpPostForm(url, {}, reply));
    for (const std::string& request : listener.requests())
        EXPECT_EQ(request.find("secret"), std::string::npos);
}

struct UploadCase {
    const char* name;
    int refusals;  // connections closed at once before one is served
    int settingBefore;
    int settingAfter;
};

class UploadOrderTest : public RotationTest, public ::testing::WithParamInterface<UploadCase> {};

// Fixed order 1, 2, 0, whatever the setting says; only 1 and 2 are remembered.
TEST_P(UploadOrderTest, FixedOrderAndWhatIsRemembered)
{
    const UploadCase& c = GetParam();
    AppSettings().setInteger(QStringLiteral("FNetUseInet"), c.settingBefore);
    // refusals sets which back end in the order 1, 2, 0 is served: 0 picks 1, 1 picks 2, 2 picks
    // 0.
    std::vector<RawListener::Step> script(static_cast<size_t>(c.refusals), RawListener::CloseAtOnce());
    script.push_back(RawListener::Reply(200, "1"));
    RawListener listener(script);
    const QString file = dir_.filePath(QStringLiteral("b.dwg"));
    WriteAll(file, "dwg");
    QString reply;
    ASSERT_TRUE(HttpUploadFile(listener.url(QStringLiteral("/gallery/dwg_collectu")), {}, file, reply, nullptr));
    EXPECT_EQ(reply, QStringLiteral("1"));
    const auto requests = listener.requests();
    ASSERT_EQ(requests.size(), static_cast<size_t>(c.refusals + 1));
    // Indexed by refusals, that is by the serving back end in the order 1, 2, 0; back end 2 sends
    // no User-Agent.
    const char* const agents[] = {"BLOCKDOCKPOST", "", "BLOCKDOCKUPLOAD"};
    EXPECT_EQ(HeaderValue(requests.back(), "User-Agent"), agents[c.refusals]);
    EXPECT_EQ(AppSettings().netUseInet(), c.settingAfter);
}

// The third case starts at 1 and stays at 1, because back end 0 serving writes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, UploadOrderTest,
                         ::testing::Values(UploadCase{"BackEnd1", 0, 0, 1}, UploadCase{"BackEnd2", 1, 0, 2},
                                           UploadCase{"BackEnd0WritesNothing", 2, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace blockdock::test
