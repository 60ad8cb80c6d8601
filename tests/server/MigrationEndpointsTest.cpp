// The favourites migration ("lfsync", "lfupload", "lfstatu", "lfupload_end") and sharing.

#include "ServerFixture.h"

#include <minizip/zip.h>
#include <pugixml.hpp>

#include <iconv.h>

#include <chrono>
#include <map>
#include <vector>

namespace blockdock::server::testing {
namespace {
namespace fs = std::filesystem;

std::string ToGbk(const std::string& utf8)
{
    iconv_t converter = iconv_open("GBK", "UTF-8");
    std::string in = utf8;
    std::string out(utf8.size() * 2 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    EXPECT_NE(result, static_cast<std::size_t>(-1)) << utf8;
    out.resize(out.size() - outLeft);
    return out;
}

struct Entry {
    std::string name;  // UTF-8
    std::string bytes;
    bool utf8Flag = false;  // otherwise the name is written in GBK, as the panel packs it
};

// A zip as the panel's packer writes it; the bytes of the archive.
std::string MakeZip(const fs::path& dir, const std::vector<Entry>& entries)
{
    const fs::path path = dir / "package.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        const std::string name = entry.utf8Flag ? entry.name : ToGbk(entry.name);
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip4(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
                                       -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, entry.utf8Flag ? 0x800 : 0),
                  ZIP_OK);
        if (!entry.bytes.empty())
            zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return ReadFile(path);
}

class MigrationEndpoints : public ServerFixture {
protected:
    void SetUp() override { ServerFixture::SetUp(); }

    // Folder name to the file names of its blocks, in the server's order.
    std::vector<std::pair<std::string, std::vector<std::string>>> favourites(const char* token)
    {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(post(std::string("/gallery/get_u_f?usertoken=") + token).body.c_str()));
        std::vector<std::pair<std::string, std::vector<std::string>>> result;
        for (const auto folder : doc.child("root").children("favorites")) {
            pugi::xml_document blocks;
            const Reply reply = post(std::string("/gallery/favorite_dwgs?type=client&usertoken=") + token +
                                     "&favorites_id=" + folder.attribute("favorites_id").value());
            EXPECT_TRUE(blocks.load_string(reply.body.c_str()));
            std::vector<std::string> names;
            for (const auto block : blocks.child("root").children("dwg"))
                names.push_back(block.attribute("filename").value());
            result.emplace_back(folder.attribute("favorites_name").value(), names);
        }
        return result;
    }

    Reply announce(const char* token, const std::string& folders)
    {
        return post(std::string("/gallery/lfsync?usertoken=") + token + "&fs=" + Encode(folders));
    }

    Reply uploadPackage(const std::string& fileName, const std::string& bytes)
    {
        return upload("/gallery/lfupload", fileName, bytes);
    }

    std::string samplePackage()
    {
        return MakeZip(scratch_.path(), {
                                            {"10001//收藏夹1/", ""},
                                            {"10001//收藏夹1//床.dwg", "bed drawing"},
                                            {"10001//收藏夹1//readme.txt", "not a block"},
                                            {"10001//厨房/", ""},
                                            {"10001//plan.DWG", "plan drawing"},
                                            {"10002//偷.dwg", "another user's"},
                                            {"10001//..//evil.dwg", "climbing out"},
                                            {"10001//深//层//椅子.dwg", "chair drawing", true},
                                        });
    }

