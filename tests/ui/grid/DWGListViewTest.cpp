/*
 * Drives CDWGListView, a grid of drawing thumbnails, inside a panel-sized widget at two screen
 * scales. The grid posts its messages through a ManualMessagePump, whose handler stores each one
 * as a Posted. Take drains the pump and hands back what came since the last call, so each check
 * sees only the messages of the steps just taken. Pictures are read when items are painted, so
 * most tests render before checking them. Rendered positions come from ThumbnailCell::At, applied
 * to an item's rectangle moved out of viewport coordinates.
 */
#include "../TextRecorder.h"
#include "../UiTestSupport.h"
#include "../../support/PixelDifference.h"
#include "Bitmaps.h"
#include "DisplayScale.h"
#include "Labels.h"
#include "ManualMessagePump.h"
#include "controls/SkinColours.h"
#include "grid/DWGListView.h"
#include "grid/ThumbnailDelegate.h"
#include "thumbnails/DwgPreview.h"
#include "thumbnails/FitThumbnail.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace blockdock {
namespace {

const QString kDrawings = QStringLiteral(BLOCKDOCK_SOURCE_DIR "/../shared/testdata/dwg/files/");
// A BMP preview, a PNG preview, and a drawing of the same era without any preview.
const QString kWithBmp = kDrawings + QStringLiteral("autocad_2000.dwg");
const QString kWithPng = kDrawings + QStringLiteral("Line.dwg");
const QString kNoPreview = kDrawings + QStringLiteral("PolyLine2D.dwg");

// One posted message: its id, its wParam as code, and its lParam as the item index. == lets gtest
// compare whole sequences.
struct Posted {
    std::uint32_t id;
    std::uint64_t code;
    std::int64_t index;
    bool operator==(const Posted&) const = default;
};

// Lets gtest print a Posted by its message name and numbers when an expectation fails.
void PrintTo(const Posted& posted, std::ostream* out)
{
    *out << "{" << (posted.id == UM_PANEL_ACTION ? "PANEL_ACTION" : posted.id == UM_FAVOURITES_EVENT ? "FAVOURITES_EVENT" : "?")
         << " " << posted.code << " item " << posted.index << "}";
}

constexpr Posted Action(std::uint64_t code, int index)
{
    return {UM_PANEL_ACTION, code, index};
}

constexpr Posted Favourites(std::uint64_t code, int index)
{
    return {UM_FAVOURITES_EVENT, code, index};
}

// The grid where the panel puts it, on a shown panel, its messages collected.
class Grid : public ::testing::TestWithParam<QSize> {
protected:
    // Skips rather than fails when the shared drawings are absent. The screen is set first, since
    // each Scaled size below depends on it.
    void SetUp() override
    {
        if (!QFile::exists(kWithBmp))
            GTEST_SKIP() << "no real drawings at " << kDrawings.toStdString();
        test::UseScreen(GetParam().width(), GetParam().height());
        // Records every message in the order the pump delivers it.
        pump.setHandler([this](const Message& message) {
            posted.push_back({message.id, message.wParam, message.lParam});
            return 0;
        });
        panel = std::make_unique<QWidget>();
        panel->resize(Scaled(755), Scaled(454));
        // The panel owns the grid and deletes it; grid is only a pointer into it.
        grid = new CDWGListView(panel.get(), pump);
        grid->setGeometry(Scaled(133), Scaled(72), Scaled(617), Scaled(343));
        panel->show();
        // Lets the show and the first layout finish before any test body runs.
        QApplication::processEvents();
    }

    // What was posted since the last call.
    std::vector<Posted> Take()
    {
        // Messages wait in the pump until drained, so it drains first. exchange empties posted for
        // the next call.
        pump.drain();
        return std::exchange(posted, {});
    }

    QImage Render()
    {
        return test::Render(*grid);
    }

