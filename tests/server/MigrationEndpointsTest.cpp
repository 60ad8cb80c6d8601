// The favourites migration ("lfsync", "lfupload", "lfstatu", "lfupload_end") and sharing;
// packages that unpack to far more than they are, and migrations at the same moment.

#include "LoopbackPort.h"
#include "ServerFixture.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <pugixml.hpp>

#include <iconv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <vector>

namespace blockdock::server::testing {
namespace {
namespace fs = std::filesystem;

// Converts UTF-8 to GBK with iconv. The output buffer is twice the input plus four bytes, and is
// trimmed to the bytes written. A failed conversion is reported and still returns what was
// converted.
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

// A zip entry to write. A name ending in "/" is a folder, and empty bytes write no data.
struct Entry {
    std::string name;  // UTF-8
    std::string bytes;
    // When set, MakeZip sets flag bit 0x800, which marks the entry name as UTF-8.
    bool utf8Flag = false;  // otherwise the name is written in GBK, as the panel packs it
};

// A zip as the panel's packer writes it; the bytes of the archive.
std::string MakeZip(const fs::path& dir, const std::vector<Entry>& entries)
{
    const fs::path path = dir / "package.zip";
    // APPEND_STATUS_CREATE overwrites package.zip on each call, so callers keep the returned
    // bytes, not the file.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        const std::string name = entry.utf8Flag ? entry.name : ToGbk(entry.name);
        zip_fileinfo info{};
        // -MAX_WBITS writes raw deflate, the form zip entries hold. The last argument carries the
        // UTF-8 flag bit.
        EXPECT_EQ(zipOpenNewFileInZip4(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
                                       -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, entry.utf8Flag ? 0x800 : 0),
                  ZIP_OK);
        // Folder entries have no bytes, so nothing is written for them.
        if (!entry.bytes.empty())
            zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return ReadFile(path);
}

// `size` zero bytes deflated as a zip entry: the raw deflate stream and its CRC.
struct DeflatedZeros {
    std::string stream;
    uLong crc = 0;
};

// Writes size zero bytes into a one-entry zip, then reads the entry back still compressed and
// takes its CRC.
DeflatedZeros DeflateZeros(const fs::path& dir, std::size_t size)
{
    const fs::path path = dir / "once.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, "zeros", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    const std::string megabyte(1 << 20, '\0');
    // Writes a megabyte at a time, so memory stays at one megabyte. The last piece is cut to the
    // remainder: 65 MiB takes 65 full pieces, and 2.5 MiB ends with half a megabyte.
    for (std::size_t written = 0; written < size; written += megabyte.size())
        zipWriteInFileInZip(zip, megabyte.data(), static_cast<unsigned>(std::min(megabyte.size(), size - written)));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);

    DeflatedZeros deflated;
    unzFile in = unzOpen64(path.c_str());
    unz_file_info64 entry{};
    int method = 0;
    int level = 0;
    EXPECT_EQ(unzGoToFirstFile(in), UNZ_OK);
    unzGetCurrentFileInfo64(in, &entry, nullptr, 0, nullptr, 0, nullptr, 0);
    // The final 1 opens the entry raw, so unzReadCurrentFile returns the compressed stream without
    // inflating it.
    EXPECT_EQ(unzOpenCurrentFile2(in, &method, &level, 1), UNZ_OK);
    deflated.stream.resize(entry.compressed_size);
    EXPECT_EQ(unzReadCurrentFile(in, deflated.stream.data(), static_cast<unsigned>(deflated.stream.size())),
              static_cast<int>(deflated.stream.size()));
    unzCloseCurrentFile(in);
    unzClose(in);
    deflated.crc = entry.crc;
    return deflated;
}

// A package of `count` blocks of `size` zero bytes, "10001//收藏夹1//<n>.dwg": under a megabyte
// that unpacks to count × size.
std::string ZeroPackage(const fs::path& dir, int count, std::size_t size)
{
    const DeflatedZeros zeros = DeflateZeros(dir, size);
    const fs::path path = dir / "zeros.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    for (int n = 0; n < count; ++n) {
        const std::string name = "10001//收藏夹1//" + std::to_string(n) + ".dwg";
        zip_fileinfo info{};
        // The final 1 opens each entry raw, so the stored stream is copied in as it is.
        EXPECT_EQ(zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1), ZIP_OK);
        zipWriteInFileInZip(zip, zeros.stream.data(), static_cast<unsigned>(zeros.stream.size()));
        // In raw mode minizip cannot know the original size or CRC, so they are given here. This
        // lets 8 entries state 504 MiB while the file stays small.
        zipCloseFileInZipRaw64(zip, size, zeros.crc);
    }
    zipClose(zip, nullptr);
    return ReadFile(path);
}

