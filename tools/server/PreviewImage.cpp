/*
 * Maps pictures onto the fixed 256-colour preview palette and encodes them: Indexed does the
 * palette conversion, Bmp8 writes header, colour table and padded rows by hand, and Png8 lets Qt
 * write a palette PNG.
 */
#include "PreviewImage.h"

#include <QBuffer>

#include <cstdint>

namespace blockdock::server {
namespace {

void AppendLe(std::string& out, std::uint32_t value, int bytes)
{
    // Least significant byte first: 40 written as 4 bytes gives 28 00 00 00.
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

QImage Indexed(const QImage& picture)
{
    // Converting to RGB32 first gives the palette conversion one known input format.
    return picture.convertToFormat(QImage::Format_RGB32)
        .convertToFormat(QImage::Format_Indexed8, PreviewPalette(), Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace

QList<QRgb> PreviewPalette()
{
    QList<QRgb> palette;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b)
                palette.append(qRgb(r * 51, g * 51, b * 51));
        }
    }
    for (int i = 0; i < 40; ++i) {
        // 6, 12, up to 240: 40 greys, which fill the palette to 256 entries.
        const int level = 6 + i * 6;  // greys between the cube's steps
        palette.append(qRgb(level, level, level));
    }
    return palette;
}

std::string Bmp8(const QImage& picture)
{
    const QImage image = Indexed(picture);
    const auto width = static_cast<std::uint32_t>(image.width());
    const auto height = static_cast<std::uint32_t>(image.height());
    // Rows are padded to a multiple of four bytes: width 10 gives a stride of 12.
    const std::uint32_t stride = (width + 3) & ~3u;
    std::string out;
    AppendLe(out, 40, 4);
    AppendLe(out, width, 4);
    AppendLe(out, height, 4);  // positive: rows run bottom-up
    AppendLe(out, 1, 2);
    AppendLe(out, 8, 2);
    AppendLe(out, 0, 4);  // no compression
    // Image size in bytes, then both resolutions left at 0, 256 colours used and 0 important.
    AppendLe(out, stride * height, 4);
    AppendLe(out, 0, 4);
    AppendLe(out, 0, 4);
    AppendLe(out, 256, 4);
    AppendLe(out, 0, 4);
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < 256; ++i) {
        // Entries beyond the image's colour table are black; each entry is written blue, green,
        // red, then a zero byte.
        const QRgb colour = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out += static_cast<char>(qBlue(colour));
        out += static_cast<char>(qGreen(colour));
        out += static_cast<char>(qRed(colour));
        out += '\0';
    }
    // Last scan line first, matching the positive height, each row followed by stride - width zero
    // bytes.
    for (int y = static_cast<int>(height) - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const char*>(image.constScanLine(y));
        out.append(row, width);
        out.append(stride - width, '\0');
    }
    return out;
}

std::string Png8(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Indexed(picture).save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace blockdock::server