    // An item's part in the rendered picture of the grid.
    ThumbnailCell Cell(int index)
    {
        // itemRect is in viewport coordinates. Moving it by the viewport's offset inside the grid,
        // (1, 1) for the border, places it in the rendered picture. value() requires the item to
        // exist.
        return ThumbnailCell::At(grid->itemRect(index).value().translated(grid->viewport()->pos()));
    }

    QPoint InViewport(const QRect& rendered)
    {
        // The inverse step, from rendered coordinates back into the viewport, where the mouse
        // events go.
        return rendered.center() - grid->viewport()->pos();
    }

    // Declared before panel so it is destroyed after it: the grid, deleted with the panel, goes
    // before the pump it was built with.
    ManualMessagePump pump;
    std::vector<Posted> posted;
    std::unique_ptr<QWidget> panel;
    CDWGListView* grid = nullptr;
};

TEST_P(Grid, CellsAndSpacingFollowTheScale)
{
    grid->SetPaths(QStringList(40, kWithBmp));
    // Rendered twice: the first pass lays the items out, the events then let the bar appear, and
    // the second picture includes it.
    Render();
    QApplication::processEvents();  // the list's bar appears once the items are laid out
    const QImage image = Render();
    EXPECT_EQ(grid->id(), 2213);
    EXPECT_EQ(grid->objectName(), QStringLiteral("2213"));

    const QRect first = grid->itemRect(0).value();
    const QRect second = grid->itemRect(1).value();
    // Columns step by Scaled(148) and rows by Scaled(112).
    EXPECT_EQ(second.left() - first.left(), Scaled(148));
    EXPECT_EQ(second.top(), first.top());
    const int columns = (grid->viewport()->width()) / Scaled(148);
    ASSERT_GT(columns, 1);
    const QRect below = grid->itemRect(columns).value();
    EXPECT_EQ(below.left(), first.left());
    EXPECT_EQ(below.top() - first.top(), Scaled(112));

    // The picture is a whole cell, framed in accent blue, centred in its column of the grid.
    const ThumbnailCell cell = Cell(1);
    EXPECT_EQ(grid->picture(1).size(), QSize(Scaled(132), Scaled(80)));
    EXPECT_EQ(cell.picture.size(), grid->picture(1).size());
    EXPECT_EQ(image.pixelColor(cell.picture.topLeft()), skin::kAccentBlue);
    EXPECT_EQ(image.pixelColor(cell.picture.bottomRight()), skin::kAccentBlue);
    // The left edge of the second column in rendered coordinates. The picture's gaps on its left
    // and right may differ by one pixel at most.
    const int column = grid->viewport()->pos().x() + Scaled(148);
    EXPECT_LE(std::abs((cell.picture.left() - column) - (column + Scaled(148) - 1 - cell.picture.right())), 1);
    // The bar under the picture stays within the cell's height.
    EXPECT_LT(cell.bar.bottom(), grid->viewport()->pos().y() + Scaled(112));

    // A 1-pixel border, and the skin lying exactly over a list bar as narrow as the skin.
    EXPECT_EQ(grid->viewport()->pos(), QPoint(1, 1));
    // The black border at the grid's left edge.
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), QColor(Qt::black));
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 6);
    const QRect onPanel(bar->mapTo(panel.get(), QPoint(0, 0)), bar->size());
    // childAt finds the bar itself, so the skin drawn over it lets the mouse through.
    EXPECT_EQ(panel->childAt(onPanel.center()), bar) << "the skin takes no mouse input";
    const QImage whole = test::Render(*panel);
    EXPECT_EQ(whole.pixelColor(onPanel.left() + 2, onPanel.top() + 20), QColor(199, 200, 205)) << "the skin's thumb";
}

