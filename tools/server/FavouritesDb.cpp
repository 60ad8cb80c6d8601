/*
 * Keeps each user's favourite blocks in an SQLite file: users keyed by access token, their named
 * folders, the blocks in each folder, and a log of shares. Open must succeed first; it creates the
 * tables and hands back the only object that owns the connection. Every public method takes lock_
 * for its whole run, and multi-step changes run inside a Transaction that rolls back on any early
 * return. Methods that remove block rows report the file keys they freed only after the change has
 * committed, so the caller can drop those stored files without touching keys still in use.
 */
#include "FavouritesDb.h"

#include <sqlite3.h>


namespace blockdock::server {
namespace {

// One prepared statement; binds by position, steps, and finalises on scope exit.
class Statement {
public:
    // If prepare fails, stmt_ stays null; row() then returns false and run() returns SQLITE_ERROR
    // instead of stepping a null handle.
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    // sqlite3_finalize accepts a null handle, so a statement that failed to prepare is also safe
    // to destroy.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Each bind takes the next placeholder, so binds must be chained in the order the ? marks
    // appear in the SQL.
    Statement& bind(long long value)
    {
        sqlite3_bind_int64(stmt_, ++index_, value);
        return *this;
    }
    Statement& bind(std::string_view text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed characters need not outlive
        // the call.
        sqlite3_bind_text(stmt_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }

    // True while a row is available.
    bool row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    // Runs a statement that returns no rows; the SQLite result code.
    int run() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }

    long long integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column)
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // Uses the byte count rather than stopping at a terminator, and turns an SQL NULL into an
        // empty string.
        return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int index_ = 0;
};

bool Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// BEGIN IMMEDIATE on construction; ROLLBACK unless commit() succeeded.
class Transaction {
public:
    // open_ records whether BEGIN succeeded. If it failed, commit() returns false and the
    // destructor issues no ROLLBACK.
    explicit Transaction(sqlite3* db) : db_(db), open_(Exec(db, "BEGIN IMMEDIATE")) {}
    ~Transaction()
    {
        if (open_)
            Exec(db_, "ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    [[nodiscard]] bool commit()
    {
        // On a failed COMMIT open_ stays true, so the destructor still rolls back.
        if (!open_ || !Exec(db_, "COMMIT"))
            return false;
        open_ = false;
        return true;
    }

private:
    sqlite3* db_;
    bool open_;
};

constexpr const char* kSchema = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY,
    token TEXT NOT NULL UNIQUE,
    active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS folders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    name TEXT NOT NULL,
    UNIQUE (user_id, name)
);
CREATE TABLE IF NOT EXISTS blocks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    folder_id INTEGER NOT NULL REFERENCES folders(id) ON DELETE CASCADE,
    filename TEXT NOT NULL,
    file_key TEXT NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    info TEXT NOT NULL,
    UNIQUE (folder_id, filename)
);
CREATE TABLE IF NOT EXISTS shares (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    shared_at TEXT NOT NULL
);
)sql";

// The user's block of that id in that folder, if both are the user's.
std::optional<BlockRow> OwnedBlock(sqlite3* db, long long user, long long folderId, long long blockId)
{
    // The join also requires the folder to be the user's. An id that exists in another folder, or
    // in another user's folder, yields no row.
    Statement query(db,
                    "SELECT b.id, b.folder_id, b.filename, b.file_key, b.size, b.info FROM blocks b "
                    "JOIN folders f ON f.id = b.folder_id WHERE b.id = ? AND b.folder_id = ? AND f.user_id = ?");
    query.bind(blockId).bind(folderId).bind(user);
    if (!query.row())
        return std::nullopt;
    return BlockRow{query.integer(0), query.integer(1), query.text(2), query.text(3), query.integer(4), query.text(5)};
}

bool OwnsFolder(sqlite3* db, long long user, long long folderId)
{
    Statement query(db, "SELECT 1 FROM folders WHERE id = ? AND user_id = ?");
    query.bind(folderId).bind(user);
    return query.row();
}

// The block of that file name in the folder, if any.
std::optional<BlockRow> BlockNamed(sqlite3* db, long long folderId, const std::string& fileName)
{
    Statement query(db, "SELECT id, folder_id, filename, file_key, size, info FROM blocks WHERE folder_id = ? AND filename = ?");
    query.bind(folderId).bind(fileName);
    if (!query.row())
        return std::nullopt;
    return BlockRow{query.integer(0), query.integer(1), query.text(2), query.text(3), query.integer(4), query.text(5)};
}

