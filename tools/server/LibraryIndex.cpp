/*
 * Builds a searchable catalogue of block libraries from a directory tree: each sub-folder holding
 * a library.ini becomes a library, its sub-folders become categories, and their block files become
 * entries. Load lists each level in collation order, reads the manifest fields, and derives a
 * fingerprint from the version and from the sizes and modification times of the manifest and
 * blocks. It then sorts libraries by their order field. Finally it flattens every block into three
 * parallel arrays (lower-cased title, pinyin signature, and library/category/block indices) that
 * search scans, first for substring matches and then for pinyin matches.
 */
#include "LibraryIndex.h"

#include "Collation.h"
#include "IniFile.h"
#include "PinyinMatch.h"
#include "SafeName.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <system_error>

namespace blockdock::server {
namespace fs = std::filesystem;

namespace {

bool IsDecimal(const std::string& text)
{
    // At most 18 digits, so any accepted value stays within the range of a 64-bit signed integer.
    return !text.empty() && text.size() <= 18 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Sub-folders or regular files of `dir`, with servable names only, sorted by name as the panel
// sorts its libraries, so that search results come in the order the panel shows blocks in.
std::vector<fs::directory_entry> ListSorted(const fs::path& dir, bool folders, std::vector<std::string>& warnings)
{
    // One collator per thread, built on first use there, so concurrent listings do not share it.
    thread_local const PinyinCollator collator;
    std::vector<std::pair<std::string, fs::directory_entry>> keyed;
    std::error_code error;
    // An error opening or advancing the directory ends the listing with what was gathered so far,
    // without a warning.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        const bool isFile = it->is_regular_file(typeError);
        // If a type query fails, it reports false, so the entry counts as neither kind and is
        // skipped.
        if (folders ? !isFolder : !isFile)
            continue;
        const std::string name = it->path().filename().string();
        if (!folders && !HasDwgExtension(name))
            continue;
        if (!IsServableName(name)) {
            warnings.push_back("skipped " + it->path().string() + ": name not usable in an address");
            continue;
        }
        keyed.emplace_back(collator.sortKey(QString::fromStdString(name)), *it);
    }
    // Equal collation keys fall back to comparing file names, so the order does not depend on
    // directory iteration order.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.path().filename() < b.second.path().filename();
    });
    std::vector<fs::directory_entry> entries;
    for (auto& entry : keyed)
        entries.push_back(std::move(entry.second));
    return entries;
}

std::string FileStamp(const fs::path& file, std::uintmax_t size)
{
    std::error_code error;
    const auto time = fs::last_write_time(file, error);
    // Size and modification ticks are joined by a colon; an unreadable time gives 0, so a
    // 2048-byte file then stamps as "2048:0".
    return std::to_string(size) + ':' + std::to_string(error ? 0 : time.time_since_epoch().count());
}

}  // namespace

bool IsServableName(std::string_view name)
{
    // Beyond IsSafeName, rejects "%", "?" and "#", which carry meaning inside a URL.
    return IsSafeName(name) && name.find_first_of("%?#") == std::string_view::npos;
}

std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

