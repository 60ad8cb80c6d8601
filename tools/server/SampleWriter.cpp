/*
 * Writes a sample data folder: a "libraries" tree of block drawings, each library with a
 * library.ini, then an "ads" folder with pictures and ads.xml, then users.txt. WriteSample chooses
 * between two trees. One is the fixed small sample, with every theme in Libraries() and six blocks
 * per category. The other is a generated tree of options.libraries libraries that take those
 * themes in turn. The names of the libraries it wrote then go to WriteAds, so ads name only
 * libraries that exist. Each writer puts the first failure into `error` and stops, and anything
 * already written stays in place.
 */
#include "SampleWriter.h"

#include "Drawings.h"
#include "DwgFile.h"
#include "PreviewImage.h"

#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

namespace blockdock::server {
namespace fs = std::filesystem;

namespace {

// Each block's preview is drawn at this size, and each ad picture at kAdSize.
const QSize kPreviewSize(256, 160);
const QSize kAdSize(396, 240);

// Block v of a small-sample category is named prefix plus base + step * v. "Sofa " with 1750 and
// 150 gives "Sofa 1750.dwg" through "Sofa 2500.dwg" for v = 5.
struct CategorySpec {
    const char* name;
    Shape shape;
    const char* prefix;  // block names are the prefix and a size
    int base;
    int step;
};

// `version` reaches a manifest only in the small sample; the generated tree uses 1 + i % 5
// instead.
struct LibrarySpec {
    const char* name;
    const char* type;
    int version;
    const char* description;
    std::vector<CategorySpec> categories;
};

struct AdSpec {
    // An index past the end of the names handed to WriteAds makes that ad be skipped.
    int library;  // index into the library list
    const char* on;
    const char* caption;
    Shape shape;
    QColor colour;
};

// Built once on first call. The order matters: it gives the small sample's order values (10, 20,
// …), and it fixes the theme that generated library i takes.
const std::vector<LibrarySpec>& Libraries()
{
    static const std::vector<LibrarySpec> libraries = {
        {"客厅家具", "家装", 3, "沙发、茶几、电视柜等客厅常用图块",
         {{"01..沙发", Shape::Sofa, "沙发", 1800, 150},
          {"02..茶几", Shape::CoffeeTable, "茶几", 1000, 100},
          {"03..电视柜", Shape::TvCabinet, "电视柜", 1600, 200}}},
        {"Living Room", "家装", 2, "Sofas, armchairs, coffee tables and plants",
         {{"01..Sofas", Shape::Sofa, "Sofa ", 1750, 150},
          {"02..Armchairs", Shape::Armchair, "Armchair ", 760, 40},
          {"03..Coffee tables", Shape::CoffeeTable, "Coffee table ", 1000, 100},
          {"04..Plants", Shape::Plant, "Plant ", 500, 50}}},
        {"卧室", "家装", 1, "床、衣柜、床头柜",
         {{"床", Shape::Bed, "双人床", 1500, 150}, {"衣柜", Shape::Wardrobe, "衣柜", 1200, 300},
          {"床头柜", Shape::Nightstand, "床头柜", 450, 50}}},
        {"餐厅", "家装", 1, "餐桌椅组合",
         {{"餐桌", Shape::DiningTable, "餐桌", 1200, 200}, {"圆桌", Shape::RoundTable, "圆桌", 900, 150}}},
        {"卫浴洁具", "家装", 4, "马桶、洗手盆、浴缸、淋浴房",
         {{"马桶", Shape::Toilet, "马桶", 680, 20},
          {"洗手盆", Shape::Washbasin, "洗手盆", 550, 100},
          {"浴缸", Shape::Bathtub, "浴缸", 1500, 100},
          {"淋浴房", Shape::Shower, "淋浴房", 900, 100}}},
        {"Kitchen", "家装", 1, "Sinks, stoves and fridges",
         {{"Sinks", Shape::KitchenSink, "Sink ", 800, 200},
          {"Stoves", Shape::Stove, "Stove ", 600, 150},
          {"Fridges", Shape::Fridge, "Fridge ", 600, 150}}},
        {"门窗", "建筑", 2, "单开门、双开门、推拉门和窗",
         {{"单开门", Shape::Door, "单开门", 800, 100},
          {"双开门", Shape::DoubleDoor, "双开门", 1200, 200},
          {"推拉门", Shape::SlidingDoor, "推拉门", 1400, 200},
          {"窗", Shape::Window, "窗", 900, 300}}},
        {"Office Furniture", "办公", 1, "Desks, office chairs and bookshelves",
         {{"Desks", Shape::Desk, "Desk ", 1200, 200},
          {"Chairs", Shape::OfficeChair, "Office chair ", 600, 20},
          {"Bookshelves", Shape::Bookshelf, "Bookshelf ", 800, 300}}},
    };
    return libraries;
}

// The indices 0, 2, 4 and 5 refer to the libraries at those places in the name list, not to
// Libraries() directly.
const std::vector<AdSpec>& Ads()
{
    static const std::vector<AdSpec> ads = {
        {0, "1", "客厅新品", Shape::Sofa, QColor(41, 117, 230)},
        {2, "1", "卧室套装", Shape::Bed, QColor(46, 160, 120)},
        {4, "1", "卫浴精选", Shape::Bathtub, QColor(230, 126, 34)},
        {5, "0", "Kitchen ideas", Shape::Stove, QColor(150, 80, 180)},
    };
    return ads;
}

constexpr int kSmallBlocksPerCategory = 6;

// A file that cannot be opened leaves the stream failed, so the flush test catches that case as
// well as a failed write.
bool WriteFile(const fs::path& path, const std::string& bytes, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// An existing folder is not an error here: only the error code decides, not the return value of
// create_directories.
bool MakeFolder(const fs::path& path, std::string& error)
{
    std::error_code fsError;
    fs::create_directories(path, fsError);
    if (fsError)
        error = "cannot create " + path.string() + ": " + fsError.message();
    return !fsError;
}

// Every fourth block carries a PNG preview as R2013 and later write it; the rest an 8-bit BMP.
std::string BlockBytes(Shape shape, int variant, bool png)
{
    const QImage picture = DrawBlock(shape, variant, kPreviewSize);
    return png ? DwgWithPreview("AC1027", PreviewCode::Png, Png8(picture))
               : DwgWithPreview("AC1018", PreviewCode::Bmp, Bmp8(picture));
}

// Manifest("办公", 1, 80, d) gives "[library]\ntype=办公\nversion=1\norder=80\ndescription=" followed
// by d and a newline.
std::string Manifest(const char* type, int version, int order, const char* description)
{
    return std::string("[library]\ntype=") + type + "\nversion=" + std::to_string(version) + "\norder=" + std::to_string(order) +
           "\ndescription=" + description + '\n';
}

// `format` must take exactly one int. The 32-byte buffer truncates longer output. Numbered("%03d",
// 7) gives "007".
std::string Numbered(const char* format, int number)
{
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// Library i of a generated tree: the theme's name and a number.
std::string GeneratedName(int i)
{
    return Libraries()[static_cast<std::size_t>(i) % Libraries().size()].name + Numbered(" %03d", i + 1);
}

// "03..电视柜" loses its "03.." so that a generated tree can number categories afresh.
std::string WithoutNumber(const std::string& name)
{
    const auto dots = name.find("..");
    return dots == std::string::npos || dots == 0 ? name : name.substr(dots + 2);
}

// Each category gets six blocks, v = 0 to 5. Only v = 3 meets v % 4 == 3, so one block per
// category carries a PNG preview.
bool WriteSmallLibraries(const fs::path& root, std::string& error)
{
    int order = 0;
    for (const auto& library : Libraries()) {
        const fs::path folder = root / library.name;
        if (!MakeFolder(folder, error) ||
            !WriteFile(folder / "library.ini", Manifest(library.type, library.version, ++order * 10, library.description), error))
            return false;
        for (const auto& category : library.categories) {
            if (!MakeFolder(folder / category.name, error))
                return false;
            for (int v = 0; v < kSmallBlocksPerCategory; ++v) {
                const std::string name = category.prefix + std::to_string(category.base + category.step * v) + ".dwg";
                if (!WriteFile(folder / category.name / name, BlockBytes(category.shape, v, v % 4 == 3), error))
                    return false;
            }
        }
    }
    return true;
}

// The generated tree: library i takes the themes of the small sample in turn. Drawings repeat
// every six blocks, so each distinct drawing is written once and then hard-linked.
bool WriteLargeLibraries(const fs::path& root, const SampleOptions& options, std::string& error)
{
    const auto& themes = Libraries();
    std::map<std::tuple<Shape, int, bool>, fs::path> written;
    for (int i = 0; i < options.libraries; ++i) {
        const LibrarySpec& theme = themes[static_cast<std::size_t>(i) % themes.size()];
        const fs::path folder = root / GeneratedName(i);
        if (!MakeFolder(folder, error) ||
            !WriteFile(folder / "library.ini", Manifest(theme.type, 1 + i % 5, (i + 1) * 10, theme.description), error))
            return false;
        for (int c = 0; c < options.categories; ++c) {
            // Categories wrap through the theme's list. Five categories over a three-category
            // theme give "01..沙发", "02..茶几", "03..电视柜", "04..沙发" and "05..茶几", which stay distinct
            // through their numbers.
            const CategorySpec& spec = theme.categories[static_cast<std::size_t>(c) % theme.categories.size()];
            const fs::path categoryFolder = folder / (Numbered("%02d..", c + 1) + WithoutNumber(spec.name));
            if (!MakeFolder(categoryFolder, error))
                return false;
            for (int b = 0; b < options.blocks; ++b) {
                const fs::path file = categoryFolder / (spec.prefix + Numbered("%03d.dwg", b + 1));
                const auto key = std::make_tuple(spec.shape, b % 6, b % 4 == 3);
                const auto found = written.find(key);
                std::error_code linkError;
                // On any link failure the bytes are written again, and that new file becomes the
                // source for later links with the same key.
                if (found != written.end())
                    fs::create_hard_link(found->second, file, linkError);
                if (found == written.end() || linkError) {
                    if (!WriteFile(file, BlockBytes(spec.shape, b % 6, b % 4 == 3), error))
                        return false;
                    written[key] = file;
                }
            }
        }
    }
    return true;
}

// Pictures are numbered only for the ads that are kept, so skipped ads leave no gap. With four
// library names, the ads pointing at indices 4 and 5 are dropped and ad-1.png and ad-2.png remain.
// The manifest is written even when the list is empty.
bool WriteAds(const fs::path& dir, const std::vector<std::string>& libraryNames, std::string& error)
{
    if (!MakeFolder(dir, error))
        return false;
    pugi::xml_document manifest;
    auto declaration = manifest.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    auto list = manifest.append_child("ads");
    int number = 0;
    for (const auto& ad : Ads()) {
        if (static_cast<std::size_t>(ad.library) >= libraryNames.size())
            continue;
        const std::string picture = "ad-" + std::to_string(++number) + ".png";
        // QImage::save returns false when the PNG cannot be written, and that ends the ad writing.
        if (!DrawAd(ad.shape, ad.colour, kAdSize).save(QString::fromStdString((dir / picture).string()), "PNG")) {
            error = "cannot write " + (dir / picture).string();
            return false;
        }
        auto item = list.append_child("ad");
        item.append_attribute("library") = libraryNames[static_cast<std::size_t>(ad.library)].c_str();
        item.append_attribute("on") = ad.on;
        item.append_attribute("name") = ad.caption;
        item.append_attribute("picture") = picture.c_str();
        item.append_attribute("target") = ("https://example.com/blockdock/ads/" + std::to_string(number)).c_str();
        item.append_attribute("ver") = "1";
    }
    if (!manifest.save_file((dir / "ads.xml").c_str(), "  ")) {
        error = "cannot write " + (dir / "ads.xml").string();
        return false;
    }
    return true;
}

}  // namespace

// The libraries folder is refused only when it holds something. An existing empty folder is
// reused.
bool WriteSample(const SampleOptions& options, std::string& error)
{
    const fs::path libraries = options.dir / "libraries";
    std::error_code fsError;
    if (fs::exists(libraries, fsError) && !fs::is_empty(libraries, fsError)) {
        error = libraries.string() + " already holds libraries";
        return false;
    }
    if (!MakeFolder(libraries, error))
        return false;
    // Zero or a negative count selects the small sample.
    const bool large = options.libraries > 0;
    if (!(large ? WriteLargeLibraries(libraries, options, error) : WriteSmallLibraries(libraries, error)))
        return false;

    // The names are rebuilt with the same rules the writers used for folder names. If the naming
    // in either writer changes, this loop must change with it, or ads will name folders that do
    // not exist.
    std::vector<std::string> names;
    for (int i = 0; i < (large ? options.libraries : static_cast<int>(Libraries().size())); ++i)
        names.push_back(large ? GeneratedName(i) : std::string(Libraries()[static_cast<std::size_t>(i)].name));
    // The ads come first, then users.txt. `&&` stops at the first failure, so users.txt is not
    // written if the ads fail.
    return WriteAds(options.dir / "ads", names, error) &&
           WriteFile(options.dir / "users.txt",
                     "# One user a line: the user number, then the token the host hands to the panel.\n"
                     "10001 sample-token-10001\n"
                     "10002 sample-token-10002\n",
                     error);
}

}  // namespace blockdock::server