TEST_P(Grid, OnlyItemsShownGetPictures)
{
    grid->SetPaths(QStringList(1000, kWithBmp));
    EXPECT_EQ(grid->count(), 1000);
    EXPECT_EQ(grid->pictureCount(), 0) << "nothing is read before the grid paints";

    Render();
    const int shown = grid->pictureCount();
    EXPECT_GT(shown, 0);
    EXPECT_LE(shown, 24);
    const QRect view = grid->viewport()->rect();
    // For each index, a picture exists exactly when its rectangle meets the viewport. So index
    // shown is the first one off the view, and 999 is far below it.
    for (int i : {0, shown - 1, shown, 999}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(!grid->picture(i).isNull(), grid->itemRect(i)->intersects(view));
    }

    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    Render();
    EXPECT_TRUE(grid->pictureFromFile(999));
    EXPECT_TRUE(grid->pictureFromFile(0)) << "kept until the next SetPaths";
    // Reading the bottom page adds at most as many pictures as the top did; nothing in between is
    // read.
    EXPECT_LE(grid->pictureCount(), 2 * shown);
    EXPECT_TRUE(grid->picture(500).isNull());

    // SetPaths drops every picture, scrolls back to the top and posts nothing.
    grid->SetPaths(QStringList(3, kWithBmp));
    EXPECT_EQ(grid->pictureCount(), 0);
    EXPECT_EQ(grid->itemRect(0)->top(), 0) << "a new list starts at the top";
    EXPECT_TRUE(Take().empty());
}

TEST_P(Grid, RealDrawingsShowTheirFittedPreviews)
{
    grid->SetPaths({kWithBmp, kWithPng, kNoPreview});
    const QImage image = Render();

    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        // The expected picture is the file's preview through FitThumbnail with zero sizes, as
        // picture() must return it. The rendered cell must match it within raster tolerance.
        const QImage expected = FitThumbnail(ReadDwgPreview(grid->path(i)), 0, 0);
        EXPECT_TRUE(grid->pictureFromFile(i));
        EXPECT_EQ(grid->picture(i), expected);
        const QImage shown = image.copy(Cell(i).picture).convertToFormat(QImage::Format_RGB32);
        EXPECT_LE(test::LargestPixelDifference(shown, expected.convertToFormat(QImage::Format_RGB32)), test::kRasterTolerance);
    }
    // A drawing without a preview gets the default thumbnail and is not counted as from its file.
    const QImage fallback = FitThumbnail(DefaultThumbnail(), 0, 0);
    EXPECT_FALSE(grid->pictureFromFile(2));
    EXPECT_EQ(grid->picture(2), fallback);
    const QImage shownFallback = image.copy(Cell(2).picture).convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(test::LargestPixelDifference(shownFallback, fallback.convertToFormat(QImage::Format_RGB32)), test::kRasterTolerance);
    EXPECT_TRUE(Take().empty()) << "every file exists";
}

TEST_P(Grid, MissingFileIsReportedEachTimeAndReadOnceItArrives)
{
    QTemporaryDir folder;
    const QString arriving = folder.filePath(QStringLiteral("到达.dwg"));
    grid->SetPaths({kWithBmp, arriving});
    // Clears what setup and SetPaths posted, so only the render's messages follow.
    Take();

    Render();
    EXPECT_EQ(grid->picture(1), FitThumbnail(DefaultThumbnail(), 0, 0));
    // Favourites code 0 for item 1, the missing file; item 0 exists and posts nothing.
    EXPECT_EQ(Take(), std::vector<Posted>{Favourites(0, 1)});
    Render();
    EXPECT_EQ(Take(), std::vector<Posted>{Favourites(0, 1)}) << "repeated at every request";
    EXPECT_FALSE(grid->pictureFromFile(1));

    ASSERT_TRUE(QFile::copy(kWithPng, arriving));
    // Tells the grid that item 1 can be read now; processEvents lets it act before the checks.
    grid->thumbnailReady(1);
    QApplication::processEvents();
    EXPECT_TRUE(grid->pictureFromFile(1));
    EXPECT_EQ(grid->picture(1), FitThumbnail(ReadDwgPreview(kWithPng), 0, 0));
    EXPECT_TRUE(Take().empty());

    // Once read, a picture stays even when its file goes away; the panel still hears of it.
    ASSERT_TRUE(QFile::remove(arriving));
    Render();
    EXPECT_TRUE(grid->pictureFromFile(1));
    EXPECT_EQ(Take(), std::vector<Posted>{Favourites(0, 1)});
}

