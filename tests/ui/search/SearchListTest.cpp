// The search result list: each row state drawn at scale 1 and 1.28, the name and library lines,
// the inline progress, and the hit areas and messages of the list.

#include "../TextRecorder.h"
#include "../UiTestSupport.h"
#include "../../panel/PanelFakes.h"

#include "DesignRect.h"
#include "ManualMessagePump.h"
#include "PanelState.h"
#include "controls/SkinColours.h"
#include "search/SearchListCtrl.h"
#include "search/SearchRowPainter.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace blockdock {
namespace {

using test::Render;
using test::UseScreen;

using namespace Qt::StringLiterals;

const QColor kHoverFill(206, 232, 254);
const QColor kTrackGrey(193, 193, 193);

// Within two levels per channel: text and rounded shapes are drawn with antialiasing.
bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

bool HasNear(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Near(image.pixelColor(x, y), colour))
                return true;
    return false;
}

SearchRow Row(int state, bool autoDownload = false, int progress = 0)
{
    SearchRow row;
    row.name = u"办公椅组合.dwg"_s;
    row.className = u"家具"_s;
    row.subClassName = u"01..椅子"_s;
    row.state = state;
    row.autoDownload = autoDownload;
    row.progress = progress;
    return row;
}

// One row drawn at the top of a white picture a row high.
QImage Paint(const SearchRow& row, bool selected = false, int hoverPart = kNoPart)
{
    QImage image(Scaled(740), SearchRowHeight(), QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    PaintSearchRow(p, image.rect(), row, SearchRowCell(QImage()), u"椅"_s, selected, hoverPart);
    return image;
}

// A button's left frame line, half-way down.
QColor FrameAt(const QImage& image, int designLeft)
{
    return image.pixelColor(Scaled(designLeft), Scaled(29));
}

class SearchRowPaintTest : public testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override { UseScreen(GetParam().first, GetParam().second); }
};

TEST_P(SearchRowPaintTest, EachStateDrawsItsRightSide)
{
    // Frame lines in text light: the collect button's left edge, the use button's right edge,
    // and the right edge of the use button drawn at its auto-queued place.
    struct Case {
        int state;
        bool autoDownload;
        bool collect, use, queued;
    };
    const std::vector<Case> cases{
        {0, false, true, true, false},
        {4, false, true, true, false},
        {1, false, false, true, false},
        {5, true, false, true, false},
        {2, true, false, false, true},
        {2, false, false, false, false},
        {3, false, false, false, false},
    };
    const int middle = Scaled(29);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const QImage image = Paint(Row(c.state, c.autoDownload));
        EXPECT_EQ(image.pixelColor(Scaled(570), middle) == skin::kTextLight, c.collect);
        EXPECT_EQ(image.pixelColor(Scaled(700) - 1, middle) == skin::kTextLight, c.use);
        EXPECT_EQ(image.pixelColor(Scaled(680) - 1, middle) == skin::kTextLight, c.queued);
    }

    // Downloading: the note and the track, with at least trunc(8 s) pixels of blue at 2 %.
    const QImage downloading = Paint(Row(2, false, 2));
    EXPECT_TRUE(HasNear(downloading, DesignRect(539, 18, 589, 38), skin::kTextDark));
    const int track = (Scaled(24) + Scaled(32)) / 2;
    EXPECT_TRUE(Near(downloading.pixelColor(Scaled(589) + Scaled(8) - 2, track), skin::kAccentBlue));
    EXPECT_TRUE(Near(downloading.pixelColor(Scaled(589) + Scaled(8) + 3, track), kTrackGrey));
    const QImage half = Paint(Row(2, false, 50));
    EXPECT_TRUE(Near(half.pixelColor(Scaled(589) + (Scaled(680) - Scaled(589)) / 2 - 3, track), skin::kAccentBlue));

    // Failed: the note in text dark and the failure mark.
    const QImage failed = Paint(Row(3));
    EXPECT_TRUE(HasNear(failed, DesignRect(573, 20, 740, 40), skin::kTextDark));
    bool marked = false;
    for (int y = Scaled(24); y < Scaled(24) + Scaled(14); ++y)
        for (int x = Scaled(555); x < Scaled(555) + Scaled(14); ++x)
            marked = marked || failed.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(marked);
}

