#pragma once

#include "ServerState.h"

#include <httplib.h>

namespace blockdock::server {

// Catalogue, packages, search, block files, ads and ad pictures.
void AddLibraryRoutes(httplib::Server& server, ServerState& state);
// Favourites folders and blocks, and the favourite block files.
void AddFavouritesRoutes(httplib::Server& server, ServerState& state);
// Migration of legacy favourites, and sharing.
void AddMigrationRoutes(httplib::Server& server, ServerState& state);

}  // namespace blockdock::server
