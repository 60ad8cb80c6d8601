// Renaming, moving and deleting favourites blocks against the reference server.

#include "OperationsFixture.h"
#include "RawListener.h"

namespace blockdock::test {
namespace {

// "厨房" with 锅 and 碗, open and downloaded; "卧室" with 床.
class BlockOperations : public OperationsFixture {
protected:
    // Each test starts from two server folders holding three blocks. Only the kitchen folder's two
    // blocks reach the grid, in the order 锅 then 碗, so in every test row 0 means 锅 and row 1 means
    // 碗.
    void SetUp() override
    {
        kitchen = server.createFolder(QStringLiteral("厨房"));
        bedroom = server.createFolder(QStringLiteral("卧室"));
        ASSERT_TRUE(server.addBlock(kitchen, QStringLiteral("锅.dwg"), "pot"));
        ASSERT_TRUE(server.addBlock(kitchen, QStringLiteral("碗.dwg"), "bowl"));
        ASSERT_TRUE(server.addBlock(bedroom, QStringLiteral("床.dwg"), "bed"));
        start();
        openFavourites();
        ASSERT_EQ(view.grid, (QStringList{block(QStringLiteral("锅")), block(QStringLiteral("碗"))}));
        // The mirror files get the same bytes as the server's blocks, so both rows count as
        // downloaded. BlocksNotDownloadedAreNeitherRenamedNorMoved deletes 锅's file to reach the
        // other case.
        writeFile(block(QStringLiteral("锅")), "pot");
        writeFile(block(QStringLiteral("碗")), "bowl");
    }

    // Builds the expected mirror path from a title without extension. For example, block("锅")
    // gives mirrorFolder("厨房") + "/锅.dwg", and block("锅", "卧室") gives the same file name under the
    // bedroom's mirror folder.
    static QString block(const QString& title, const QString& folder = QStringLiteral("厨房"))
    {
        return mirrorFolder(folder) + u'/' + title + QStringLiteral(".dwg");
    }

    // A file that cannot be opened yields an empty array, so a comparison with "pot" fails for a
    // missing file instead of reading anything.
    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The typing entry must be queued before the panel action, because FakeDialogs::editName takes
    // it when the dialog opens. Its single text means accept is pressed exactly once. If no dialog
    // opens, the entry stays queued unused.
    void renameRow(int row, const QString& typed)
    {
        dialogs.typing.push_back({typed});
        panelAction(4, row);
    }

    // Server ids returned by createFolder, used later to add, list and delete blocks on the server
    // side.
    QString kitchen;
    QString bedroom;
};

TEST_F(BlockOperations, RenameNamesAndTheServersAnswers)
{
    struct Case {
        const char* why;
        int row;
        QString typed;
        QString answer;
        QString firstTitle;  // the first row's title afterwards
    };
    // The cases run in order on one fixture and share its state. The second case leaves row 0
    // titled "锅" without extension, and the third and fourth cases still see that title. Typing
    // the stored name exactly, with ".dwg", closes the dialog as cancel.
    const Case cases[] = {
        {"special characters", 0, QStringLiteral("锅:2"), QStringLiteral("stay 2"), QStringLiteral("锅.dwg")},
        // Compared with the stored name, which ends in ".dwg": the request goes out, the server
        // keeps the name, the file stays where it is and the row takes the title of a renamed block.
        {"own name without .dwg", 0, QStringLiteral("锅"), QStringLiteral("accept"), QStringLiteral("锅")},
        {"the folder has a block of that name", 0, QStringLiteral("碗"), QStringLiteral("stay -1"), QStringLiteral("锅")},
        {"own name with .dwg", 1, QStringLiteral("碗.dwg"), QStringLiteral("cancel"), QStringLiteral("锅")},
    };
    // None of these answers changes the server, the mirror or the grid, so the same three checks
    // hold after every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        renameRow(c.row, c.typed);
        EXPECT_EQ(dialogs.names.back().mode, NameDialogMode::RenameBlock);
        EXPECT_EQ(AnswerTexts(dialogs.names.back().answers), QStringList{c.answer});
        EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: 床.dwg"), QStringLiteral("厨房: 碗.dwg 锅.dwg")}));
        EXPECT_EQ(listTree(mirrorFolder(QStringLiteral("厨房"))), (QStringList{QStringLiteral("碗.dwg"), QStringLiteral("锅.dwg")}));
        EXPECT_EQ(view.grid, (QStringList{block(QStringLiteral("锅")), block(QStringLiteral("碗"))}));
        EXPECT_EQ(state().gridItems[0].title, c.firstTitle);
    }
    // The first dialog was prefilled with the title minus ".dwg".
    EXPECT_EQ(dialogs.names[0].text, QStringLiteral("锅"));