TEST_P(SearchRowPaintTest, HoverSelectionAndHighlight)
{
    const QImage hovered = Paint(Row(0), false, kUsePart);
    EXPECT_EQ(FrameAt(hovered, 640), skin::kAccentBlue);
    EXPECT_EQ(hovered.pixelColor(Scaled(640) + 3, Scaled(17) + 3), kHoverFill);
    EXPECT_EQ(FrameAt(hovered, 570), skin::kTextLight);
    EXPECT_EQ(hovered.pixelColor(Scaled(570) + 3, Scaled(17) + 3), skin::kStripGrey);

    // The fill leaves 5 pixels either side; selected rows are strip grey.
    const QImage plain = Paint(Row(5));
    const QImage selected = Paint(Row(5), true);
    EXPECT_EQ(plain.pixelColor(Scaled(450), 2), QColor(Qt::white));
    EXPECT_EQ(selected.pixelColor(Scaled(450), 2), skin::kStripGrey);
    EXPECT_EQ(selected.pixelColor(plain.width() - 3, 2), QColor(255, 0, 255));

    // The preview cell with its grey frame at the row's corner.
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(212, 211, 211));
    // 椅 in accent blue on both lines; the rest of the name in text dark.
    EXPECT_TRUE(HasNear(plain, DesignRect(100, 10, 420, 30), skin::kAccentBlue));
    EXPECT_TRUE(HasNear(plain, DesignRect(100, 10, 420, 30), skin::kTextDark));
    EXPECT_TRUE(HasNear(plain, DesignRect(100, 30, 420, 50), skin::kAccentBlue));
}

// A name longer than its line keeps its start and the end that tells it from its neighbours, and
// the search text stays highlighted where it is kept; a name that fits is drawn whole.
TEST_P(SearchRowPaintTest, LongNamesAreCutInTheirLineKeepingTheirEndAndHighlight)
{
    const QString longName = u"Executive office chair with adjustable armrests, lumbar support and headrest 1200"_s;
    for (const QString& name : {longName, u"Coffee table 1200"_s}) {
        SCOPED_TRACE(name.toStdString());
        SearchRow row = Row(0);
        row.name = name + u".dwg"_s;
        const QRect rowRect(0, 0, Scaled(740), SearchRowHeight());
        test::TextRecordingDevice device(rowRect.size());
        {
            QPainter p(&device);
            PaintSearchRow(p, rowRect, row, SearchRowCell(QImage()), u"1200"_s, false, kNoPart);
        }
        QString nameLine;
        double right = 0;
        for (const test::DrawnText& drawn : device.texts) {
            if (drawn.extent.center().y() < Scaled(30) && drawn.extent.left() < Scaled(420)) {
                nameLine += drawn.text;
                right = std::max(right, drawn.extent.right());
            }
        }
        EXPECT_LE(right, Scaled(420) + 0.5) << "beyond the name line";
        if (name == longName) {
            EXPECT_TRUE(nameLine.startsWith(u"Executive office"_s)) << nameLine.toStdString();
            EXPECT_TRUE(nameLine.contains(u"..."_s)) << nameLine.toStdString();
            EXPECT_TRUE(nameLine.endsWith(u"headrest 1200"_s)) << nameLine.toStdString();
        } else {
            EXPECT_EQ(nameLine, name);
        }

        QImage image(rowRect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        PaintSearchRow(p, rowRect, row, SearchRowCell(QImage()), u"1200"_s, false, kNoPart);
        p.end();
        EXPECT_TRUE(HasNear(image, DesignRect(100, 10, 420, 30), skin::kAccentBlue)) << "the kept 1200 highlighted";
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, SearchRowPaintTest, testing::Values(std::pair{1600, 1200}, std::pair{1920, 1080}),
                         [](const auto& info) { return info.param.first == 1600 ? std::string("Scale1") : std::string("Scale128"); });

TEST(SearchRowTextTest, LibraryLine)
{
    EXPECT_EQ(SearchRowLibrary(u"家具"_s, u"01..椅子"_s), u"家具>椅子"_s);
    EXPECT_EQ(SearchRowLibrary(u"家具"_s, u"椅子"_s), u"家具>椅子"_s);
    EXPECT_EQ(SearchRowLibrary(u"家具"_s, u"a..b..c"_s), u"家具>b..c"_s);
}

class SearchListCtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        UseScreen(1920, 1080);
        pump.setHandler([this](const Message& m) {
            messages.emplace_back(m.wParam, m.lParam);
            return std::int64_t{0};
        });
        for (int i = 0; i < 20; ++i)
            results.rows.push_back(Row(i % 2 ? 5 : 0));
        state.lastSearchText = u"椅"_s;
        holder = std::make_unique<CSearchListCtrl>(nullptr, pump);
        holder->setSource(&results, &state);
        holder->resize(Scaled(740), Scaled(343));
        holder->setRowCount(20);
        holder->show();
        messages.clear();
    }

    QPoint inRow(int row, int designX, int designY) const
    {
        return holder->rowRect(row).topLeft() + QPoint(Scaled(designX), Scaled(designY));
    }

    ManualMessagePump pump;
    test::FakeSearch results;
    PanelState state;
    std::unique_ptr<CSearchListCtrl> holder;
    std::vector<std::pair<std::uint64_t, std::int64_t>> messages;
};