    TempDir scratch_;
};

TEST_F(MigrationEndpoints, APackageReplacesTheCloudFavourites)
{
    start();
    post(std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&operate=add&favorites=" + Encode("旧"));
    post(std::string("/gallery/favorite?type=client&usertoken=") + kToken2 + "&operate=add&favorites=" + Encode("别人的"));

    EXPECT_EQ(announce(kToken1, "收藏夹1*厨房*空").body, "success");
    EXPECT_EQ(uploadPackage("10001.zip", samplePackage()).body, "success");

    using Folders = std::vector<std::pair<std::string, std::vector<std::string>>>;
    EXPECT_EQ(favourites(kToken1), (Folders{{"收藏夹1", {"床.dwg"}},
                                            {"厨房", {}},
                                            {"空", {}},
                                            {"我的收藏", {"plan.DWG"}},
                                            {"层", {"椅子.dwg"}}}));
    EXPECT_EQ(favourites(kToken2), (Folders{{"别人的", {}}}));
    EXPECT_EQ(post(std::string("/gallery/lfstatu?usertoken=") + kToken1).body, "0");
    EXPECT_EQ(post(std::string("/gallery/lfupload_end?usertoken=") + kToken1).body, "success");
}

TEST_F(MigrationEndpoints, WithADelayTheUploadIsPolledUntilProcessed)
{
    ServerOptions options;
    options.migrationDelay = std::chrono::milliseconds(1000);
    start(options);
    ASSERT_EQ(announce(kToken1, "收藏夹1").body, "success");
    const Reply reply = uploadPackage("10001.zip", samplePackage());
    // The server starts the delay after importing the package and before replying, so it is
    // over at most one delay after the reply came, however long the import took.
    const auto replied = std::chrono::steady_clock::now();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "") << "an empty reply asks the panel to poll";
    EXPECT_EQ(post(std::string("/gallery/lfstatu?usertoken=") + kToken1).body, "1");
    EXPECT_EQ(post(std::string("/gallery/lfstatu?usertoken=") + kToken2).body, "0") << "another user is not busy";
    std::this_thread::sleep_until(replied + options.migrationDelay + std::chrono::milliseconds(50));
    EXPECT_EQ(post(std::string("/gallery/lfstatu?usertoken=") + kToken1).body, "0");
    EXPECT_EQ(favourites(kToken1).front().first, "收藏夹1");
}

TEST_F(MigrationEndpoints, UploadsAreRefusedUnlessJustAnnouncedByTheirOwner)
{
    start();
    post(std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&operate=add&favorites=" + Encode("保留"));
    const std::string package = samplePackage();

    EXPECT_EQ(uploadPackage("10001.zip", package).body, "error") << "never announced";
    announce(kToken2, "");
    EXPECT_EQ(uploadPackage("10001.zip", package).body, "error") << "announced by another user";
    announce(kToken1, "");
    EXPECT_EQ(post(std::string("/gallery/lfupload_end?usertoken=") + kToken1).body, "success");
    EXPECT_EQ(uploadPackage("10001.zip", package).body, "error") << "ended";

    const std::string badNames[] = {"../10001.zip", "10001", "10001.zip.exe", "x10001.zip", "0.zip", ""};
    for (const auto& name : badNames) {
        announce(kToken1, "");
        EXPECT_EQ(uploadPackage(name, package).body, "error") << name;
    }
    announce(kToken1, "");
    EXPECT_EQ(uploadPackage("10001.zip", "not a zip archive").body, "error");
    announce(kToken1, "");
    EXPECT_EQ(upload("/gallery/lfupload", "10001.zip", package.substr(0, package.size() / 2)).body, "error") << "cut short";

    using Folders = std::vector<std::pair<std::string, std::vector<std::string>>>;
    EXPECT_EQ(favourites(kToken1), (Folders{{"保留", {}}})) << "refused uploads change nothing";

    announce(kToken1, "");
    EXPECT_EQ(uploadPackage("10001.zip", package).body, "success");
    EXPECT_EQ(uploadPackage("10001.zip", package).body, "error") << "one upload per announcement";
}

TEST_F(MigrationEndpoints, ShareIsRecorded)
{
    start();
    EXPECT_EQ(post(std::string("/gallery/sharef?usertoken=") + kToken1).body, "success");
    EXPECT_EQ(post("/gallery/sharef?usertoken=bad-token-000").status, 403);
    stop();
    std::string error;
    const auto db = FavouritesDb::Open(data() / "favourites.sqlite", error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->shareCount(10001), 1);
    EXPECT_EQ(db->shareCount(10002), 0);
}

}  // namespace
}  // namespace blockdock::server::testing