bool DeleteBlockRow(sqlite3* db, long long blockId)
{
    Statement remove(db, "DELETE FROM blocks WHERE id = ?");
    remove.bind(blockId);
    // Deleting an id with no row still returns SQLITE_DONE, so callers confirm ownership first.
    return remove.run() == SQLITE_DONE;
}

bool InsertBlock(sqlite3* db, long long folderId, const NewBlock& block)
{
    Statement insert(db, "INSERT INTO blocks (folder_id, filename, file_key, size, info) VALUES (?, ?, ?, ?, ?)");
    insert.bind(folderId).bind(block.fileName).bind(block.fileKey).bind(block.size).bind(block.info);
    return insert.run() == SQLITE_DONE;
}

}  // namespace

std::unique_ptr<FavouritesDb> FavouritesDb::Open(const std::filesystem::path& file, std::string& error)
{
    sqlite3* db = nullptr;
    // NOMUTEX leaves the connection unserialised by SQLite, which is why every method holds lock_.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        // The open can fail yet still return a handle that must be closed; sqlite3_close also
        // accepts null.
        sqlite3_close(db);
        return nullptr;
    }
    // For up to five seconds, waits for locks held by other connections to the same file instead
    // of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    if (!Exec(db, "PRAGMA journal_mode = WAL") || !Exec(db, kSchema)) {
        error = "cannot prepare " + file.string() + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<FavouritesDb>(new FavouritesDb(db));
}

FavouritesDb::~FavouritesDb()
{
    // Every Statement is local to a method and finalised before that method returns, so no
    // statement holds the connection here.
    sqlite3_close(db_);
}

