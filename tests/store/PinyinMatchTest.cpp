// Pinyin in the local search: a text of ASCII letters also finds blocks whose pinyin initials or
// whole pinyin contain it, after the plain matches.

#include "LibraryNode.h"
#include "PinyinKey.h"

#include <QStringList>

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

class PinyinMatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        AddChildNode(*root, MakeNode(kRootTitle, u"Recent 餐桌"_s, u"/T/r.dwg"_s, kFileKind), false);
        AddChildNode(*root, MakeNode(kRootTitle, u"家具"_s, u"/T/家具"_s, kDirKind), false);
        LibraryNode& library = *root->folders.back();
        AddChildNode(library, MakeNode(u"家具"_s, u"厅"_s, u"/T/家具/厅"_s, kDirKind), false);
        LibraryNode& folder = *library.folders.back();
        for (const QString& title : {u"餐桌"_s, u"椅子"_s, u"办公椅组合"_s, u"行李架"_s, u"长凳"_s, u"重型货架"_s, u"A型餐桌2"_s,
                                     u"cz-100"_s, u"Yz plate"_s})
            AddChildNode(folder, MakeNode(u"厅"_s, title, u"/T/家具/厅/"_s + title + u".dwg"_s, kFileKind), false);
    }

    std::unique_ptr<LibraryNode> root = MakeNode(QString(), kRootTitle, u"/T"_s, kDirKind);
};

TEST_F(PinyinMatchTest, LettersFindNamesByInitialsOrWholePinyinAfterPlainMatches)
{
    struct Case {
        QString text;
        QStringList found;
    };
    // Polyphonic characters read as ICU's first reading: 行 as xing, 长 as zhang, 重 as zhong.
    const std::vector<Case> cases{
        {u"cz"_s, {u"cz-100"_s, u"餐桌"_s, u"A型餐桌2"_s}},
        {u"canzhuo"_s, {u"餐桌"_s, u"A型餐桌2"_s}},
        {u"CanZhuo"_s, {u"餐桌"_s, u"A型餐桌2"_s}},
        {u"yz"_s, {u"Yz plate"_s, u"椅子"_s, u"办公椅组合"_s}},
        {u"yizi"_s, {u"椅子"_s}},
        {u"axcz"_s, {u"A型餐桌2"_s}},
        {u"xlj"_s, {u"行李架"_s}},
        {u"xingli"_s, {u"行李架"_s}},
        {u"zhangdeng"_s, {u"长凳"_s}},
        {u"changdeng"_s, {}},
        {u"zhongxing"_s, {u"重型货架"_s}},
        {u"hj"_s, {u"重型货架"_s}},
        // Initials and whole pinyin are matched apart: "zc" joins neither.
        {u"zcan"_s, {}},
        // Not all letters: plain matching only.
        {u"z-1"_s, {u"cz-100"_s}},
        {u"餐z"_s, {}},
        {u"椅"_s, {u"椅子"_s, u"办公椅组合"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Titles(FindBlocksByName(*root, c.text)), c.found) << c.text.toStdString();
}

TEST_F(PinyinMatchTest, ARenamedBlockIsFoundByItsNewPinyin)
{
    LibraryNode& chair = *root->folders[0]->folders[0]->files[1];
    RenameNode(chair, u"沙发"_s);
    EXPECT_EQ(Titles(FindBlocksByName(*root, u"shafa"_s)), QStringList{u"沙发"_s});
    EXPECT_TRUE(FindBlocksByName(*root, u"yizi"_s).empty());
}

TEST(PinyinKeyTest, KeysAndQueries)
{
    EXPECT_EQ(PinyinKey(u"餐桌"_s), "cz|canzhuo");
    EXPECT_EQ(PinyinKey(u"A型-餐桌 2"_s), "axcz2|axingcanzhuo2");
    EXPECT_TRUE(PinyinKey(u"Chair 2"_s).isEmpty());
    EXPECT_EQ(PinyinQuery(u"CanZhuo"_s), "canzhuo");
    EXPECT_TRUE(PinyinQuery(u"can zhuo"_s).isEmpty());
    EXPECT_TRUE(PinyinQuery(QString()).isEmpty());
}

} // namespace
} // namespace blockdock