    // Outer spaces are dropped and the inner space is kept: "  铁 锅 " becomes "铁 锅.dwg" on the
    // server and in the mirror.
    renameRow(0, QStringLiteral("  铁 锅 "));
    EXPECT_EQ(AnswerTexts(dialogs.names.back().answers), QStringList{QStringLiteral("accept")});
    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: 床.dwg"), QStringLiteral("厨房: 碗.dwg 铁 锅.dwg")}));
    // The local file is renamed in place with its bytes, and the old path disappears. The index
    // then maps the new path to the url of the server's first kitchen block.
    EXPECT_EQ(bytes(block(QStringLiteral("铁 锅"))), "pot");
    EXPECT_FALSE(QFile::exists(block(QStringLiteral("锅"))));
    EXPECT_EQ(view.grid[0], block(QStringLiteral("铁 锅")));
    EXPECT_EQ(state().gridItems[0].path, block(QStringLiteral("铁 锅")));
    EXPECT_EQ(favourites.store().index().blockUrlByPath(block(QStringLiteral("铁 锅"))), server.blocks(kitchen)[0].url);
    expectMirrorFollowsServer();

    // Gone on the server meanwhile.
    server.deleteBlock(kitchen, server.blocks(kitchen)[1].id);
    // Row 1 still shows 碗 locally, but the server no longer has it. The dialog stays open ("stay
    // 1"), the mirror file is not touched and no prompt appears.
    renameRow(1, QStringLiteral("大碗"));
    EXPECT_EQ(AnswerTexts(dialogs.names.back().answers), QStringList{QStringLiteral("stay 1")});
    EXPECT_TRUE(QFile::exists(block(QStringLiteral("碗"))));
    EXPECT_TRUE(prompts.asked.empty());
}

// Each case answers the rename with one fixed 200 reply. In every case the local file, the grid
// row and the index entry stay exactly as they were.
TEST_F(BlockOperations, RenameRepliesThatAreNoBlockList)
{
    struct Case {
        const char* reply;
        QString answer;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><other><dwg dwg_id=\"1\" filename=\"新锅.dwg\"/></other>", QStringLiteral("cancel")},
        {"file is not exist", QStringLiteral("stay 1")},
        {"<root><dwg", QStringLiteral("stay -1")},
        {"", QStringLiteral("stay -1")},
    };
    // Captured first, and asserted non-empty, so the later index checks compare against a real
    // url.
    const QString potUrl = favourites.store().index().blockUrlByPath(block(QStringLiteral("锅")));
    ASSERT_FALSE(potUrl.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The listener serves just this one reply. The reference server is restored right after
        // the rename, so the next case starts connected to it.
        RawListener raw({RawListener::Reply(200, c.reply)});
        useServer(raw.url(QString()));
        renameRow(0, QStringLiteral("新锅"));
        useServer(server.root());

        EXPECT_EQ(AnswerTexts(dialogs.names.back().answers), QStringList{c.answer});
        EXPECT_EQ(bytes(block(QStringLiteral("锅"))), "pot");
        EXPECT_FALSE(QFile::exists(block(QStringLiteral("新锅"))));
        EXPECT_EQ(view.grid[0], block(QStringLiteral("锅")));
        EXPECT_EQ(favourites.store().index().blockUrlByPath(block(QStringLiteral("锅"))), potUrl);
    }
}

TEST_F(BlockOperations, RenameOntoAFileAlreadyInTheMirrorKeepsBothFiles)
{
    // A file already sits at the path the rename would produce, with different bytes so the two
    // files can be told apart afterwards.
    writeFile(block(QStringLiteral("新锅")), "stray");
    renameRow(0, QStringLiteral("新锅"));

    // The server took the name; the local rename never overwrites.
    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: 床.dwg"), QStringLiteral("厨房: 新锅.dwg 碗.dwg")}));
    EXPECT_EQ(bytes(block(QStringLiteral("锅"))), "pot");
    EXPECT_EQ(bytes(block(QStringLiteral("新锅"))), "stray");
    // The grid row keeps pointing at the old file, which is still present.
    EXPECT_EQ(view.grid[0], block(QStringLiteral("锅")));
}

