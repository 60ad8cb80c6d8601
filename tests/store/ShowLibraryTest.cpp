#include "ManualMessagePump.h"
#include "PromptService.h"
#include "ShowLibrary.h"
#include "ShowList.h"

#include "StoreFiles.h"
#include "../support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Builds QStrings from UTF-8 literals, so non-ASCII names compare exactly with what is read back
// from the file.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Keeps only the names, in file order and with duplicates, so expectations can compare whole
// ordered lists while ignoring the descriptions.
std::vector<QString> Names(const std::vector<ShownLibrary>& libraries)
{
    std::vector<QString> names;
    for (const ShownLibrary& l : libraries)
        names.push_back(l.name);
    return names;
}

// Every ask is recorded before the preset answer is returned. waitModally returns at once, so no
// modal wait runs in a test.
class ScriptedPrompts : public PromptService {
public:
    bool answer = false;
    std::vector<Prompt> asked;
    bool ask(const Prompt& prompt) override
    {
        asked.push_back(prompt);
        return answer;
    }
    void waitModally(int, const std::function<bool()>&) override {}
};

// open counts itself and runs onOpen before returning the preset result, so a test can change the
// show file while ShowLibrary waits on the chooser.
class ScriptedChooser : public LibraryChooser {
public:
    bool result = false;
    std::function<void()> onOpen;
    int opened = 0;
    bool open() override
    {
        ++opened;
        if (onOpen)
            onOpen();
        return result;
    }
};

// temp is declared before root on purpose, because root's initializer calls temp.file; members are
// built in declaration order. root is only a path, and nothing exists there until a test writes
// it.
class ShowLibraryTest : public testing::Test {
protected:
    test::TempDir temp;
    QString root = temp.file(QStringLiteral("Tessellary"));
    ScriptedPrompts prompts;
    ScriptedChooser chooser;
    ManualMessagePump pump;
    std::vector<Message> sent;

    // Each message the pump delivers is kept in sent and answered with 0, so tests can count and
    // inspect the reload messages.
    void SetUp() override
    {
        pump.setHandler([this](const Message& m) {
            sent.push_back(m);
            return 0;
        });
    }

    // Overwrites the show list with count entries named lib0, lib1 and so on, each described as
    // d0, d1 and so on. The ASSERT here only leaves this helper, not the calling test.
    void ListLibraries(int count)
    {
        std::vector<ShownLibrary> libraries;
        for (int i = 0; i < count; ++i)
            libraries.push_back({QStringLiteral("lib%1").arg(i), QStringLiteral("d%1").arg(i)});
        ASSERT_TRUE(WriteShowList(root, libraries));
    }

    ShowLibraryOutcome Show(const QString& name) { return ShowLibrary(root, name, prompts, chooser, pump); }
};

// With 100 entries the list is not yet full, so the name is appended as the 101st entry with no
// prompt.
TEST_F(ShowLibraryTest, HundredthNameIsAppendedAsTheLastWithoutPrompt)
{
    ListLibraries(100);
    EXPECT_EQ(Show(U("厨房")), ShowLibraryOutcome::Added);
    const std::vector<ShownLibrary> shown = ReadShowList(root);
    ASSERT_EQ(shown.size(), 101u);
    EXPECT_EQ(shown.back().name, U("厨房"));
    EXPECT_EQ(shown[99].describe, U("d99"));  // the others keep their descriptions
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_NE(ReadBytes(ShowFilePath(root)).indexOf("<item>厨房</item>"), -1);  // no attribute of its own
}

// At 101 entries the list is full. A name already listed still succeeds, and comparing the bytes
// proves the file is not rewritten.
TEST_F(ShowLibraryTest, ListedNameOpensWithoutPromptEvenWhenFull)
{
    ListLibraries(101);
    const QByteArray before = ReadBytes(ShowFilePath(root));
    EXPECT_EQ(Show(U("lib100")), ShowLibraryOutcome::Listed);
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(ReadBytes(ShowFilePath(root)), before);
}

