#include "FitThumbnail.h"

#include "DisplayScale.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace blockdock {
namespace {

// The source columns [first, end) that target column x covers, for every column of a target
// width: worked out once per picture rather than once per target pixel.
std::vector<int> SpanBounds(int sourceSize, int targetSize)
{
    std::vector<int> bounds(static_cast<size_t>(targetSize) + 1);
    for (int i = 0; i <= targetSize; ++i)
        bounds[static_cast<size_t>(i)] = int(qint64(i) * sourceSize / targetSize);
    return bounds;
}

// The colours of a source row: 32-bit pixels as they are, indexed ones through the colour table.
struct PixelRows {
    const uchar* bits;
    qsizetype stride;
    const QRgb* table;  // null for 32-bit pixels

    template <bool indexed>
    QRgb at(const uchar* row, int x) const
    {
        if constexpr (indexed)
            return table[row[x]];
        else
            return reinterpret_cast<const QRgb*>(row)[x];
    }
};

// Shrinks by combining every source pixel a target pixel covers, with AND for a light background
// and OR for a dark one, so thin dark (or light) lines survive instead of being skipped.
template <bool orPixels, bool indexed>
QImage Shrink(const QImage& source, const PixelRows& pixels, int width, int height)
{
    QImage target(width, height, QImage::Format_RGB32);
    const std::vector<int> columns = SpanBounds(source.width(), width);
    const std::vector<int> rows = SpanBounds(source.height(), height);
    constexpr QRgb kStart = orPixels ? 0u : 0xFFFFFFFFu;
    // One target row at a time: combine its source rows column by column, then each span.
    const int sourceWidth = source.width();
    std::vector<QRgb> combined(static_cast<size_t>(sourceWidth));
    for (int y = 0; y < height; ++y) {
        const int y0 = rows[static_cast<size_t>(y)];
        const int y1 = std::max(y0 + 1, rows[static_cast<size_t>(y) + 1]);
        const uchar* first = pixels.bits + y0 * pixels.stride;
        for (int sx = 0; sx < sourceWidth; ++sx)
            combined[static_cast<size_t>(sx)] = pixels.at<indexed>(first, sx);
        for (int sy = y0 + 1; sy < y1; ++sy) {
            const uchar* in = pixels.bits + sy * pixels.stride;
            for (int sx = 0; sx < sourceWidth; ++sx) {
                QRgb& c = combined[static_cast<size_t>(sx)];
                c = orPixels ? (c | pixels.at<indexed>(in, sx)) : (c & pixels.at<indexed>(in, sx));
            }
        }
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int x0 = columns[static_cast<size_t>(x)];
            const int x1 = std::max(x0 + 1, columns[static_cast<size_t>(x) + 1]);
            QRgb pixel = kStart;
            for (int sx = x0; sx < x1; ++sx)
                pixel = orPixels ? (pixel | combined[static_cast<size_t>(sx)]) : (pixel & combined[static_cast<size_t>(sx)]);
            out[x] = pixel | 0xFF000000u;
        }
    }
    return target;
}

// The top-left pixel when a neighbouring corner agrees with it, otherwise white.
QRgb BackgroundColour(const QImage& picture)
{
    const QRgb topLeft = picture.pixel(0, 0);
    const QRgb topRight = picture.pixel(picture.width() - 1, 0);
    const QRgb bottomLeft = picture.pixel(0, picture.height() - 1);
    return topLeft == topRight || topLeft == bottomLeft ? topLeft : qRgb(255, 255, 255);
}

} // namespace

QImage FitThumbnail(const QImage& picture, int width, int height)
{
    const QColor frame = height > 0 ? QColor(212, 211, 211) : QColor(41, 117, 230);
    const int cellWidth = width > 0 ? width : Scaled(132);
    const int cellHeight = height > 0 ? height : Scaled(80);
    QImage cell(cellWidth, cellHeight, QImage::Format_RGB32);
    cell.fill(Qt::black);

    if (!picture.isNull()) {
        // Indexed pictures (PNG previews) are shrunk from their indices, without a converted copy.
        const bool indexed = picture.format() == QImage::Format_Indexed8 && picture.colorCount() == 256;
        const QImage source = indexed ? picture : picture.convertToFormat(QImage::Format_RGB32);
        const QList<QRgb> table = indexed ? source.colorTable() : QList<QRgb>();
        const PixelRows pixels{source.constBits(), source.bytesPerLine(), indexed ? table.constData() : nullptr};
        const int areaLeft = cellWidth / 10;
        const int areaTop = cellHeight / 10;
        const int areaWidth = cellWidth - 2 * areaLeft;
        const int areaHeight = cellHeight - 2 * areaTop;
        const int w = source.width();
        const int h = source.height();
        if (w <= areaWidth && h <= areaHeight) {
            QPainter(&cell).drawImage((cellWidth - w) / 2, (cellHeight - h) / 2, source);
        } else if (areaWidth > 0 && areaHeight > 0) {
            // Compare w / h with the area's ratio without rounding.
            const bool fullWidth = qint64(w) * areaHeight > qint64(areaWidth) * h;
            const int fitWidth = std::max(1, fullWidth ? areaWidth : int(qint64(w) * areaHeight / h));
            const int fitHeight = std::max(1, fullWidth ? int(qint64(h) * areaWidth / w) : areaHeight);
            // Light lines on a dark background: black, and the dark grey of recent previews.
            const bool onDark = qGray(BackgroundColour(source)) < 128;
            const QImage shrunk = indexed ? (onDark ? Shrink<true, true>(source, pixels, fitWidth, fitHeight)
                                                    : Shrink<false, true>(source, pixels, fitWidth, fitHeight))
                                          : (onDark ? Shrink<true, false>(source, pixels, fitWidth, fitHeight)
                                                    : Shrink<false, false>(source, pixels, fitWidth, fitHeight));
            QPainter(&cell).drawImage(areaLeft + (areaWidth - fitWidth) / 2, areaTop + (areaHeight - fitHeight) / 2, shrunk);
        }
    }

    QPainter painter(&cell);
    painter.setPen(frame);
    painter.drawRect(0, 0, cellWidth - 1, cellHeight - 1);
    return cell;
}

} // namespace blockdock
