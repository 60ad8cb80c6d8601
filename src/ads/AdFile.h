#pragma once
// The ad folder of the library root: "ad.xml" and one PNG picture per ad, named by its key.

#include "AdRecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace blockdock {

QString AdFolder(const QString& libraryRoot);
// The picture of the ad keyed key; none when the key is not a safe file name, so that no name
// from the server leads outside the folder.
std::optional<QString> AdPicturePath(const QString& folder, const QString& key);

// Every ad of "ad.xml" with its stored picture. A missing or broken file gives no ads; a
// missing or broken picture leaves that ad without one.
AdMap ReadAdFile(const QString& folder);

// "ad.xml" as it is stored: the ads that are on, in map order.
QByteArray AdFileBytes(const AdMap& ads);
// Creates the folder when missing and replaces "ad.xml" whole.
bool WriteAdFile(const QString& folder, const AdMap& ads);

} // namespace blockdock