// A package upload on a raw connection that stops before the package's bytes until finished.
class HeldUpload {
public:
    HeldUpload(int port, const std::string& fileName, std::string package)
        : fd_(blockdock::test::ConnectLoopback(port)), package_(std::move(package))
    {
        const UploadFrame frame = PanelUploadFrame(fileName);
        tail_ = frame.tail;
        SendAll(fd_, "POST /gallery/lfupload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + frame.contentType + "\r\nContent-Length: " +
                         std::to_string(frame.head.size() + package_.size() + tail_.size()) + "\r\n\r\n" + frame.head);
    }
    // Copying is deleted, so the socket is closed exactly once, by this destructor.
    ~HeldUpload() { close(fd_); }
    HeldUpload(const HeldUpload&) = delete;
    HeldUpload& operator=(const HeldUpload&) = delete;

    // Sends the rest and returns the reply's body.
    std::string finish()
    {
        SendAll(fd_, package_ + tail_);
        const std::string reply = ReadUntilClosed(fd_);
        const auto end = reply.find("\r\n\r\n");
        // The body is everything after the blank line that ends the headers; a reply without one
        // gives "(no reply)".
        return end == std::string::npos ? "(no reply)" : reply.substr(end + 4);
    }

private:
    int fd_;
    std::string package_;
    std::string tail_;
};

// Fixture for migration tests. SetUp does not start the server, so each test starts it with its
// own options, or runs a server process of its own.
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

    // Announces a migration with lfsync. The tests join the folder names with "*".
    Reply announce(const char* token, const std::string& folders)
    {
        return post(std::string("/gallery/lfsync?usertoken=") + token + "&fs=" + Encode(folders));
    }

    // Uploads being received, each in a file of its own in the server's temporary folder.
    std::size_t uploadsArriving()
    {
        std::size_t count = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(data() / "tmp", error))
            count += entry.path().extension() == ".upload";
        return count;
    }

    Reply uploadPackage(const std::string& fileName, const std::string& bytes)
    {
        return upload("/gallery/lfupload", fileName, bytes);
    }

    // From this package, 床.dwg goes to 收藏夹1 and plan.DWG at the user's top level to 我的收藏. The
    // nested chair goes to 层. The .txt, the other user's entry and the ".." entry are dropped (see
    // the first test).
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

    // Scratch folder where the package builders write their zips.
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
    // The announced folders come first, in announced order, even when empty. They are followed by
    // 我的收藏 for top-level blocks and then the nested folder. The earlier 旧 folder is gone.
    EXPECT_EQ(favourites(kToken1), (Folders{{"收藏夹1", {"床.dwg"}},
                                            {"厨房", {}},
                                            {"空", {}},
                                            {"我的收藏", {"plan.DWG"}},
                                            {"层", {"椅子.dwg"}}}));
    // The other user's favourites are left as they were.
    EXPECT_EQ(favourites(kToken2), (Folders{{"别人的", {}}}));
    // lfstatu answers "0" when the user has no migration in progress; lfupload_end ends the
    // migration.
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
    // While the delay runs, the uploader's status is "1".
    EXPECT_EQ(post(std::string("/gallery/lfstatu?usertoken=") + kToken1).body, "1");
    EXPECT_EQ(post(std::string("/gallery/lfstatu?usertoken=") + kToken2).body, "0") << "another user is not busy";
    // Waits one delay after the reply, with 50 ms of margin, and then the status must be back to
    // "0".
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

    // Each name differs from "<user id>.zip" of the announcing user.
    const std::string badNames[] = {"../10001.zip", "10001", "10001.zip.exe", "x10001.zip", "0.zip", ""};
    for (const auto& name : badNames) {
        announce(kToken1, "");
        EXPECT_EQ(uploadPackage(name, package).body, "error") << name;
    }
    announce(kToken1, "");
    EXPECT_EQ(uploadPackage("10001.zip", "not a zip archive").body, "error");
    announce(kToken1, "");
    // Half an archive must be refused as well.
    EXPECT_EQ(upload("/gallery/lfupload", "10001.zip", package.substr(0, package.size() / 2)).body, "error") << "cut short";

    using Folders = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // After all these refusals, the user still has only the folder made before them.
    EXPECT_EQ(favourites(kToken1), (Folders{{"保留", {}}})) << "refused uploads change nothing";

    announce(kToken1, "");
    EXPECT_EQ(uploadPackage("10001.zip", package).body, "success");
    // A second upload without a new announcement is refused.
    EXPECT_EQ(uploadPackage("10001.zip", package).body, "error") << "one upload per announcement";
}