// A full list always gives exactly one prompt. Declining skips the chooser. Cancelling the chooser
// sends no message. A successful chooser sends one reload message and the file is read again, so
// the outcome depends on what the chooser left behind.
TEST_F(ShowLibraryTest, FullListPromptsOnceAndReadsTheFileAgainAfterTheChooser)
{
    struct Case {
        const char* what;
        bool confirm;
        bool chooserOk;
        int keepAfterChooser;  // libraries the chooser leaves; -1 leaves the file alone
        ShowLibraryOutcome outcome;
        int chooserRuns;
        int reloads;
    } cases[] = {
        {"declined", false, false, -1, ShowLibraryOutcome::Refused, 0, 0},
        {"chooser cancelled", true, false, -1, ShowLibraryOutcome::Refused, 1, 0},
        {"chooser still full", true, true, 101, ShowLibraryOutcome::Refused, 1, 1},
        {"chooser made room", true, true, 50, ShowLibraryOutcome::Added, 1, 1},
    };
    for (const Case& c : cases) {
        ListLibraries(101);
        prompts = ScriptedPrompts{};
        prompts.answer = c.confirm;
        chooser = ScriptedChooser{};
        chooser.result = c.chooserOk;
        // The lambda captures c by reference, which holds only for this iteration; chooser is
        // reset on each pass, so no stale lambda outlives its case.
        chooser.onOpen = [&] {
            if (c.keepAfterChooser >= 0)
                ListLibraries(c.keepAfterChooser);
        };
        // The pump log belongs to the fixture and would otherwise carry messages from the previous
        // case.
        sent.clear();

        EXPECT_EQ(Show(U("新库")), c.outcome) << c.what;
        ASSERT_EQ(prompts.asked.size(), 1u) << c.what;
        const Prompt& p = prompts.asked[0];
        EXPECT_EQ(p.caption, U("Plinthos"));
        EXPECT_EQ(p.line1, U("最多可添加101个分类"));
        EXPECT_EQ(p.okText, U("去管理"));
        EXPECT_FALSE(p.twoButtons);
        EXPECT_EQ(chooser.opened, c.chooserRuns) << c.what;
        ASSERT_EQ(sent.size(), static_cast<size_t>(c.reloads)) << c.what;
        // The reload is a UM_PANEL_ACTION message whose wParam is 6.
        if (c.reloads == 1) {
            EXPECT_EQ(sent[0].id, UM_PANEL_ACTION);
            EXPECT_EQ(sent[0].wParam, 6u);
        }
        // Checks the file itself: the new name must be present exactly when the outcome is Added.
        const std::vector<QString> names = Names(ReadShowList(root));
        const bool added = std::find(names.begin(), names.end(), U("新库")) != names.end();
        EXPECT_EQ(added, c.outcome == ShowLibraryOutcome::Added) << c.what;
    }
}

// The root folder does not exist at first, so the first call creates it and the file. The
// ampersand checks that XML escaping round-trips, since the second call finds the name as Listed.
TEST_F(ShowLibraryTest, CreatesTheLibraryRootAndTheFile)
{
    EXPECT_EQ(Show(U("A & B")), ShowLibraryOutcome::Added);
    EXPECT_EQ(Names(ReadShowList(root)), std::vector<QString>{U("A & B")});
    EXPECT_EQ(Show(U("A & B")), ShowLibraryOutcome::Listed);
}

// A null name is stored as an empty item and recognised on the next call, so it is not added
// twice.
TEST_F(ShowLibraryTest, EmptyNameIsAddedOnceAsAnEmptyItem)
{
    EXPECT_EQ(Show(QString()), ShowLibraryOutcome::Added);
    EXPECT_EQ(Show(QString()), ShowLibraryOutcome::Listed);
    EXPECT_EQ(Names(ReadShowList(root)), std::vector<QString>{QString()});
}

// A truncated file reads as an empty list, so the saved list holds only the new name and the
// earlier a is lost.
TEST_F(ShowLibraryTest, BrokenFileIsReplacedByTheNewName)
{
    WriteBytes(ShowFilePath(root), "<root><item>a</item><ite");
    EXPECT_EQ(Show(U("b")), ShowLibraryOutcome::Added);
    EXPECT_EQ(Names(ReadShowList(root)), std::vector<QString>{U("b")});
}

// Dot names, separators and reserved file or folder names are refused before anything is written
// or asked.
TEST_F(ShowLibraryTest, NamesThatAreNotPlainFolderNamesOrReservedAreRefused)
{
    for (const char* name : {"..", ".", "../up", "a/b", "a\\b", "Bath_tempDel", "Bath_tempDel.done", "search", "ad",
                             "我的收藏", "42_收藏", ".staging", "Show.xml", "version.ini", "RecentlyUse.xml"})
        EXPECT_EQ(Show(U(name)), ShowLibraryOutcome::Refused) << name;
    EXPECT_FALSE(QFileInfo::exists(ShowFilePath(root)));
    EXPECT_TRUE(prompts.asked.empty());
}

