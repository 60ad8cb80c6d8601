// Collecting a library block through its context menu, and adding blocks from drawing files,
// against the reference server.

#include "OperationsFixture.h"

namespace blockdock::test {
namespace {

// The command id the collect item carries in the block menu. It is queued as the menu answer to
// choose that item.
constexpr int kCollectItem = 1000;

class Collecting : public OperationsFixture {
protected:
    // The library tab with its first category open: rows "Sofa", "Table", after the ad tile if any.
    void openLibrary()
    {
        start();
        openPath(QStringLiteral("/家具"));
        ASSERT_EQ(state().currentTab, 2);
        // The expected count depends only on whether ads.withAd is empty, not on whether it names
        // 家具.
        ASSERT_EQ(state().gridItems.size(), ads.withAd.isEmpty() ? 2u : 3u);
    }

    // Chooses "收藏图块" on row 0 and the folder in the collect dialog.
    void collectFirstRowInto(const QString& folder)
    {
        // The folder choice is used only if the collect dialog opens. FakeDialogs presses accept
        // only when a choice is queued. Tests where no dialog appears leave the choice queued.
        dialogs.menuAnswers.push_back(kCollectItem);
        dialogs.folderChoices.push_back(folder);
        favouritesEvent(8, 0);
    }

    // Counts hidden entries too, so any leftover working copy in scratch makes this false.
    bool scratchIsEmpty() const { return QDir(scratch.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
};

TEST_F(Collecting, BlockMenuCollectsALowerCasedCopyIntoTheChosenFolder)
{
    server.createFolder(QStringLiteral("厨房"));
    server.createFolder(QStringLiteral("卧室"));
    openLibrary();
    // This snapshot of files outside the mirror shows, at the end, that collecting wrote nothing
    // else there.
    const QStringList before = outsideTheMirror();

    collectFirstRowInto(QStringLiteral("卧室"));

    ASSERT_EQ(dialogs.menus.size(), 1u);
    ASSERT_EQ(dialogs.menus[0].size(), 1u);
    EXPECT_EQ(dialogs.menus[0][0].command, kCollectItem);
    EXPECT_EQ(dialogs.menus[0][0].text, QStringLiteral("收藏图块"));
    ASSERT_EQ(dialogs.collects.size(), 1u);
    EXPECT_EQ(dialogs.collects[0].blockName, QStringLiteral("Sofa"));
    EXPECT_EQ(dialogs.collects[0].blockFile, libraryBlock(QStringLiteral("Sofa")));
    EXPECT_FALSE(dialogs.collects[0].forbiddenName);
    EXPECT_EQ(dialogs.collects[0].folders, (QStringList{QStringLiteral("厨房"), QStringLiteral("卧室")}));

    // The library block "Sofa" is uploaded lower-cased as "sofa.dwg", with the library file's
    // bytes.
    EXPECT_EQ(cloud(), (QStringList{QStringLiteral("卧室: sofa.dwg"), QStringLiteral("厨房:")}));
    EXPECT_EQ(cloudBytes(QStringLiteral("卧室"), QStringLiteral("sofa.dwg")), "sofa drawing");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("收藏图块"));
    EXPECT_EQ(prompts.asked[0].line1, QStringLiteral("图块收藏成功"));
    EXPECT_EQ(prompts.asked[0].okText, QStringLiteral("查看收藏"));
    EXPECT_EQ(prompts.asked[0].cancelText, QStringLiteral("关闭"));
    // The search side now reports the library block as collected.
    EXPECT_TRUE(search.isCollected(libraryBlock(QStringLiteral("Sofa"))));
    // "关闭": the library stays; the copy is gone, and nothing else was written.
    settle();
    EXPECT_EQ(state().currentTab, 2);
    EXPECT_TRUE(scratchIsEmpty());
    EXPECT_EQ(outsideTheMirror(), before);
    EXPECT_TRUE(QFile::exists(libraryBlock(QStringLiteral("Sofa"))));
}

TEST_F(Collecting, ViewFavouritesOpensTheFolderTheBlockWentTo)
{
    server.createFolder(QStringLiteral("厨房"));
    server.createFolder(QStringLiteral("卧室"));
    openLibrary();
    // Answering true to the success prompt switches to tab 1, selects the bedroom's mirror folder
    // and shows the new sofa.dwg.
    prompts.answers.push_back(true);

    collectFirstRowInto(QStringLiteral("卧室"));
    settle();

    EXPECT_EQ(state().currentTab, 1);
    EXPECT_EQ(state().selectedPath, mirrorFolder(QStringLiteral("卧室")));
    EXPECT_EQ(view.grid, QStringList{mirrorFolder(QStringLiteral("卧室")) + QStringLiteral("/sofa.dwg")});
    expectMirrorFollowsServer();
}

TEST_F(Collecting, ServerAnswersToTheUpload)
{
    struct Case {
        const char* why;
        QByteArray alreadyThere;  // sofa.dwg in the folder before; null: none
        QByteArray drawing;       // the library block's bytes
        std::deque<bool> answers;
        QStringList prompts;
        QByteArray inTheCloud;    // sofa.dwg afterwards; null: none
    };
    const QString taken = QStringLiteral("此位置包含同名图块|是否替换");
    const QString collected = QStringLiteral("图块收藏成功");
    // The answers are consumed in order: the first goes to the name-taken prompt, the second
    // (false) to the success prompt. A null alreadyThere or inTheCloud means there is no sofa.dwg
    // in that folder.
    const Case cases[] = {
        {"name taken, replaced", "old", "new", {true, false}, {taken, collected}, "new"},
        // Nothing went up, and the user is still told the block was collected.
        {"name taken, replacement declined", "old", "new", {false, false}, {taken, collected}, "old"},
        // The server refuses an empty drawing with "3".
        {"refused", QByteArray(), "", {}, {QStringLiteral("图块收藏失败，请重试。")}, QByteArray()},
    };
    openLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The bedroom is recreated for each case, so a sofa.dwg from the previous case does not
        // carry over.
        server.deleteFolder(folderId(QStringLiteral("卧室")));
        const QString folder = server.createFolder(QStringLiteral("卧室"));
        if (!c.alreadyThere.isNull()) {
            ASSERT_TRUE(server.addBlock(folder, QStringLiteral("sofa.dwg"), c.alreadyThere));
        }
        // The third case writes an empty drawing, which the server refuses.
        writeFile(libraryBlock(QStringLiteral("Sofa")), c.drawing);
        prompts.asked.clear();
        prompts.answers.assign(c.answers.begin(), c.answers.end());

        collectFirstRowInto(QStringLiteral("卧室"));

        EXPECT_EQ(promptLines(), c.prompts);
        EXPECT_EQ(cloudBytes(QStringLiteral("卧室"), QStringLiteral("sofa.dwg")), c.inTheCloud);
        // The working copy is removed whether the upload succeeded, was declined or was refused.
        EXPECT_TRUE(scratchIsEmpty());
    }
}

TEST_F(Collecting, UserWithoutFoldersCollectsIntoTheFirstOne)
{
    openLibrary();
    // With no server folders, the dialog offers only "收藏夹1", and the block lands in a folder of
    // that name.
    collectFirstRowInto(QStringLiteral("收藏夹1"));

    ASSERT_EQ(dialogs.collects.size(), 1u);
    EXPECT_EQ(dialogs.collects[0].folders, QStringList{QStringLiteral("收藏夹1")});
    EXPECT_EQ(cloud(), QStringList{QStringLiteral("收藏夹1: sofa.dwg")});
}

TEST_F(Collecting, NameWithADotIsCollectedWithTheWarning)
{
    server.createFolder(QStringLiteral("厨房"));
    // The dot in "Sofa.V2" sets forbiddenName, yet the upload still goes through, lower-cased as
    // "sofa.v2.dwg".
    QFile::rename(libraryBlock(QStringLiteral("Sofa")), libraryBlock(QStringLiteral("Sofa.V2")));
    openLibrary();
    collectFirstRowInto(QStringLiteral("厨房"));

    ASSERT_EQ(dialogs.collects.size(), 1u);
    EXPECT_TRUE(dialogs.collects[0].forbiddenName);
    EXPECT_EQ(cloud(), QStringList{QStringLiteral("厨房: sofa.v2.dwg")});
}

TEST_F(Collecting, NetworkFailureShowsTheNoticeBeforeAnyDialog)
{
    server.createFolder(QStringLiteral("厨房"));
    openLibrary();
    // The network failure is reported before the collect dialog would open, so the queued folder
    // choice stays unused and nothing is uploaded.
    cutTheNetwork();
    collectFirstRowInto(QStringLiteral("厨房"));
    useServer(server.root());

    EXPECT_TRUE(dialogs.collects.empty());
    EXPECT_EQ(promptLines(), QStringList{QStringLiteral("网络异常，请检查网络后重试")});
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("收藏图块"));
    EXPECT_EQ(cloud(), QStringList{QStringLiteral("厨房:")});
    EXPECT_TRUE(scratchIsEmpty());
}

TEST_F(Collecting, OnlyARowWithItsBlockInTheTreeAndOnDiskIsCollected)
{
    server.createFolder(QStringLiteral("厨房"));
    openLibrary();
    // Sofa's file is gone; the second row names a drawing on disk that the tree does not hold.
    ASSERT_TRUE(QFile::remove(libraryBlock(QStringLiteral("Sofa"))));
    const QString stray = libraryBlock(QStringLiteral("Stray"));
    ASSERT_TRUE(QFile::copy(libraryBlock(QStringLiteral("Table")), stray));
    state().gridItems[1].path = stray;

    for (int row : {0, 1}) {
        dialogs.menuAnswers.push_back(kCollectItem);
        favouritesEvent(8, row);
    }
    EXPECT_EQ(dialogs.menus.size(), 2u);
    EXPECT_TRUE(dialogs.collects.empty());
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(cloud(), QStringList{QStringLiteral("厨房:")});
}

TEST_F(Collecting, NoCollectMenuOnTheAdTileOrInTheRecentlyUsedTab)
{
    ads.withAd << QStringLiteral("家具");
    openLibrary();
    ASSERT_TRUE(state().gridItems.front().adTile);

    // The ad tile in row 0 gets no menu, while row 1 (Sofa) does. After switching to tab 0,
    // neither event opens another menu.
    favouritesEvent(8, 0);
    EXPECT_TRUE(dialogs.menus.empty());
    favouritesEvent(8, 1);
    EXPECT_EQ(dialogs.menus.size(), 1u);

    controller.selectTab(0, true);
    settle();
    favouritesEvent(8, 0);
    favouritesEvent(9, kFirstCategoryButton);
    EXPECT_EQ(dialogs.menus.size(), 1u);
}

class AddingFiles : public OperationsFixture {
protected:
    AddingFiles()
    {
        // The host signs the user in at once.
        prompts.beforeTick = [this](int) { state().userId = kUser; };
    }

