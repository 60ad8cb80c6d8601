// The request URLs under the server root, and what the server receives for them.

#include "FavouritesEndpoints.h"
#include "LibraryEndpoints.h"
#include "NetTestSupport.h"
#include "RawListener.h"
#include "ServerRoot.h"
#include "Settings.h"

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

// Each test clears the stored settings first, so a server root or back end choice from one test
// cannot leak into another.
class EndpointsTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetSettings(); }
    // The root is stored under the ServerRoot setting, which every URL builder reads.
    void setRoot(const QString& root) { AppSettings().setText(QStringLiteral("ServerRoot"), root); }
};

TEST_F(EndpointsTest, DefaultRootIsTheReferenceServer)
{
    // With no setting stored, the default root is used.
    EXPECT_EQ(CatalogueUrl(), QStringLiteral("http://127.0.0.1:47615/oss/selpageinfo"));
    setRoot(QStringLiteral("https://library.example/"));
    // A root ending in a slash still gives a single slash before the path.
    EXPECT_EQ(CatalogueUrl(), QStringLiteral("https://library.example/oss/selpageinfo"));
}

TEST_F(EndpointsTest, UrlsOfEveryRequest)
{
    // A root without a trailing slash gets one inserted before each path.
    setRoot(QStringLiteral("http://r"));
    // The token's plus sign comes through unescaped in every URL below, while names and search
    // text are percent-encoded.
    const QString token = QStringLiteral("T0k+n");
    const QString name = QStringLiteral("厨房 A&B");
    const QString encoded = QStringLiteral("%E5%8E%A8%E6%88%BF%20A%26B");
    // Each pair is the URL built and the exact URL expected, so any change in escaping or
    // parameter order shows up as a mismatch.
    const std::pair<QString, QString> cases[] = {
        {SearchUrl(QStringLiteral("a&b c")), QStringLiteral("http://r/gallery/search_gallery2?search_content=a%26b%20c&excepts=")},
        {AdsUrl(0), QStringLiteral("http://r/gallery/gad?type=%E5%AE%B6%E8%A3%85&img_type=0")},
        {FavouritesListUrl(token), QStringLiteral("http://r/gallery/get_u_collect?type=client&usertoken=T0k+n&kind=dwg")},
        {FolderListUrl(token), QStringLiteral("http://r/gallery/get_u_f?usertoken=T0k+n")},
        {CreateFolderUrl(token, name),
         QStringLiteral("http://r/gallery/favorite?type=client&usertoken=T0k+n&operate=add&favorites=") + encoded},
        {CreateFirstFolderUrl(token), QStringLiteral("http://r/gallery/favorite?type=client&usertoken=T0k+n&operate=add"
                                                     "&favorites=%E6%94%B6%E8%97%8F%E5%A4%B91")},
        {RenameFolderUrl(token, QStringLiteral("12"), name),
         QStringLiteral("http://r/gallery/favorite?type=client&usertoken=T0k+n&operate=update&favorites_id=12&newname=")
             + encoded},
        {DeleteFolderUrl(token, QStringLiteral("12")),
         QStringLiteral("http://r/gallery/favorite?type=client&usertoken=T0k+n&favorites_id=12&operate=del")},
        {FolderBlocksUrl(token, QStringLiteral("12")),
         QStringLiteral("http://r/gallery/favorite_dwgs?type=client&usertoken=T0k+n&favorites_id=12")},
        {CollectBlockUrl(token, QStringLiteral("12"), 1),
         QStringLiteral("http://r/gallery/dwg_collectu?usertoken=T0k+n&favorites_id=12&force=1")},
        {CollectBlockReplacingUrl(token, QStringLiteral("12")),
         QStringLiteral("http://r/gallery/dwg_collectu?usertoken=T0k+n&favorites_id=12&force=true")},
        {CollectBlockKeepingUrl(token, QStringLiteral("12")),
         QStringLiteral("http://r/gallery/dwg_collectu?usertoken=T0k+n&favorites_id=12&force=false")},
        {DeleteBlockUrl(token, QStringLiteral("12"), QStringLiteral("%1")),
         QStringLiteral("http://r/gallery/dwg_collect?type=client&usertoken=T0k+n&operate=del&favorites_id=12&dwg_id=%1")},
        {RenameBlockUrl(token, QStringLiteral("12"), QStringLiteral("99"), QStringLiteral("门 1.dwg")),
         QStringLiteral("http://r/gallery/cdwgrn?type=client&usertoken=T0k+n&favorites_id=12&dwg_id=99"
                        "&newname=%E9%97%A8%201.dwg")},
        {MoveBlockUrl(token, QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("99"), 0),
         QStringLiteral("http://r/gallery/mvff?type=client&usertoken=T0k+n&ofid=12&favorites_id=13&dwg_id=99&force=0")},
        {AnnounceSyncUrl(token, {QStringLiteral("a b"), QStringLiteral("厨")}),
         QStringLiteral("http://r/gallery/lfsync?usertoken=T0k+n&fs=a%20b%2A%E5%8E%A8")},
        {AnnounceSyncUrl(token, {}), QStringLiteral("http://r/gallery/lfsync?usertoken=T0k+n&fs=")},
        {LegacyUploadUrl(), QStringLiteral("http://r/gallery/lfupload")},
        {LegacyUploadEndUrl(token), QStringLiteral("http://r/gallery/lfupload_end?usertoken=T0k+n")},
        {SyncStateUrl(token), QStringLiteral("http://r/gallery/lfstatu?usertoken=T0k+n")},
        {ShareFavouritesUrl(token), QStringLiteral("http://r/gallery/sharef?usertoken=T0k+n")},
    };
    // Each mismatch is reported on its own, so one wrong URL does not hide the others.
    for (const auto& [got, want] : cases)
        EXPECT_EQ(got, want);
}

// An encoded query reaches the server as built, on every back end: nothing escapes it twice.
TEST_F(EndpointsTest, SearchQueryArrivesIntactThroughEveryBackEnd)
{
    // The listener answers every request with status 200 and the body "<root/>".
    RawListener listener({RawListener::Reply(200, "<root/>")});
    setRoot(listener.url({}));
    for (int backend = 0; backend < 3; ++backend) {
        // FNetUseInet picks the back end, and each of the three values 0 to 2 is tried in turn.
        AppSettings().setInteger(QStringLiteral("FNetUseInet"), backend);
        const ServerReply reply = SearchLibrary(QStringLiteral("a&b c 中"));
        EXPECT_TRUE(reply.ok);
        EXPECT_EQ(reply.text, QStringLiteral("<root/>"));
    }
    const auto requests = listener.requests();
    // One request per back end, so exactly three must have arrived.
    ASSERT_EQ(requests.size(), 3u);
    for (const std::string& request : requests) {
        const std::string line = RequestLine(request);
        // Cutting at the last space drops the HTTP version; the search is a POST whose query stays
        // in the URL exactly as built, with nothing escaped twice.
        EXPECT_EQ(line.substr(0, line.rfind(' ')),
                  "POST /gallery/search_gallery2?search_content=a%26b%20c%20%E4%B8%AD&excepts=");
        // The search sends its parameters only in the URL and leaves the body empty.
        EXPECT_EQ(BodyOf(request), "");
    }
}

TEST_F(EndpointsTest, FailedRequestIsNotOk)
{
    // A 404 status makes both calls report failure, whatever text came back.
    RawListener listener({RawListener::Reply(404, "no")});
    setRoot(listener.url({}));
    EXPECT_FALSE(FetchCatalogue().ok);
    EXPECT_FALSE(FetchAds(0).ok);
}

} // namespace
} // namespace blockdock::test