TEST_P(Grid, EmptyListShowsNothingAndPostsNothing)
{
    grid->SetPaths({});
    Render();
    // A click and a double-click on an empty grid meet no item.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(grid->count(), 0);
    EXPECT_EQ(grid->pictureCount(), 0);
    EXPECT_EQ(grid->selectedIndex(), -1);
    EXPECT_FALSE(grid->itemRect(0).has_value());
    EXPECT_TRUE(Take().empty());
}

TEST_P(Grid, PressesAndDoubleClicksPostTheirMessages)
{
    enum Where { Picture, Label, Between };
    struct Case {
        const char* name;
        Qt::MouseButton button;
        bool doubleClick;
        int item;
        Where where;
        std::vector<Posted> expected;
        int selectedAfter;
    };
    const Case cases[] = {
        {"left press on a picture", Qt::LeftButton, false, 1, Picture, {Action(1, 1), Action(22, 1)}, 1},
        {"left press on a label", Qt::LeftButton, false, 2, Label, {Action(1, 2), Action(22, 2)}, 2},
        {"left press between items", Qt::LeftButton, false, 1, Between, {}, -1},
        // A right press selects too, and says so first, so the status line follows it.
        {"right press on a picture from its file", Qt::RightButton, false, 1, Picture, {Action(1, 1), Favourites(8, 1)}, 1},
        {"right press on a label from its file", Qt::RightButton, false, 0, Label, {Action(1, 0), Favourites(8, 0)}, 0},
        {"right press on a drawing without preview", Qt::RightButton, false, 3, Picture, {Action(1, 3)}, 3},
        {"right press between items", Qt::RightButton, false, 1, Between, {}, -1},
        {"double-click on a picture", Qt::LeftButton, true, 2, Picture, {Action(1, 2), Action(22, 2), Action(3, 2)}, 2},
        {"double-click on a label", Qt::LeftButton, true, 0, Label, {Action(1, 0), Action(22, 0), Action(4, 0)}, 0},
        {"double-click between items", Qt::LeftButton, true, 0, Between, {}, -1},
    };
    // Item 3 has no preview, which is why its right press posts only the selecting Action(1).
    grid->SetPaths({kWithBmp, kWithPng, kWithBmp, kNoPreview});
    Render();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts unselected with nothing pending, so expected lists only what its own
        // press posted.
        grid->clearSelection();
        Take();
        const ThumbnailCell cell = Cell(c.item);
        // Between is below the label by its height plus Scaled(14), a point inside no item.
        const QPoint point = c.where == Picture ? InViewport(cell.picture)
            : c.where == Label                  ? InViewport(cell.label)
                                                : InViewport(cell.label) + QPoint(0, cell.label.height() + Scaled(14));
        if (c.doubleClick) {
            // As a pointer does it: a click, then the second press as a double-click.
            QTest::mouseClick(grid->viewport(), c.button, {}, point);
            QTest::mouseDClick(grid->viewport(), c.button, {}, point);
        }
        else
            QTest::mousePress(grid->viewport(), c.button, {}, point);
        // For a double-click, the list holds what the click and the double-click posted together.
        EXPECT_EQ(Take(), c.expected);
        EXPECT_EQ(grid->selectedIndex(), c.selectedAfter);
        // Released after the checks so the next case does not start with a button held.
        QTest::mouseRelease(grid->viewport(), c.button, {}, point);
    }
}

