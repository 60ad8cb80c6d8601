// Catalogue, packages, search, block files and ads, through plain HTTP.

#include "ServerFixture.h"

#include <QCryptographicHash>

#include <pugixml.hpp>

#include <fstream>
#include <map>
#include <set>

namespace blockdock::server::testing {
namespace {
namespace fs = std::filesystem;

// Fixture that has a running server for every test. Each test reads replies as XML through parse,
// or fetches files with get.
class LibraryEndpoints : public ServerFixture {
protected:
    // Runs the base setup first, then start() with no options. A test that needs other options
    // calls stop() and starts again, as the limit test does.
    void SetUp() override
    {
        ServerFixture::SetUp();
        start();
    }

    // Only EXPECTs are used, so a failed load still returns an empty node. Its lookups give empty
    // values, and the test goes on to report every mismatch. The returned node lives in doc_, so
    // the next parse call invalidates it.
    pugi::xml_node parse(const Reply& reply)
    {
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(doc_.load_string(reply.body.c_str())) << reply.body;
        return doc_.child("root");
    }

    // Owns the tree behind every node that parse returns.
    pugi::xml_document doc_;
};

TEST_F(LibraryEndpoints, CatalogueGroupsLibrariesByTypeAndNamesPackagesOfTheStatedSizeAndChecksum)
{
    const auto root = parse(post("/oss/selpageinfo"));
    std::set<std::string> types;
    std::map<std::string, std::string> urls;
    for (const auto type : root.children("type")) {
        // insert().second is false when this type id was seen before, so a second group of the
        // same type fails here.
        EXPECT_TRUE(types.insert(type.attribute("id").value()).second) << "one group per type";
        for (const auto item : type.children("item")) {
            // The panel reads the five children in exactly this order.
            const char* expected[] = {"name", "url", "ver", "size", "describe"};
            // Counts the children while checking each name in order; the check after the loop
            // catches an item with fewer than five.
            int i = 0;
            for (const auto child : item.children())
                ASSERT_STREQ(child.name(), expected[i++]);
            ASSERT_EQ(i, 5);
            // The url is absolute, as the check against base() below shows, so PathOf reduces it
            // to the path that get takes.
            const Reply package = get(PathOf(item.child_value("url")));
            EXPECT_EQ(package.status, 200);
            // The stated size is decimal text, so the byte count is compared as a string.
            EXPECT_EQ(std::to_string(package.body.size()), item.child_value("size")) << item.child_value("name");
            // toHex gives lowercase hex, so the sha256 attribute must be lowercase too.
            EXPECT_EQ(QCryptographicHash::hash(QByteArray::fromStdString(package.body), QCryptographicHash::Sha256).toHex().toStdString(),
                      item.attribute("sha256").value());
            // Keyed by name, so a name that repeats anywhere in the catalogue overwrites an entry,
            // and the count of 8 below fails.
            urls[item.child_value("name")] = item.child_value("url");
        }
    }
    EXPECT_EQ(types, (std::set<std::string>{"家装", "建筑", "办公"}));
    EXPECT_EQ(urls.size(), 8u);
    EXPECT_EQ(urls["客厅家具"], base() + "/packages/客厅家具.zip");
    // Takes the first type group whose id is 家装 and checks the ver of its first item.
    EXPECT_EQ(std::string(root.find_child_by_attribute("type", "id", "家装").first_child().child_value("ver")), "3");
}

TEST_F(LibraryEndpoints, PackageUnzipsIntoTheLibraryFolderWithItsCategoriesAndBlocks)
{
    TempDir out;
    // Encode is needed for the space in the name.
    const Reply package = get("/packages/" + Encode("Living Room") + ".zip");
    ASSERT_EQ(package.status, 200);
    // unzip reads from a file, so the body is written out first.
    std::ofstream(out.path() / "package.zip", std::ios::binary) << package.body;
    int status = -1;
    // 2>&1 folds unzip's errors into the returned text; status receives its exit code.
    RunCommand("cd '" + out.path().string() + "' && unzip -q package.zip -d root 2>&1", &status);
    ASSERT_EQ(status, 0);

    const fs::path source = data() / "libraries" / "Living Room";
    std::set<std::string> unpacked;
    // Collects the path of every unpacked file and folder, relative to root.
    for (const auto& entry : fs::recursive_directory_iterator(out.path() / "root"))
        unpacked.insert(fs::relative(entry.path(), out.path() / "root").string());
    std::set<std::string> expected = {"Living Room"};
    // Non-directory entries at the top of the library folder are left out of expected. So an equal
    // set shows they were not packed.
    for (const auto& category : fs::directory_iterator(source)) {
        if (!category.is_directory())
            continue;
        expected.insert("Living Room/" + category.path().filename().string());
        for (const auto& block : fs::directory_iterator(category.path())) {
            const std::string relative = "Living Room/" + category.path().filename().string() + '/' + block.path().filename().string();
            expected.insert(relative);
            // Each block must come out byte for byte as it is on disk.
            EXPECT_EQ(ReadFile(out.path() / "root" / relative), ReadFile(block.path())) << relative;
        }
    }
    EXPECT_EQ(unpacked, expected) << "the manifest stays on the server; the categories keep their 01.. names";
    EXPECT_TRUE(unpacked.count("Living Room/01..Sofas"));

    // Chinese names come out intact, because the entries carry the UTF-8 flag.
    const std::string listing = RunCommand("unzip -Z1 '" + (data() / "cache" / "packages" / "客厅家具.zip").string() + "'");
    EXPECT_NE(listing.find("客厅家具/01..沙发/沙发1800.dwg"), std::string::npos) << listing;
}

TEST_F(LibraryEndpoints, PackagesAreRebuiltOnlyWhenTheLibraryChanged)
{
    const fs::path zip = data() / "cache" / "packages" / "卧室.zip";
    // Timestamp of the package as built by the fixture's first start.
    const auto built = fs::last_write_time(zip);
    restart();
    // An unchanged library leaves the timestamp equal, so the zip was not written again.
    EXPECT_EQ(fs::last_write_time(zip), built);

    // Adds a block by copying an existing one under a new name. After the restart, the listing
    // must show the new entry.
    fs::copy_file(data() / "libraries" / "卧室" / "床" / "双人床1500.dwg", data() / "libraries" / "卧室" / "床" / "单人床900.dwg");
    restart();
    const std::string listing = RunCommand("unzip -Z1 '" + zip.string() + "'");
    EXPECT_NE(listing.find("卧室/床/单人床900.dwg"), std::string::npos) << listing;
}

TEST_F(LibraryEndpoints, SearchFindsBlocksByPartOfTheirName)
{
    // The oracle: every block file on disk whose name without ".dwg" holds the text, ASCII
    // letters compared without case.
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    };
    // Counts the matching .dwg files under every library. Empty text gives zero, the answer the ""
    // case expects.
    auto expectedHits = [&](const std::string& text) {
        std::size_t hits = 0;
        for (const auto& entry : fs::recursive_directory_iterator(data() / "libraries")) {
            // stem() drops the ".dwg", so the extension itself can never match the text.
            if (entry.path().extension() == ".dwg" && !text.empty() && lower(entry.path().stem().string()).find(lower(text)) != std::string::npos)
                ++hits;
        }
        return hits;
    };
    struct Case {
        const char* text;
        const char* firstFile;
    };
    // A null firstFile means the case expects no hits at all.
    const Case cases[] = {
        {"沙发", "沙发1800.dwg"},         // Chinese
        {"sofa", "Sofa 1750.dwg"},        // Latin letters in any case
        {"SOFA 2", "Sofa 2050.dwg"},      // with a space
        {"1800", "沙发1800.dwg"},         // across libraries, in catalogue order
        {"门", "单开门1000.dwg"},         // across categories
        {"a&b=c", nullptr},               // query characters arrive as text
        {"no such block", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto root = parse(post("/gallery/search_gallery2?search_content=" + Encode(c.text) + "&excepts="));
        // "1" is the nom the server sends without options; the limit test sets it otherwise.
        EXPECT_STREQ(root.attribute("nom").value(), "1");
        std::size_t items = 0;
        bool itemSeen = false;
        // Once an item has appeared, any later non-item child fails, so every ver must come before
        // the items.
        for (const auto child : root.children()) {
            if (std::string(child.name()) == "item") {
                itemSeen = true;
                ++items;
            } else {
                EXPECT_FALSE(itemSeen) << "every ver comes before the first item";
            }
        }
        // The number of items must equal the oracle's count of files on disk.
        EXPECT_EQ(items, expectedHits(c.text)) << c.text;
        EXPECT_EQ(items > 0, c.firstFile != nullptr) << c.text;
        if (c.firstFile) {
            EXPECT_STREQ(root.child("item").attribute("filename").value(), c.firstFile) << c.text;
        }
    }
    // Checks the oracle itself: eleven block files hold "1800", so that case really spans several
    // libraries.
    EXPECT_EQ(expectedHits("1800"), 11u) << "the oracle itself";
}

// Letters typed without the Chinese input method find names by their pinyin, after the plain
// matches.
TEST_F(LibraryEndpoints, SearchMatchesPinyinInitialsAndWholePinyin)
{
    struct Case {
        const char* text;
        const char* part;  // every hit's file name holds it
    };
    // For each text, at least one item must come back, and every item's file name must hold the
    // Chinese part.
    for (const Case& c : {Case{"shafa", "沙发"}, Case{"SF", "沙发"}, Case{"matong", "马桶"}, Case{"mt", "马桶"}}) {
        const auto root = parse(post("/gallery/search_gallery2?search_content=" + Encode(c.text) + "&excepts="));
        ASSERT_TRUE(root.child("item")) << c.text;
        for (const auto item : root.children("item")) {
            const std::string name = item.attribute("filename").value();
            EXPECT_NE(name.find(c.part), std::string::npos) << c.text << ": " << name;
        }
    }
}

TEST_F(LibraryEndpoints, SearchResultsCarryTheirClassVersionAndAFetchableFile)
{
    const auto root = parse(post("/gallery/search_gallery2?search_content=" + Encode("马桶") + "&excepts="));
    // The ver child names the class of the hits, with 4 in its t attribute.
    EXPECT_STREQ(root.child("ver").child_value(), "卫浴洁具");
    EXPECT_STREQ(root.child("ver").attribute("t").value(), "4");
    const auto item = root.child("item");
    EXPECT_STREQ(item.attribute("classify").value(), "卫浴洁具");
    EXPECT_STREQ(item.attribute("subclass").value(), "马桶");
    // classify and subclass name the library and category folders, so together with filename they
    // locate the block on disk.
    const fs::path file = data() / "libraries" / "卫浴洁具" / "马桶" / item.attribute("filename").value();
    // The fetched file must equal the one on disk and match the stated size.
    const Reply block = get(PathOf(item.attribute("download_url").value()));
    EXPECT_EQ(block.status, 200);
    EXPECT_EQ(block.body, ReadFile(file));
    EXPECT_EQ(std::to_string(block.body.size()), item.attribute("size").value());
}

TEST_F(LibraryEndpoints, SearchHonoursTheConfiguredLimitAndNom)
{
    // The fixture already started the server, so it is stopped before starting again with options.
    stop();
    ServerOptions options;
    options.searchLimit = 3;
    options.searchNom = "0";
    start(options);
    const auto root = parse(post("/gallery/search_gallery2?search_content=1&excepts="));
    EXPECT_STREQ(root.attribute("nom").value(), "0");
    // "1" occurs in more than three block names (eleven hold "1800"), so exactly three items shows
    // the limit is applied.
    EXPECT_EQ(std::distance(root.children("item").begin(), root.children("item").end()), 3);
}

TEST_F(LibraryEndpoints, AdsListEveryAdWithAPictureToFetch)
{
    const auto root = parse(post("/gallery/gad?type=" + Encode("家装") + "&img_type=0"));
    std::map<std::string, std::string> onByLibrary;
    for (const auto item : root.children("item")) {
        // The item's text is the library name. Building a map checks the on flag of each of the
        // four libraries exactly once.
        onByLibrary[item.child_value()] = item.attribute("on").value();
        EXPECT_FALSE(std::string(item.attribute("name").value()).empty());
        EXPECT_FALSE(std::string(item.attribute("target").value()).empty());
        EXPECT_STREQ(item.attribute("ver").value(), "1");
        const Reply picture = get(PathOf(item.attribute("url").value()));
        EXPECT_EQ(picture.status, 200);
        // Checks the first eight bytes against the fixed PNG signature.
        EXPECT_EQ(picture.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    }
    EXPECT_EQ(onByLibrary, (std::map<std::string, std::string>{{"客厅家具", "1"}, {"卧室", "1"}, {"卫浴洁具", "1"}, {"Kitchen", "0"}}));
}

TEST_F(LibraryEndpoints, DownloadsServeOnlyWhatTheCatalogueOffers)
{
    const char* refused[] = {
        "/files/%E5%8D%A7%E5%AE%A4/library.ini",                  // the manifest
        "/files/%E5%8D%A7%E5%AE%A4/%E5%BA%8A/../../../users.txt",  // climbing out
        "/files/..%2F..%2Fusers.txt/x/y.dwg",                     // an encoded separator
        "/files/%2E%2E/%2E%2E/users.txt",                         // encoded dots
        "/files/%E5%8D%A7%E5%AE%A4/%E5%BA%8A/nothing.dwg",        // not there
        "/packages/..%2Fusers.txt",
        "/packages/%E5%8D%A7%E5%AE%A4",                           // no .zip
        "/ads/ads.xml",                                           // the manifest, not a picture
        "/ads/..%2Fusers.txt",
        "/fav/../favourites.sqlite",
        "/fav/0123456789abcdef0123456789abcdef.dwg",              // a key nobody was given
    };
    for (const char* path : refused) {
        const Reply reply = get(path);
        EXPECT_EQ(reply.status, 404) << path;
        // No refused reply may carry a user token, so no user file leaks through an error body.
        EXPECT_EQ(reply.body.find("sample-token"), std::string::npos) << path;
    }
    // The one allowed download checks that the files route works, so the 404s above come from
    // refusals and not from a dead route.
    EXPECT_EQ(get("/files/%E5%8D%A7%E5%AE%A4/%E5%BA%8A/%E5%8F%8C%E4%BA%BA%E5%BA%8A1500.dwg").status, 200);
}

TEST_F(LibraryEndpoints, FormRequestsAreAnsweredWithoutContentLengthAndOverHttp10)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(port()) + "/gallery/search_gallery2?search_content=" + Encode("浴缸") + "&excepts=";
    // -f makes curl fail with no output on an HTTP error. -0 sends HTTP/1.0. -X POST alone sends
    // no body and no Content-Length. -H 'Content-Type:' drops that header.
    for (const char* flags : {"-X POST", "-0 -X POST", "-0 -d ''", "-H 'Content-Type:' -d ''"}) {
        const std::string reply = RunCommand("curl -s -f " + std::string(flags) + " '" + url + "'");
        EXPECT_NE(reply.find("浴缸1500.dwg"), std::string::npos) << flags;
    }
}

}  // namespace
}  // namespace blockdock::server::testing
