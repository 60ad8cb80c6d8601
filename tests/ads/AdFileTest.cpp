// "ad.xml", the ad pictures on disk, and the refresh's rules for a reply, without a server.

#include "AdFile.h"
#include "AdPicture.h"
#include "FindAd.h"
#include "LibraryAds.h"
#include "ManualMessagePump.h"
#include "NetTestSupport.h"
#include "PanelState.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

QImage Picture(QColor colour, QSize size = QSize(40, 24))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class AdFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForgetSettings();
        // Nothing listens here: every picture download fails at once.
        AppSettings().setText(QStringLiteral("ServerRoot"), QStringLiteral("http://127.0.0.1:9"));
        ASSERT_TRUE(QDir().mkpath(folder()));
    }

    QString folder() const { return root.path() + QStringLiteral("/ad"); }
    void writeAdXml(const QByteArray& bytes)
    {
        WriteAll(folder() + QStringLiteral("/ad.xml"), bytes);
    }

    QTemporaryDir root;
};

TEST_F(AdFileTest, WrittenExactlyAndReadBackWithItsPictures)
{
    AdMap ads;
    ads[QStringLiteral("客厅 & <家具>")] = {QStringLiteral("新品 \"A\""), QStringLiteral("http://h/a.png?x=1&y=2"),
                                         QStringLiteral("https://example.com/?a=1&b=2"), 3, Picture(Qt::red), true};
    ads[QStringLiteral("Kitchen")] = {QStringLiteral("off"), QStringLiteral("http://h/k.png"), QString(), 1, {}, false};
    ads[QStringLiteral("Bath")] = {QStringLiteral("浴室"), QString(), QString(), 0, {}, true};
    ASSERT_TRUE(WriteAdFile(folder(), ads));
    // Bath comes before the Chinese key and Kitchen, which is off, is missing. The expected bytes
    // pin the format exactly: a UTF-8 BOM, CR line ends, attributes in the order on, name, url,
    // target, ver with a space before ">", and &, <, > and quotes escaped in both attributes and
    // text.
    const QByteArray expected =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<root>\r"
        "<item on=\"1\" name=\"\xE6\xB5\xB4\xE5\xAE\xA4\" url=\"\" target=\"\" ver=\"0\" >Bath</item>\r"
        "<item on=\"1\" name=\"\xE6\x96\xB0\xE5\x93\x81 &quot;A&quot;\" url=\"http://h/a.png?x=1&amp;y=2\" "
        "target=\"https://example.com/?a=1&amp;b=2\" ver=\"3\" >"
        "\xE5\xAE\xA2\xE5\x8E\x85 &amp; &lt;\xE5\xAE\xB6\xE5\x85\xB7&gt;</item>\r"
        "</root>\r";
    EXPECT_EQ(ReadAll(folder() + QStringLiteral("/ad.xml")), expected);

    // WriteAdFile is not relied on for pictures: the test saves each picture itself at the path
    // AdPicturePath gives for the key.
    ASSERT_TRUE(Picture(Qt::red).save(*AdPicturePath(folder(), QStringLiteral("客厅 & <家具>"))));
    // Bath gets a file at its picture path that is not an image, so reading still lists Bath but
    // with a null image.
    WriteAll(*AdPicturePath(folder(), QStringLiteral("Bath")), "not a picture");
    const AdMap read = ReadAdFile(folder());
    ASSERT_EQ(read.size(), 2u) << "an ad that is off is not stored";
    const AdRecord& ad = read.at(QStringLiteral("客厅 & <家具>"));
    EXPECT_EQ(ad.name, QStringLiteral("新品 \"A\""));
    EXPECT_EQ(ad.url, QStringLiteral("http://h/a.png?x=1&y=2"));
    EXPECT_EQ(ad.target, QStringLiteral("https://example.com/?a=1&b=2"));
    EXPECT_EQ(ad.ver, 3);
    EXPECT_TRUE(ad.on);
    EXPECT_EQ(ad.image.convertToFormat(QImage::Format_RGB32), Picture(Qt::red));
    EXPECT_TRUE(read.at(QStringLiteral("Bath")).image.isNull()) << "a broken picture is no picture";
}