// The server executable, its memory watched: blocks are unpacked to disk a piece at a time, and
// packages stating more than the limits are refused before anything is unpacked.
TEST_F(MigrationEndpoints, PackagesOfZerosAreUnpackedOnDiskWithinTheLimits)
{
    constexpr std::size_t kMiB = 1 << 20;
    struct Case {
        const char* what;
        int count;
        std::size_t size;
        const char* reply;
    };
    // 8 × 63 = 504 MiB stays within 512 MiB in all and 64 MiB per block. 65 MiB breaks the block
    // limit, and 9 × 63 = 567 MiB breaks the total.
    const Case cases[] = {
        {"eight blocks of 63 MiB", 8, 63 * kMiB, "success"},
        {"a block over 64 MiB", 1, 65 * kMiB, "error"},
        {"nine blocks of 63 MiB, over 512 MiB in all", 9, 63 * kMiB, "error"},
    };
    // The server runs as its own process, so its memory figures in /proc count only the server.
    ServerProcess server(data());
    ASSERT_TRUE(server.started());
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(std::chrono::seconds(120));
    // A first request before reading VmHWM, the process's peak resident memory, so the baseline
    // includes the server's start-up.
    ASSERT_TRUE(client.Post("/oss/selpageinfo", "", "text/plain"));
    const long idle = MemoryKb(server.pid(), "VmHWM");
    for (const auto& c : cases) {
        // Each case's package, though it states up to 567 MiB unpacked, must stay under a
        // megabyte.
        const std::string package = ZeroPackage(scratch_.path(), c.count, c.size);
        ASSERT_LT(package.size(), kMiB) << c.what;
        ASSERT_TRUE(client.Post(std::string("/gallery/lfsync?usertoken=") + kToken1 + "&fs=", "", "text/plain")) << c.what;
        const UploadFrame frame = PanelUploadFrame("10001.zip");
        const auto reply = client.Post("/gallery/lfupload", frame.head + package + frame.tail, frame.contentType.c_str());
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->body, c.reply) << c.what;
        // Whatever the outcome, the first package's blocks are what the store holds.
        std::vector<std::uintmax_t> stored;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(data() / "store", error))
            stored.push_back(entry.file_size());
        // Eight files of 63 MiB from the first case. The two refused cases must not add, remove or
        // resize any of them.
        EXPECT_EQ(stored, std::vector<std::uintmax_t>(8, 63 * kMiB)) << c.what;
        // No temporary files may remain after an upload, accepted or refused.
        EXPECT_TRUE(fs::is_empty(data() / "tmp", error)) << c.what;
    }
    // The peak may grow by less than 32 MiB (in kB), under the size of one 63 MiB block.
    EXPECT_LT(MemoryKb(server.pid(), "VmHWM") - idle, 32 * 1024) << "kB more than idle at the peak";
}

// Two packages are taken at the same moment; a third is refused at once with "error" and keeps
// its announcement, so that trying again later succeeds.
TEST_F(MigrationEndpoints, MigrationsBeyondTheConcurrentOnesAreRefusedUntilOneEnds)
{
    ServerOptions options;
    // A third user, so three uploads can be announced at once.
    options.users.push_back({10003, "sample-token-10003"});
    start(options);
    auto packageOf = [&](const std::string& user) {
        return MakeZip(scratch_.path(), {{user + "//收藏夹1//床.dwg", "bed drawing of " + user}});
    };
    for (const char* token : {kToken1, kToken2, "sample-token-10003"})
        ASSERT_EQ(announce(token, "").body, "success");

    HeldUpload first(port(), "10001.zip", packageOf("10001"));
    HeldUpload second(port(), "10002.zip", packageOf("10002"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms, for up to 10 s, until both held uploads show as files being received.
    while (uploadsArriving() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(uploadsArriving(), 2u);

    const std::string third = packageOf("10003");
    // Sent while both held uploads are open, so it finds both places taken.
    EXPECT_EQ(uploadPackage("10003.zip", third).body, "error") << "both places taken";
    EXPECT_EQ(first.finish(), "success");
    EXPECT_EQ(second.finish(), "success");
    // Sent again without a new announcement once the held uploads are done.
    EXPECT_EQ(uploadPackage("10003.zip", third).body, "success") << "the announcement stayed";

    using Folders = std::vector<std::pair<std::string, std::vector<std::string>>>;
    for (const char* token : {kToken1, kToken2, "sample-token-10003"})
        EXPECT_EQ(favourites(token), (Folders{{"收藏夹1", {"床.dwg"}}})) << token;
}

TEST_F(MigrationEndpoints, ShareIsRecorded)
{
    start();
    EXPECT_EQ(post(std::string("/gallery/sharef?usertoken=") + kToken1).body, "success");
    EXPECT_EQ(post("/gallery/sharef?usertoken=bad-token-000").status, 403);
    // Stopped before the database file is opened directly.
    stop();
    std::string error;
    const auto db = FavouritesDb::Open(data() / "favourites.sqlite", error);
    ASSERT_TRUE(db) << error;
    // The one accepted share counts for user 10001. The refused token adds nothing, and user 10002
    // stays at zero.
    EXPECT_EQ(db->shareCount(10001), 1);
    EXPECT_EQ(db->shareCount(10002), 0);
}

}  // namespace
}  // namespace blockdock::server::testing
