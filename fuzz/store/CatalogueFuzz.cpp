// The catalogue reader and store as a round trip: bytes as a reply or a stored
// "NewAllGalleryType.xml", in any encoding, are parsed and stored, then read back from the stored
// file; the catalogue read back must be the one parsed.
#include "LibraryCatalogue.h"
#include "XmlText.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTemporaryDir libraryRoot;
    const QString text = blockdock::DecodeXmlBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QFile::remove(blockdock::CatalogueFilePath(libraryRoot.path()));

    blockdock::LibraryCatalogue parsed;
    blockdock::ParseCatalogue(parsed, text, libraryRoot.path());
    for (const auto& [key, records] : parsed) {
        if (key.size() < 4 || key[3] != u'_')
            std::abort();
    }
    blockdock::LibraryCatalogue reloaded;
    blockdock::ParseCatalogue(reloaded, QString(), libraryRoot.path());
    if (reloaded != parsed)
        std::abort();
    return 0;
}