TEST_F(AdFileTest, BrokenAdFileReadsAsNoAds)
{
    // The last case passes its length so the NUL after the BOM and <root> stays in the bytes
    // instead of ending the array there.
    const QByteArray cases[] = {
        "",
        "<root><item on=\"1\" name=\"a\">Kitchen</item>",  // cut short
        "not xml at all",
        "<ads><item on=\"1\">Kitchen</item></ads>",  // no root
        QByteArray("\xEF\xBB\xBF<root>\0<item on=\"1\">Kitchen</item></root>", 45),
    };
    for (const QByteArray& bytes : cases) {
        writeAdXml(bytes);
        EXPECT_TRUE(ReadAdFile(folder()).empty()) << bytes.toStdString();
    }
    // A folder with no ad.xml at all also reads as no ads.
    QFile::remove(folder() + QStringLiteral("/ad.xml"));
    EXPECT_TRUE(ReadAdFile(folder()).empty());
}

TEST_F(AdFileTest, OnlyOnIsShownAndTheLaterOfTwoItemsWins)
{
    // Only on="1" counts as on: a missing on and on="yes" both read as off but stay in the map,
    // three entries in all. C appears twice, so the later item wins, and its ver="x" is no number
    // and reads as 0.
    writeAdXml("<root><item name=\"no on\">A</item><item on=\"yes\">B</item><item on=\"1\" name=\"first\">C</item>"
               "<item on=\"1\" name=\"second\" ver=\"x\">C</item></root>");
    const AdMap read = ReadAdFile(folder());
    ASSERT_EQ(read.size(), 3u);
    EXPECT_FALSE(read.at(QStringLiteral("A")).on);
    EXPECT_FALSE(read.at(QStringLiteral("B")).on);
    EXPECT_EQ(read.at(QStringLiteral("C")).name, QStringLiteral("second"));
    EXPECT_EQ(read.at(QStringLiteral("C")).ver, 0);
}

