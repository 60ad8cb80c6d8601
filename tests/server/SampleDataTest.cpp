// The sample data: its layout, and DWG files whose previews read back as the panel reads them.

#include "SampleWriter.h"
#include "ServerFixture.h"
#include "UserList.h"

#include <QImage>

#include <pugixml.hpp>

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <set>

namespace blockdock::server::testing {
namespace {
namespace fs = std::filesystem;

std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Reads four bytes in the host's byte order; memcpy avoids an unaligned read. The caller must
    // make sure at + 4 is within bytes.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

struct Preview {
    int code = 0;  // 2 BMP, 6 PNG, 0 none
    std::string data;
};

// Reads a DWG preview the way the panel does: the section address at offset 13, the start
// sentinel, the entry table; the first BMP entry, else the first PNG entry.
Preview ReadPreview(const std::string& file)
{
    // Bytes the section must start with; any other start means the file has no readable preview.
    static const std::string kSentinel("\x1F\x25\x6D\x07\xD4\x36\x28\x28\x9D\x57\xCA\x3F\x9D\x44\x10\x2B", 16);
    if (file.size() < 17)
        return {};
    const std::uint32_t at = U32(file, 13);
    if (at + 21 > file.size() || file.compare(at, 16, kSentinel) != 0)
        return {};
    // A single byte holds the entry count, so at most 255 entries are read, each 9 bytes long: a
    // type code, then start and size as 32-bit values.
    const int count = static_cast<unsigned char>(file[at + 20]);
    Preview png;
    for (int i = 0; i < count; ++i) {
        const std::size_t entry = at + 21 + 9 * static_cast<std::size_t>(i);
        const int code = static_cast<unsigned char>(file[entry]);
        const std::uint32_t start = U32(file, entry + 1);
        const std::uint32_t size = U32(file, entry + 5);
        // Widened to 64 bits so that a large start plus size cannot wrap around and pass the
        // check. For example, start 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits.
        if (start + static_cast<std::uint64_t>(size) > file.size())
            return {};
        // A BMP entry is returned at once, wherever it sits. Only the first PNG entry is kept, and
        // it is returned only when no BMP entry follows.
        if (code == 2)
            return {2, file.substr(start, size)};
        if (code == 6 && png.code == 0)
            png = {6, file.substr(start, size)};
    }
    return png;
}

// A BMP entry becomes a picture by putting a file header in front, for Qt's own reader.
QImage Decode(const Preview& preview)
{
    std::string bytes = preview.data;
    if (preview.code == 2) {
        // Offset 32 of the 40-byte bitmap header is the colour count, and 0 is read here as 256.
        // The palette then takes colours * 4 bytes, so the pixels start at 14 + 40 + 1024 = 1078
        // for 256 colours.
        const std::uint32_t colours = U32(preview.data, 32) ? U32(preview.data, 32) : 256;
        std::string header = "BM";
        // The three header values are the whole file size, the two zeroed reserved fields, and the
        // offset of the pixels.
        for (const std::uint32_t value : {static_cast<std::uint32_t>(14 + preview.data.size()), 0u, 14 + 40 + colours * 4})
            header.append(reinterpret_cast<const char*>(&value), 4);
        bytes = header + preview.data;
    }
    // A PNG entry is passed through unchanged, since Qt reads PNG data as it is.
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

const fs::path kRealDrawings = fs::path(BLOCKDOCK_SOURCE_DIR) / ".." / "shared" / "testdata" / "dwg" / "files";

TEST(SampleData, TheTestReaderAgreesWithRealDrawings)
{
    // The test is skipped when these drawings are absent, so it passes without them.
    if (!fs::exists(kRealDrawings))
        GTEST_SKIP() << "no real drawings at " << kRealDrawings;
    const Preview bmp = ReadPreview(ReadFile(kRealDrawings / "autocad_2000.dwg"));
    ASSERT_EQ(bmp.code, 2);
    // Offset 4 of the bitmap header is the width, which must match the width Qt decodes.
    EXPECT_EQ(U32(bmp.data, 4), 184u);
    EXPECT_EQ(Decode(bmp).size(), QSize(184, 91));
    const Preview png = ReadPreview(ReadFile(kRealDrawings / "autocad_2013.dwg"));
    ASSERT_EQ(png.code, 6);
    EXPECT_EQ(Decode(png).size(), QSize(256, 129));
    // This drawing has no preview, so ReadPreview must give code 0.
    EXPECT_EQ(ReadPreview(ReadFile(kRealDrawings / "ACEB10.dwg")).code, 0);
}

TEST(SampleData, EveryBlockCarriesACleanLineDrawing)
{
    TempDir dir;
    std::string error;
    // All-zero counts write the small sample, the same layout ServerFixture uses.
    ASSERT_TRUE(WriteSample({dir.path(), 0, 0, 0}, error)) << error;
    int bmps = 0;
    int pngs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "libraries")) {
        if (entry.path().extension() != ".dwg")
            continue;
        const std::string file = ReadFile(entry.path());
        const std::string version = file.substr(0, 6);
        const Preview preview = ReadPreview(file);
        SCOPED_TRACE(entry.path().string());
        // AC1018 drawings carry an 8-bit, 256-colour BMP with a 40-byte header. Any other version
        // must be AC1027 with only a PNG.
        if (version == "AC1018") {
            ASSERT_EQ(preview.code, 2);
            EXPECT_EQ(U32(preview.data, 0), 40u);
            // Offset 14 is the low byte of the bits-per-pixel field.
            EXPECT_EQ(preview.data[14], 8) << "8 bits per pixel";
            EXPECT_EQ(U32(preview.data, 32), 256u);
            ++bmps;
        } else {
            ASSERT_EQ(version, "AC1027");
            ASSERT_EQ(preview.code, 6) << "newer drawings hold a PNG and no BMP";
            ++pngs;
        }
        // Converted to RGB32 so that pixel() and qGray give comparable values for both BMP and PNG
        // sources.
        const QImage picture = Decode(preview).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(256, 160));
        // Mostly white paper with some dark lines, and neighbouring pixels mostly alike: a
        // drawing, not noise.
        int white = 0;
        int dark = 0;
        int changes = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const int grey = qGray(picture.pixel(x, y));
                white += grey > 240;
                dark += grey < 110;
                changes += x > 0 && std::abs(grey - qGray(picture.pixel(x - 1, y))) > 60;
            }
        }
        const int pixels = picture.width() * picture.height();
        // With 256 × 160 = 40960 pixels, more than 28672 must be white, more than 204 dark, and
        // fewer than 4096 neighbours may differ sharply.
        EXPECT_GT(white, pixels * 7 / 10);
        EXPECT_GT(dark, pixels / 200);
        EXPECT_LT(changes, pixels / 10);
        // The corner must be pure white paper, not tinted by a palette.
        EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    }
    EXPECT_GT(pngs, 20);
    // Five BMP files for each PNG file.
    EXPECT_EQ(bmps, 5 * pngs) << "one block in six of each category has a PNG preview";
}

