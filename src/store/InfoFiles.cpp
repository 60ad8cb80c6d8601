/*
 * Reads and writes single keys of the library root's "version.ini" and "NewInfo.ini" through
 * ReadIniValue and WriteIniValue. Each file's path is built from GetLibraryRoot on every call.
 */
#include "InfoFiles.h"

#include "DataRoot.h"
#include "Decimal.h"
#include "IniFile.h"

namespace blockdock {
namespace {

const QString kVersionSection = QStringLiteral("version");
const QString kOldCollectSection = QStringLiteral("OldCollect");
const QString kTipKey = QStringLiteral("TIP");
constexpr int kVersionBuffer = 25;
constexpr int kTipBuffer = 8;

} // namespace

QString VersionIniPath()
{
    return GetLibraryRoot() + QStringLiteral("/version.ini");
}

QString NewInfoIniPath()
{
    return GetLibraryRoot() + QStringLiteral("/NewInfo.ini");
}

int InstalledLibraryVersion(const QString& library)
{
    // A missing key reads as "0", which DecimalToInt turns into 0.
    return DecimalToInt(ReadIniValue(VersionIniPath(), kVersionSection, library, QStringLiteral("0"), kVersionBuffer));
}

bool SetInstalledLibraryVersion(const QString& library, const QString& version)
{
    return WriteIniValue(VersionIniPath(), kVersionSection, library, version);
}

bool OldFavouritesHandled()
{
    // Until SetOldFavouritesHandled writes "1", the missing key reads as "0", so this stays false.
    return ReadIniValue(NewInfoIniPath(), kOldCollectSection, kTipKey, QStringLiteral("0"), kTipBuffer) != u"0";
}

bool SetOldFavouritesHandled()
{
    return WriteIniValue(NewInfoIniPath(), kOldCollectSection, kTipKey, QStringLiteral("1"));
}

} // namespace blockdock