TEST_F(AdFileTest, NamesThatAreNoSafeFileNameGetNoPicturePath)
{
    // Each of these would name no file, or a file outside the folder: empty, dot names, either
    // kind of separator, or an absolute path.
    for (const char* key : {"", ".", "..", "../up", "a/b", "a\\b", "/etc/passwd"})
        EXPECT_FALSE(AdPicturePath(folder(), QString::fromUtf8(key))) << key;
    EXPECT_FALSE(AdPicturePath(folder(), QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    // A key that only starts with ".." and has no separator is allowed and maps to
    // folder/<key>.png.
    EXPECT_EQ(AdPicturePath(folder(), QStringLiteral("..客厅")), folder() + QStringLiteral("/..客厅.png"));
}

TEST_F(AdFileTest, PicturesThatAreTooLargeOrNoPictureAreRefused)
{
    const QString path = folder() + QStringLiteral("/p.png");
    ASSERT_TRUE(Picture(Qt::blue).save(path));
    EXPECT_FALSE(LoadAdPicture(path).isNull());
    QFile grow(path);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    // PNG readers stop at the end chunk, so the appended zeros leave the picture decodable and
    // only the file's size trips the bound.
    grow.write(QByteArray(kMaxAdPictureBytes, '\0'));  // still decodable, but past the bound
    grow.close();
    EXPECT_TRUE(LoadAdPicture(path).isNull());

    ASSERT_TRUE(Picture(Qt::blue, QSize(5000, 2)).save(path));
    EXPECT_TRUE(LoadAdPicture(path).isNull()) << "far too wide for a tile";
    ASSERT_TRUE(Picture(Qt::blue).save(path, "BMP"));
    EXPECT_TRUE(LoadAdPicture(path).isNull()) << "PNG and JPEG only";
    WriteAll(path, "\x89PNG\r\n\x1a\n garbage");
    EXPECT_TRUE(LoadAdPicture(path).isNull());
}

// The refresh with replies of its own making; every download fails, as nothing listens.
TEST_F(AdFileTest, RefreshKeepsGoodPicturesHidesWhatTheReplyLacksAndIgnoresAFailure)
{
    // Kitchen and Bath get pictures on disk below. Kitchens has neither address nor picture and is
    // used to check that the reply decides which ads show.
    AdMap stored;
    stored[QStringLiteral("Kitchen")] = {QStringLiteral("k"), QStringLiteral("http://127.0.0.1:9/old/k.png"), QStringLiteral("https://k"), 2, {}, true};
    stored[QStringLiteral("Bath")] = {QStringLiteral("b"), QStringLiteral("http://127.0.0.1:9/old/b.png"), QStringLiteral("https://b"), 1, {}, true};
    stored[QStringLiteral("Kitchens")] = {QStringLiteral("ks"), QString(), QString(), 0, {}, true};
    ASSERT_TRUE(WriteAdFile(folder(), stored));
    ASSERT_TRUE(Picture(Qt::green).save(*AdPicturePath(folder(), QStringLiteral("Kitchen"))));
    ASSERT_TRUE(Picture(Qt::yellow).save(*AdPicturePath(folder(), QStringLiteral("Bath"))));

    ManualMessagePump pump;
    std::vector<Message> posted;
    pump.setHandler([&](const Message& message) {
        posted.push_back(message);
        return 0;
    });
    // load reads the folder under root and starts a request that waitForWorker waits on. Port 9
    // does not answer, so that request fails and nothing is posted.
    LibraryAds ads(root.path(), pump);
    ads.load();
    ads.waitForWorker();  // the request fails: the ads from disk stay
    pump.drain();
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(ads.hasAd(QStringLiteral("Kitchen")));
    EXPECT_TRUE(ads.hasAd(QStringLiteral("Bath")));

    // In this reply, Kitchen gets a new address and version whose download fails. Bath repeats its
    // stored address and version, Shed is off, ../Garden has no safe picture path, and the last
    // name only begins with "Kitchen".
    ads.applyReply(std::vector<AdItem>{
        {QStringLiteral("Kitchen"), true, QStringLiteral("k2"), QStringLiteral("http://127.0.0.1:9/new/k.png"), QStringLiteral("https://k2"), 3},
        {QStringLiteral("Bath"), true, QStringLiteral("b"), QStringLiteral("http://127.0.0.1:9/old/b.png"), QStringLiteral("https://b"), 1},
        {QStringLiteral("Shed"), false, QStringLiteral("s"), QStringLiteral("http://127.0.0.1:9/new/s.png"), QString(), 1},
        {QStringLiteral("../Garden"), true, QStringLiteral("g"), QStringLiteral("http://127.0.0.1:9/new/g.png"), QString(), 1},
        {QStringLiteral("Kitchen is not a prefix"), true, QString(), QString(), QString(), 0},
    });
    pump.drain();
    // After the reply is applied and the pump drained, exactly one message is posted, and it is
    // UM_ADS_REFRESHED.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, UM_ADS_REFRESHED);

    const AdRecord kitchen = ads.find(QStringLiteral("Kitchen")).value();
    EXPECT_EQ(kitchen.name, QStringLiteral("k2"));
    EXPECT_EQ(kitchen.target, QStringLiteral("https://k2"));
    EXPECT_EQ(kitchen.image.convertToFormat(QImage::Format_RGB32), Picture(Qt::green)) << "the good picture stays";
    // The new name and target are taken, but url and ver stay as stored because the new picture
    // never arrived. The stored pair therefore no longer matches the reply, and the next refresh
    // downloads again.
    EXPECT_EQ(kitchen.url, QStringLiteral("http://127.0.0.1:9/old/k.png")) << "so the next run fetches the new one again";
    EXPECT_EQ(kitchen.ver, 2);
    EXPECT_EQ(ads.find(QStringLiteral("Bath"))->image.convertToFormat(QImage::Format_RGB32), Picture(Qt::yellow))
        << "same address and version: reused";
    EXPECT_FALSE(ads.hasAd(QStringLiteral("Shed")));
    EXPECT_TRUE(ads.find(QStringLiteral("Shed")).has_value()) << "an ad that is off is kept, not shown";
    EXPECT_FALSE(ads.hasAd(QStringLiteral("Kitchens"))) << "missing from the reply, though its name is inside another";
    // ../Garden is shown from the reply but has no picture, since it gets no file path.
    EXPECT_TRUE(ads.hasAd(QStringLiteral("../Garden")));
    EXPECT_TRUE(ads.find(QStringLiteral("../Garden"))->image.isNull());

    ads.save();
    const AdMap saved = ReadAdFile(folder());
    // Shed is off and is not written, so the saved file holds four entries.
    EXPECT_EQ(saved.size(), 4u);
    EXPECT_FALSE(saved.contains(QStringLiteral("Shed")));
    EXPECT_EQ(saved.at(QStringLiteral("Kitchen")).url, QStringLiteral("http://127.0.0.1:9/old/k.png"));
    EXPECT_TRUE(saved.contains(QStringLiteral("../Garden")));
    // Saving ../Garden creates nothing beside the ad folder under root.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("ad")})
        << "nothing is written outside the ad folder";
    QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    // Only the two pictures saved at the start exist, plus ad.xml. The failed downloads and
    // ../Garden leave no files.
    EXPECT_EQ(files, (QStringList{QStringLiteral("Bath.png"), QStringLiteral("Kitchen.png"), QStringLiteral("ad.xml")}));
}

TEST_F(AdFileTest, TheSelectedLibrarysAdAndWhetherTheGridShowsItsTile)
{
    AdMap stored;
    stored[QStringLiteral("Kitchen")] = {QStringLiteral("k"), QString(), QStringLiteral("https://k"), 2, {}, true};
    ASSERT_TRUE(WriteAdFile(folder(), stored));
    ManualMessagePump pump;
    LibraryAds ads(root.path(), pump);
    ads.load();
    ads.waitForWorker();

    PanelState state;
    // Tab 2 is Kitchen, which has a stored ad; tab 3 is Bath, which has none.
    state.tabs = QStringList{QStringLiteral("最近使用"), QStringLiteral("我的收藏"), QStringLiteral("Kitchen"), QStringLiteral("Bath")};
    state.currentTab = 2;
    state.gridItems.push_back({false, QStringLiteral("Sink"), QStringLiteral("/x/Sink.dwg"), {}});
    FoundAd found = FindAdForCurrentLibrary(ads, state);
    // With one ordinary grid item, the ad is found but no tile is reported.
    EXPECT_FALSE(found.tile);
    EXPECT_EQ(found.ad.name, QStringLiteral("k"));
    // A grid item whose first field is true, put at the front of the grid, makes
    // FindAdForCurrentLibrary report the tile.
    state.gridItems.insert(state.gridItems.begin(), {true, {}, {}, {}});
    EXPECT_TRUE(FindAdForCurrentLibrary(ads, state).tile);

    // Bath has no ad, and 9 and -1 fall outside the tabs. Each of these gives a default record:
    // empty name, version 0, off, no image.
    for (const int tab : {3, 9, -1}) {
        state.currentTab = tab;
        found = FindAdForCurrentLibrary(ads, state);
        EXPECT_TRUE(found.ad.name.isEmpty()) << tab;
        EXPECT_EQ(found.ad.ver, 0);
        EXPECT_FALSE(found.ad.on);
        EXPECT_TRUE(found.ad.image.isNull());
    }
}

} // namespace
} // namespace blockdock::test
