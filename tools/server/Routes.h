#pragma once

#include "ServerState.h"

#include <httplib.h>

namespace blockdock::server {

// The two requests that carry a file; their bodies may be large.
inline constexpr const char* kCollectPath = "/gallery/dwg_collectu";
inline constexpr const char* kPackageUploadPath = "/gallery/lfupload";

// Catalogue, packages, search, block files, ads and ad pictures.
void AddLibraryRoutes(httplib::Server& server, ServerState& state);
// Favourites folders and blocks, and the favourite block files.
void AddFavouritesRoutes(httplib::Server& server, ServerState& state);
// Migration of legacy favourites, and sharing.
void AddMigrationRoutes(httplib::Server& server, ServerState& state);

}  // namespace blockdock::server
