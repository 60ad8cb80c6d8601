// The ads of the panel against the reference server, over the server's own sample data: the
// first start, an offline start, and what the server changes between runs.

#include "AdFile.h"
#include "LibraryAds.h"
#include "ManualMessagePump.h"
#include "NetTestSupport.h"
#include "SampleServer.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace blockdock::test {
namespace {

// Library names that carry ads in the server's sample, as the tests below expect them; "Kitchen"
// and "Living Room" are checked separately as the switched-off and the missing case.
const QString kLiving = QStringLiteral("客厅家具");
const QString kBedroom = QStringLiteral("卧室");
const QString kBath = QStringLiteral("卫浴洁具");

// The sample folder is shared by the whole suite and restored to its original ads before each
// test; root_ is the panel's own folder for one test. serve and goOffline choose where ServerRoot
// points, start, finishRefresh and quit make one run of the panel, and a test may chain several
// runs over the same root_.
class LibraryAdsTest : public ::testing::Test {
protected:
    // The sample is made once; each test starts from its original ads.
    static void SetUpTestSuite()
    {
        // data_ lives on the heap so the sample outlives each test and is removed only in
        // TearDownTestSuite; if MakeSample fails, originalAds_ stays empty and every SetUp stops
        // at its assertion.
        data_ = new QTemporaryDir;
        if (!SampleServer::MakeSample(data_->path()))
            return;
        const QDir ads(adsFolder());
        // Every file of the ads folder is kept by name, the manifest ads.xml and the pictures
        // alike, so SetUp can undo whatever a test edited, removed or overwrote there.
        for (const QString& name : ads.entryList(QDir::Files))
            originalAds_[name] = ReadAll(ads.filePath(name));
    }

    static void TearDownTestSuite()
    {
        delete data_;
        data_ = nullptr;
        originalAds_.clear();
    }

    static QString adsFolder() { return data_->path() + QStringLiteral("/ads"); }

    void SetUp() override
    {
        ASSERT_FALSE(originalAds_.empty()) << "the server made no sample";
        // Removing the folder before rewriting it also drops files a test added, so each test sees
        // exactly the original ads.
        QDir(adsFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(adsFolder()));
        for (const auto& [name, bytes] : originalAds_)
            WriteAll(adsFolder() + u'/' + name, bytes);
        // serve and goOffline write ServerRoot into the app settings, so each test begins from
        // forgotten settings.
        ForgetSettings();
        // Only UM_ADS_REFRESHED is counted and every message returns 0; refreshes_ belongs to the
        // fixture, so it sums over all runs within one test.
        pump_.setHandler([this](const Message& message) {
            if (message.id == UM_ADS_REFRESHED)
                ++refreshes_;
            return 0;
        });
    }

    void serve()
    {
        // The old server is stopped before the new one starts over the same data, so an edit made
        // by editServerAds in between is what the new server serves.
        server_.reset();
        server_ = std::make_unique<SampleServer>(data_->path());
        ASSERT_FALSE(server_->root().isEmpty()) << "the server did not start";
        // The panel reads ServerRoot when it runs, so serve must come before start.
        AppSettings().setText(QStringLiteral("ServerRoot"), server_->root());
    }

    void goOffline()
    {
        server_.reset();
        // The server is stopped and ServerRoot points at a loopback port with no sample server, so
        // the run's refresh cannot reach one.
        AppSettings().setText(QStringLiteral("ServerRoot"), QStringLiteral("http://127.0.0.1:9"));
    }

    // The server's ad list, changed by edit; it counts from the next start of the server.
    void editServerAds(const std::function<void(pugi::xml_node list)>& edit)
    {
        pugi::xml_document manifest;
        const QByteArray path = QFile::encodeName(adsFolder() + QStringLiteral("/ads.xml"));
        // A fatal assertion in this helper returns only from the helper, not from the calling
        // test.
        ASSERT_TRUE(manifest.load_file(path.constData()));
        edit(manifest.child("ads"));
        ASSERT_TRUE(manifest.save_file(path.constData()));
    }

    static pugi::xml_node ServerAd(pugi::xml_node list, const QString& library)
    {
        // The first "ad" child whose library attribute equals the name in UTF-8; an empty node
        // when there is none.
        return list.find_child_by_attribute("ad", "library", library.toUtf8().constData());
    }

    // One run of the panel: the ads from disk, then the refresh has ended.
    LibraryAds& start()
    {
        // A fresh LibraryAds over the same root_ reads what the previous run's quit saved;
        // assigning destroys the previous instance. Right after load, hasAd answers from disk,
        // before any refresh.
        ads_ = std::make_unique<LibraryAds>(root_.path(), pump_);
        ads_->load();
        return *ads_;
    }

