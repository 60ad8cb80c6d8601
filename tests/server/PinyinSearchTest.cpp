// Pinyin in the server's search, as people type it, and the panel's local search over the same
// libraries giving the same blocks in the same order.

#include "ServerFixture.h"

#include "LibraryNode.h"
#include "LibraryTree.h"
#include "ShowList.h"
#include "VirtualTimerService.h"

#include <QString>

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>

namespace blockdock::server::testing {
namespace {
namespace fs = std::filesystem;

constexpr const char* kLibrary = "拼音家具";

// Characters of several readings (长 地 行 给 乐 调 重 绿 女 窗 角 沙), ü, Latin letters and digits,
// and the chuang, shuang and zhuan a plain search for "hua" used to look into.
const char* const kNames[] = {
    "餐桌",     "餐桌椅",   "A型餐桌2", "长凳", "地漏", "行李架",     "银行柜台", "给水管",    "乐器",   "调光灯",
    "重型货架", "绿植",     "女性卫生间", "窗帘", "花架", "双人床1800", "转角沙发", "沙发1800", "cz-100", "Sofa 1750",
};

struct Hit {
    std::string library;
    std::string category;
    std::string title;  // file name without ".dwg"
    bool operator==(const Hit&) const = default;
};

void PrintTo(const Hit& hit, std::ostream* out)
{
    *out << hit.library << '/' << hit.category << '/' << hit.title;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

class PinyinSearch : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        const fs::path library = data() / "libraries" / kLibrary;
        fs::create_directories(library / "厅");
        std::ofstream(library / "library.ini") << "[library]\ntype=家装\nversion=1\norder=5\n";
        for (const char* name : kNames)
            std::ofstream(library / "厅" / (std::string(name) + ".dwg")) << "block";
        start();
    }

    std::vector<Hit> search(const std::string& text)
    {
        const Reply reply = post("/gallery/search_gallery2?search_content=" + Encode(text) + "&excepts=");
        EXPECT_EQ(reply.status, 200) << text;
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(reply.body.c_str())) << reply.body;
        std::vector<Hit> hits;
        for (const auto item : doc.child("root").children("item")) {
            const std::string file = item.attribute("filename").value();
            hits.push_back({item.attribute("classify").value(), item.attribute("subclass").value(), file.substr(0, file.size() - 4)});
        }
        return hits;
    }
};

TEST_F(PinyinSearch, FindsTheNamesATextSpellsAfterThePlainMatches)
{
    struct Case {
        const char* text;
        std::vector<std::string> plain;   // titles in the test library that hold the text
        std::vector<std::string> pinyin;  // titles it spells in pinyin
    };
    const Case cases[] = {
        // Every reading of a character counts.
        {"zhangdeng", {}, {"长凳"}},
        {"changdeng", {}, {"长凳"}},
        {"dilou", {}, {"地漏"}},
        {"hanglijia", {}, {"行李架"}},
        {"yinhang", {}, {"银行柜台"}},
        {"jishui", {}, {"给水管"}},
        {"yueqi", {}, {"乐器"}},
        {"tiaoguang", {}, {"调光灯"}},
        {"chongxing", {}, {"重型货架"}},
        // ü as "v" or "u:"; "u" alone is another sound.
        {"lvzhi", {}, {"绿植"}},
        {"nu:xing", {}, {"女性卫生间"}},
        {"nuxing", {}, {}},
        // From a syllable's start: not inside chuang, shuang, zhuan.
        {"hua", {}, {"花架"}},
        {"uang", {}, {}},
        // Whole syllables, initials, any mix, and a last syllable cut short.
        {"cz", {"cz-100"}, {"A型餐桌2", "餐桌", "餐桌椅"}},
        {"czhuo", {}, {"A型餐桌2", "餐桌", "餐桌椅"}},
        {"canzy", {}, {"餐桌椅"}},
        {"zhxhj", {}, {"重型货架"}},
        {"canzh", {}, {"A型餐桌2", "餐桌", "餐桌椅"}},
        // Spaces, Chinese characters, digits and Latin letters beside pinyin.
        {" can zhuo ", {}, {"A型餐桌2", "餐桌", "餐桌椅"}},
        {"餐z", {}, {"A型餐桌2", "餐桌", "餐桌椅"}},
        {"沙fa", {}, {"沙发1800", "转角沙发"}},
        {"shafa1800", {}, {"沙发1800"}},
        {"src1800", {}, {"双人床1800"}},
        {"sofa1750", {}, {"Sofa 1750"}},
        {"1800", {"双人床1800", "沙发1800"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> plain;
        std::vector<std::string> pinyin;
        bool pinyinSeen = false;
        for (const Hit& hit : search(c.text)) {
            const bool isPlain = Lower(hit.title).find(Lower(c.text)) != std::string::npos;
            EXPECT_FALSE(isPlain && pinyinSeen) << c.text << ": plain match " << hit.title << " after a pinyin match";
            pinyinSeen = pinyinSeen || !isPlain;
            if (hit.library == kLibrary)
                (isPlain ? plain : pinyin).push_back(hit.title);
        }
        std::sort(plain.begin(), plain.end());
        std::sort(pinyin.begin(), pinyin.end());
        EXPECT_EQ(plain, c.plain) << c.text;
        EXPECT_EQ(pinyin, c.pinyin) << c.text;
    }
    // The sample's 双人床, 窗 and 双开门 are not found by "hua" either.
    const std::vector<Hit> hua = search("hua");
    EXPECT_EQ(hua, (std::vector<Hit>{{kLibrary, "厅", "花架"}}));
}

// What the server finds in a library is what the panel finds in it when installed, in the same
// order: its categories and blocks are sorted as the panel sorts them.
TEST_F(PinyinSearch, FindsWhatThePanelFindsInTheSameOrder)
{
    const QString root = QString::fromStdString((data() / "libraries").string());
    std::vector<ShownLibrary> shown;
    for (const auto& entry : fs::directory_iterator(data() / "libraries"))
        shown.push_back({QString::fromStdString(entry.path().filename().string()), QString()});
    ASSERT_TRUE(WriteShowList(root, shown));
    VirtualTimerService timers;
    std::unique_ptr<LibraryNode> tree;
    LoadLibraries(tree, root, timers);

    for (const char* text : {"cz", "canzh", "hua", "sf", "shafa", "1800", "沙发", "餐z", "mt", "men", "chuang", "sofa", "d", "c"}) {
        std::vector<Hit> local;
        for (const LibraryNode* block : FindBlocksByName(*tree, QString::fromUtf8(text)))
            local.push_back({block->parent->parent->title.toStdString(), block->parent->title.toStdString(), block->title.toStdString()});
        const std::vector<Hit> online = search(text);
        EXPECT_FALSE(online.empty()) << text;
        for (const ShownLibrary& library : shown) {
            const auto of = [&](const std::vector<Hit>& hits) {
                std::vector<Hit> inLibrary;
                std::copy_if(hits.begin(), hits.end(), std::back_inserter(inLibrary), [&](const Hit& h) { return h.library == library.name.toStdString(); });
                return inLibrary;
            };
            EXPECT_EQ(of(online), of(local)) << text << " in " << library.name.toStdString();
        }
    }
}

} // namespace
} // namespace blockdock::server::testing
