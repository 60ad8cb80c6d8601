/*
 * Checks the readers of server XML replies. Each reader takes the reply text and gives a result
 * that tests false when the text is unusable; otherwise it gives the parsed entries in document
 * order. The cases fix which elements count, what absent attributes default to, and which
 * attribute values switch a flag.
 */
#include "FavouritesReplies.h"
#include "LibraryReplies.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

// Filenames in reply order, so one comparison checks both which items were kept and their order.
QStringList ItemNames(const SearchReply& reply)
{
    QStringList names;
    for (const SearchItem& item : reply.items)
        names << item.filename;
    return names;
}

TEST(SearchReplyTest, ReadingOrderAndMarks)
{
    struct Case {
        const char* name;
        const char* text;
        bool autoDownload;
        int versions;
        QStringList items;
    };
    // Each row gives the text, the expected auto-download flag, the number of ver elements, and
    // the item filenames that survive.
    const Case cases[] = {
        {"items without ver all count", "<root><item filename='a'/><item filename='b'/></root>", true, 0,
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"items before the last ver are skipped",
         "<root nom='1'><ver t='1'>X</ver><item filename='a'/><ver t='2'>Y</ver><item filename='b'/></root>", true,
         2, {QStringLiteral("b")}},
        {"nom 0 downloads on demand", "<root nom='0'><item filename='a'/></root>", false, 0, {QStringLiteral("a")}},
        {"nom other than 0 downloads by itself", "<root nom='00'/>", true, 0, {}},
        {"byte-order mark and declaration", "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><root/>", true, 0, {}},
    };
    for (const Case& c : cases) {
        // The trace names the failing row, since every row runs in the same loop.
        SCOPED_TRACE(c.name);
        // fromUtf8 turns the leading mark bytes of the last row into a character the reader must
        // skip.
        const auto reply = ReadSearchReply(QString::fromUtf8(c.text));
        // A failing ASSERT ends the whole test, so later rows do not run after an unreadable
        // reply.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->autoDownload, c.autoDownload);
        EXPECT_EQ(static_cast<int>(reply->versions.size()), c.versions);
        EXPECT_EQ(ItemNames(*reply), c.items);
    }
}

TEST(SearchReplyTest, FieldsAndMissingAttributes)
{
    // The &amp; entity in download_url must come back decoded as a plain ampersand.
    const auto reply = ReadSearchReply(QStringLiteral(
        "<root><ver t='12'>厨房</ver><ver>卫浴</ver>"
        "<item filename='门.dwg' classify='厨房' subclass='门' download_url='http://h/d?id=1&amp;x=2' size='2048'/>"
        "<item/></root>"));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->versions.size(), 2u);
    EXPECT_EQ(reply->versions[0].className, QStringLiteral("厨房"));
    EXPECT_EQ(reply->versions[0].t, 12);
    // A ver without t reads as 0.
    EXPECT_EQ(reply->versions[1].t, 0);
    ASSERT_EQ(reply->items.size(), 2u);
    const SearchItem& item = reply->items[0];
    EXPECT_EQ(item.filename, QStringLiteral("门.dwg"));
    EXPECT_EQ(item.classify, QStringLiteral("厨房"));
    EXPECT_EQ(item.subclass, QStringLiteral("门"));
    EXPECT_EQ(item.downloadUrl, QStringLiteral("http://h/d?id=1&x=2"));
    EXPECT_EQ(item.size, 2048);
    // An item with no attributes is still kept, with empty text fields and size 0.
    EXPECT_TRUE(reply->items[1].filename.isEmpty());
    EXPECT_EQ(reply->items[1].size, 0);
}

// Unusable replies: the search treats them as a failed request, the ad worker ignores them.
TEST(RepliesTest, UnusableRepliesGiveNothing)
{
    // Empty text, a bare word, an unclosed root, and a root that is not the top element are each
    // refused by all four readers.
    for (const char* text : {"", "success", "<root>", "<other><root/></other>"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadSearchReply(QString::fromUtf8(text)));
        EXPECT_FALSE(ReadAdsReply(QString::fromUtf8(text)));
        EXPECT_FALSE(ReadFolderList(QString::fromUtf8(text)));
        EXPECT_FALSE(ReadBlockList(QString::fromUtf8(text)));
    }
}

TEST(AdsReplyTest, ShownOnlyWhenOnIsExactly1)
{
    // The element text of each item becomes its library. Only on equal to "1" as text shows it, so
    // "01" and "1 " stay hidden.
    const auto items = ReadAdsReply(QStringLiteral(
        "<root><item on='1' name='新品' url='http://h/a.png' target='http://h/t' ver='3'>厨房</item>"
        "<item name='x'>卫浴</item><item on='01'>客厅</item><item on='1 '>书房</item></root>"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 4u);
    const AdItem& first = (*items)[0];
    EXPECT_EQ(first.library, QStringLiteral("厨房"));
    EXPECT_TRUE(first.shown);
    EXPECT_EQ(first.name, QStringLiteral("新品"));
    EXPECT_EQ(first.url, QStringLiteral("http://h/a.png"));
    EXPECT_EQ(first.target, QStringLiteral("http://h/t"));
    EXPECT_EQ(first.ver, 3);
    for (size_t i = 1; i < items->size(); ++i)
        EXPECT_FALSE((*items)[i].shown) << i;
    // A missing ver reads as 0.
    EXPECT_EQ((*items)[1].ver, 0);
}

TEST(FavouritesRepliesTest, FolderAndBlockLists)
{
    const auto folders = ReadFolderList(
        QStringLiteral("<root><favorites favorites_id='7' favorites_name='收藏夹1'/><other/><favorites/></root>"));
    ASSERT_TRUE(folders);
    ASSERT_EQ(folders->size(), 2u);
    EXPECT_EQ((*folders)[0].id, QStringLiteral("7"));
    EXPECT_EQ((*folders)[0].name, QStringLiteral("收藏夹1"));
    EXPECT_TRUE((*folders)[1].id.isEmpty());

    const auto blocks = ReadBlockList(QStringLiteral(
        "<root><dwg dwg_id='99' filename='门.dwg' dwg_url='http://h/f/99' dwg_info='i'/><dwg filename='b.dwg'/></root>"));
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 2u);
    EXPECT_EQ((*blocks)[0].id, QStringLiteral("99"));
    EXPECT_EQ((*blocks)[0].filename, QStringLiteral("门.dwg"));
    EXPECT_EQ((*blocks)[0].url, QStringLiteral("http://h/f/99"));
    EXPECT_EQ((*blocks)[0].info, QStringLiteral("i"));
    // A dwg entry without dwg_url is still listed, with an empty url.
    EXPECT_TRUE((*blocks)[1].url.isEmpty());
    // A root with no entries gives an empty list, not a failed read.
    EXPECT_TRUE(ReadFolderList(QStringLiteral("<root/>"))->empty());
}

} // namespace
} // namespace blockdock