    void finishRefresh()
    {
        // The refresh's messages go to the manual pump, so refreshes_ and the shown ads change
        // only once drain delivers them after the worker has ended.
        ads_->waitForWorker();
        pump_.drain();
    }

    // The run ends the way the host ends it: the ads are saved.
    void quit()
    {
        // save comes before reset because the tests read the ad folder after quit.
        ads_->save();
        ads_.reset();
    }

    QString adFolder() const { return root_.path() + QStringLiteral("/ad"); }

    static QTemporaryDir* data_;
    static std::map<QString, QByteArray> originalAds_;
    QTemporaryDir root_;
    ManualMessagePump pump_;
    int refreshes_ = 0;
    std::unique_ptr<SampleServer> server_;
    std::unique_ptr<LibraryAds> ads_;
};

QTemporaryDir* LibraryAdsTest::data_ = nullptr;
std::map<QString, QByteArray> LibraryAdsTest::originalAds_;

TEST_F(LibraryAdsTest, FirstStartShowsTheServersAdsOnceTheReplyHasArrived)
{
    serve();
    LibraryAds& ads = start();
    finishRefresh();
    // One run, one refresh message.
    EXPECT_EQ(refreshes_, 1);
    for (const QString& library : {kLiving, kBedroom, kBath}) {
        EXPECT_TRUE(ads.hasAd(library)) << library.toStdString();
        const AdRecord ad = ads.find(library).value();
        EXPECT_EQ(ad.image.size(), QSize(396, 240)) << library.toStdString();
        EXPECT_TRUE(ad.target.startsWith(QStringLiteral("https://example.com/"))) << ad.target.toStdString();
        EXPECT_TRUE(QFileInfo::exists(adFolder() + u'/' + library + QStringLiteral(".png")));
    }
    EXPECT_EQ(ads.find(kLiving)->name, QStringLiteral("客厅新品"));
    // Kitchen's ad is switched off on the server; Living Room has none.
    EXPECT_FALSE(ads.hasAd(QStringLiteral("Kitchen")));
    // A switched-off ad still has a record, which find returns while hasAd is false; a library
    // with no ad has neither.
    EXPECT_TRUE(ads.find(QStringLiteral("Kitchen")).has_value());
    EXPECT_FALSE(ads.hasAd(QStringLiteral("Living Room")));
    EXPECT_FALSE(ads.find(QStringLiteral("Living Room")).has_value());

    quit();
    const AdMap saved = ReadAdFile(adFolder());
    EXPECT_EQ(saved.size(), 3u) << "only the ads that are on";
    EXPECT_FALSE(saved.contains(QStringLiteral("Kitchen")));
}

TEST_F(LibraryAdsTest, SecondStartOfflineShowsTheStoredAdsAtOnce)
{
    serve();
    start();
    finishRefresh();
    quit();
    // The stored ad.xml is kept to show that the offline run saves identical bytes.
    const QByteArray stored = ReadAll(adFolder() + QStringLiteral("/ad.xml"));

    goOffline();
    LibraryAds& ads = start();
    // Before the refresh has ended.
    EXPECT_TRUE(ads.hasAd(kLiving));
    EXPECT_EQ(ads.find(kLiving)->image.size(), QSize(396, 240));
    finishRefresh();
    // refreshes_ spans both runs: a count of 1 means the failed offline refresh added no message.
    EXPECT_EQ(refreshes_, 1) << "only the first run's refresh changed anything";
    for (const QString& library : {kLiving, kBedroom, kBath})
        EXPECT_TRUE(ads.hasAd(library)) << "an offline start keeps the ads " << library.toStdString();
    quit();
    EXPECT_EQ(ReadAll(adFolder() + QStringLiteral("/ad.xml")), stored);
}

TEST_F(LibraryAdsTest, AnAdSwitchedOffOrDroppedOnTheServerDisappears)
{
    serve();
    start();
    finishRefresh();
    quit();

    editServerAds([](pugi::xml_node list) {
        ServerAd(list, kBedroom).attribute("on") = "0";
        list.remove_child(ServerAd(list, kBath));
        ServerAd(list, kLiving).attribute("name") = "客厅特惠";
    });
    serve();
    LibraryAds& ads = start();
    EXPECT_TRUE(ads.hasAd(kBedroom)) << "from disk, until the server has answered";
    finishRefresh();
    EXPECT_FALSE(ads.hasAd(kBedroom));
    EXPECT_FALSE(ads.hasAd(kBath));
    EXPECT_TRUE(ads.hasAd(kLiving));
    EXPECT_EQ(ads.find(kLiving)->name, QStringLiteral("客厅特惠"));
    quit();
    const AdMap saved = ReadAdFile(adFolder());
    // Bedroom is off and Bath removed, so only Living is saved, under its new name.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.begin()->first, kLiving);
}

// The server lists the pictures but serves them badly: gone, no picture, or too large.
TEST_F(LibraryAdsTest, APictureThatFailsNeverReplacesAGoodOne)
{
    serve();
    start();
    finishRefresh();
    quit();
    // The first run's Bath picture is kept to show that a failed download leaves the stored file
    // untouched.
    const QByteArray goodBath = ReadAll(adFolder() + u'/' + kBath + QStringLiteral(".png"));

    // The restarted server listens on another port: every picture address has changed.
    serve();
    // Each call reloads the unedited manifest and returns the picture file that the server serves
    // for that library.
    const auto picture = [](const QString& library) {
        pugi::xml_document manifest;
        manifest.load_file(QFile::encodeName(adsFolder() + QStringLiteral("/ads.xml")).constData());
        return adsFolder() + u'/' + QString::fromUtf8(ServerAd(manifest.child("ads"), library).attribute("picture").value());
    };
    // Living's picture is gone, Bedroom's is not an image, Bath's decodes but is too large.
    ASSERT_TRUE(QFile::remove(picture(kLiving)));
    WriteAll(picture(kBedroom), "this is no picture");
    QByteArray large = originalAds_.at(QFileInfo(picture(kBath)).fileName());
    // The original bytes plus 4 * 1024 * 1024 zero bytes; the header comment says this is still
    // decodable.
    large.append(QByteArray(4 * 1024 * 1024, '\0'));  // decodable, but past the bound
    WriteAll(picture(kBath), large);

    LibraryAds& ads = start();
    finishRefresh();
    for (const QString& library : {kLiving, kBedroom, kBath}) {
        EXPECT_TRUE(ads.hasAd(library)) << library.toStdString();
        // The picture addresses changed with the port, so each picture was fetched again and
        // failed, and the first run's 396x240 images must remain.
        EXPECT_EQ(ads.find(library)->image.size(), QSize(396, 240)) << "the good picture stays " << library.toStdString();
    }
    EXPECT_EQ(ReadAll(adFolder() + u'/' + kBath + QStringLiteral(".png")), goodBath);
    quit();

    // A fresh start against the same server: those ads have no picture, the tile shows its own.
    QTemporaryDir freshRoot;
    // A new root has no stored pictures, so the same failures leave every image null.
    ads_ = std::make_unique<LibraryAds>(freshRoot.path(), pump_);
    ads_->load();
    finishRefresh();
    for (const QString& library : {kLiving, kBedroom, kBath}) {
        EXPECT_TRUE(ads_->hasAd(library));
        EXPECT_TRUE(ads_->find(library)->image.isNull()) << library.toStdString();
    }
    // Hidden files are listed too, so a leftover partial download would show.
    EXPECT_EQ(QDir(freshRoot.path() + QStringLiteral("/ad")).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "no failed picture and no download remnant is kept";
}

TEST_F(LibraryAdsTest, HostileNamesWriteNothingOutsideTheAdFolder)
{
    // Copies of kLiving's ad under library names that look like paths, an empty name, and one full
    // of XML special characters.
    editServerAds([](pugi::xml_node list) {
        const pugi::xml_node model = ServerAd(list, kLiving);
        for (const char* name : {"../escape", "a/b", "..", "", "a&b <c> \"d\""}) {
            pugi::xml_node ad = list.append_copy(model);
            ad.attribute("library") = name;
        }
    });
    serve();
    LibraryAds& ads = start();
    finishRefresh();
    // Path-like names keep their ad but get no picture; the empty name is not checked.
    for (const char* name : {"../escape", "a/b", ".."}) {
        EXPECT_TRUE(ads.hasAd(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(ads.find(QString::fromUtf8(name))->image.isNull()) << name;
    }
    const QString odd = QStringLiteral("a&b <c> \"d\"");
    // XML special characters are not path characters, so this picture is stored, and the saved
    // file reads it back with its image.
    EXPECT_FALSE(ads.find(odd)->image.isNull());
    quit();

    // The panel root may hold nothing but the ad folder, hidden entries included.
    QStringList top = QDir(root_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(top, QStringList{QStringLiteral("ad")});
    EXPECT_FALSE(QFileInfo::exists(QDir(root_.path()).filePath(QStringLiteral("escape.png"))));
    EXPECT_EQ(QDir(adFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList()) << "no folder made for a/b";
    const AdMap saved = ReadAdFile(adFolder());
    EXPECT_TRUE(saved.contains(odd));
    EXPECT_TRUE(saved.contains(QStringLiteral("../escape")));
    EXPECT_FALSE(saved.at(odd).image.isNull());
}

} // namespace
} // namespace blockdock::test
