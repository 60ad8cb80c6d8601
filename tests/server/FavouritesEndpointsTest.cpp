// Favourites folders and blocks: the whole life cycle, the token check, two users kept apart,
// hostile upload names and the data surviving a restart.

#include "ServerFixture.h"

#include <pugixml.hpp>

#include <map>
#include <vector>

namespace blockdock::server::testing {
namespace {
namespace fs = std::filesystem;

// A folder as listed by get_u_f, taken from its favorites_id and favorites_name attributes.
struct Folder {
    std::string id;
    std::string name;
};

// A block as listed in dwg elements. Its url is fetched through PathOf to compare stored bytes.
struct Block {
    std::string id;
    std::string fileName;
    std::string url;
};

class FavouritesEndpoints : public ServerFixture {
protected:
    // Every test starts a fresh server. block_ holds the bytes of a drawing from the sample
    // libraries in the data folder.
    void SetUp() override
    {
        ServerFixture::SetUp();
        start();
        block_ = ReadFile(data() / "libraries" / "卧室" / "床" / "双人床1500.dwg");
    }

    // Parses the folder list in server order. The checks are EXPECT, so a bad reply yields an
    // empty list and the test continues.
    std::vector<Folder> folders(const char* token)
    {
        const Reply reply = post(std::string("/gallery/get_u_f?usertoken=") + token);
        pugi::xml_document doc;
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(doc.load_string(reply.body.c_str())) << reply.body;
        std::vector<Folder> result;
        for (const auto node : doc.child("root").children("favorites"))
            result.push_back({node.attribute("favorites_id").value(), node.attribute("favorites_name").value()});
        return result;
    }

    // The add reply is not parsed. The new id is looked up by name in a fresh listing. If no
    // folder has that name, the test fails and gets an empty id.
    std::string createFolder(const char* token, const std::string& name)
    {
        const Reply reply = post(std::string("/gallery/favorite?type=client&usertoken=") + token + "&operate=add&favorites=" + Encode(name));
        EXPECT_EQ(reply.status, 200);
        for (const auto& folder : folders(token)) {
            if (folder.name == name)
                return folder.id;
        }
        ADD_FAILURE() << "no folder " << name << " after " << reply.body;
        return {};
    }

    std::vector<Block> blocks(const char* token, const std::string& folderId)
    {
        // The status is not checked. A reply that does not parse gives an empty list.
        const Reply reply = post(std::string("/gallery/favorite_dwgs?type=client&usertoken=") + token + "&favorites_id=" + folderId);
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(reply.body.c_str())) << reply.body;
        return ParseBlocks(doc);
    }

    Reply collect(const char* token, const std::string& folderId, const std::string& force, const std::string& fileName,
                  const std::string& bytes)
    {
        // force is passed as text so that tests can send "0", "1", "true", "false" or an unknown
        // value.
        return upload(std::string("/gallery/dwg_collectu?usertoken=") + token + "&favorites_id=" + folderId + "&force=" + force,
                      fileName, bytes);
    }

    static std::vector<Block> ParseBlocks(const pugi::xml_document& doc)
    {
        std::vector<Block> result;
        for (const auto node : doc.child("root").children("dwg"))
            result.push_back({node.attribute("dwg_id").value(), node.attribute("filename").value(), node.attribute("dwg_url").value()});
        return result;
    }

    std::size_t storedFiles()
    {
        std::error_code error;
        std::size_t count = 0;
        // With the error_code forms, a missing store folder counts as 0 files instead of throwing.
        for (fs::directory_iterator it(data() / "store", error), end; !error && it != end; it.increment(error))
            ++count;
        return count;
    }