bool FavouritesDb::setUsers(const std::vector<UserAccount>& users, std::string& error)
{
    std::lock_guard guard(lock_);
    Transaction transaction(db_);
    // Park every token first, so two users may swap tokens between runs.
    if (!Exec(db_, "UPDATE users SET active = 0, token = '-' || id")) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    for (const auto& user : users) {
        Statement upsert(db_,
                         "INSERT INTO users (id, token, active) VALUES (?, ?, 1) "
                         "ON CONFLICT (id) DO UPDATE SET token = excluded.token, active = 1");
        upsert.bind(user.id).bind(user.token);
        if (upsert.run() != SQLITE_DONE) {
            error = "user " + std::to_string(user.id) + ": " + sqlite3_errmsg(db_);
            // Returning here rolls back the parking too, so a failed call leaves all tokens as
            // they were.
            return false;
        }
    }
    if (!transaction.commit()) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::optional<long long> FavouritesDb::userByToken(std::string_view token)
{
    // An empty token is rejected before taking the lock or querying.
    if (token.empty())
        return std::nullopt;
    std::lock_guard guard(lock_);
    Statement query(db_, "SELECT id FROM users WHERE token = ? AND active = 1");
    query.bind(token);
    if (!query.row())
        return std::nullopt;
    return query.integer(0);
}

std::vector<FolderRow> FavouritesDb::folders(long long user)
{
    std::lock_guard guard(lock_);
    std::vector<FolderRow> rows;
    Statement query(db_, "SELECT id, name FROM folders WHERE user_id = ? ORDER BY id");
    query.bind(user);
    while (query.row())
        rows.push_back({query.integer(0), query.text(1)});
    return rows;
}

std::optional<long long> FavouritesDb::ensureFolder(long long user, const std::string& name)
{
    std::lock_guard guard(lock_);
    // DO NOTHING lets an existing folder of that name pass, so the SELECT below returns either the
    // new id or the old one.
    Statement insert(db_, "INSERT INTO folders (user_id, name) VALUES (?, ?) ON CONFLICT (user_id, name) DO NOTHING");
    insert.bind(user).bind(name);
    if (insert.run() != SQLITE_DONE)
        return std::nullopt;
    Statement query(db_, "SELECT id FROM folders WHERE user_id = ? AND name = ?");
    query.bind(user).bind(name);
    if (!query.row())
        return std::nullopt;
    return query.integer(0);
}

DbResult FavouritesDb::createFolder(long long user, const std::string& name)
{
    std::lock_guard guard(lock_);
    Statement insert(db_, "INSERT INTO folders (user_id, name) VALUES (?, ?)");
    insert.bind(user).bind(name);
    const int result = insert.run();
    // The UNIQUE (user_id, name) pair turns a duplicate name for the same user into Exists.
    if (result == SQLITE_CONSTRAINT)
        return DbResult::Exists;
    return result == SQLITE_DONE ? DbResult::Ok : DbResult::Failed;
}

DbResult FavouritesDb::renameFolder(long long user, long long folderId, const std::string& name)
{
    std::lock_guard guard(lock_);
    // Checked first because an UPDATE matching no row still ends with SQLITE_DONE, which would
    // otherwise read as Ok.
    if (!OwnsFolder(db_, user, folderId))
        return DbResult::NotFound;
    Statement update(db_, "UPDATE folders SET name = ? WHERE id = ? AND user_id = ?");
    update.bind(name).bind(folderId).bind(user);
    const int result = update.run();
    if (result == SQLITE_CONSTRAINT)
        return DbResult::Exists;
    return result == SQLITE_DONE ? DbResult::Ok : DbResult::Failed;
}

DbResult FavouritesDb::deleteFolder(long long user, long long folderId, std::vector<std::string>& freedKeys)
{
    std::lock_guard guard(lock_);
    Transaction transaction(db_);
    if (!OwnsFolder(db_, user, folderId))
        return DbResult::NotFound;
    std::vector<std::string> keys;
    // Keys are read before the delete, since the cascade removes these block rows with the folder.
    Statement query(db_, "SELECT file_key FROM blocks WHERE folder_id = ?");
    query.bind(folderId);
    while (query.row())
        keys.push_back(query.text(0));
    Statement remove(db_, "DELETE FROM folders WHERE id = ? AND user_id = ?");
    remove.bind(folderId).bind(user);
    if (remove.run() != SQLITE_DONE || !transaction.commit())
        return DbResult::Failed;
    // Appends to freedKeys rather than replacing its contents, and only after the commit.
    freedKeys.insert(freedKeys.end(), keys.begin(), keys.end());
    return DbResult::Ok;
}

std::optional<std::vector<BlockRow>> FavouritesDb::blocks(long long user, long long folderId)
{
    std::lock_guard guard(lock_);
    // nullopt means the folder is not the user's, while an owned but empty folder gives an empty
    // vector.
    if (!OwnsFolder(db_, user, folderId))
        return std::nullopt;
    std::vector<BlockRow> rows;
    Statement query(db_, "SELECT id, folder_id, filename, file_key, size, info FROM blocks WHERE folder_id = ? ORDER BY id");
    query.bind(folderId);
    while (query.row())
        rows.push_back({query.integer(0), query.integer(1), query.text(2), query.text(3), query.integer(4), query.text(5)});
    return rows;
}

std::optional<BlockRow> FavouritesDb::blockByKey(std::string_view fileKey)
{
    std::lock_guard guard(lock_);
    // No ownership check; file_key is UNIQUE, so at most one row matches.
    Statement query(db_, "SELECT id, folder_id, filename, file_key, size, info FROM blocks WHERE file_key = ?");
    query.bind(fileKey);
    if (!query.row())
        return std::nullopt;
    return BlockRow{query.integer(0), query.integer(1), query.text(2), query.text(3), query.integer(4), query.text(5)};
}

DbResult FavouritesDb::addBlock(long long user, long long folderId, const NewBlock& block, bool replace, std::string& freedKey)
{
    std::lock_guard guard(lock_);
    Transaction transaction(db_);
    if (!OwnsFolder(db_, user, folderId))
        return DbResult::NotFound;
    const auto existing = BlockNamed(db_, folderId, block.fileName);
    if (existing && !replace)
        return DbResult::Exists;
    // The old row must go before the insert, or UNIQUE (folder_id, filename) would reject the new
    // one. Both steps share the transaction, so a failed insert restores it.
    if (existing && !DeleteBlockRow(db_, existing->id))
        return DbResult::Failed;
    if (!InsertBlock(db_, folderId, block) || !transaction.commit())
        return DbResult::Failed;
    // freedKey is written only when a block was replaced; otherwise it is left untouched.
    if (existing)
        freedKey = existing->fileKey;
    return DbResult::Ok;
}

DbResult FavouritesDb::deleteBlock(long long user, long long folderId, long long blockId, std::string& freedKey)
{
    std::lock_guard guard(lock_);
    // Runs without a Transaction because the ownership read and the single DELETE both happen
    // under lock_.
    const auto block = OwnedBlock(db_, user, folderId, blockId);
    if (!block)
        return DbResult::NotFound;
    if (!DeleteBlockRow(db_, blockId))
        return DbResult::Failed;
    freedKey = block->fileKey;
    return DbResult::Ok;
}

DbResult FavouritesDb::renameBlock(long long user, long long folderId, long long blockId, const std::string& name,
                                   BlockRow& renamed)
{
    std::lock_guard guard(lock_);
    auto block = OwnedBlock(db_, user, folderId, blockId);
    if (!block)
        return DbResult::NotFound;
    Statement update(db_, "UPDATE blocks SET filename = ? WHERE id = ?");
    update.bind(name).bind(blockId);
    const int result = update.run();
    // Exists when another block in the same folder already has that file name.
    if (result == SQLITE_CONSTRAINT)
        return DbResult::Exists;
    if (result != SQLITE_DONE)
        return DbResult::Failed;
    // The caller receives the row as read before the update, with only the new name changed.
    block->fileName = name;
    renamed = *block;
    return DbResult::Ok;
}

DbResult FavouritesDb::moveBlock(long long user, long long fromFolder, long long toFolder, long long blockId, bool force,
                                 std::string& freedKey)
{
    std::lock_guard guard(lock_);
    Transaction transaction(db_);
    const auto block = OwnedBlock(db_, user, fromFolder, blockId);
    if (!block || !OwnsFolder(db_, user, toFolder))
        return DbResult::NotFound;
    // Moving into the same folder changes nothing; the transaction rolls back with nothing done
    // and freedKey is untouched.
    if (fromFolder == toFolder)
        return DbResult::Ok;
    const auto clash = BlockNamed(db_, toFolder, block->fileName);
    if (clash && !force)
        return DbResult::Exists;
    // With force, the block already named so in the target folder is removed first, and its key is
    // reported after commit.
    if (clash && !DeleteBlockRow(db_, clash->id))
        return DbResult::Failed;
    Statement update(db_, "UPDATE blocks SET folder_id = ? WHERE id = ?");
    update.bind(toFolder).bind(blockId);
    if (update.run() != SQLITE_DONE || !transaction.commit())
        return DbResult::Failed;
    if (clash)
        freedKey = clash->fileKey;
    return DbResult::Ok;
}

DbResult FavouritesDb::replaceAll(long long user, const std::vector<ImportedFolder>& folders, std::vector<std::string>& freedKeys)
{
    std::lock_guard guard(lock_);
    Transaction transaction(db_);
    std::vector<std::string> keys;
    Statement query(db_, "SELECT b.file_key FROM blocks b JOIN folders f ON f.id = b.folder_id WHERE f.user_id = ?");
    query.bind(user);
    while (query.row())
        keys.push_back(query.text(0));
    // Deleting the user's folders cascades to all their blocks, whose keys were gathered just
    // above.
    Statement remove(db_, "DELETE FROM folders WHERE user_id = ?");
    remove.bind(user);
    if (remove.run() != SQLITE_DONE)
        return DbResult::Failed;
    for (const auto& folder : folders) {
        Statement insert(db_, "INSERT INTO folders (user_id, name) VALUES (?, ?)");
        insert.bind(user).bind(folder.name);
        // A repeated folder name in the import fails here on the UNIQUE pair, and the whole
        // replacement rolls back, keeping the old folders.
        if (insert.run() != SQLITE_DONE)
            return DbResult::Failed;
        // The id of the folder just inserted, used as folder_id for its blocks.
        const long long folderId = sqlite3_last_insert_rowid(db_);
        for (const auto& block : folder.blocks) {
            if (!InsertBlock(db_, folderId, block))
                return DbResult::Failed;
        }
    }
    if (!transaction.commit())
        return DbResult::Failed;
    freedKeys.insert(freedKeys.end(), keys.begin(), keys.end());
    return DbResult::Ok;
}

void FavouritesDb::recordShare(long long user, const std::string& time)
{
    std::lock_guard guard(lock_);
    Statement insert(db_, "INSERT INTO shares (user_id, shared_at) VALUES (?, ?)");
    insert.bind(user).bind(time);
    // The step's result is ignored, so a failed insert is not reported.
    insert.run();
}

long long FavouritesDb::shareCount(long long user)
{
    std::lock_guard guard(lock_);
    Statement query(db_, "SELECT COUNT(*) FROM shares WHERE user_id = ?");
    query.bind(user);
    // COUNT(*) always returns one row, so the 0 is reached only when the statement could not be
    // prepared or stepped.
    return query.row() ? query.integer(0) : 0;
}

}  // namespace blockdock::server
