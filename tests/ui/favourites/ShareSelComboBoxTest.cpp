/*
 * Exercises ShareSelComboBox on its own, owned by a plain widget that plays the dialog. setPlace
 * gives the box's rectangle in the owner, and dropDown shows the list just below it. A pick by
 * mouse or keyboard stores the choice, folds the list and emits requestDone. The first test checks
 * placement and the three row colours; the second covers scrolling, keyboard picking, Escape and
 * an empty list.
 */
#include "UiTestSupport.h"

#include "favourites/ShareSelComboBox.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

TEST(ShareSelComboBox, DropsDownBelowItsPlaceAndPaintsChosenHighlightedAndOtherItems)
{
    test::UseScreen(1600, 1200);
    QWidget dialog;
    dialog.setGeometry(100, 100, 300, 300);
    ShareSelComboBox list(1002, &dialog);
    list.setPlace(QRect(50, 60, 98, 24));
    list.setItemHeight(16);
    list.setItems({QStringLiteral("收藏夹1"), QStringLiteral("厨房"), QStringLiteral("卫浴")});
    dialog.show();
    list.dropDown();
    ASSERT_TRUE(list.isVisible());
    // The list's geometry is global, and its top sits at the box's bottom: 60 + 24 = 84.
    EXPECT_EQ(list.geometry().topLeft(), dialog.mapToGlobal(QPoint(50, 84)));
    EXPECT_EQ(list.width(), 98);
    EXPECT_EQ(list.visualItemRect(list.item(1)).height(), 16);

    // The pointer over the third item highlights it; the first stays the choice.
    const QPoint third = list.visualItemRect(list.item(2)).center();
    QTest::mouseMove(list.viewport(), third);
    list.setCurrentRow(2);
    const QImage image = test::Render(*list.viewport());
    const auto row = [&](int r) { return list.visualItemRect(list.item(r)) & image.rect(); };
    // Samples near the row's right end, one pixel below its top, away from the text. row clips to
    // the rendering, so a row past its edge is cut.
    const auto background = [&](int r) { return image.pixelColor(row(r).right() - 1, row(r).top() + 1); };
    EXPECT_EQ(background(0), QColor(193, 227, 255));
    EXPECT_EQ(background(1), list.palette().color(QPalette::Base));
    EXPECT_EQ(background(2), QColor(225, 240, 253));
    // Item text in its own grey.
    EXPECT_EQ(test::Darkest(image, row(1)), QColor(89, 87, 87));
}

TEST(ShareSelComboBox, PickingAnItemRemembersItHidesTheListAndTellsTheDialog)
{
    test::UseScreen(1600, 1200);
    QWidget dialog;
    dialog.show();
    ShareSelComboBox list(1003, &dialog);
    list.setPlace(QRect(10, 10, 95, 24));
    list.setItemHeight(20);
    std::vector<int> codes;
    // Records each code emitted on requestDone; both picks below emit 2, and Escape emits nothing.
    QObject::connect(&list, &ShareSelComboBox::requestDone, [&codes](int code) { codes.push_back(code); });
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many.append(QStringLiteral("图库%1").arg(i));
    list.setItems(many);
    // setItems alone makes the first item the choice.
    EXPECT_EQ(list.choiceText(), many[0]);

    list.dropDown();
    // Twelve items scroll within the eight shown.
    EXPECT_EQ(list.viewport()->height(), ShareSelComboBox::kVisibleItems * 20);
    EXPECT_TRUE(list.verticalScrollBar()->maximum() > 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(3)).center());
    EXPECT_EQ(list.choice(), 3);
    EXPECT_EQ(list.choiceText(), many[3]);
    EXPECT_FALSE(list.isVisible());

    // By keyboard: down twice and Enter.
    list.dropDown();
    // The keyboard starts from the current choice, 3, so two Down presses reach 5.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(list.choice(), 5);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(codes, (std::vector<int>{2, 2}));

    // Escape folds the list away and keeps the choice.
    list.dropDown();
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.choice(), 5);
    EXPECT_EQ(codes, (std::vector<int>{2, 2}));

    // An empty list has no choice and never drops down.
    list.setItems({});
    // With no items the choice drops to -1 and its text empties.
    EXPECT_EQ(list.choice(), -1);
    EXPECT_TRUE(list.choiceText().isEmpty());
    list.dropDown();
    EXPECT_FALSE(list.isVisible());
}

} // namespace
} // namespace blockdock
