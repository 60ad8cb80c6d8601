#pragma once
// The one-time move of the old local favourites ("我的收藏" in the library root) into the user's
// cloud account: announced, packed into "<userId>.zip" under the temporary folder name
// "<userId>" and uploaded, or, when the folder cannot be moved or packed, uploaded block by
// block. The old folder is only ever renamed to the temporary name and back, never changed. The
// upload runs on a worker of its own and touches only the disk, the network and its own copies.

#include <QHash>
#include <QString>

#include <functional>

namespace blockdock {

inline const QString kLegacyFavouritesName = QStringLiteral("我的收藏");

QString LegacyFavouritesPath(const QString& libraryRoot);

struct LegacyUploadJob {
    QString libraryRoot;
    int userId = 0;
    QString usertoken;
    // Waits between two answers "still processing" of the server.
    std::function<void(int ms)> wait;
};

// True when the server took the old favourites (the panel then reports code 6), false when the
// sync failed (code 7).
bool SyncLegacyFavourites(const LegacyUploadJob& job);

// Uploads every ".dwg" file below folder, never replacing, into the cloud folder of the name of
// the folder that holds it; false at the first refused or failed upload.
bool UploadLegacyBlocks(const QString& folder, const QHash<QString, QString>& folderIds, const QString& usertoken);

// At start: an old favourites folder that a run left under its temporary name, because it ended
// while packing it, gets its name back.
void RestoreLegacyFavourites(const QString& libraryRoot);

} // namespace blockdock
