#include "thumbnails/FitThumbnail.h"

#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace blockdock {
namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlue = qRgb(41, 117, 230);
const QRgb kGrey = qRgb(212, 211, 211);
const QRgb kDarkGrey = qRgb(33, 40, 48);

// A picture whose every pixel differs from its neighbours and from black, so any misplaced,
// scaled or dropped pixel shows.
QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(1 + x % 250, 1 + y % 250, 100));
    return image;
}

// Where the picture landed in a cell: the bounding box of the pixels that are neither black nor
// the frame.
QRect PictureRect(const QImage& cell)
{
    QRect box;
    for (int y = 1; y < cell.height() - 1; ++y)
        for (int x = 1; x < cell.width() - 1; ++x)
            if (cell.pixel(x, y) != kBlack)
                box |= QRect(x, y, 1, 1);
    return box;
}

bool FrameIs(const QImage& cell, QRgb colour)
{
    for (int x = 0; x < cell.width(); ++x)
        if (cell.pixel(x, 0) != colour || cell.pixel(x, cell.height() - 1) != colour)
            return false;
    for (int y = 0; y < cell.height(); ++y)
        if (cell.pixel(0, y) != colour || cell.pixel(cell.width() - 1, y) != colour)
            return false;
    return true;
}

// Placement in the grid's 132 x 80 cell at scale 1: the usable area is 106 x 64 at (13, 8).
TEST(FitThumbnail, PlacesAndShrinksIntoTheGridCell)
{
    struct Case {
        QSize picture;
        QRect placed;
    } cases[] = {
        {{100, 50}, {16, 15, 100, 50}},   // fits: centred in the whole cell, unscaled
        {{10, 10}, {61, 35, 10, 10}},     // never enlarged
        {{106, 64}, {13, 8, 106, 64}},    // exactly the usable area
        {{400, 100}, {13, 27, 106, 26}},  // wider than the area: full width
        {{50, 400}, {62, 8, 8, 64}},      // taller: full height
        {{120, 40}, {13, 22, 106, 35}},   // fits the cell but not the area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << " x " << c.picture.height());
        const QImage picture = Pattern(c.picture.width(), c.picture.height());
        const QImage cell = FitThumbnail(picture, 0, 0);
        ASSERT_EQ(cell.size(), QSize(132, 80));
        EXPECT_EQ(PictureRect(cell), c.placed);
        EXPECT_TRUE(FrameIs(cell, kBlue));
        if (c.placed.size() == c.picture) {
            EXPECT_TRUE(cell.copy(c.placed) == picture.convertToFormat(cell.format()));
        }
    }
}

TEST(FitThumbnail, GivenSizeTakesTheGreyFrame)
{
    const QImage cell = FitThumbnail(Pattern(300, 300), 60, 40);
    ASSERT_EQ(cell.size(), QSize(60, 40));
    EXPECT_TRUE(FrameIs(cell, kGrey));
    EXPECT_EQ(PictureRect(cell), QRect(14, 4, 32, 32));
}

// A 1-pixel line on row 49 of 100 falls between the rows a plain sampling keeps at 26 of 100;
// shrinking must keep it when it stands out from the background.
QImage Lined(QRgb background, QRgb line, QRgb topRight = 0, QRgb bottomLeft = 0)
{
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(background);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 49, line);
    if (topRight)
        image.setPixel(399, 0, topRight);
    if (bottomLeft)
        image.setPixel(0, 99, bottomLeft);
    return image;
}

bool HasRowOf(const QImage& cell, QRgb colour)
{
    const QRect picture(14, 27, 104, 26);  // inside the shrunk picture, past its corner pixel
    for (int y = picture.top(); y <= picture.bottom(); ++y) {
        bool whole = true;
        for (int x = picture.left(); x <= picture.right() && whole; ++x)
            whole = cell.pixel(x, y) == colour;
        if (whole)
            return true;
    }
    return false;
}