TEST_F(BlockOperations, MoveOffersEveryOtherFolderAndDropsAnOldCopyInTheTarget)
{
    // A copy of 锅.dwg exists only in the bedroom's mirror folder and not on the server.
    writeFile(block(QStringLiteral("锅"), QStringLiteral("卧室")), "old copy");
    // The menu answer is taken when the block menu opens. The move dialog then takes 卧室 from
    // folderChoices and presses accept.
    dialogs.menuAnswers.push_back(2002);
    dialogs.folderChoices.push_back(QStringLiteral("卧室"));

    favouritesEvent(8, 0);
    settle();

    ASSERT_EQ(dialogs.moves.size(), 1u);
    EXPECT_EQ(dialogs.moves[0].blockName, QStringLiteral("锅.dwg"));
    EXPECT_EQ(dialogs.moves[0].blockFile, block(QStringLiteral("锅")));
    // The folder the block is in is not offered.
    EXPECT_EQ(dialogs.moves[0].folders, QStringList{QStringLiteral("卧室")});
    // On the server 锅 moved to the bedroom. The stale local copy there was removed rather than
    // kept, the kitchen stays selected and it now shows only 碗.
    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: 床.dwg 锅.dwg"), QStringLiteral("厨房: 碗.dwg")}));
    EXPECT_FALSE(QFile::exists(block(QStringLiteral("锅"), QStringLiteral("卧室"))));
    EXPECT_EQ(state().selectedPath, mirrorFolder(QStringLiteral("厨房")));
    EXPECT_EQ(view.grid, QStringList{block(QStringLiteral("碗"))});
    expectMirrorFollowsServer();
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(BlockOperations, MoveOntoATakenNameOrWithoutNetwork)
{
    struct Case {
        const char* why;
        bool networkDown;
        bool goneFromTheFolder;  // row 0's block deleted on the server first
        std::deque<bool> answers;
        QStringList prompts;
        QByteArray bedroomPot;  // 卧室's 锅.dwg afterwards
    };
    // The cases share state. The bedroom's 锅.dwg is added once, so the first three cases hit a
    // taken name. After case three replaces it with "pot", case four deletes the kitchen's
    // remaining block, leaving the kitchen empty.
    const QString taken = QStringLiteral("此位置包含同名图块|是否要替换？");
    const Case cases[] = {
        {"replacement cancelled", false, false, {false}, {taken}, "bedroom pot"},
        {"network down: closed without a word", true, false, {}, {}, "bedroom pot"},
        {"replaced", false, false, {true}, {taken}, "pot"},
        // Row 0 is 碗 now; the server answers "error".
        {"gone from the folder: closed without a word", false, true, {}, {}, "pot"},
    };
    ASSERT_TRUE(server.addBlock(bedroom, QStringLiteral("锅.dwg"), "bedroom pot"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.goneFromTheFolder)
            server.deleteBlock(kitchen, server.blocks(kitchen)[0].id);
        if (c.networkDown)
            cutTheNetwork();
        // An answer of false declines the replacement and true accepts it. The cases that close
        // silently get no answers and expect no prompt.
        prompts.asked.clear();
        prompts.answers.assign(c.answers.begin(), c.answers.end());
        dialogs.folderChoices.push_back(QStringLiteral("卧室"));

        // No menu answer is queued here; only the folder choice is.
        favouritesEvent(11, 0);
        // Runs for every case, even those that never cut the network, so each case starts
        // connected.
        useServer(server.root());
        settle();

        EXPECT_EQ(promptLines(), c.prompts);
        if (!c.prompts.isEmpty()) {
            EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("移动图块"));
            EXPECT_EQ(prompts.asked[0].okText, QStringLiteral("替换"));
            EXPECT_EQ(prompts.asked[0].cancelText, QStringLiteral("取消移动"));
        }
        EXPECT_EQ(cloudBytes(QStringLiteral("卧室"), QStringLiteral("锅.dwg")), c.bedroomPot);
    }
    // After all cases, 锅 ended up in the bedroom (case three) and 碗 was deleted on the server
    // (case four).
    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: 床.dwg 锅.dwg"), QStringLiteral("厨房:")}));
}