TEST(SampleData, SmallSampleHasMixedNamesTypesAdsAndTwoUsers)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(WriteSample({dir.path(), 0, 0, 0}, error)) << error;
    std::set<std::string> types;
    bool chinese = false;
    bool latin = false;
    bool numberedCategory = false;
    for (const auto& library : fs::directory_iterator(dir.path() / "libraries")) {
        const std::string name = library.path().filename().string();
        (static_cast<unsigned char>(name[0]) >= 0x80 ? chinese : latin) = true;
        const std::string manifest = ReadFile(library.path() / "library.ini");
        const auto type = manifest.find("type=");
        // The text between "type=" and the end of that line.
        types.insert(manifest.substr(type + 5, manifest.find('\n', type) - type - 5));
        for (const auto& category : fs::directory_iterator(library.path())) {
            const std::string title = category.path().filename().string();
            // std::isalpha is false for non-ASCII bytes here, so "01..沙发" does not count and only
            // a Latin title such as "01..Sofas" sets the flag.
            if (category.is_directory() && title.size() > 4 && std::isdigit(static_cast<unsigned char>(title[0])) &&
                std::isdigit(static_cast<unsigned char>(title[1])) && title.compare(2, 2, "..") == 0 &&
                std::isalpha(static_cast<unsigned char>(title[4])))
                numberedCategory = true;
        }
    }
    EXPECT_TRUE(chinese);
    EXPECT_TRUE(latin);
    EXPECT_TRUE(numberedCategory) << "a category named like 01..Sofas";
    EXPECT_GE(types.size(), 3u);

    pugi::xml_document ads;
    ASSERT_TRUE(ads.load_file((dir.path() / "ads" / "ads.xml").c_str()));
    int count = 0;
    for (const auto ad : ads.child("ads").children("ad")) {
        ++count;
        // Each ad must point at a library that exists and at a picture Qt can load.
        EXPECT_TRUE(fs::is_directory(dir.path() / "libraries" / ad.attribute("library").value()));
        const QImage picture((dir.path() / "ads" / ad.attribute("picture").value()).c_str());
        EXPECT_FALSE(picture.isNull());
    }
    EXPECT_GE(count, 3);

    std::vector<UserAccount> users;
    ASSERT_TRUE(ParseUsersFile(ReadFile(dir.path() / "users.txt"), users, error)) << error;
    EXPECT_EQ(users.size(), 2u);
}

TEST(SampleData, GeneratedTreeHasTheAskedShapeAndSharesDrawings)
{
    TempDir dir;
    std::string error;
    // Asks for the shape checked below: three libraries, two categories in the first one, and
    // seven entries in each category.
    ASSERT_TRUE(WriteSample({dir.path(), 3, 2, 7}, error)) << error;
    std::vector<std::string> libraries;
    for (const auto& library : fs::directory_iterator(dir.path() / "libraries"))
        libraries.push_back(library.path().filename().string());
    std::sort(libraries.begin(), libraries.end());
    EXPECT_EQ(libraries, (std::vector<std::string>{"Living Room 002", "卧室 003", "客厅家具 001"}));
    const fs::path first = dir.path() / "libraries" / "客厅家具 001";
    std::set<std::string> categories;
    for (const auto& category : fs::directory_iterator(first)) {
        if (!category.is_directory())
            continue;
        categories.insert(category.path().filename().string());
        // Counts every entry in the category folder, so any file other than the seven blocks fails
        // the check.
        EXPECT_EQ(std::distance(fs::directory_iterator(category.path()), fs::directory_iterator()), 7);
    }
    EXPECT_EQ(categories, (std::set<std::string>{"01..沙发", "02..茶几"}));
    // Block 7 repeats the drawing of block 1 and shares its file.
    struct stat one {};
    struct stat seven {};
    ASSERT_EQ(stat((first / "01..沙发" / "沙发001.dwg").c_str(), &one), 0);
    ASSERT_EQ(stat((first / "01..沙发" / "沙发007.dwg").c_str(), &seven), 0);
    // Equal inode numbers mean both names are hard links to one file.
    EXPECT_EQ(one.st_ino, seven.st_ino);
    EXPECT_EQ(ReadPreview(ReadFile(first / "01..沙发" / "沙发004.dwg")).code, 6);

    // Writing again into the same folder must fail instead of replacing the libraries.
    EXPECT_FALSE(WriteSample({dir.path(), 1, 1, 1}, error)) << "libraries are never overwritten";
}

}  // namespace
}  // namespace blockdock::server::testing
