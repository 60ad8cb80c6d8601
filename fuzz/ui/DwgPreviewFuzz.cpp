// The preview reader: bytes as a DWG file, damaged anywhere.
#include "thumbnails/DwgPreview.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer file;
    file.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    file.open(QIODevice::ReadOnly);
    const QImage picture = blockdock::ReadDwgPreview(file);
    // Whatever decodes is a bounded picture.
    if (!picture.isNull() && (picture.width() > blockdock::kMaxPreviewSide || picture.height() > blockdock::kMaxPreviewSide))
        std::abort();
    return 0;
}