// The keys move the selection through the rows and pages of the grid, and the panel hears of
// each move as of a press (code 1), so the status line follows; Enter asks for the insert of the
// selected block as a double-click on its picture does (code 3).
TEST_P(Grid, KeysMoveTheSelectionAndEnterInserts)
{
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << kWithBmp;
    grid->SetPaths(paths);
    Render();
    // The list, less its border and bar, holds 4 cells across at scale 1 (611 / 148) and 1.28
    // (781 / 189), and 3 rows in a page.
    const int perRow = 4;
    // At scale 1: 4 × ((343 - 2) / 112) = 4 × 3 = 12. At 1.28, Scaled(343) = 439 and Scaled(112) =
    // 143, so 4 × (437 / 143) = 12 as well.
    const int perPage = perRow * ((Scaled(343) - 2) / Scaled(112));
    EXPECT_FALSE(grid->insertSelected()) << "nothing selected yet";
    // With perRow 4 and perPage 12, the steps select 0, 1, 5, 4, 0, 12, 39, 39, 27, 0 and 0.
    struct Step {
        Qt::Key key;
        int selected;
    } steps[] = {
        {Qt::Key_Right, 0},  // the first move selects the first item
        {Qt::Key_Right, 1},
        {Qt::Key_Down, 1 + perRow},
        {Qt::Key_Left, perRow},
        {Qt::Key_Up, 0},
        {Qt::Key_PageDown, perPage},
        {Qt::Key_End, 39},
        {Qt::Key_Down, 39},   // stays at the end, and posts nothing
        {Qt::Key_PageUp, 39 - perPage},
        {Qt::Key_Home, 0},
        {Qt::Key_Left, 0},
    };
    // Starts at -1 so the first step, which selects item 0, expects a post.
    int before = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.key << " to " << step.selected);
        QTest::keyClick(grid, step.key);
        EXPECT_EQ(grid->selectedIndex(), step.selected);
        // A key that leaves the selection where it was posts nothing.
        const std::vector<Posted> expected = step.selected == before ? std::vector<Posted>{} : std::vector<Posted>{Action(1, step.selected)};
        EXPECT_EQ(Take(), expected);
        before = step.selected;
    }
    QTest::keyClick(grid, Qt::Key_End);
    const QRect last = grid->itemRect(39).value();
    EXPECT_TRUE(grid->viewport()->rect().contains(last)) << "scrolled into view";
    // Drops whatever the last End posted, so only the insert's message is checked.
    Take();
    EXPECT_TRUE(grid->insertSelected());
    EXPECT_EQ(Take(), (std::vector<Posted>{Action(3, 39)}));
}

TEST_P(Grid, LabelsComeFromTheFileTitle)
{
    const QString longTitle(40, QChar(u'长'));
    // The label drops only the last suffix, keeps spaces, cuts a long title with FitLabel, and
    // keeps a name with no extension whole.
    grid->SetPaths({QStringLiteral("/库/a.b.dwg"), QStringLiteral("/库/门 M1021.dwg"), QStringLiteral("/库/") + longTitle + QStringLiteral(".dwg"),
        QStringLiteral("/库/noextension")});
    // The model's display text for row i.
    auto label = [this](int i) { return grid->model()->index(i, 0).data().toString(); };
    EXPECT_EQ(label(0), QStringLiteral("a.b"));
    EXPECT_EQ(label(1), QStringLiteral("门 M1021"));
    EXPECT_EQ(label(2), FitLabel(longTitle));
    EXPECT_TRUE(label(2).contains(QStringLiteral("..."))) << "cut";
    EXPECT_TRUE(label(2).endsWith(QChar(u'长'))) << "keeping its end";
    EXPECT_EQ(grid->model()->index(2, 0).data(Qt::ToolTipRole).toString(), longTitle) << "the full title on hover";
    EXPECT_EQ(label(3), QStringLiteral("noextension"));
}

