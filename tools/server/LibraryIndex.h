#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace blockdock::server {

struct BlockFile {
    std::string fileName;  // "沙发.dwg"
    std::uintmax_t size = 0;
};

struct Category {
    std::string name;  // folder name, for example "01..Sofas"
    std::vector<BlockFile> blocks;
};

// One library: a folder of category folders plus its manifest "library.ini".
struct Library {
    std::string name;
    std::string type;
    std::string description;
    std::string version;  // decimal integer text
    long order = 0;
    std::filesystem::path folder;
    std::vector<Category> categories;
    std::string fingerprint;  // changes whenever a packed file or the manifest changes
};

struct SearchHit {
    const Library* library;
    const Category* category;
    const BlockFile* block;
};

// Every library below DATA/libraries, scanned once at start. Read-only afterwards, so it is
// safe to share between request threads.
class LibraryIndex {
public:
    // Scans `librariesDir`. Folders and files whose names cannot travel in a download address
    // are left out and reported in `warnings`.
    [[nodiscard]] static LibraryIndex Load(const std::filesystem::path& librariesDir, std::vector<std::string>& warnings);

    // Libraries in catalogue order: manifest "order", then name.
    [[nodiscard]] const std::vector<Library>& libraries() const { return libraries_; }
    [[nodiscard]] const Library* find(std::string_view name) const;
    [[nodiscard]] std::size_t blockCount() const { return titles_.size(); }

    // Blocks whose title (file name without ".dwg") contains `text`, ASCII letters compared
    // without case, in catalogue order; then the other blocks whose title `text` spells as pinyin
    // (PinyinQuery), in catalogue order. At most `limit` hits. Empty text finds nothing.
    [[nodiscard]] std::vector<SearchHit> search(std::string_view text, std::size_t limit) const;

private:
    struct TitleRef {
        std::uint32_t library;
        std::uint32_t category;
        std::uint32_t block;
    };

    std::vector<Library> libraries_;
    std::vector<std::string> titles_;  // lower-cased titles, parallel to refs_
    std::vector<std::uint64_t> pinyin_;  // PinyinSignature of each title, parallel to refs_
    std::vector<TitleRef> refs_;
};

// True when a library, category or block name can be served under a download address:
// a safe path component without "%", "?" or "#", which some HTTP stacks would misread.
[[nodiscard]] bool IsServableName(std::string_view name);

// ASCII letters lower-cased, every other byte unchanged (UTF-8 stays intact).
[[nodiscard]] std::string AsciiLower(std::string_view text);

}  // namespace blockdock::server
