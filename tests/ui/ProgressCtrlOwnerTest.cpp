/*
 * Checks that CProgressCtrlOwner accepts only positions from 0 to 100 and fills the position's
 * share of the maximum across its width. The first test sets one control repeatedly and reads back
 * pos(). The second test renders a fresh control for each case and samples pixels on either side
 * of where the fill should end.
 */
#include "UiTestSupport.h"
#include "controls/ProgressCtrlOwner.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

const QColor kBar(41, 117, 230);
const QColor kTrack(193, 193, 194);

TEST(ProgressCtrlOwner, SetPosAcceptsOnlyTheRange)
{
    test::UseScreen(1600, 1200);
    CProgressCtrlOwner progress(nullptr);
    // An accepted position returns 0, which sets up the starting value of 40 that the rejected
    // cases must leave alone.
    EXPECT_EQ(progress.SetPos(40), 0);
    struct Case {
        int p;
        int result;
        int pos;
    } cases[] = {{101, -1, 40}, {-1, -1, 40}, {100, 0, 100}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(progress.SetPos(c.p), c.result) << c.p;
        EXPECT_EQ(progress.pos(), c.pos) << c.p;
    }
}

TEST(ProgressCtrlOwner, FillsPositionOverMaximumOfTheWidth)
{
    test::UseScreen(1600, 1200);
    struct Case {
        const char* name;
        int16_t minimum, maximum;
        int pos;
    } cases[] = {
        {"half", 0, 100, 50},
        // The minimum does not shift the fill: 75 of a 50-100 range fills three quarters.
        {"fraction of the maximum alone", 50, 100, 75},
    };
    for (const Case& c : cases) {
        CProgressCtrlOwner progress(nullptr);
        progress.resize(200, 8);
        progress.setColours(kBar, kTrack, QColor(242, 243, 245));
        progress.setRange(c.minimum, c.maximum);
        ASSERT_EQ(progress.SetPos(c.pos), 0) << c.name;
        const QImage image = test::Render(progress);
        // Worked example for the second case: 200 * 75 / 100 = 150. The samples at 75 and 147 must
        // be bar colour, and 153 must be track colour. The sample at 190 lies past the fill in
        // both cases.
        const int end = 200 * c.pos / c.maximum;
        EXPECT_EQ(image.pixelColor(end / 2, 4), kBar) << c.name;
        EXPECT_EQ(image.pixelColor(end - 3, 4), kBar) << c.name;
        EXPECT_EQ(image.pixelColor(end + 3, 4), kTrack) << c.name;
        EXPECT_EQ(image.pixelColor(190, 4), kTrack) << c.name;
    }
}

} // namespace
} // namespace blockdock