// Without ~/Documents the data root is missing too: every level is made.
TEST_F(ShowLibraryTest, CreatesEveryMissingLevelOfTheRootOrSaysItCannot)
{
    // Neither Documents nor the root exists, so ShowLibrary must create both levels.
    root = temp.file(QStringLiteral("Documents/Tessellary"));
    EXPECT_EQ(Show(U("厨房")), ShowLibraryOutcome::Added);
    EXPECT_EQ(Names(ReadShowList(root)), std::vector<QString>{U("厨房")});
    EXPECT_TRUE(prompts.asked.empty());

    // A regular file sits where a parent folder is needed, so creating the root fails. The one
    // prompt names the root path in line2.
    WriteBytes(temp.file(QStringLiteral("file")), "a file where a folder should be");
    root = temp.file(QStringLiteral("file/Tessellary"));
    EXPECT_EQ(Show(U("厨房")), ShowLibraryOutcome::Refused);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].line1, U("图库文件夹无法写入"));
    EXPECT_EQ(prompts.asked[0].line2, root);
}

TEST_F(ShowLibraryTest, UnwritableFileIsNotReportedAsAdded)
{
    // The file path is itself a folder, so the save fails and the outcome must be Refused.
    QDir().mkpath(ShowFilePath(root));  // a folder where the file should be
    EXPECT_EQ(Show(U("b")), ShowLibraryOutcome::Refused);
}

// Reading keeps duplicates and empty items, honours a byte-order mark and a declared encoding, and
// matches the element name case-sensitively. It stops after the first root, and gives an empty
// list for truncated, non-XML, empty or missing input.
TEST(ShowList, ReadsItemsInOrderFromAnyEncoding)
{
    test::TempDir temp;
    const QString root = temp.path();
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<QString> names;
    } cases[] = {
        {"duplicates and empty names kept", "<root><item>a</item><item/><item>a</item></root>", {U("a"), U(""), U("a")}},
        {"with a byte-order mark", "\xEF\xBB\xBF<root><item>甲</item></root>", {U("甲")}},
        {"GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?><root><item>\xC3\xFB</item></root>", {U("名")}},
        {"other elements and case ignored", "<root><Item>x</Item><other/><item>y</item></root>", {U("y")}},
        {"first root only", "<root><item>a</item></root><root><item>b</item></root>", {U("a")}},
        {"truncated", "<root><item>a</item>", {}},
        {"not XML", "a, b, c", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file under root.
        WriteBytes(ShowFilePath(root), c.bytes);
        EXPECT_EQ(Names(ReadShowList(root)), c.names) << c.what;
    }
    EXPECT_TRUE(ReadShowList(temp.file(QStringLiteral("missing"))).empty());
}

// Names and descriptions holding XML special characters survive a write and read, and the file is
// written with a UTF-8 declaration.
TEST(ShowList, ChooserListRoundTrips)
{
    test::TempDir temp;
    const QString root = temp.file(QStringLiteral("Tessellary"));
    const std::vector<ShownLibrary> libraries{{U("厨房 & 餐厅"), U("<整体> \"橱柜\"")}, {U("卫浴"), QString()}};
    ASSERT_TRUE(WriteShowList(root, libraries));
    const std::vector<ShownLibrary> read = ReadShowList(root);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, libraries[0].name);
    EXPECT_EQ(read[0].describe, libraries[0].describe);
    EXPECT_EQ(read[1].name, libraries[1].name);
    EXPECT_TRUE(ReadBytes(ShowFilePath(root)).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

// Each version has 200 entries, so half of the new file's size falls in the middle of its content.
// i % 2 picks the version the crash helper asks for.
TEST(ShowList, CrashedSaveLeavesTheFileWhole)
{
    test::TempDir temp;
    std::vector<ShownLibrary> versions[2];
    for (int i = 0; i < 200; ++i) {
        versions[0].push_back({QStringLiteral("库%1").arg(i), QStringLiteral("a")});
        versions[1].push_back({QStringLiteral("lib%1").arg(i), QStringLiteral("b")});
    }
    test::ExpectCrashedSaveKeepsOldFile(ShowFilePath(temp.path()),
                                          [&](int i) { (void)WriteShowList(temp.path(), versions[i % 2]); });
}

} // namespace
} // namespace blockdock