TEST(FitThumbnail, ShrinkingKeepsTheLinesThatStandOut)
{
    const QRgb red = qRgb(200, 0, 0);
    struct Case {
        const char* name;
        QImage picture;
        QRgb line;
        bool kept;
    } cases[] = {
        {"dark line on white", Lined(kWhite, kBlack), kBlack, true},
        {"coloured line on white", Lined(kWhite, red), red, true},
        {"light line on black", Lined(kBlack, kWhite), kWhite, true},
        // Dark backgrounds other than black: the dark grey of recent previews, and up to a
        // luminance of 127.
        {"light line on dark grey", Lined(kDarkGrey, kWhite), kWhite, true},
        {"coloured line on dark grey", Lined(kDarkGrey, red), qRgb(200 | 33, 40, 48), true},
        {"light line on grey of luminance 127", Lined(qRgb(127, 127, 127), kWhite), kWhite, true},
        {"light line on grey of luminance 128", Lined(qRgb(128, 128, 128), kWhite), kWhite, false},
        {"dark line on grey of luminance 128", Lined(qRgb(128, 128, 128), kBlack), kBlack, true},
        // The background is the top-left pixel when the top-right or the bottom-left agrees.
        {"light line, black top-right only", Lined(kBlack, kWhite, 0, red), kWhite, true},
        {"light line, black bottom-left only", Lined(kBlack, kWhite, red, 0), kWhite, true},
        // Otherwise it counts as white, and light lines are not kept.
        {"light line, odd top-left", Lined(kBlack, kWhite, red, red), kWhite, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasRowOf(FitThumbnail(c.picture, 0, 0), c.line), c.kept);
    }
}

// A pixel that stands out from the background, not merely a shade of it.
bool StandsOut(QRgb pixel, QRgb background)
{
    return std::abs(qRed(pixel) - qRed(background)) > 64 || std::abs(qGreen(pixel) - qGreen(background)) > 64
        || std::abs(qBlue(pixel) - qBlue(background)) > 64;
}

// Real previews drawn light on dark grey, shrunk into the grid's cell at scale 1 and 1.28: every
// line pixel of the preview leaves a pixel that stands out at its place in the cell, give or
// take one pixel, and at least as bright as the line rather than darkened.
TEST(FitThumbnail, RealLightOnDarkPreviewsKeepTheirLines)
{
    const QString drawings = QStringLiteral(BLOCKDOCK_SOURCE_DIR "/../shared/testdata/dwg/expected/");
    for (const char* name : {"Line", "autocad_2013", "autocad_2024"}) {
        const QImage preview = QImage(drawings + QLatin1String(name) + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        if (preview.isNull())
            GTEST_SKIP() << "no real previews at " << drawings.toStdString();
        const QRgb background = preview.pixel(0, 0);
        ASSERT_LT(qGray(background), 128) << name;
        for (const QSize cellSize : {QSize(132, 80), QSize(168, 102)}) {
            SCOPED_TRACE(testing::Message() << name << " in " << cellSize.width() << " x " << cellSize.height());
            const QImage cell = FitThumbnail(preview, cellSize.width(), cellSize.height());
            const QRect placed = PictureRect(cell);
            ASSERT_LT(placed.width(), preview.width());
            int lines = 0;
            int lost = 0;
            int darkened = 0;
            for (int y = 0; y < preview.height(); ++y) {
                for (int x = 0; x < preview.width(); ++x) {
                    const QRgb line = preview.pixel(x, y);
                    if (!StandsOut(line, background))
                        continue;
                    ++lines;
                    const int cx = placed.left() + x * placed.width() / preview.width();
                    const int cy = placed.top() + y * placed.height() / preview.height();
                    bool found = false;
                    bool bright = false;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const QRgb pixel = cell.pixel(std::clamp(cx + dx, placed.left(), placed.right()),
                                                          std::clamp(cy + dy, placed.top(), placed.bottom()));
                            if (StandsOut(pixel, background)) {
                                found = true;
                                bright = bright || qGray(pixel) >= qGray(line) - 2;
                            }
                        }
                    }
                    lost += found ? 0 : 1;
                    darkened += bright ? 0 : 1;
                }
            }
            EXPECT_GT(lines, 0);
            EXPECT_EQ(lost, 0) << "of " << lines << " line pixels";
            EXPECT_EQ(darkened, 0) << "of " << lines << " line pixels";
        }
    }
}

TEST(FitThumbnail, TransparencyAndEmptyPicturesShowBlack)
{
    QImage clear(20, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    for (const QImage& picture : {clear, QImage()}) {
        const QImage cell = FitThumbnail(picture, 0, 0);
        EXPECT_TRUE(PictureRect(cell).isNull());
        EXPECT_TRUE(FrameIs(cell, kBlue));
    }
}

} // namespace
} // namespace blockdock
