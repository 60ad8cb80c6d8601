/*
 * Checks the category button (CSubclassButton) at both screen scales. It covers how it shortens a
 * title at its first "..", how it draws plain, hovered and selected states, and how it cuts long
 * titles. It also covers which clicks raise the command signal and which post messages. Each test
 * builds a ButtonFixture, which sizes button 3 to 65 x 24 units and gives it a title and a path.
 * Hover is driven by sending enter and leave events directly. Messages are read back from the
 * fixture's posted queue.
 */
#include "../TextRecorder.h"
#include "../UiTestSupport.h"
#include "PanelIds.h"
#include "TabsTestSupport.h"
#include "controls/SkinColours.h"
#include "tabs/SubclassButton.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace blockdock {
namespace {

using test::Darkest;
using test::Render;
using test::UseScreen;

struct Screen {
    int width, height;
};
const Screen kScreens[] = {{1600, 1200}, {1920, 1080}};

// Category button 3 at the panel's size for category buttons, 65 x 24.
struct ButtonFixture {
    explicit ButtonFixture(Screen screen, const QString& title = QStringLiteral("厨房"))
    {
        UseScreen(screen.width, screen.height);
        // The button has no parent widget, so the unique_ptr alone owns it.
        button = std::make_unique<CSubclassButton>(kFirstCategoryButton + 3, posted.pump, nullptr);
        button->resize(Scaled(65), Scaled(24));
        button->setText(title);
        // The path holds the full title, including any part before "..", which
        // HandCursorAndPathKept checks.
        button->setPath(QStringLiteral("/data/Tessellary/厨房卫浴/") + title);
    }

    void hover(bool on)
    {
        if (on) {
            // Sent directly to the button, so hover does not depend on where the real pointer is.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(button.get(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button.get(), &leave);
        }
    }

