// Creating, renaming and deleting favourites folders against the reference server.

#include "OperationsFixture.h"

namespace blockdock::test {
namespace {

// The reference server's folder names in the order it lists them, so one comparison checks both
// which folders exist and the order they were created in.
class FolderOperations : public OperationsFixture {
protected:
    QStringList cloudFolders() const
    {
        QStringList names;
        for (const FolderEntry& folder : server.folders())
            names << folder.name;
        return names;
    }

    // Queues the names the fake dialog will type, one per round, then presses the new-folder
    // button and lets the timers run so the server calls and the mirror update finish before the
    // test checks.
    void newFolder(const QStringList& typed)
    {
        dialogs.typing.push_back(typed);
        controller.handleCommand(kNewFolderButton);
        settle();
    }
};

TEST_F(FolderOperations, NewFolderNamesAndTheServersAnswers)
{
    // Fifty copies of one character, so typing one more shows that the name is cut to fifty.
    const QString fifty = QString(50, u'长');
    struct Case {
        const char* why;
        QStringList typed;
        QStringList answers;
        QString created;  // empty: none
    };
    const Case cases[] = {
        {"spaces around are cut, inner ones stay", {QStringLiteral("  书 房  ")}, {QStringLiteral("accept")}, QStringLiteral("书 房")},
        {"fifty characters at most", {fifty + QStringLiteral("多")}, {QStringLiteral("accept")}, fifty},
        {"special characters, then a good name", {QStringLiteral("a/b"), QStringLiteral("餐厅")},
         {QStringLiteral("stay 2"), QStringLiteral("accept")}, QStringLiteral("餐厅")},
        {"nothing typed, then a name taken, then closed", {QStringLiteral("   "), QStringLiteral("厨房")},
         {QStringLiteral("stay -1"), QStringLiteral("stay 1")}, QString()},
        // The server refuses a name with a control character.
        {"server failure", {QStringLiteral("a\tb")}, {QStringLiteral("stay 3")}, QString()},
    };
    // An existing folder makes "厨房" a taken name for the fourth case.
    server.createFolder(QStringLiteral("厨房"));
    // All cases share one session, so each case's result adds to expected and the order of the
    // cases matters.
    start();
    openFavourites();
    QStringList expected{QStringLiteral("厨房")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        newFolder(c.typed);
        ASSERT_FALSE(dialogs.names.empty());
        EXPECT_EQ(dialogs.names.back().mode, NameDialogMode::NewFolder);
        // The dialog's answers pair with the typed names in order: for example, "a/b" draws "stay
        // 2" and keeps the dialog open, and "餐厅" then draws "accept".
        EXPECT_EQ(AnswerTexts(dialogs.names.back().answers), c.answers);
        if (!c.created.isEmpty()) {
            expected << c.created;
            // The new folder is opened.
            EXPECT_EQ(state().selectedPath, mirrorFolder(c.created));
        }
        // The server, the favourites tree and the mirror must all list the same folders after
        // every case, including the failed ones.
        EXPECT_EQ(cloudFolders(), expected);
        EXPECT_EQ(favouritesFolders(), expected);
        expectMirrorFollowsServer();
    }
    // Refused names show up only as dialog answers and never as a separate prompt.
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FolderOperations, ProposedNameTakesTheFirstFreeNumber)
{
    // With folders 1 and 3 taken, the proposal fills the gap with 2 instead of counting past the
    // highest number.
    server.createFolder(QStringLiteral("收藏夹1"));
    server.createFolder(QStringLiteral("收藏夹3"));
    start();
    openFavourites();
    // Nothing is typed, so only the proposed text is checked and no folder is added.
    newFolder({});

    ASSERT_EQ(dialogs.names.size(), 1u);
    EXPECT_EQ(dialogs.names[0].text, QStringLiteral("收藏夹2"));
    EXPECT_EQ(cloudFolders().size(), 2);
}

TEST_F(FolderOperations, EighteenFoldersAtMost)
{
    // Zero-padded names F01 to F17, so the one added later is the eighteenth, at index 17.
    for (int i = 1; i <= 17; ++i)
        server.createFolder(QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')));
    start();
    openFavourites();

    newFolder({QStringLiteral("第十八")});
    ASSERT_EQ(cloudFolders().size(), 18);
    EXPECT_EQ(view.categories[17].title, QStringLiteral("第十八"));
    // At eighteen folders the button is disabled, and the next press opens no dialog but shows the
    // limit prompt.
    EXPECT_FALSE(view.enabled.at(kNewFolderButton));

    newFolder({QStringLiteral("第十九")});
    EXPECT_EQ(dialogs.names.size(), 1u);
    EXPECT_EQ(promptLines(), QStringList{QStringLiteral("已达到分类上限")});
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Plinthos"));
    EXPECT_EQ(cloudFolders().size(), 18);

    // Deleting one makes room again.
    prompts.answers.push_back(true);
    // Event 10 on the first folder asks whether to delete it, and the queued true confirms. With
    // one folder gone, the button is enabled again.
    favouritesEvent(10, kFirstCategoryButton);
    settle();
    EXPECT_EQ(cloudFolders().size(), 17);
    EXPECT_TRUE(view.enabled.at(kNewFolderButton));
}

TEST_F(FolderOperations, RenameNamesAndTheServersAnswers)
{
    struct Case {
        const char* why;
        QString typed;
        QString answer;
    };
    const Case cases[] = {
        {"own name: nothing is sent", QStringLiteral(" 厨房 "), QStringLiteral("cancel")},
        {"taken", QStringLiteral("卧室"), QStringLiteral("stay 1")},
        {"special characters", QStringLiteral("厨:房"), QStringLiteral("stay 2")},
        {"server failure", QStringLiteral("a\tb"), QStringLiteral("stay 3")},
    };
    // The kitchen holds a block, and the same file is placed in the mirror, so the final rename
    // shows that the block moves along with the folder.
    const QString kitchen = server.createFolder(QStringLiteral("厨房"));
    server.createFolder(QStringLiteral("卧室"));
    ASSERT_TRUE(server.addBlock(kitchen, QStringLiteral("锅.dwg"), "pot"));
    start();
    openFavourites();
    writeFile(mirrorFolder(QStringLiteral("厨房")) + QStringLiteral("/锅.dwg"), "pot");
    // A snapshot of the server's folders and files: no refused rename may change it.
    const QStringList before = cloud();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs.typing.push_back({c.typed});
        // Each rename opens with the current name as its text, and a refused one keeps the folder
        // selected.
        panelAction(2, kFirstCategoryButton);
        EXPECT_EQ(dialogs.names.back().mode, NameDialogMode::RenameFolder);
        EXPECT_EQ(dialogs.names.back().text, QStringLiteral("厨房"));
        EXPECT_EQ(AnswerTexts(dialogs.names.back().answers), QStringList{c.answer});
        EXPECT_EQ(cloud(), before);
        EXPECT_EQ(state().selectedPath, mirrorFolder(QStringLiteral("厨房")));
    }

    dialogs.typing.push_back({QStringLiteral(" 餐 厅 ")});
    panelAction(2, kFirstCategoryButton);
    EXPECT_EQ(AnswerTexts(dialogs.names.back().answers), QStringList{QStringLiteral("accept")});
    // The view and the category path take the new name right away, while the server is checked
    // only after settle.
    EXPECT_EQ(view.categories[0].title, QStringLiteral("餐 厅"));
    EXPECT_EQ(state().categoryPaths[0], mirrorFolder(QStringLiteral("餐 厅")));
    settle();
    // Each entry reads "folder: files", and the renamed folder keeps its block.
    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室:"), QStringLiteral("餐 厅: 锅.dwg")}));
    EXPECT_EQ(state().selectedPath, mirrorFolder(QStringLiteral("餐 厅")));
    EXPECT_EQ(listTree(mirrorFolder(QStringLiteral("餐 厅"))), QStringList{QStringLiteral("锅.dwg")});
    expectMirrorFollowsServer();
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FolderOperations, NameDialogsStayOpenWithoutNetwork)
{
    server.createFolder(QStringLiteral("厨房"));
    start();
    openFavourites();
    // Files outside the mirror are recorded, to show that a failed call leaves nothing behind
    // there.
    const QStringList before = outsideTheMirror();
    cutTheNetwork();

    newFolder({QStringLiteral("书房")});
    dialogs.typing.push_back({QStringLiteral("餐厅")});
    panelAction(2, kFirstCategoryButton);
    // The server root is set back before the checks, after both dialogs have run without the
    // network.
    useServer(server.root());

    ASSERT_EQ(dialogs.names.size(), 2u);
    // Without the network, both dialogs stay open with the same answer, and no folder is made or
    // renamed anywhere.
    EXPECT_EQ(AnswerTexts(dialogs.names[0].answers), QStringList{QStringLiteral("stay -1")});
    EXPECT_EQ(AnswerTexts(dialogs.names[1].answers), QStringList{QStringLiteral("stay -1")});
    EXPECT_EQ(cloudFolders(), QStringList{QStringLiteral("厨房")});
    EXPECT_EQ(listTree(userFolder()), QStringList{QStringLiteral("厨房")});
    EXPECT_EQ(outsideTheMirror(), before);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FolderOperations, DeletingTheOpenFolderThroughItsMenu)
{
    const QString kitchen = server.createFolder(QStringLiteral("厨房"));
    server.createFolder(QStringLiteral("卧室"));
    ASSERT_TRUE(server.addBlock(kitchen, QStringLiteral("锅.dwg"), "pot"));
    start();
    openFavourites();
    ASSERT_EQ(state().selectedPath, mirrorFolder(QStringLiteral("厨房")));
    writeFile(mirrorFolder(QStringLiteral("厨房")) + QStringLiteral("/锅.dwg"), "pot");
    // The menu choice 2001 and a yes to the prompt are queued before event 9 opens the folder's
    // menu.
    dialogs.menuAnswers.push_back(2001);
    prompts.answers.push_back(true);

    favouritesEvent(9, kFirstCategoryButton);
    settle();

    ASSERT_EQ(dialogs.menus.size(), 1u);
    std::vector<int> commands;
    for (const MenuItem& item : dialogs.menus[0])
        commands.push_back(item.command);
    // The menu holds 2000, a 0 entry and 2001, and the queued answer picks the last of them.
    EXPECT_EQ(commands, (std::vector<int>{2000, 0, 2001}));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("删除文件夹"));
    EXPECT_EQ(prompts.asked[0].line1, QStringLiteral("确定要删除该收藏夹所有图块么？"));
    EXPECT_EQ(prompts.asked[0].okText, QStringLiteral("删除"));
    EXPECT_EQ(prompts.asked[0].cancelText, QStringLiteral("取消"));
    EXPECT_EQ(cloud(), QStringList{QStringLiteral("卧室:")});
    expectMirrorFollowsServer();
    EXPECT_EQ(favouritesFolders(), QStringList{QStringLiteral("卧室")});
    EXPECT_EQ(state().currentTab, 1);
    // Once the open folder is deleted, the remaining folder is selected, and its grid is empty
    // because it has no blocks.
    EXPECT_EQ(state().selectedPath, mirrorFolder(QStringLiteral("卧室")));
    EXPECT_TRUE(state().gridItems.empty());
}

TEST_F(FolderOperations, DeleteFolderDeclinedOrFailing)
{
    struct Case {
        const char* why;
        bool confirm;
        bool goneOnTheServer;
        bool networkDown;
        QStringList prompts;
    };
    const QString question = QStringLiteral("确定要删除该收藏夹所有图块么？");
    const Case cases[] = {
        {"declined", false, false, false, {question}},
        {"server refuses", true, true, false, {question, QStringLiteral("删除失败，请重试")}},
        {"network down", true, false, true, {question, QStringLiteral("删除失败，请检查网络")}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case starts again from the same two folders on the server and reopens the
        // favourites.
        for (const FolderEntry& folder : server.folders())
            server.deleteFolder(folder.id);
        const QString kitchen = server.createFolder(QStringLiteral("厨房"));
        server.createFolder(QStringLiteral("卧室"));
        openFavourites();
        // The folder is removed on the server after the panel has shown it, so the panel's delete
        // request fails.
        if (c.goneOnTheServer)
            server.deleteFolder(kitchen);
        // The snapshot is taken after that removal, so in every case the delete changes nothing on
        // the server.
        const QStringList before = cloud();
        if (c.networkDown)
            cutTheNetwork();
        prompts.asked.clear();
        prompts.answers = {c.confirm};

        favouritesEvent(10, kFirstCategoryButton);
        settle();
        useServer(server.root());

        EXPECT_EQ(promptLines(), c.prompts);
        EXPECT_EQ(cloud(), before);
        // Whether declined or failed, the mirror folder stays and the selection stays on it.
        EXPECT_TRUE(QFileInfo(mirrorFolder(QStringLiteral("厨房"))).isDir());
        EXPECT_EQ(state().selectedPath, mirrorFolder(QStringLiteral("厨房")));
    }
}

} // namespace
} // namespace blockdock::test