// The labels as drawn, plain and selected (bold): names that fit show whole; names too long for
// the cell keep the end that tells them apart.
TEST_P(Grid, DrawnLabelsShowNamesWholeWhereTheyFitAndKeepTheirEnds)
{
    // The names are in sorted order, so the sorted drawn texts line up with them index by index.
    // The long ones share a prefix and differ only in their last four characters.
    const QStringList fitting{QStringLiteral("Coffee table 1200"), QStringLiteral("Coffee table 1400"),
                              QStringLiteral("Coffee table 1600"), QStringLiteral("Coffee table 1800"),
                              QStringLiteral("Coffee table 2000"), QStringLiteral("Coffee table 2200")};
    QStringList tooLong;
    for (const QString& name : fitting)
        tooLong << QStringLiteral("Coffee table with tempered glass top and oak legs ") + name.right(4);
    for (const QStringList& names : {fitting, tooLong}) {
        QStringList paths;
        for (const QString& name : names)
            paths << QStringLiteral("/nowhere/") + name + QStringLiteral(".dwg");
        grid->SetPaths(paths);
        for (int selected = 0; selected < static_cast<int>(names.size()); ++selected) {
            // Each item is selected in turn, so every name is measured in its bold form too.
            grid->selectItem(selected);
            test::TextRecordingDevice device(grid->size());
            device.render(*grid);
            // The selected item is drawn last; each label ends as one name does.
            QStringList drawn;
            for (const test::DrawnText& text : device.texts) {
                drawn << text.text;
                // No drawn label may run more than 12 pixels past the cell's label width.
                EXPECT_LE(text.extent.width(), Cell(0).label.width() + 12) << text.text.toStdString() << " beyond the label";
            }
            drawn.sort();
            // One drawn text per item.
            ASSERT_EQ(drawn.size(), names.size());
            for (int i = 0; i < static_cast<int>(names.size()); ++i) {
                SCOPED_TRACE(drawn[i].toStdString());
                if (names == fitting)
                    EXPECT_EQ(drawn[i], names[i]);
                else
                    EXPECT_TRUE(drawn[i].contains(QStringLiteral("...")) && drawn[i].endsWith(names[i].right(4)));
            }
        }
    }
}

TEST_P(Grid, RenameKeepsThePictureAndChangesTheLabel)
{
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("旧名.dwg"));
    const QString renamed = folder.filePath(QStringLiteral("新名.dwg"));
    ASSERT_TRUE(QFile::copy(kWithBmp, old));
    grid->SetPaths({kWithPng, old});
    const QImage before = Render().copy(Cell(1).label);
    const QImage picture = grid->picture(1);
    ASSERT_TRUE(grid->pictureFromFile(1));

    ASSERT_TRUE(QFile::rename(old, renamed));
    Take();
    grid->RenameItem(1, renamed);
    EXPECT_EQ(grid->path(1), renamed);
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("新名"));
    // The same cacheKey: the picture is kept across the rename, not read again.
    EXPECT_EQ(grid->picture(1).cacheKey(), picture.cacheKey()) << "not read again";
    EXPECT_TRUE(grid->pictureFromFile(1));
    // The label is redrawn with the new name.
    EXPECT_NE(Render().copy(Cell(1).label), before);
    EXPECT_TRUE(Take().empty());

    // Indices out of range on either side leave the grid's items and paths unchanged for all three
    // calls.
    for (int outside : {-1, 2}) {
        grid->RenameItem(outside, old);
        grid->thumbnailReady(outside);
        grid->selectItem(outside);
        EXPECT_EQ(grid->count(), 2);
        EXPECT_EQ(grid->path(0), kWithPng);
        EXPECT_EQ(grid->path(1), renamed);
    }
}

// Pixels of the label that are not white.
int Ink(const QImage& image, const QRect& area)
{
    // Counts pixels with a grey below 200 over the inclusive area; a bold label inks more of them
    // than a plain one.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    return ink;
}