    test::PostedMessages posted;
    std::unique_ptr<CSubclassButton> button;
};

int InkCount(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 160;
    return count;
}

TEST(SubclassButton, ShowsTheTitleAfterTheFirstDoubleDot)
{
    const struct {
        const char* title;
        const char* shown;
    } cases[] = {
        {"2019..厨房", "厨房"},
        {"..x", "..x"},            // at the very start it does not count
        {"a..b..c", "b..c"},       // only the first one splits
        {"厨房", "厨房"},
        {"a..", ""},
        {"a.b", "a.b"},
        {"", ""},
    };
    ButtonFixture fixture(kScreens[0]);
    for (const auto& c : cases) {
        fixture.button->setText(QString::fromUtf8(c.title));
        EXPECT_EQ(fixture.button->shownTitle(), QString::fromUtf8(c.shown)) << c.title;
        EXPECT_EQ(fixture.button->text(), QString::fromUtf8(c.title)) << "the full title stays the button's text";
    }
}

TEST(SubclassButton, DoubleDotTitleDrawsOnlyItsTail)
{
    ButtonFixture prefixed(kScreens[0], QStringLiteral("2019..厨房"));
    ButtonFixture plain(kScreens[0], QStringLiteral("厨房"));
    // The images must match pixel for pixel, so the hidden prefix affects neither the text drawn
    // nor its position.
    EXPECT_EQ(Render(*prefixed.button), Render(*plain.button));
}

TEST(SubclassButton, LookPerState)
{
    const struct {
        const char* name;
        bool selected, hovered;
        QColor text;
        bool bar;
    } cases[] = {
        {"plain", false, false, Qt::black, false},
        {"hovered", false, true, skin::kAccentBlue, false},
        {"selected", true, false, skin::kAccentBlue, true},
        {"selected and hovered", true, true, skin::kAccentBlue, true},
    };
    for (const Screen& screen : kScreens) {
        ButtonFixture reference(screen);
        // The top 21 of 24 units, above the 3-unit bar, give the regular-weight ink count that
        // each bold state must exceed.
        const int plainInk = InkCount(Render(*reference.button).copy(0, 0, Scaled(65), Scaled(21)));
        for (const auto& c : cases) {
            ButtonFixture fixture(screen);
            fixture.button->setSelected(c.selected);
            fixture.hover(c.hovered);
            const QImage image = Render(*fixture.button);
            const int barTop = image.height() - Scaled(3);
            const QRect textArea(0, 0, image.width(), barTop);
            EXPECT_EQ(Darkest(image, textArea), c.text) << c.name << " " << screen.width;
            if (c.selected || c.hovered) {
                EXPECT_GT(InkCount(image.copy(textArea)), plainInk) << c.name << ": bold";
            }

            // Text centred both ways in the button less its bottom 3 units.
            const QRect ink = test::InkBounds(image.copy(textArea));
            EXPECT_LE(std::abs((ink.left() + ink.right()) - (image.width() - 1)), 2) << c.name;
            EXPECT_LE(std::abs((ink.top() + ink.bottom()) - (barTop - 1)), 2) << c.name;

            // The bar is checked at the left edge, the middle and the right edge across its full
            // 3-unit height. It is accent blue only when selected, and hover alone leaves it
            // white.
            for (int y = barTop; y < image.height(); ++y)
                for (int x : {0, image.width() / 2, image.width() - 1})
                    EXPECT_EQ(image.pixelColor(x, y), c.bar ? skin::kAccentBlue : QColor(Qt::white))
                        << c.name << " at " << x << "," << y;
            // The pixel just above the bar is white, so the bar is exactly 3 units high.
            EXPECT_EQ(image.pixelColor(0, barTop - 1), QColor(Qt::white)) << c.name;
        }
    }
}

TEST(SubclassButton, LongTitleIsCutInsideTheButton)
{
    ButtonFixture fixture(kScreens[1], QStringLiteral("厨房卫浴..整体橱柜与吊柜组合大全"));
    const QImage image = Render(*fixture.button);
    const QRect ink = test::InkBounds(image);
    EXPECT_GE(ink.left(), 0);
    // Ink ending before the last column shows the text was cut to fit rather than clipped at the
    // edge.
    EXPECT_LT(ink.right(), image.width() - 1);
    EXPECT_LT(ink.bottom(), image.height() - Scaled(3));

    // Folder names often differ only at the end: the cut keeps it.
    for (const Screen& screen : kScreens) {
        // There is no "..", so the whole title is the shown one and must be cut.
        ButtonFixture numbered(screen, QStringLiteral("我的客厅家具收藏夹12"));
        test::TextRecordingDevice device(numbered.button->size());
        device.render(*numbered.button);
        ASSERT_EQ(device.texts.size(), 1u);
        EXPECT_TRUE(device.texts[0].text.contains(QStringLiteral("...")) && device.texts[0].text.endsWith(QStringLiteral("12")))
            << device.texts[0].text.toStdString();
        EXPECT_LE(device.texts[0].extent.right(), numbered.button->width() + 0.5);
    }
}

TEST(SubclassButton, ClickDoubleClickAndRightPress)
{
    ButtonFixture fixture(kScreens[0]);
    const int id = kFirstCategoryButton + 3;
    // Records how many messages the pump holds at each command signal, to show when the signal
    // fires relative to posting.
    std::vector<std::size_t> pendingAtClick;
    QObject::connect(fixture.button.get(), &CSkinButton::command, [&](int commandId) {
        EXPECT_EQ(commandId, id);
        pendingAtClick.push_back(fixture.posted.pump.pending());
    });
    const QPoint centre = fixture.button->rect().center();

    QTest::mouseClick(fixture.button.get(), Qt::LeftButton, {}, centre);
    // A single click raises the command while nothing is queued and posts no message.
    EXPECT_EQ(pendingAtClick, std::vector<std::size_t>{0});
    EXPECT_TRUE(fixture.posted.take().empty());
    pendingAtClick.clear();

    // What a double-click delivers: press, release, the double-click in place of the second
    // press, release.
    QTest::mouseClick(fixture.button.get(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(fixture.button.get(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(fixture.button.get(), Qt::LeftButton, {}, centre);
    // The whole double-click raises the command only once, for the first click. The double-click
    // itself posts action 2 with the button id.
    EXPECT_EQ(pendingAtClick, std::vector<std::size_t>{0}) << "one click, before anything is posted";
    EXPECT_EQ(fixture.posted.take(), (std::vector<Message>{{UM_PANEL_ACTION, 2, id}}));

    // A right click raises no command and posts a favourites event with code 9 and the button id
    // instead.
    QTest::mouseClick(fixture.button.get(), Qt::RightButton, {}, centre);
    EXPECT_EQ(pendingAtClick.size(), 1u) << "a right press is no click";
    EXPECT_EQ(fixture.posted.take(), (std::vector<Message>{{UM_FAVOURITES_EVENT, 9, id}}));
}

TEST(SubclassButton, HandCursorAndPathKept)
{
    ButtonFixture fixture(kScreens[0], QStringLiteral("2019..厨房"));
    EXPECT_EQ(fixture.button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(fixture.button->path(), QStringLiteral("/data/Tessellary/厨房卫浴/2019..厨房"));
}

} // namespace
} // namespace blockdock
