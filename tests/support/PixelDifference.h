#pragma once
// Comparing what Qt's raster engine drew. Its blending and format conversions take other SIMD
// paths on other CPUs, and a semi-transparent edge pixel may then come out a level apart, so such
// pictures are compared with a small tolerance. Bytes that are ours (decoded bitmaps, plain
// copies) are compared exactly instead.

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace blockdock::test {

// Levels per channel that two drawings of the same thing may differ by.
constexpr int kRasterTolerance = 2;

// The largest difference of any channel of any pixel, compared in premultiplied ARGB (where an
// almost transparent pixel cannot magnify a rounding step); 256 when the sizes differ.
inline int LargestPixelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    const QImage first = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
        }
    }
    return largest;
}

} // namespace blockdock::test
