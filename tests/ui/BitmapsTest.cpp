/*
 * Checks bitmap helpers whose results depend on the screen. The default thumbnail size is checked
 * across screen sizes, the window icon at several sizes, and the compiled-in scroll bar pieces by
 * their dimensions. Every test calls test::UseScreen before asking, so the sizes are measured for
 * a known screen.
 */
#include "Bitmaps.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

TEST(Bitmaps, DefaultThumbnailFollowsTheImageScale)
{
    struct Case {
        int width, height;
        QSize picture;
    } cases[] = {
        {1600, 1200, {62, 52}}, {1920, 1080, {93, 78}}, {3000, 2000, {155, 130}}, {4400, 2800, {217, 182}}, {1600, 1200, {62, 52}},
    };
    // The last case repeats 1600x1200 after larger screens. It must give the first size again, so
    // the size follows the current screen rather than a value kept from an earlier call.
    for (const Case& c : cases) {
        test::UseScreen(c.width, c.height);
        EXPECT_EQ(DefaultThumbnail().size(), c.picture) << c.width << "x" << c.height;
    }
}

TEST(Bitmaps, WindowIconFromSmallToLarge)
{
    test::UseScreen(1600, 1200);
    const QIcon icon = WindowIcon();
    for (int size : {16, 32, 256})
        EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
    // The icon carries seven pixmap sizes.
    EXPECT_EQ(icon.availableSizes().size(), 7);
}

TEST(Bitmaps, ScrollBarPiecesAreCompiledIn)
{
    test::UseScreen(1600, 1200);
    struct Case {
        const char* name;
        QSize size;
    } cases[] = {
        {"cap_top", {6, 4}}, {"cap_bottom", {6, 4}}, {"track", {6, 3}}, {"thumb_top", {6, 3}},
        {"thumb_bottom", {6, 3}}, {"thumb_body", {6, 6}}, {"thumb_grip", {6, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QImage(QStringLiteral(":/blockdock/bitmaps/scroll_%1.png").arg(QLatin1String(c.name))).size(), c.size)
            << c.name;
}

} // namespace
} // namespace blockdock