LibraryIndex LibraryIndex::Load(const fs::path& librariesDir, std::vector<std::string>& warnings)
{
    LibraryIndex index;
    for (const auto& folder : ListSorted(librariesDir, true, warnings)) {
        const fs::path manifestPath = folder.path() / "library.ini";
        std::error_code missing;
        if (!fs::is_regular_file(manifestPath, missing)) {
            warnings.push_back("skipped " + folder.path().string() + ": no library.ini");
            continue;
        }
        const IniFile manifest = IniFile::load(QString::fromStdString(manifestPath.string()));
        const auto value = [&manifest](const char* key, const char* fallback = "") {
            return manifest.value(QStringLiteral("library"), QString::fromUtf8(key), QString::fromUtf8(fallback)).toStdString();
        };
        Library library;
        library.name = folder.path().filename().string();
        library.folder = folder.path();
        library.type = value("type");
        library.description = value("description");
        library.version = value("version", "1");
        const std::string order = value("order", "0");
        // A missing version defaults to "1" and a missing order to "0", so only an absent type or
        // a malformed or non-UTF-8 value rejects the library.
        if (library.type.empty() || !IsDecimal(library.version) || !IsDecimal(order) || !IsValidUtf8(library.type) ||
            !IsValidUtf8(library.description)) {
            warnings.push_back("skipped " + folder.path().string() + ": library.ini needs type, a decimal version and order");
            continue;
        }
        library.order = std::stol(order);
        std::error_code error;
        // The text gathers every input that should change the fingerprint, so an added, removed or
        // modified block or manifest changes it before hashing.
        library.fingerprint = library.version + '|' + FileStamp(manifestPath, fs::file_size(manifestPath, error));
        for (const auto& categoryFolder : ListSorted(folder.path(), true, warnings)) {
            Category category;
            category.name = categoryFolder.path().filename().string();
            for (const auto& file : ListSorted(categoryFolder.path(), false, warnings)) {
                // A block whose size cannot be read is left out of both the category and the
                // fingerprint.
                const std::uintmax_t size = file.file_size(error);
                if (error)
                    continue;
                category.blocks.push_back({file.path().filename().string(), size});
                library.fingerprint += '|' + category.name + '/' + category.blocks.back().fileName + '=' + FileStamp(file.path(), size);
            }
            // Empty categories are dropped, but a library with no categories is still kept.
            if (!category.blocks.empty())
                library.categories.push_back(std::move(category));
        }
        char hash[17];
        // The long text is replaced by the version, a dash and the hash in 16 zero-padded hex
        // digits; version "3" gives "3-" followed by 16 digits.
        std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(library.fingerprint));
        library.fingerprint = library.version + '-' + hash;
        index.libraries_.push_back(std::move(library));
    }
    // stable_sort keeps the collation order among libraries of equal order.
    std::stable_sort(index.libraries_.begin(), index.libraries_.end(),
                     [](const Library& a, const Library& b) { return a.order < b.order; });

    // Runs after sorting, so the indices in refs_ point at the libraries' final places; titles_,
    // pinyin_ and refs_ share one index per block.
    for (std::uint32_t l = 0; l < index.libraries_.size(); ++l) {
        const auto& categories = index.libraries_[l].categories;
        for (std::uint32_t c = 0; c < categories.size(); ++c) {
            const auto& blocks = categories[c].blocks;
            for (std::uint32_t b = 0; b < blocks.size(); ++b) {
                const std::string& name = blocks[b].fileName;
                // The title is the file name without its last four characters, the extension.
                const std::string_view title = std::string_view(name).substr(0, name.size() - 4);
                index.titles_.push_back(AsciiLower(title));
                index.pinyin_.push_back(PinyinSignature(title));
                index.refs_.push_back({l, c, b});
            }
        }
    }
    return index;
}

// Linear, exact and case-sensitive; returns the first library of that name, or null.
const Library* LibraryIndex::find(std::string_view name) const
{
    for (const auto& library : libraries_) {
        if (library.name == name)
            return &library;
    }
    return nullptr;
}

std::vector<SearchHit> LibraryIndex::search(std::string_view text, std::size_t limit) const
{
    std::vector<SearchHit> hits;
    // An empty query returns no hits rather than every block.
    if (text.empty())
        return hits;
    const std::string needle = AsciiLower(text);
    const PinyinQuery pinyin(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    const auto add = [&](std::size_t i) {
        const TitleRef& ref = refs_[i];
        const Library& library = libraries_[ref.library];
        const Category& category = library.categories[ref.category];
        // Hits point into libraries_, so they stay valid only while this index is alive and
        // unchanged.
        hits.push_back({&library, &category, &category.blocks[ref.block]});
    };
    // Substring hits come first, in catalogue order; AsciiLower leaves non-ASCII bytes alone, so
    // those must match exactly.
    for (std::size_t i = 0; i < titles_.size() && hits.size() < limit; ++i) {
        if (titles_[i].find(needle) != std::string::npos)
            add(i);
    }
    for (std::size_t i = 0; !pinyin.isEmpty() && i < titles_.size() && hits.size() < limit; ++i) {
        // The substring test excludes titles already taken in the first pass, so no block is
        // listed twice; both passes stop once limit hits are gathered.
        if (titles_[i].find(needle) == std::string::npos && pinyin.matches(titles_[i], pinyin_[i]))
            add(i);
    }
    return hits;
}

}  // namespace blockdock::server
