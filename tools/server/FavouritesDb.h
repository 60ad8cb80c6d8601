#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace blockdock::server {

struct UserAccount {
    long long id = 0;
    std::string token;
};

struct FolderRow {
    long long id = 0;
    std::string name;
};

struct BlockRow {
    long long id = 0;
    long long folderId = 0;
    std::string fileName;
    std::string fileKey;  // name of the stored file in DATA/store
    long long size = 0;
    std::string info;
};

struct NewBlock {
    std::string fileName;
    std::string fileKey;
    long long size = 0;
    std::string info;
};

struct ImportedFolder {
    std::string name;
    std::vector<NewBlock> blocks;
};

enum class DbResult { Ok, Exists, NotFound, Failed };

// Users, favourites folders and favourite blocks in one SQLite file. Every statement is
// parameterised, and every query about folders or blocks is limited to the asking user's
// rows, so one user can neither see nor change another's. One connection, one lock: the
// requests are short, and serialising them keeps every change atomic.
class FavouritesDb {
public:
    [[nodiscard]] static std::unique_ptr<FavouritesDb> Open(const std::filesystem::path& file, std::string& error);
    ~FavouritesDb();
    FavouritesDb(const FavouritesDb&) = delete;
    FavouritesDb& operator=(const FavouritesDb&) = delete;

    // Makes exactly these users able to sign in; users no longer listed keep their data but
    // their tokens stop working.
    [[nodiscard]] bool setUsers(const std::vector<UserAccount>& users, std::string& error);
    [[nodiscard]] std::optional<long long> userByToken(std::string_view token);

    [[nodiscard]] std::vector<FolderRow> folders(long long user);
    // The id of the user's folder of that name, made when missing.
    [[nodiscard]] std::optional<long long> ensureFolder(long long user, const std::string& name);
    DbResult createFolder(long long user, const std::string& name);
    DbResult renameFolder(long long user, long long folderId, const std::string& name);
    DbResult deleteFolder(long long user, long long folderId, std::vector<std::string>& freedKeys);

    // Empty when the folder is not the user's.
    [[nodiscard]] std::optional<std::vector<BlockRow>> blocks(long long user, long long folderId);
    [[nodiscard]] std::optional<BlockRow> blockByKey(std::string_view fileKey);
    // Exists: a block of that name is in the folder and `replace` is false.
    DbResult addBlock(long long user, long long folderId, const NewBlock& block, bool replace, std::string& freedKey);
    DbResult deleteBlock(long long user, long long folderId, long long blockId, std::string& freedKey);
    // Exists: another block of the folder has the new name.
    DbResult renameBlock(long long user, long long folderId, long long blockId, const std::string& name, BlockRow& renamed);
    // Exists: the target folder has a block of that name and `force` is false.
    DbResult moveBlock(long long user, long long fromFolder, long long toFolder, long long blockId, bool force,
                       std::string& freedKey);

    // Replaces all of the user's favourites by `folders` in one transaction.
    DbResult replaceAll(long long user, const std::vector<ImportedFolder>& folders, std::vector<std::string>& freedKeys);

    void recordShare(long long user, const std::string& time);
    [[nodiscard]] long long shareCount(long long user);

private:
    explicit FavouritesDb(sqlite3* db) : db_(db) {}

    sqlite3* db_;
    std::mutex lock_;
};

}  // namespace blockdock::server