TEST_P(Grid, SelectedItemHasABlueBarAndABoldBlueLabel)
{
    grid->SetPaths({kWithBmp, kWithBmp});
    grid->selectItem(1);
    EXPECT_EQ(grid->selectedIndex(), 1);
    // selectItem also gives the grid focus.
    EXPECT_TRUE(grid->hasFocus());
    const QImage image = Render();
    const ThumbnailCell plain = Cell(0);
    const ThumbnailCell selected = Cell(1);

    // Every row of the 3-pixel bar is blue at its left, middle and right; the row below it is
    // white.
    for (int y = selected.bar.top(); y <= selected.bar.bottom(); ++y)
        for (int x : {selected.bar.left(), selected.bar.center().x(), selected.bar.right()})
            EXPECT_EQ(image.pixelColor(x, y), skin::kAccentBlue) << x << "," << y;
    EXPECT_EQ(selected.bar.height(), 3);
    EXPECT_EQ(image.pixelColor(selected.bar.left(), selected.bar.bottom() + 1), QColor(Qt::white));
    EXPECT_FALSE(test::HasColour(image, plain.bar, skin::kAccentBlue));

    EXPECT_EQ(test::Darkest(image, selected.label), skin::kAccentBlue);
    EXPECT_EQ(test::Darkest(image, plain.label), QColor(Qt::black));
    EXPECT_GT(Ink(image, selected.label), Ink(image, plain.label)) << "bold";
    EXPECT_NE(image.copy(selected.picture), image.copy(plain.picture)) << "the selection tints the picture";

    // Moving the selection repaints both items.
    grid->selectItem(0);
    const QImage after = Render();
    EXPECT_FALSE(test::HasColour(after, selected.bar, skin::kAccentBlue));
    EXPECT_EQ(test::Darkest(after, plain.label), skin::kAccentBlue);
}

TEST_P(Grid, AdTileShowsTheAdsNameAndPicture)
{
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    // Item 0 has an empty path; setAdTile gives it the ad's name and picture.
    grid->SetPaths({QString(), kWithBmp});
    grid->setAdTile(QStringLiteral("推荐图库"), red);
    Take();

    QImage image = Render();
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("推荐图库"));
    const ThumbnailCell ad = Cell(0);
    for (const QPoint& corner : {ad.picture.topLeft(), ad.picture.bottomRight(), ad.picture.center()})
        EXPECT_EQ(image.pixelColor(corner), QColor(255, 0, 0)) << "stretched over the whole picture";
    EXPECT_EQ(test::Darkest(image, ad.label), QColor(Qt::black));
    EXPECT_TRUE(Take().empty()) << "the ad tile is no file";

    // A right press selects the tile as a left one does, and opens no block menu.
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, InViewport(ad.picture));
    // Only the selecting Action(1), without the Favourites(8) that a block's right press adds.
    EXPECT_EQ(Take(), std::vector<Posted>{Action(1, 0)});
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, InViewport(ad.picture));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, InViewport(ad.picture));
    EXPECT_EQ(Take(), (std::vector<Posted>{Action(1, 0), Action(22, 0)}));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, InViewport(ad.picture));

    // Selected: 30 % of (43, 126, 236) over the picture, and the selected label.
    ASSERT_EQ(grid->selectedIndex(), 0);
    image = Render();
    // Red under 30 % accent: 255 × 179/255 + 43 × 76/255 ≈ 192, 126 × 76/255 ≈ 38 and 236 × 76/255
    // ≈ 70.
    const QColor tinted = image.pixelColor(ad.picture.center());
    EXPECT_NEAR(tinted.red(), 192, 2);
    EXPECT_NEAR(tinted.green(), 38, 2);
    EXPECT_NEAR(tinted.blue(), 70, 2);
    EXPECT_TRUE(test::HasColour(image, ad.bar, skin::kAccentBlue));
    EXPECT_EQ(test::Darkest(image, ad.label), skin::kAccentBlue);

    // Without the ad the item shows its own default picture and an empty label.
    grid->clearAdTile();
    grid->clearSelection();
    image = Render();
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QString());
    EXPECT_LE(test::LargestPixelDifference(image.copy(ad.picture).convertToFormat(QImage::Format_RGB32),
                                           FitThumbnail(DefaultThumbnail(), 0, 0).convertToFormat(QImage::Format_RGB32)),
              test::kRasterTolerance);
    EXPECT_TRUE(Take().empty());
}

