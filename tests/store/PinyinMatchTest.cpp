// Pinyin in the local search: the text also finds, after the plain matches, the blocks whose name
// it spells in pinyin as people type it: any reading of a character, whole syllables or initials
// in any mix, ü as "v" or "u:", spaces anywhere, Chinese characters, digits and Latin letters
// beside the pinyin.

#include "LibraryNode.h"
#include "PinyinMatch.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

using namespace Qt::StringLiterals;

QStringList Titles(const std::vector<LibraryNode*>& nodes)
{
    QStringList titles;
    for (const LibraryNode* n : nodes)
        titles << n->title;
    return titles;
}

// Names with characters of several readings (长 地 行 给 乐 调 重 绿 女 窗 角 沙), ü, Latin letters
// and digits, and the chuang/shuang/zhuan that a plain search for "hua" would wrongly look into.
const QStringList kTitles{
    u"餐桌"_s,     u"餐桌椅"_s,     u"A型餐桌2"_s,  u"长凳"_s,     u"地漏"_s,   u"行李架"_s,     u"银行柜台"_s,
    u"给水管"_s,   u"乐器"_s,       u"调光灯"_s,    u"重型货架"_s, u"绿植"_s,   u"女性卫生间"_s, u"窗帘"_s,
    u"双人床1800"_s, u"转角沙发"_s, u"沙发1800"_s, u"花架"_s,     u"cz-100"_s, u"Sofa 1750"_s,
    u"ÉTAGÈRE"_s,   u"étagère 2"_s,
};

class PinyinMatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        AddChildNode(*root, MakeNode(kRootTitle, u"Recent 餐桌"_s, u"/T/r.dwg"_s, kFileKind), false);
        AddChildNode(*root, MakeNode(kRootTitle, u"家具"_s, u"/T/家具"_s, kDirKind), false);
        LibraryNode& library = *root->folders.back();
        AddChildNode(library, MakeNode(u"家具"_s, u"厅"_s, u"/T/家具/厅"_s, kDirKind), false);
        LibraryNode& folder = *library.folders.back();
        for (const QString& title : kTitles)
            AddChildNode(folder, MakeNode(u"厅"_s, title, u"/T/家具/厅/"_s + title + u".dwg"_s, kFileKind), false);
    }

    std::unique_ptr<LibraryNode> root = MakeNode(QString(), kRootTitle, u"/T"_s, kDirKind);
};

struct Case {
    QString text;
    QStringList found;  // plain matches first, then pinyin matches, each in tree order
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases{
        // Every reading of a character counts.
        {u"changdeng"_s, {u"长凳"_s}},
        {u"zhangdeng"_s, {u"长凳"_s}},
        {u"dilou"_s, {u"地漏"_s}},
        {u"delou"_s, {u"地漏"_s}},
        {u"xinglijia"_s, {u"行李架"_s}},
        {u"hlj"_s, {u"行李架"_s}},
        {u"yinhang"_s, {u"银行柜台"_s}},
        {u"jishuiguan"_s, {u"给水管"_s}},
        {u"gsg"_s, {u"给水管"_s}},
        {u"yueqi"_s, {u"乐器"_s}},
        {u"leqi"_s, {u"乐器"_s}},
        {u"tiaoguangdeng"_s, {u"调光灯"_s}},
        {u"diaoguang"_s, {u"调光灯"_s}},
        {u"chongxinghuojia"_s, {u"重型货架"_s}},
        {u"zhongxing"_s, {u"重型货架"_s}},
        // ü typed as "v", "u:" or itself; a plain "u" is another sound.
        {u"lvzhi"_s, {u"绿植"_s}},
        {u"lu:zhi"_s, {u"绿植"_s}},
        {u"nvxing"_s, {u"女性卫生间"_s}},
        {u"NU:X"_s, {u"女性卫生间"_s}},
        {u"nüxingweishengjian"_s, {u"女性卫生间"_s}},
        {u"nuxing"_s, {}},
        // From the start of a syllable only: "hua" is not inside chuang, shuang or zhuan.
        {u"hua"_s, {u"花架"_s}},
        {u"uang"_s, {}},
        {u"zhuo"_s, {u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s}},
        // Whole syllables and initials in any mix; only the last may stop inside a syllable.
        {u"cz"_s, {u"cz-100"_s, u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s}},
        {u"canzhuo"_s, {u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s}},
        {u"CanZhuo"_s, {u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s}},
        {u"canzh"_s, {u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s}},
        {u"czhuo"_s, {u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s}},
        {u"canzy"_s, {u"餐桌椅"_s}},
        {u"zhxhj"_s, {u"重型货架"_s}},
        {u"shrc"_s, {u"双人床1800"_s}},
        {u"canzhuoyi"_s, {u"餐桌椅"_s}},
        {u"cha"_s, {u"长凳"_s}},
        {u"canzhuy"_s, {}},
        {u"zcan"_s, {}},
        // Spaces between syllables and around the text.
        {u"can zhuo"_s, {u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s}},
        {u" canzhuo "_s, {u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s}},
        {u"shuang ren chuang"_s, {u"双人床1800"_s}},
        // Chinese characters, digits and Latin letters beside pinyin.
        {u"餐z"_s, {u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s}},
        {u"沙fa"_s, {u"转角沙发"_s, u"沙发1800"_s}},
        {u"shafa1800"_s, {u"沙发1800"_s}},
        {u"src1800"_s, {u"双人床1800"_s}},
        {u"axcz2"_s, {u"A型餐桌2"_s}},
        {u"sofa1750"_s, {u"Sofa 1750"_s}},
        {u"ｃｚ"_s, {u"餐桌"_s, u"餐桌椅"_s, u"A型餐桌2"_s, u"cz-100"_s}},
        // Plain matches only.
        {u"1800"_s, {u"双人床1800"_s, u"沙发1800"_s}},
        {u"椅"_s, {u"餐桌椅"_s}},
        {u"z-1"_s, {u"cz-100"_s}},
        {u"-"_s, {u"cz-100"_s}},
        {u"étagère"_s, {u"ÉTAGÈRE"_s, u"étagère 2"_s}},
        {u"SOFA 17"_s, {u"Sofa 1750"_s}},
        {u"nothing"_s, {}},
    };
    return cases;
}