    std::string block_;
};

TEST_F(FavouritesEndpoints, FolderLifeCycle)
{
    // A user without folders gets the plain body "empty".
    EXPECT_EQ(post(std::string("/gallery/get_u_collect?type=client&usertoken=") + kToken1 + "&kind=dwg").body, "empty");

    // Creating answers with every folder of the user.
    const Reply created = post(std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&operate=add&favorites=" + Encode("收藏夹1"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(created.body.c_str())) << created.body;
    EXPECT_STREQ(doc.child("root").child("favorites").attribute("favorites_name").value(), "收藏夹1");
    const std::string kitchen = createFolder(kToken1, "厨房 & bath");
    // Adding a name that already exists is refused with "favorites is exist".
    EXPECT_EQ(post(std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&operate=add&favorites=" + Encode("收藏夹1")).body,
              "favorites is exist");

    const Reply list = post(std::string("/gallery/get_u_collect?type=client&usertoken=") + kToken1 + "&kind=dwg");
    ASSERT_TRUE(doc.load_string(list.body.c_str())) << list.body;
    std::vector<std::string> names;
    for (const auto node : doc.child("root").children("favorites"))
        names.push_back(node.attribute("favorites_name").value());
    // Folders are listed in the order they were created.
    EXPECT_EQ(names, (std::vector<std::string>{"收藏夹1", "厨房 & bath"}));

    const std::string rename = std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&operate=update&favorites_id=" + kitchen + "&newname=";
    EXPECT_EQ(post(rename + Encode("收藏夹1")).body, "favorites is exist");
    EXPECT_EQ(post(rename + Encode("厨房")).body, "success");
    // A slash, a blank name, a trailing space and a bidi control character are each refused with
    // "error", both as a new name and as a renamed name.
    for (const char* bad : {"a/b", " ", "x ", "a\xE2\x80\xAEz"}) {
        EXPECT_EQ(post(rename + Encode(bad)).body, "error") << bad;
        EXPECT_EQ(post(std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&operate=add&favorites=" + Encode(bad)).body, "error")
            << bad;
    }
    // The renamed folder keeps its place in the list.
    EXPECT_EQ(folders(kToken1)[1].name, "厨房");

    const std::string remove = std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&favorites_id=" + kitchen + "&operate=del";
    EXPECT_EQ(post(remove).body, "success");
    // Deleting the same folder a second time is an error.
    EXPECT_EQ(post(remove).body, "error");
    EXPECT_EQ(folders(kToken1).size(), 1u);
    // An unknown operate value is refused.
    EXPECT_EQ(post(std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&operate=move").body, "error");
}

TEST_F(FavouritesEndpoints, BlockLifeCycle)
{
    const std::string first = createFolder(kToken1, "收藏夹1");
    const std::string second = createFolder(kToken1, "卧室");

    // Reply codes seen in this test: "1" stored, "2" refused because the name exists and force
    // does not replace, "3" the upload is refused.
    EXPECT_EQ(collect(kToken1, first, "0", "床.dwg", block_).body, "1");
    EXPECT_EQ(collect(kToken1, first, "0", "床.dwg", "changed").body, "2") << "same name, force 0";
    EXPECT_EQ(collect(kToken1, first, "false", "床.dwg", "changed").body, "2") << "same name, never replacing";
    auto listed = blocks(kToken1, first);
    ASSERT_EQ(listed.size(), 1u);
    // The stored file still holds the first bytes, so neither of the two "2" answers wrote
    // anything.
    EXPECT_EQ(get(PathOf(listed[0].url)).body, block_);
    EXPECT_EQ(collect(kToken1, first, "1", "床.dwg", block_ + "v2").body, "1") << "force 1 replaces";
    EXPECT_EQ(collect(kToken1, first, "true", "床.dwg", block_ + "v3").body, "1") << "force true replaces";
    listed = blocks(kToken1, first);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(get(PathOf(listed[0].url)).body, block_ + "v3");
    // Two replacements left one file in the store, so each replaced file was removed.
    EXPECT_EQ(storedFiles(), 1u) << "replaced files are deleted";
    EXPECT_EQ(collect(kToken1, first, "2", "椅子.dwg", block_).body, "3") << "an unknown force";

    // Rename: the reply lists the renamed block alone.
    const std::string renameUrl = std::string("/gallery/cdwgrn?type=client&usertoken=") + kToken1 + "&favorites_id=" + first + "&dwg_id=";
    // The rename answer lists only the renamed block, with its id unchanged.
    const Reply renamed = post(renameUrl + listed[0].id + "&newname=" + Encode("大床.dwg"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(renamed.body.c_str())) << renamed.body;
    const auto renamedBlocks = ParseBlocks(doc);
    ASSERT_EQ(renamedBlocks.size(), 1u);
    EXPECT_EQ(renamedBlocks[0].fileName, "大床.dwg");
    EXPECT_EQ(renamedBlocks[0].id, listed[0].id);
    // The old name is free again after the rename, so a new block may take it.
    EXPECT_EQ(collect(kToken1, first, "0", "床.dwg", block_).body, "1");
    // Renaming to the name now in use clashes.
    EXPECT_EQ(post(renameUrl + listed[0].id + "&newname=" + Encode("床.dwg")).body, "filename is exist");
    EXPECT_EQ(post(renameUrl + "999999&newname=" + Encode("x.dwg")).body, "file is not exist");
    // A new name without an extension is refused.
    EXPECT_EQ(post(renameUrl + listed[0].id + "&newname=" + Encode("no-extension")).body, "error");

    // Move: a name clash asks first, force 1 replaces the block in the target.
    const std::string bigBed = listed[0].id;
    // ofid is the source folder and favorites_id is the target.
    const std::string moveUrl = std::string("/gallery/mvff?type=client&usertoken=") + kToken1 + "&ofid=" + first + "&favorites_id=" + second + "&dwg_id=";
    EXPECT_EQ(post(moveUrl + bigBed + "&force=0").body, "success");
    EXPECT_EQ(collect(kToken1, first, "0", "大床.dwg", "other").body, "1");
    // back() relies on the list order: the newest block is last.
    const std::string otherBigBed = blocks(kToken1, first).back().id;
    EXPECT_EQ(post(moveUrl + otherBigBed + "&force=0").body, "filename is exist");
    EXPECT_EQ(post(moveUrl + otherBigBed + "&force=1").body, "success");
    // The block has already left the source folder, so a second move fails.
    EXPECT_EQ(post(moveUrl + otherBigBed + "&force=1").body, "error") << "no longer in the source folder";
    const auto moved = blocks(kToken1, second);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(get(PathOf(moved[0].url)).body, "other");
    // The source folder still holds the block uploaded after the rename.
    EXPECT_EQ(blocks(kToken1, first).size(), 1u);

    // Delete, then the file is gone from the server too.
    const std::string deleteUrl = std::string("/gallery/dwg_collect?type=client&usertoken=") + kToken1 + "&operate=del&favorites_id=" + second + "&dwg_id=" + moved[0].id;
    EXPECT_EQ(post(deleteUrl).body, "success");
    EXPECT_EQ(post(deleteUrl).body, "error");
    // Deleting a block also removes its file, so its URL now gives 404.
    EXPECT_EQ(get(PathOf(moved[0].url)).status, 404);

    // Deleting a folder deletes its blocks' files.
    EXPECT_EQ(post(std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&favorites_id=" + first + "&operate=del").body, "success");
    // The second folder was emptied above, so the store must now be empty.
    EXPECT_EQ(storedFiles(), 0u);
}

TEST_F(FavouritesEndpoints, LibcurlStyleUploadsAreAcceptedToo)
{
    const std::string folder = createFolder(kToken1, "收藏夹1");
    const fs::path file = data() / "libraries" / "卧室" / "床" / "双人床1500.dwg";
    const std::string url = "http://127.0.0.1:" + std::to_string(port()) + "/gallery/dwg_collectu?usertoken=" + kToken1 + "&favorites_id=" + folder + "&force=0";
    // curl sends an empty parent_dir field before the file. The filename= suffix sets the name in
    // the part header. The Content-Type header has two spaces after its colon.
    const std::string reply = RunCommand("curl -s -H 'Content-Type:  multipart/form-data' -F parent_dir= -F 'file=@" + file.string() +
                                         ";filename=双人床1500.dwg' '" + url + "'");
    // The reply body is the same store code as in the other upload tests.
    EXPECT_EQ(reply, "1");
    const auto listed = blocks(kToken1, folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].fileName, "双人床1500.dwg");
    EXPECT_EQ(get(PathOf(listed[0].url)).body, block_);
}

TEST_F(FavouritesEndpoints, AnUploadWithoutAFolderGoesToTheLegacyRootFolder)
{
    // An empty favorites_id creates the root folder on demand. An upper-case extension is
    // accepted.
    EXPECT_EQ(collect(kToken1, "", "false", "plan.DWG", block_).body, "1");
    const auto all = folders(kToken1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "我的收藏");
    EXPECT_EQ(blocks(kToken1, all[0].id)[0].fileName, "plan.DWG");
}

TEST_F(FavouritesEndpoints, HostileUploadNamesAreRefusedAndNothingIsStored)
{
    const std::string folder = createFolder(kToken1, "收藏夹1");
    // Each name is sent with force 1, so a clash never explains a refusal. The length form of the
    // string keeps the NUL that a plain literal would cut off. 300 x's plus ".dwg" makes 304
    // characters.
    const std::string hostile[] = {
        "../x.dwg",
        "..\\x.dwg",
        "/etc/x.dwg",
        "C:x.dwg",
        std::string("a\0b.dwg", 7),
        "a\x01.dwg",
        std::string(300, 'x') + ".dwg",
        "sub/x.dwg",
        "..",
        ".dwg",
        "x.exe",
        "",
        "\xC0\xAF.dwg",  // an overlong "/"
        " x.dwg",
        "evil\xE2\x80\xAEgwd.dwg",  // U+202E
    };
    for (const auto& name : hostile)
        EXPECT_EQ(collect(kToken1, folder, "1", name, block_).body, "3") << name;
    EXPECT_TRUE(blocks(kToken1, folder).empty());
    EXPECT_EQ(storedFiles(), 0u);
    // The name is fine here; a body of zero bytes alone is refused.
    EXPECT_EQ(collect(kToken1, folder, "1", "empty.dwg", "").body, "3") << "an empty file is no drawing";
    EXPECT_TRUE(blocks(kToken1, folder).empty());
    EXPECT_EQ(storedFiles(), 0u);
    // Searches the whole data folder, so a name that escaped into another folder under it would
    // also be caught.
    for (const auto& entry : fs::recursive_directory_iterator(data()))
        EXPECT_NE(entry.path().filename().string(), "x.dwg") << entry.path();
    // The same names as new block names in a rename.
    EXPECT_EQ(collect(kToken1, folder, "0", "ok.dwg", block_).body, "1");
    const std::string id = blocks(kToken1, folder)[0].id;
    for (const char* name : {"../x.dwg", "/etc/x.dwg", "a%00b.dwg"}) {
        // "a%00b.dwg" is sent as written, so the server's own decoding produces the NUL. The other
        // names are encoded first.
        const std::string encoded = std::string(name) == "a%00b.dwg" ? name : Encode(name);
        EXPECT_EQ(post(std::string("/gallery/cdwgrn?type=client&usertoken=") + kToken1 + "&favorites_id=" + folder + "&dwg_id=" + id + "&newname=" + encoded).body,
                  "error")
            << name;
    }
}

TEST_F(FavouritesEndpoints, EveryFavouritesRequestChecksTheToken)
{
    const std::string folder = createFolder(kToken1, "收藏夹1");
    const std::string requests[] = {
        "/gallery/get_u_collect?type=client&kind=dwg&usertoken=",
        "/gallery/get_u_f?usertoken=",
        "/gallery/favorite?type=client&operate=add&favorites=x&usertoken=",
        "/gallery/favorite?type=client&operate=del&favorites_id=" + folder + "&usertoken=",
        "/gallery/favorite_dwgs?type=client&favorites_id=" + folder + "&usertoken=",
        "/gallery/dwg_collect?type=client&operate=del&favorites_id=" + folder + "&dwg_id=1&usertoken=",
        "/gallery/cdwgrn?type=client&favorites_id=" + folder + "&dwg_id=1&newname=x.dwg&usertoken=",
        "/gallery/mvff?type=client&ofid=" + folder + "&favorites_id=" + folder + "&dwg_id=1&force=0&usertoken=",
        "/gallery/lfsync?fs=&usertoken=",
        "/gallery/lfupload_end?usertoken=",
        "/gallery/lfstatu?usertoken=",
        "/gallery/sharef?usertoken=",
    };
    for (const auto& request : requests) {
        // An empty token, an unknown one, and near misses in length, letter case and appended
        // text. For every request each of these must get 403 with the body "error".
        for (const std::string token : {"", "wrong-token-123", "sample-token-1000", "SAMPLE-TOKEN-10001", "sample-token-10001%27%20OR%201%3D1"}) {
            const Reply reply = post(request + token);
            EXPECT_EQ(reply.status, 403) << request << token;
            EXPECT_EQ(reply.body, "error") << request << token;
        }
    }
    EXPECT_EQ(collect("nobody-token", folder, "0", "x.dwg", block_).status, 403);
    // None of the refused adds created a folder.
    EXPECT_EQ(folders(kToken1).size(), 1u);
    EXPECT_EQ(storedFiles(), 0u);
}

TEST_F(FavouritesEndpoints, TwoUsersAreKeptApart)
{
    const std::string mine = createFolder(kToken1, "收藏夹1");
    ASSERT_EQ(collect(kToken1, mine, "0", "床.dwg", block_).body, "1");
    const std::string myBlock = blocks(kToken1, mine)[0].id;
    // Folder names only need to be unique within one user.
    const std::string theirs = createFolder(kToken2, "收藏夹1");  // the same name is fine for another user
    ASSERT_FALSE(theirs.empty());
    ASSERT_EQ(collect(kToken2, theirs, "0", "柜.dwg", "their file").body, "1");

    const std::string t2 = kToken2;
    struct Case {
        std::string request;
        std::string reply;
    };
    // The second user's token with the first user's folder or block ids. Each attempt fails. The
    // rename answers "file is not exist", so the block is looked up only among the caller's own
    // blocks.
    const Case attempts[] = {
        {"/gallery/favorite_dwgs?type=client&usertoken=" + t2 + "&favorites_id=" + mine, "error"},
        {"/gallery/favorite?type=client&usertoken=" + t2 + "&operate=update&favorites_id=" + mine + "&newname=x", "error"},
        {"/gallery/favorite?type=client&usertoken=" + t2 + "&favorites_id=" + mine + "&operate=del", "error"},
        {"/gallery/dwg_collect?type=client&usertoken=" + t2 + "&operate=del&favorites_id=" + mine + "&dwg_id=" + myBlock, "error"},
        {"/gallery/dwg_collect?type=client&usertoken=" + t2 + "&operate=del&favorites_id=" + theirs + "&dwg_id=" + myBlock, "error"},
        {"/gallery/cdwgrn?type=client&usertoken=" + t2 + "&favorites_id=" + mine + "&dwg_id=" + myBlock + "&newname=x.dwg", "file is not exist"},
        {"/gallery/mvff?type=client&usertoken=" + t2 + "&ofid=" + mine + "&favorites_id=" + theirs + "&dwg_id=" + myBlock + "&force=1", "error"},
        {"/gallery/mvff?type=client&usertoken=" + t2 + "&ofid=" + theirs + "&favorites_id=" + mine + "&dwg_id=" + myBlock + "&force=1", "error"},
    };
    for (const auto& attempt : attempts)
        EXPECT_EQ(post(attempt.request).body, attempt.reply) << attempt.request;
    // An upload into another user's folder is refused even with force 1.
    EXPECT_EQ(collect(kToken2, mine, "1", "床.dwg", "overwrite").body, "3");

    // Each sees only their own folder, and the first user's data is untouched.
    ASSERT_EQ(folders(kToken2).size(), 1u);
    EXPECT_EQ(folders(kToken2)[0].id, theirs);
    ASSERT_EQ(folders(kToken1).size(), 1u);
    const auto myBlocks = blocks(kToken1, mine);
    ASSERT_EQ(myBlocks.size(), 1u);
    EXPECT_EQ(myBlocks[0].fileName, "床.dwg");
    EXPECT_EQ(get(PathOf(myBlocks[0].url)).body, block_);
    EXPECT_EQ(blocks(kToken2, theirs).size(), 1u);
}

TEST_F(FavouritesEndpoints, FavouritesSurviveARestart)
{
    const std::string folder = createFolder(kToken1, "收藏夹1");
    ASSERT_EQ(collect(kToken1, folder, "0", "床.dwg", block_).body, "1");
    const auto before = blocks(kToken1, folder);
    // Folders, block ids, files, and the clash check seen as "2" must all come from the data
    // folder after the restart.
    restart();
    ASSERT_EQ(folders(kToken1).size(), 1u);
    EXPECT_EQ(folders(kToken1)[0].name, "收藏夹1");
    const auto after = blocks(kToken1, folder);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_EQ(get(PathOf(after[0].url)).body, block_);
    EXPECT_EQ(collect(kToken1, folder, "0", "床.dwg", block_).body, "2");
}

TEST_F(FavouritesEndpoints, OnlyTheListedUsersCanSignIn)
{
    createFolder(kToken1, "收藏夹1");
    stop();
    // ofstream truncates the file, so only user 10002 is listed there now.
    std::ofstream(data() / "users.txt") << "10002 sample-token-10002\n";
    ServerOptions options;
    // A user given through the options is accepted alongside the users in users.txt.
    options.users.push_back({10003, "command-line-token"});
    start(options);
    // The first user's token is refused even though that user's data is still on disk.
    EXPECT_EQ(post(std::string("/gallery/get_u_f?usertoken=") + kToken1).status, 403) << "10001 is no longer listed";
    EXPECT_EQ(post(std::string("/gallery/get_u_f?usertoken=") + kToken2).status, 200);
    EXPECT_EQ(post("/gallery/get_u_collect?type=client&kind=dwg&usertoken=command-line-token").body, "empty");

    // Listed again, the user finds the old favourites.
    stop();
    // With the first user listed again, the folder created at the start is found once more.
    std::ofstream(data() / "users.txt") << "10001 sample-token-10001\n";
    start();
    EXPECT_EQ(folders(kToken1).size(), 1u);
}

}  // namespace
}  // namespace blockdock::server::testing