// The tile as a user sees it: a real-sized ad picture (396 × 240, left half red, right half
// blue) stretched over the picture, and its caption centred under it, cut when too long.
TEST_P(Grid, AdTileStretchesItsPictureAndCentresItsCaption)
{
    QImage ad(396, 240, QImage::Format_RGB32);
    ad.fill(QColor(255, 0, 0));
    for (int y = 0; y < ad.height(); ++y)
        for (int x = ad.width() / 2; x < ad.width(); ++x)
            ad.setPixelColor(x, y, QColor(0, 0, 255));
    grid->SetPaths({QString(), kWithBmp, kWithBmp});
    grid->setAdTile(QStringLiteral("卧室套装"), ad);
    QImage image = Render();
    const ThumbnailCell tile = Cell(0);
    const QRect& picture = tile.picture;
    // The quarter points land in the red and blue halves only if the whole picture is stretched
    // across the cell.
    const int quarter = picture.width() / 4;
    EXPECT_EQ(image.pixelColor(picture.left(), picture.top()), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(picture.left() + quarter, picture.center().y()), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(picture.right() - quarter, picture.center().y()), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(picture.right(), picture.bottom()), QColor(0, 0, 255));

    // The label widened by 6 on each side, 4 above and 3 below: the area the caption may ink.
    const QRect widened = tile.label.adjusted(-6, -4, 6, 3);
    const QRect ink = test::InkBounds(image.copy(widened)).translated(widened.topLeft());
    ASSERT_FALSE(ink.isEmpty());
    // Centred: the blank margins left and right of the ink differ by at most 2 pixels.
    EXPECT_LE(std::abs((ink.left() - widened.left()) - (widened.right() - ink.right())), 2) << "centred";
    EXPECT_EQ(test::Darkest(image, tile.label), QColor(Qt::black));

    // A caption too long for the tile is cut and stays inside the widened label.
    const QString longName = QStringLiteral("本季客厅卧室卫浴全屋家具新品特惠活动火热进行中");
    // A null picture leaves the tile showing the item's default picture, checked at the end.
    grid->setAdTile(longName, QImage());
    grid->selectItem(0);
    image = Render();
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), longName);
    // From the grid's edge to the next item's label: ink only in the tile's own label.
    const int left = grid->viewport()->pos().x();
    // From the viewport's left edge to 6 pixels short of item 1's label, so ink from the next
    // label is left out.
    const QRect between = QRect(left, widened.top(), Cell(1).label.left() - 6 - left, widened.height());
    const QRect cut = test::InkBounds(image.copy(between), 230).translated(between.topLeft());
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_TRUE(widened.contains(cut)) << "ink from " << cut.left() << " to " << cut.right() << " beyond the label";
    EXPECT_EQ(test::Darkest(image, tile.label), skin::kAccentBlue) << "selected: the bold blue label";
    EXPECT_TRUE(test::HasColour(image, tile.bar, skin::kAccentBlue));
    // Without a picture the item's own default picture shows, under the selection's tint.
    const QImage own = FitThumbnail(DefaultThumbnail(), 0, 0).convertToFormat(QImage::Format_RGB32);
    const QPoint inside(own.width() / 2, own.height() / 2);
    const QColor tinted = image.pixelColor(picture.topLeft() + inside);
    const QColor plain = own.pixelColor(inside);
    // 76/255 is the 30 % tint and 179 = 255 - 76 is the share left to the picture, as in the red
    // case above.
    EXPECT_NEAR(tinted.red(), (plain.red() * 179 + 43 * 76) / 255, 2);
    EXPECT_NEAR(tinted.blue(), (plain.blue() * 179 + 236 * 76) / 255, 2);
}

// Scale1_28 names the 1920 × 1080 screen, whose sizes are 1.28 times those at 1600 × 1200.
INSTANTIATE_TEST_SUITE_P(Scales, Grid, ::testing::Values(QSize(1600, 1200), QSize(1920, 1080)),
    [](const ::testing::TestParamInfo<QSize>& info) { return info.param.width() == 1600 ? "Scale1" : "Scale1_28"; });

} // namespace
} // namespace blockdock
