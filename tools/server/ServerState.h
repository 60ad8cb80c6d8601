#pragma once

#include "AdList.h"
#include "BlockStore.h"
#include "ConcurrencyLimit.h"
#include "FavouritesDb.h"
#include "LibraryIndex.h"
#include "MigrationTracker.h"
#include "PackageBuilder.h"
#include "ServerOptions.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace blockdock::server {

// Everything the request handlers share. Filled once before the server listens; afterwards
// only the database, the block store, the migration tracker and the migrations' places
// change, each safe to use from several request threads.
struct ServerState {
    ServerOptions options;
    std::string base;  // start of download addresses, without a trailing "/"
    LibraryIndex index;
    PackageCache packages{std::filesystem::path()};
    std::vector<Ad> ads;
    std::filesystem::path adsDir;
    std::filesystem::path tmpDir;
    std::unique_ptr<FavouritesDb> db;
    BlockStore store{std::filesystem::path()};
    std::unique_ptr<MigrationTracker> migration;
    // Packages received and unpacked at the same moment; each may unpack to 512 MB on disk.
    ConcurrencyLimit migrations{2};
};

}  // namespace blockdock::server