TEST_F(BlockOperations, RenameWithoutNetworkStaysOpen)
{
    // While offline, the dialog stays open ("stay -1"), neither side changes and no prompt is
    // shown.
    cutTheNetwork();
    renameRow(0, QStringLiteral("新锅"));
    useServer(server.root());

    EXPECT_EQ(AnswerTexts(dialogs.names.back().answers), QStringList{QStringLiteral("stay -1")});
    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: 床.dwg"), QStringLiteral("厨房: 碗.dwg 锅.dwg")}));
    EXPECT_EQ(bytes(block(QStringLiteral("锅"))), "pot");
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(BlockOperations, BlocksNotDownloadedAreNeitherRenamedNorMoved)
{
    // Without its mirror file, 锅 counts as not downloaded. Rename and move then each show the same
    // notice instead of their dialog.
    QFile::remove(block(QStringLiteral("锅")));
    renameRow(0, QStringLiteral("新锅"));
    dialogs.folderChoices.push_back(QStringLiteral("卧室"));
    favouritesEvent(11, 0);

    EXPECT_TRUE(dialogs.names.empty());
    EXPECT_TRUE(dialogs.moves.empty());
    EXPECT_EQ(promptLines(), (QStringList{QStringLiteral("文件未下载，请稍后"), QStringLiteral("文件未下载，请稍后")}));
    EXPECT_EQ(prompts.asked[1].caption, QStringLiteral("修改名称"));
    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: 床.dwg"), QStringLiteral("厨房: 碗.dwg 锅.dwg")}));

    // A row whose path names no block of the tree is no block: nothing, not even the notice.
    state().gridItems.push_back({false, QStringLiteral("无"), block(QStringLiteral("无")), {}});
    renameRow(static_cast<int>(state().gridItems.size()) - 1, QStringLiteral("新"));
    favouritesEvent(11, static_cast<int>(state().gridItems.size()) - 1);
    EXPECT_EQ(prompts.asked.size(), 2u);
    EXPECT_TRUE(dialogs.names.empty());
}

TEST_F(BlockOperations, DeleteTheSelectedBlockThenTheLast)
{
    // Selects 碗. After the delete, the selection falls back to row 0 and the status bar names
    // 锅.dwg. No confirmation prompt is shown.
    view.gridSelection = 1;
    controller.handleCommand(kDeleteBlockButton);
    settle();

    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: 床.dwg"), QStringLiteral("厨房: 锅.dwg")}));
    EXPECT_FALSE(QFile::exists(block(QStringLiteral("碗"))));
    EXPECT_EQ(view.grid, QStringList{block(QStringLiteral("锅"))});
    EXPECT_EQ(view.gridSelection, 0);
    EXPECT_EQ(state().statusBlockName, QStringLiteral("锅.dwg"));
    expectMirrorFollowsServer();

    // The last one, from the block menu: the folder shows the empty placeholder.
    dialogs.menuAnswers.push_back(2001);
    favouritesEvent(8, 0);
    settle();
    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: 床.dwg"), QStringLiteral("厨房:")}));
    EXPECT_EQ(state().categoryCount, 0);
    EXPECT_TRUE(view.isControlVisible(kEmptyAddBlockButton));
    EXPECT_TRUE(listTree(mirrorFolder(QStringLiteral("厨房"))).isEmpty());
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(BlockOperations, DeleteFailing)
{
    struct Case {
        const char* why;
        bool goneOnTheServer;
        QString prompt;
    };
    const Case cases[] = {
        {"server refuses", true, QStringLiteral("删除失败，请重试")},
        {"network down", false, QStringLiteral("删除失败|请检查网络后重试")},
    };
    // Case one deletes the selected block on the server first, so the delete request fails. Case
    // two cuts the network. Each case reselects row 0, and the local file and both grid rows
    // survive either failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.goneOnTheServer)
            server.deleteBlock(kitchen, server.blocks(kitchen)[0].id);
        else
            cutTheNetwork();
        prompts.asked.clear();
        view.gridSelection = 0;

        controller.handleCommand(kDeleteBlockButton);
        settle();
        useServer(server.root());

        EXPECT_EQ(promptLines(), QStringList{c.prompt});
        EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("删除图块"));
        EXPECT_EQ(bytes(block(QStringLiteral("锅"))), "pot");
        EXPECT_EQ(view.grid, (QStringList{block(QStringLiteral("锅")), block(QStringLiteral("碗"))}));
    }
}

} // namespace
} // namespace blockdock::test