TEST_F(SearchListCtrlTest, ButtonsAndDoubleClicksSendTheirCodes)
{
    CSearchListCtrl& list = *holder;
    EXPECT_EQ(list.rowRect(1).top(), Scaled(60) + 1);
    QTest::mouseMove(list.viewport(), inRow(1, 600, 30));
    EXPECT_EQ(list.hoverRow(), 1);
    EXPECT_EQ(list.hoverPart(), kCollectPart);
    // A row without a collect button still sends code 10: the panel decides.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, inRow(1, 600, 30));
    QTest::mouseMove(list.viewport(), inRow(2, 650, 30));
    EXPECT_EQ(list.hoverPart(), kUsePart);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, inRow(2, 650, 30));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, inRow(3, 200, 30));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, inRow(3, 500, 30));
    using Sent = std::pair<std::uint64_t, std::int64_t>;
    std::vector<Sent> sent;
    for (const Sent& m : messages)
        if (m.first != 18)
            sent.push_back(m);
    EXPECT_EQ(sent, (std::vector<Sent>{{10, 1}, {11, 2}, {11, 3}}));
    EXPECT_EQ(list.selectedRow(), 3);
}

TEST_F(SearchListCtrlTest, PaintingReportsTheRowsInViewAndScrollsWithTheSkin)
{
    CSearchListCtrl& list = *holder;
    (void)Render(list);
    pump.drain();
    const int perPage = (Scaled(343) + SearchRowHeight() - 1) / SearchRowHeight();
    ASSERT_FALSE(messages.empty());
    for (const auto& [code, row] : messages) {
        EXPECT_EQ(code, 18u);
        EXPECT_LT(row, perPage);
    }
    EXPECT_TRUE(list.isRowVisible(0));
    EXPECT_FALSE(list.isRowVisible(19));
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    EXPECT_TRUE(list.isRowVisible(19));
    EXPECT_FALSE(list.isRowVisible(0));

    list.setRowCount(0);
    EXPECT_FALSE(list.isRowVisible(0));
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 0);
}

} // namespace
} // namespace blockdock
