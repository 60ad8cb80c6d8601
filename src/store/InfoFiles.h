#pragma once
// The two small INI files of the library root: "version.ini" (the installed version of each
// library) and "NewInfo.ini" (whether the old local favourites were dealt with).

#include <QString>

namespace blockdock {

QString VersionIniPath();
QString NewInfoIniPath();

// The version recorded at install time; a library without one counts as version 0.
int InstalledLibraryVersion(const QString& library);
bool SetInstalledLibraryVersion(const QString& library, const QString& version);

// True once the favourites kept in the old local layout were migrated or the offer declined:
// any value but "0".
bool OldFavouritesHandled();
bool SetOldFavouritesHandled();

} // namespace blockdock
