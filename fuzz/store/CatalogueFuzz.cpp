// The catalogue reader: bytes as a stored "NewAllGalleryType.xml" or a reply, in any encoding.
#include "LibraryCatalogue.h"
#include "XmlText.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = blockdock::DecodeXmlBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    blockdock::LibraryCatalogue catalogue;
    // A library root that does not exist: the reply is encoded for storing, but nothing is written.
    blockdock::ParseCatalogue(catalogue, text, QStringLiteral("/nonexistent/blockdock-fuzz/Tessellary"));
    for (const auto& [key, records] : catalogue) {
        if (key.size() < 4 || key[3] != u'_')
            std::abort();
    }
    return 0;
}