TEST_F(PinyinMatchTest, TextsFindPlainMatchesThenNamesTheySpellInPinyin)
{
    for (const Case& c : Cases())
        EXPECT_EQ(Titles(FindBlocksByName(*root, c.text)).join(u" | ").toStdString(), c.found.join(u" | ").toStdString()) << c.text.toStdString();
}

TEST_F(PinyinMatchTest, ARenamedBlockIsFoundByItsNewPinyin)
{
    LibraryNode& chair = *root->folders[0]->folders[0]->files[1];
    RenameNode(chair, u"沙发椅"_s);
    EXPECT_EQ(Titles(FindBlocksByName(*root, u"shafay"_s)), QStringList{u"沙发椅"_s});
    EXPECT_TRUE(FindBlocksByName(*root, u"canzhuoyi"_s).empty());
}

// The signature only skips names the query cannot match, and a name read from UTF-8 (as the server
// keeps it) matches as the same name read from UTF-16 does.
TEST(PinyinQueryTest, SignatureAndUtf8AgreeWithTheFullMatch)
{
    QStringList titles = kTitles;
    titles << u"𠀀架"_s << u"Ｓｏｆａ（大）"_s << u"Müller"_s;
    QStringList texts{u"hejia"_s, u"𠀀j"_s, u"sofada"_s, u"mvl"_s, u"müller"_s};
    for (const Case& c : Cases())
        texts << c.text;
    int matched = 0;
    for (const QString& text : texts) {
        const PinyinQuery query(text);
        for (const QString& title : titles) {
            const std::string utf8 = title.toStdString();
            const bool full = query.matches(title, ~std::uint64_t{0});
            EXPECT_EQ(query.matches(title, PinyinSignature(title)), full) << text.toStdString() << " / " << utf8;
            EXPECT_EQ(query.matches(utf8, PinyinSignature(utf8)), full) << text.toStdString() << " / " << utf8;
            matched += full;
        }
    }
    EXPECT_GT(matched, 60);
    for (const QString& text : {u"hejia"_s, u"𠀀j"_s, u"sofada"_s, u"mvl"_s})
        EXPECT_TRUE(std::ranges::any_of(titles, [&](const QString& t) { return PinyinQuery(text).matches(t, PinyinSignature(t)); }))
            << text.toStdString();
}

TEST(PinyinQueryTest, TextsWithoutUnitsOrWithTooManyMatchNothing)
{
    for (const QString& text : {QString(), u" "_s, u"-_/（）"_s, QString(PinyinQuery::kMaxUnits + 1, u'a')})
        EXPECT_TRUE(PinyinQuery(text).isEmpty()) << text.size();
    const QString longest(PinyinQuery::kMaxUnits, u'a');
    EXPECT_TRUE(PinyinQuery(longest).matches(longest, PinyinSignature(longest)));
}

} // namespace
} // namespace blockdock
