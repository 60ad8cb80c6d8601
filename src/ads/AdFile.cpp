/*
 * Stores the ad map as "ad.xml" plus one PNG per key in the ad folder. ReadAdFile parses the file
 * with the ad-reply reader and loads each picture; AdFileBytes writes the ads that are on back as
 * UTF-8 with a byte-order mark, which WriteAdFile stores whole after making the folder.
 */
#include "AdFile.h"

#include "AdPicture.h"
#include "AtomicFile.h"
#include "FileOps.h"
#include "LibraryReplies.h"
#include "SafeName.h"
#include "XmlText.h"

#include <QFile>

namespace blockdock {
namespace {

// The four entities, and character references for the control characters that XML would
// otherwise refuse or fold into spaces.
QString Escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default:
            // Code units below 0x20 become decimal references, so a tab is written as "&#9;".
            if (c.unicode() < 0x20)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

} // namespace

QString AdFolder(const QString& libraryRoot)
{
    return libraryRoot + QStringLiteral("/ad");
}

std::optional<QString> AdPicturePath(const QString& folder, const QString& key)
{
    if (!IsSafePathComponent(key))
        return std::nullopt;
    // Folder "/lib/ad" and key "maths" give "/lib/ad/maths.png".
    return folder + u'/' + key + QStringLiteral(".png");
}

AdMap ReadAdFile(const QString& folder)
{
    AdMap ads;
    QFile file(folder + QStringLiteral("/ad.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return ads;
    const std::optional<std::vector<AdItem>> items = ReadAdsReply(DecodeXmlBytes(file.readAll()));
    if (!items)
        return ads;
    for (const AdItem& item : *items) {
        const std::optional<QString> picture = AdPicturePath(folder, item.library);
        // A repeated key overwrites the earlier entry; the item's shown flag becomes on, and a key
        // that is not a safe name gets a null picture.
        ads[item.library] = {item.name, item.url, item.target, item.ver, picture ? LoadAdPicture(*picture) : QImage(), item.shown};
    }
    return ads;
}

QByteArray AdFileBytes(const AdMap& ads)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<root>\r");
    for (const auto& [key, ad] : ads) {
        // Ads that are off are dropped, so after a save and a reload they are no longer in the
        // map.
        if (!ad.on)
            continue;
        // The key is the element's text, and each line ends with a bare carriage return.
        text += QStringLiteral("<item on=\"1\" name=\"%1\" url=\"%2\" target=\"%3\" ver=\"%4\" >%5</item>\r")
                    .arg(Escaped(ad.name), Escaped(ad.url), Escaped(ad.target), QString::number(ad.ver), Escaped(key));
    }
    text += QStringLiteral("</root>\r");
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool WriteAdFile(const QString& folder, const AdMap& ads)
{
    // If the folder cannot be made, nothing is written.
    return MakeDirs(folder) && WriteFileAtomically(folder + QStringLiteral("/ad.xml"), AdFileBytes(ads));
}

} // namespace blockdock