    QString drawing(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    // Removed together with its drawings when the fixture is destroyed.
    QTemporaryDir files;
};

TEST_F(AddingFiles, ChosenDrawingsGoToTheOpenFolderReplacingTheirNamesakes)
{
    const QString kitchen = server.createFolder(QStringLiteral("厨房"));
    ASSERT_TRUE(server.addBlock(kitchen, QStringLiteral("锅.dwg"), "old pot"));
    start();
    openFavourites();
    ASSERT_EQ(state().selectedPath, mirrorFolder(QStringLiteral("厨房")));
    const QStringList before = outsideTheMirror();
    // The one queued entry holds all three paths, so a single chooseDrawings call returns them
    // together.
    dialogs.drawings.push_back({drawing(QStringLiteral("锅.dwg"), "new pot"), drawing(QStringLiteral("碗.DWG"), "bowl"),
                                drawing(QStringLiteral("空.dwg"), "")});

    controller.handleCommand(kAddBlockButton);
    settle();

    EXPECT_EQ(host.requests(), std::vector<int>{kRequestSignIn});
    // 锅.dwg replaced the server's "old pot", 碗.DWG kept its upper-case extension, and the empty
    // 空.dwg is absent.
    EXPECT_EQ(cloud(), QStringList{QStringLiteral("厨房: 碗.DWG 锅.dwg")});
    EXPECT_EQ(cloudBytes(QStringLiteral("厨房"), QStringLiteral("锅.dwg")), "new pot");
    // The empty drawing was refused.
    EXPECT_EQ(promptLines(), QStringList{QStringLiteral("收藏失败，然后重试")});
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Plinthos"));
    expectMirrorFollowsServer();
    EXPECT_EQ(listTree(mirrorFolder(QStringLiteral("厨房"))), (QStringList{QStringLiteral("碗.DWG"), QStringLiteral("锅.dwg")}));
    QFile pot(mirrorFolder(QStringLiteral("厨房")) + QStringLiteral("/锅.dwg"));
    ASSERT_TRUE(pot.open(QIODevice::ReadOnly));
    EXPECT_EQ(pot.readAll(), "new pot");
    // The folder was opened again from the server.
    EXPECT_EQ(state().gridItems.size(), 2u);
    EXPECT_EQ(outsideTheMirror(), before);
}

TEST_F(AddingFiles, NetworkFailureSkipsEveryFileSilently)
{
    server.createFolder(QStringLiteral("厨房"));
    start();
    openFavourites();
    dialogs.drawings.push_back({drawing(QStringLiteral("锅.dwg"), "pot")});
    cutTheNetwork();

    // The add button shown for an empty folder starts the same file choice. Offline, every file is
    // skipped with no prompt and nothing reaches the server or the mirror.
    controller.handleCommand(kEmptyAddBlockButton);
    useServer(server.root());

    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(cloud(), QStringList{QStringLiteral("厨房:")});
    EXPECT_TRUE(listTree(mirrorFolder(QStringLiteral("厨房"))).isEmpty());
}

} // namespace
} // namespace blockdock::test
