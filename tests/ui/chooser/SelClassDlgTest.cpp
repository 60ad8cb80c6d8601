/*
 * Drives the library chooser dialog and its cards through clicks, keys, wheel and scroll-bar
 * events, then checks the selection keys, the show list written to disk, the geometry at each
 * display scale and the painted pixels and text runs. ChooserTest gives each test a fresh
 * temporary library root, a catalogue parsed from generated XML, a catalogue service whose fetch
 * returns a set reply and counts its calls, and a clock lambda reading the fixture's now. Tests
 * move now to land clicks inside or outside the 200 ms click guard. UseScreen must come before
 * parsing and opening, since layout and skin images follow the current scale.
 */
#include "../TextRecorder.h"
#include "../UiTestSupport.h"
#include "../../support/PixelDifference.h"
#include "../../support/TempDir.h"
#include "CatalogueService.h"
#include "DisplayScale.h"
#include "Fonts.h"
#include "Labels.h"
#include "PopTipDlg.h"
#include "ShowList.h"
#include "chooser/GalleryTypeDlg.h"
#include "chooser/SelClassDlg.h"
#include "chooser/SelTypeclassButton.h"
#include "chooser/SkinLibraryChooser.h"
#include "controls/ScrollBarRv.h"
#include "controls/SkinButton.h"
#include "controls/SkinColours.h"
#include "controls/SkinImages.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace blockdock {
namespace {

// Builds a QString from UTF-8 bytes, so the Chinese literals and plain ASCII names in these tests
// take one path.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// startRefresh does nothing; each fetchCatalogue call returns reply as it stands and bumps
// fetches, which the reload test counts.
class ScriptedCatalogueService final : public CatalogueService {
public:
    QString reply;
    int fetches = 0;
    void startRefresh() override {}
    QString fetchCatalogue() override
    {
        ++fetches;
        return reply;
    }
};

// A catalogue XML with one type per entry of counts, named T1, T2, ..., holding libraries
// named <type>-1, <type>-2, ... described as "d<type>-<n>".
QString CatalogueXml(const std::vector<int>& counts)
{
    // For counts {2, 1} this yields type T1 with items T1-1 and T1-2 and type T2 with T2-1; every
    // item gets the same fixed url, ver and size, and only name and describe vary.
    QString xml = QStringLiteral("<root>");
    for (size_t t = 0; t < counts.size(); ++t) {
        // Types are numbered from 1, so index 0 becomes T1.
        const QString type = QStringLiteral("T%1").arg(t + 1);
        xml += QStringLiteral("<type id='%1'>").arg(type);
        for (int i = 1; i <= counts[t]; ++i)
            xml += QStringLiteral("<item><name>%1-%2</name><url>u</url><ver>1</ver><size>9</size><describe>d%1-%2</describe></item>")
                       .arg(type)
                       .arg(i);
        xml += QStringLiteral("</type>");
    }
    return xml + QStringLiteral("</root>");
}

// Returns the first child button carrying that id, or nullptr; callers use the result without
// checking, so a wrong id is a test fault rather than a failed expectation.
CSkinButton* Button(QWidget& dialog, int id)
{
    for (CSkinButton* button : dialog.findChildren<CSkinButton*>())
        if (button->id() == id)
            return button;
    return nullptr;
}

// std::map keeps its keys sorted, so with their three-digit prefix the keys come out in choice
// order: 002T1-2 before 003T1-3.
std::vector<QString> Keys(const std::map<QString, QString>& selection)
{
    std::vector<QString> keys;
    for (const auto& entry : selection)
        keys.push_back(entry.first);
    return keys;
}

// Lists selected cards in pane order, not choice order: with keys 001T2-2 and 003T1-1 this gives
// T1-1 before T2-2.
std::vector<QString> SelectedCards(const CSelClassDlg& dialog)
{
    std::vector<QString> names;
    for (const CSelTypeclassButton* card : dialog.pane()->cards())
        if (card->selected())
            names.push_back(card->name());
    return names;
}

// Reads the show list back from disk and joins name and describe with '|', so one comparison
// checks both fields and their order.
std::vector<QString> ShownNames(const QString& root)
{
    std::vector<QString> names;
    for (const ShownLibrary& library : ReadShowList(root))
        names.push_back(library.name + u'|' + library.describe);
    return names;
}

// Every test gets its own temporary directory; the library root inside it is not created up front,
// so tests see a missing root unless they make it.
class ChooserTest : public testing::Test {
protected:
    test::TempDir temp;
    QString root = temp.file(QStringLiteral("Tessellary"));
    LibraryCatalogue catalogue;
    ScriptedCatalogueService service;
    // Starts well above zero so the first click lies clear of any earlier time.
    std::int64_t now = 10000;

    // Scale 1 by default; tests that loop over screens call UseScreen again per case.
    void SetUp() override { test::UseScreen(1600, 1200); }

    // Parses into the shared catalogue; tests that parse more than once clear it first.
    void UseCatalogue(const std::vector<int>& counts) { ParseCatalogue(catalogue, CatalogueXml(counts), root); }

    std::unique_ptr<CSelClassDlg> Open()
    {
        // The clock lambda reads now at each call, so later changes to now reach the dialog; the
        // dialog reads the existing show file here, when it is built.
        auto dialog = std::make_unique<CSelClassDlg>(nullptr, catalogue, service, root, [this] { return now; });
        dialog->show();
        return dialog;
    }

    // Clicks the card of that library, well clear of the previous click.
    void Choose(CSelClassDlg& dialog, const QString& name)
    {
        // A second on from the last click, so this click is never swallowed by the 200 ms guard.
        now += 1000;
        for (CSelTypeclassButton* card : dialog.pane()->cards())
            if (card->name() == name)
                return QTest::mouseClick(card, Qt::LeftButton);
        ADD_FAILURE() << "no card " << name.toStdString();
    }

    void Press(CSelClassDlg& dialog, int id) { QTest::mouseClick(Button(dialog, id), Qt::LeftButton); }
};

TEST_F(ChooserTest, ChoicesAreWrittenInTheOrderChosenAfterRemovals)
{
    UseCatalogue({3});
    auto dialog = Open();
    Choose(*dialog, QStringLiteral("T1-1"));
    Choose(*dialog, QStringLiteral("T1-2"));
    // Choosing T1-1 again deselects it; its key is dropped, not renumbered.
    Choose(*dialog, QStringLiteral("T1-1"));  // removes it again, leaving a gap at 001
    // Gets 003, not the freed 001: a new pick is numbered after the last key in use.
    Choose(*dialog, QStringLiteral("T1-3"));
    EXPECT_EQ(Keys(dialog->selection()), (std::vector<QString>{QStringLiteral("002T1-2"), QStringLiteral("003T1-3")}));
    EXPECT_EQ(SelectedCards(*dialog), (std::vector<QString>{QStringLiteral("T1-2"), QStringLiteral("T1-3")}));

    // Done accepts, hides the dialog and writes the picks in key order with their catalogue
    // descriptions.
    Press(*dialog, CSelClassDlg::DoneId);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ShownNames(root), (std::vector<QString>{QStringLiteral("T1-2|dT1-2"), QStringLiteral("T1-3|dT1-3")}));
}

TEST_F(ChooserTest, SecondCardClickWithin200MsIsIgnored)
{
    UseCatalogue({2});
    struct Case {
        const char* name;
        std::vector<int> gaps;  // milliseconds before each further click
        bool otherCard;  // the further clicks go to the second card
        bool selected;
    } cases[] = {
        {"150 ms apart toggles once", {150}, false, true},
        {"200 ms apart toggles twice", {200}, false, false},
        // The ignored click does not restart the guard: the third click is 250 ms after the first.
        {"guard counts from the last accepted click", {150, 100}, false, false},
        {"guard covers clicks on another card", {150}, true, true},
    };
    for (const Case& c : cases) {
        auto dialog = Open();
        const auto& cards = dialog->pane()->cards();
        // The first click needs no advance: each case opens a fresh dialog.
        QTest::mouseClick(cards[0], Qt::LeftButton);
        for (int gap : c.gaps) {
            now += gap;
            QTest::mouseClick(c.otherCard ? cards[1] : cards[0], Qt::LeftButton);
        }
        EXPECT_EQ(cards[0]->selected(), c.selected) << c.name;
        EXPECT_FALSE(cards[1]->selected()) << c.name;
        EXPECT_EQ(dialog->selection().size(), c.selected ? 1u : 0u) << c.name;
        // Moves the clock on so the next case's first click lies well past this case's last one.
        now += 1000;
    }
}

TEST_F(ChooserTest, SelectionStartsFromShowXml)
{
    UseCatalogue({2, 2});
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        std::vector<QString> keys;
        std::vector<QString> selected;
    } cases[] = {
        {"missing file", nullptr, {}, {}},
        {"broken file", "<root><item describe='x'>T1-1</item>", {}, {}},
        {"not XML", "\xFF\xFE garbage", {}, {}},
        {"listed names, unknown ones kept",
         "<?xml version='1.0'?><root><item describe='a'>T2-2</item><item>gone</item><item describe='c'>T1-1</item></root>",
         {U("001T2-2"), U("002gone"), U("003T1-1")},
         {U("T1-1"), U("T2-2")}},
    };
    // The root must exist before the show file can be written into it.
    QDir().mkpath(root);
    for (const Case& c : cases) {
        // Removing the file each time keeps one case's file from leaking into the next.
        QFile::remove(ShowFilePath(root));
        if (c.file) {
            QFile file(ShowFilePath(root));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        auto dialog = Open();
        EXPECT_EQ(Keys(dialog->selection()), c.keys) << c.name;
        EXPECT_EQ(SelectedCards(*dialog), c.selected) << c.name;
    }
}

TEST_F(ChooserTest, LibrariesNotInTheCatalogueAndNewChoicesAreWrittenTogether)
{
    UseCatalogue({2});
    // The first entry names a library the catalogue does not hold; it keeps key 001 and is written
    // back with its own description.
    ASSERT_TRUE(WriteShowList(root, {{U("旧图库"), U("旧")}, {U("T1-2"), U("dT1-2")}}));
    auto dialog = Open();
    // Numbered after the two loaded entries, so it becomes 003.
    Choose(*dialog, U("T1-1"));
    EXPECT_EQ(Keys(dialog->selection()), (std::vector<QString>{U("001旧图库"), U("002T1-2"), U("003T1-1")}));
    Press(*dialog, CSelClassDlg::DoneId);
    EXPECT_EQ(ShownNames(root), (std::vector<QString>{U("旧图库|旧"), U("T1-2|dT1-2"), U("T1-1|dT1-1")}));
}

TEST_F(ChooserTest, NameListedTwiceIsRemovedWhole)
{
    UseCatalogue({1});
    // The same name listed twice loads as two keys; one click on its card removes both, leaving
    // nothing selected.
    ASSERT_TRUE(WriteShowList(root, {{U("T1-1"), U("x")}, {U("T1-1"), U("y")}}));
    auto dialog = Open();
    Choose(*dialog, U("T1-1"));
    EXPECT_TRUE(dialog->selection().empty());
    EXPECT_TRUE(SelectedCards(*dialog).empty());
}

// Keys keep three digits: when the next number would pass 999 the picks are numbered afresh.
TEST_F(ChooserTest, ChoiceNumbersStayThreeDigits)
{
    UseCatalogue({1});
    // T1-1 first, then L2 to L999: 999 entries filling keys 001 to 999.
    std::vector<ShownLibrary> shown{{U("T1-1"), U("dT1-1")}};
    for (int i = 2; i <= 999; ++i)
        shown.push_back({QStringLiteral("L%1").arg(i), QString()});
    ASSERT_TRUE(WriteShowList(root, shown));
    auto dialog = Open();
    ASSERT_EQ(dialog->selection().size(), 999u);
    // Deselecting removes 001T1-1, leaving keys 002 to 999.
    Choose(*dialog, U("T1-1"));  // leaves 002 to 999
    // The next number would be 1000, so every pick is renumbered: L2 becomes 001, L999 becomes
    // 998, and T1-1 takes 999.
    Choose(*dialog, U("T1-1"));
    const std::vector<QString> keys = Keys(dialog->selection());
    ASSERT_EQ(keys.size(), 999u);
    EXPECT_EQ(keys.front(), U("001L2"));
    EXPECT_EQ(keys.back(), U("999T1-1"));

    Press(*dialog, CSelClassDlg::DoneId);
    // The written file holds the picks in their new order, L2 first and T1-1 last.
    const std::vector<ShownLibrary> written = ReadShowList(root);
    ASSERT_EQ(written.size(), 999u);
    EXPECT_EQ(written.front().name, U("L2"));
    EXPECT_EQ(written.back().name, U("T1-1"));
}

TEST_F(ChooserTest, ClearSelectionDeselectsEverything)
{
    UseCatalogue({2, 1});
    ASSERT_TRUE(WriteShowList(root, {{U("T1-1"), U("a")}, {U("T2-1"), U("b")}}));
    auto dialog = Open();
    ASSERT_EQ(SelectedCards(*dialog).size(), 2u);
    // Clear drops every key, including those loaded from the file.
    Press(*dialog, CSelClassDlg::ClearId);
    EXPECT_TRUE(dialog->selection().empty());
    EXPECT_TRUE(SelectedCards(*dialog).empty());
    // Numbering starts again at 001.
    Choose(*dialog, U("T1-2"));
    EXPECT_EQ(Keys(dialog->selection()), std::vector<QString>{U("001T1-2")});
    Press(*dialog, CSelClassDlg::DoneId);
    EXPECT_EQ(ShownNames(root), std::vector<QString>{U("T1-2|dT1-2")});
}

TEST_F(ChooserTest, OnlyTheCloseButtonOrDoneEndsTheChooser)
{
    UseCatalogue({2});
    ASSERT_TRUE(WriteShowList(root, {{U("T1-2"), U("keep")}}));
    // The file's exact bytes before any choice, so the check after Close catches any rewrite at
    // all.
    const QByteArray before = [&] {
        QFile file(ShowFilePath(root));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto dialog = Open();
    Choose(*dialog, U("T1-1"));
    Choose(*dialog, U("T1-2"));
    // Return, keypad Enter, Escape and Alt+F4 must all leave the dialog open and the file
    // untouched.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier},
             std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_F4, Qt::AltModifier}})
        QTest::keyClick(dialog.get(), key, modifiers);
    // A plain close request is refused too: only the dialog's own Close and Done buttons end it.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());

    // Close rejects and discards the two clicks made above.
    Press(*dialog, CSelClassDlg::CloseId);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    QFile file(ShowFilePath(root));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Without ~/Documents the data root is missing as well: every level is made.
TEST_F(ChooserTest, DoneWithoutAnyFileCreatesTheLibraryRootWithItsParents)
{
    UseCatalogue({1});
    // Points the root two levels below the temporary directory, neither of which exists yet; Done
    // must create both.
    root = temp.file(QStringLiteral("Documents/Tessellary"));
    auto dialog = Open();
    Choose(*dialog, U("T1-1"));
    Press(*dialog, CSelClassDlg::DoneId);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ShownNames(root), std::vector<QString>{U("T1-1|dT1-1")});
}

// "完成" that cannot write says so before the chooser ends.
TEST_F(ChooserTest, DoneThatCannotWritePromptsAndEndsWithoutOk)
{
    UseCatalogue({1});
    // The library root's parent is a file, so the root cannot be made.
    QFile blocker(temp.file(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto dialog = std::make_unique<CSelClassDlg>(nullptr, catalogue, service, temp.file(QStringLiteral("file/Tessellary")),
        [this] { return now; });
    dialog->show();
    Choose(*dialog, U("T1-1"));
    bool prompted = false;
    // Queued before the modal prompt opens, so it runs inside the prompt's event loop, records
    // that a tip dialog is active and dismisses it with OK.
    QTimer::singleShot(0, [&prompted] {
        auto* tip = qobject_cast<CPopTipDlg*>(QApplication::activeModalWidget());
        prompted = tip != nullptr;
        if (tip)
            QTest::mouseClick(Button(*tip, CPopTipDlg::OkId), Qt::LeftButton);
    });
    // Done blocks in the prompt until the queued click closes it; afterwards the chooser has
    // ended, but with Rejected.
    Press(*dialog, CSelClassDlg::DoneId);
    EXPECT_TRUE(prompted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// Names the library root uses for itself can never be shown, so they are not offered.
TEST_F(ChooserTest, ReservedAndUnsafeNamesGetNoCard)
{
    // Items without url, ver or size still parse; only the four names in between are dropped from
    // the cards, while ok and fine keep their order.
    ParseCatalogue(catalogue,
        U("<root><type id='T'><item><name>ok</name></item><item><name>Bath_tempDel</name></item>"
          "<item><name>search</name></item><item><name>../up</name></item><item><name>.staging</name></item>"
          "<item><name>fine</name></item></type></root>"),
        root);
    auto dialog = Open();
    std::vector<QString> names;
    for (const CSelTypeclassButton* card : dialog->pane()->cards())
        names.push_back(card->name());
    EXPECT_EQ(names, (std::vector<QString>{U("ok"), U("fine")}));
}

// Per scale: card rows of a type of five, then the next type's heading and cards.
TEST_F(ChooserTest, CardsAndHeadingsFollowTheTypes)
{
    // Cards hold rows of four: five libraries of T1 fill one row and one card of a second row,
    // then T2's heading and its single card follow.
    struct Case {
        int screenWidth, screenHeight;
        std::vector<QRect> cards;
        int heading1Top;
        int contentHeight;
    } cases[] = {
        {1600, 1200,
         {{30, 42, 225, 38}, {263, 42, 225, 38}, {496, 42, 225, 38}, {729, 42, 225, 38}, {30, 88, 225, 38}, {30, 166, 225, 38}},
         144, 196},
        // Each step is truncated on its own: y runs -71, 28, 86, 185.
        {1920, 1080,
         {{38, 53, 288, 48}, {336, 53, 288, 48}, {634, 53, 288, 48}, {933, 53, 288, 48}, {38, 111, 288, 48}, {38, 210, 288, 48}},
         184, 249},
    };
    for (const Case& c : cases) {
        // The scale is set before parsing and opening, since card sizes and skin images follow it.
        test::UseScreen(c.screenWidth, c.screenHeight);
        SCOPED_TRACE(c.screenWidth);
        // Clears what the previous scale's case parsed, so each case holds exactly T1 and T2.
        catalogue.clear();
        UseCatalogue({5, 1});
        auto dialog = Open();
        const auto& cards = dialog->pane()->cards();
        ASSERT_EQ(cards.size(), c.cards.size());
        for (size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i]->geometry(), c.cards[i]) << i;
            // Card ids run from 2000 in pane order, across types.
            EXPECT_EQ(cards[i]->id(), 2000 + static_cast<int>(i));
        }
        // The tooltip is the description in brackets.
        EXPECT_EQ(cards[5]->toolTip(), U("(dT2-1)"));
        EXPECT_EQ(dialog->pane()->contentHeight(), c.contentHeight);
        EXPECT_EQ(dialog->pane()->headingRect(0).top(), Scaled(20));
        EXPECT_EQ(dialog->pane()->headingRect(1).top(), c.heading1Top);

        // The headings are the type ids, in dark text, inside their boxes.
        const QImage pane = test::Render(*dialog->pane());
        // A heading's darkest pixel is the dark text colour, while the strip just above it is
        // plain white, so the text lies wholly inside its box.
        for (int k = 0; k < 2; ++k) {
            const QRect box = dialog->pane()->headingRect(k);
            EXPECT_EQ(test::Darkest(pane, box), skin::kTextDark) << k;
            const QRect above(box.left(), box.top() - Scaled(8), box.width(), Scaled(8));
            EXPECT_EQ(test::Darkest(pane, above), QColor(Qt::white)) << k;
        }
    }
}

TEST_F(ChooserTest, ControlsArePlacedPerScale)
{
    struct Case {
        int screenWidth, screenHeight;
        QSize dialog;
        QRect close, clear, done, pane, bar;
    } cases[] = {
        {1600, 1200, {980, 710}, {956, 7, 16, 16}, {893, 65, 60, 15}, {410, 653, 160, 36}, {1, 89, 960, 540}, {963, 99, 6, 540}},
        // The close button at trunc(1254 - 30.72) = 1223; "完成" at trunc(1049.6) / 2 = 524.
        {1920, 1080, {1254, 908}, {1223, 8, 20, 20}, {1143, 83, 76, 19}, {524, 835, 204, 46}, {1, 113, 1228, 691},
         {1233, 126, 7, 691}},
    };
    for (const Case& c : cases) {
        test::UseScreen(c.screenWidth, c.screenHeight);
        SCOPED_TRACE(c.screenWidth);
        // Enough libraries for the content to overflow the pane.
        UseCatalogue({40});
        auto dialog = Open();
        EXPECT_EQ(dialog->size(), c.dialog);
        EXPECT_EQ(Button(*dialog, CSelClassDlg::CloseId)->geometry(), c.close);
        EXPECT_EQ(Button(*dialog, CSelClassDlg::CloseId)->skinStyle(), 3);
        EXPECT_EQ(Button(*dialog, CSelClassDlg::ClearId)->geometry(), c.clear);
        EXPECT_EQ(Button(*dialog, CSelClassDlg::ClearId)->skinStyle(), 54);
        EXPECT_EQ(Button(*dialog, CSelClassDlg::DoneId)->geometry(), c.done);
        EXPECT_EQ(Button(*dialog, CSelClassDlg::DoneId)->skinStyle(), 53);
        EXPECT_EQ(Button(*dialog, CSelClassDlg::DoneId)->text(), U("完成"));
        EXPECT_EQ(dialog->pane()->geometry(), c.pane);
        EXPECT_EQ(dialog->scrollBar()->geometry(), c.bar);
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(dialog->isModal());
    }
}

TEST_F(ChooserTest, ScrollBarShowsWhatTheVisibleHeightLeavesOut)
{
    struct Case {
        const char* name;
        std::vector<int> counts;
        bool shown;
        int maximum;
    } cases[] = {
        // Five types of two rows: content -56 + 5 * (78 + 46) + 50 = 614 against 540 - 10 visible.
        {"taller than the pane", {8, 8, 8, 8, 8}, true, 84},
        {"fits the pane", {5, 1}, false, 0},
    };
    for (const Case& c : cases) {
        catalogue.clear();
        UseCatalogue(c.counts);
        auto dialog = Open();
        EXPECT_EQ(dialog->scrollBar()->isVisible(), c.shown) << c.name;
        EXPECT_EQ(dialog->scrollBar()->maximum() - dialog->scrollBar()->minimum(), c.maximum) << c.name;
        if (c.shown) {
            // The page is the pane's 540 less 10, and a shown bar takes the keyboard focus.
            EXPECT_EQ(dialog->scrollBar()->page(), 530) << c.name;
            EXPECT_EQ(dialog->focusWidget(), dialog->scrollBar()) << c.name;
        }
    }
}

class ScrollingTest : public ChooserTest {
protected:
    std::unique_ptr<CSelClassDlg> dialog;
    void SetUp() override
    {
        ChooserTest::SetUp();
        // The same five types as the tall case above, so scrolling spans 0 to 84.
        UseCatalogue({8, 8, 8, 8, 8});  // scroll range 0 to 84
        dialog = Open();
    }
    // Unscrolled the first card sits at 42, so its top minus 42 is the negated offset.
    int FirstCardTop() const { return dialog->pane()->cards()[0]->y(); }
    void Wheel(int delta)
    {
        // A vertical wheel at a point inside the dialog, delivered straight to it.
        QWheelEvent event(QPointF(500, 300), dialog->mapToGlobal(QPointF(500, 300)), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(dialog.get(), &event);
    }
};

TEST_F(ScrollingTest, WheelMovesFifteenWithinTheRange)
{
    struct Step {
        int delta;
        int position;
    } steps[] = {
        {-120, 15}, {-1, 30}, {0, 30}, {-480, 45}, {120, 30}, {-120, 45}, {-120, 60}, {-120, 75}, {-120, 84}, {-120, 84},
        {120, 69},
    };
    for (const Step& step : steps) {
        Wheel(step.delta);
        EXPECT_EQ(dialog->scrollBar()->position(), step.position) << step.delta;
        EXPECT_EQ(FirstCardTop(), 42 - step.position) << step.delta;
        // Headings scroll with the cards, from their unscrolled top of 20.
        EXPECT_EQ(dialog->pane()->headingRect(0).top(), 20 - step.position) << step.delta;
    }
}

TEST_F(ScrollingTest, SmallBarMovesWaitUntilTheyPassTheThreshold)
{
    struct Step {
        int code;
        int position;
        int applied;
    } steps[] = {
        {CScrollBarRv::ThumbPosition, 8, 0},  // 8 is not more than 8
        {CScrollBarRv::ThumbPosition, 9, 9},
        {CScrollBarRv::ThumbTrack, 27, 9},  // 18 while dragging
        {CScrollBarRv::ThumbTrack, 28, 28},
        {CScrollBarRv::LineUp, 22, 28},
        {CScrollBarRv::LineUp, 19, 19},  // the small moves add up
        {CScrollBarRv::ThumbTrack, 84, 84},  // the bottom end always applies
        {CScrollBarRv::ThumbTrack, 80, 84},
        {CScrollBarRv::Top, 0, 0},  // and so does the top
    };
    CScrollBarRv* bar = dialog->scrollBar();
    for (const Step& step : steps) {
        // Sets the bar's position directly, then emits the code as the bar itself would, so the
        // pane decides from the code and the new position.
        bar->SetScrollState(bar->minimum(), bar->maximum(), bar->page(), step.position);
        emit bar->scrolled(step.code);
        EXPECT_EQ(dialog->pane()->scrollOffset(), step.applied) << step.position;
        EXPECT_EQ(FirstCardTop(), 42 - step.applied) << step.position;
    }
}

TEST_F(ChooserTest, WheelDoesNothingWithoutScrollBar)
{
    // Five libraries fit the pane, so there is no scroll bar and the wheel must leave the offset
    // at 0.
    UseCatalogue({5});
    auto dialog = Open();
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(dialog.get(), &event);
    EXPECT_EQ(dialog->pane()->scrollOffset(), 0);
    EXPECT_EQ(dialog->pane()->cards()[0]->y(), 42);
}

TEST_F(ChooserTest, EmptyCatalogueOffersReload)
{
    struct Case {
        int screenWidth, screenHeight;
        QRect reload, done;
    } cases[] = {
        {1600, 1200, {410, 381, 160, 36}, {410, 653, 160, 36}},
        {1920, 1080, {524, 487, 204, 46}, {524, 835, 204, 46}},
    };
    for (const Case& c : cases) {
        test::UseScreen(c.screenWidth, c.screenHeight);
        SCOPED_TRACE(c.screenWidth);
        catalogue.clear();
        // With no catalogue cached on disk and none parsed, the dialog opens failed.
        QFile::remove(CatalogueFilePath(root));
        service.fetches = 0;
        // Rewritten each case, since the previous case's Done replaced it.
        ASSERT_TRUE(WriteShowList(root, {{U("T1-2"), U("kept")}}));
        auto dialog = Open();
        CSkinButton* button = Button(*dialog, CSelClassDlg::DoneId);
        EXPECT_TRUE(dialog->failed());
        // In the failed state the Done button reads as reload and sits higher, as in the reload
        // rectangles above.
        EXPECT_EQ(button->text(), U("重新加载"));
        EXPECT_EQ(button->geometry(), c.reload);
        EXPECT_FALSE(dialog->pane()->isVisible());
        EXPECT_FALSE(dialog->scrollBar()->isVisible());
        // The failure line is drawn in light text where the title would be missing.
        QImage shown = test::Render(*dialog);
        EXPECT_EQ(test::Darkest(shown, QRect(1, Scaled(333), dialog->width() - 2, Scaled(40))), skin::kTextLight);
        // No dark title text is drawn in the failed state.
        EXPECT_FALSE(test::HasColour(shown, QRect(Scaled(40), Scaled(49), Scaled(200), Scaled(40)), skin::kTextDark));

        // A reload that still gets nothing stays as it was.
        service.reply.clear();
        // Done now fetches once; an empty reply keeps the failed state, the dialog and the empty
        // catalogue.
        Press(*dialog, CSelClassDlg::DoneId);
        EXPECT_EQ(service.fetches, 1);
        EXPECT_TRUE(dialog->failed());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(button->geometry(), c.reload);
        EXPECT_TRUE(catalogue.empty());

        service.reply = CatalogueXml({2, 1});
        // A usable reply fills the catalogue with two types and three cards, restores the Done
        // text and place, and reselects T1-2 from the show list.
        Press(*dialog, CSelClassDlg::DoneId);
        EXPECT_EQ(service.fetches, 2);
        EXPECT_FALSE(dialog->failed());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(catalogue.size(), 2u);
        EXPECT_EQ(button->text(), U("完成"));
        EXPECT_EQ(button->geometry(), c.done);
        EXPECT_TRUE(dialog->pane()->isVisible());
        EXPECT_EQ(dialog->pane()->cards().size(), 3u);
        EXPECT_EQ(SelectedCards(*dialog), std::vector<QString>{U("T1-2")});
        shown = test::Render(*dialog);
        EXPECT_EQ(test::Darkest(shown, QRect(Scaled(40), Scaled(49), Scaled(200), Scaled(40))), skin::kTextDark);

        // Now "完成" saves.
        Choose(*dialog, U("T2-1"));
        Press(*dialog, CSelClassDlg::DoneId);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // T1-2 keeps the description from the file, kept, not the catalogue's dT1-2.
        EXPECT_EQ(ShownNames(root), (std::vector<QString>{U("T1-2|kept"), U("T2-1|dT2-1")}));
    }
}

TEST(SelTypeclassButton, BodyFrameBadgeAndTexts)
{
    test::UseScreen(1600, 1200);
    struct Case {
        const char* name;
        bool selected, hovered;
        QColor frame, fill;
    } cases[] = {
        {"plain", false, false, {210, 210, 210}, Qt::white},
        {"hovered", false, true, {210, 210, 210}, {229, 229, 234}},
        {"selected", true, false, {0, 122, 255}, {232, 244, 254}},
        {"selected and hovered", true, true, {0, 122, 255}, {206, 232, 254}},
    };
    for (const Case& c : cases) {
        CSelTypeclassButton card(2000, U("厨房"), U("整体"), nullptr);
        card.resize(225, 38);
        card.setSelected(c.selected);
        if (c.hovered) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(&card, &enter);
        }
        const QImage image = test::Render(card);
        const int w = 225;
        const int h = 38;
        // The frame runs from x 0 to w - 7 and from y 6 to h - 1; the 6-pixel strips above and
        // right of it belong to no frame.
        EXPECT_EQ(image.pixelColor(0, 20), c.frame) << c.name;
        EXPECT_EQ(image.pixelColor(w - 7, 20), c.frame) << c.name;
        EXPECT_EQ(image.pixelColor(100, 6), c.frame) << c.name;
        EXPECT_EQ(image.pixelColor(100, h - 1), c.frame) << c.name;
        EXPECT_EQ(image.pixelColor(3, 9), c.fill) << c.name;
        // The top and right strips are left white.
        EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white)) << c.name;
        EXPECT_EQ(image.pixelColor(w - 3, 20), QColor(Qt::white)) << c.name;
        // Where the badge lies over the free strips, which are white without it.
        const bool badgeDrawn = test::Darkest(image, QRect(w - 14, 0, 14, 6)) != QColor(Qt::white)
            || test::Darkest(image, QRect(w - 6, 0, 6, 14)) != QColor(Qt::white);
        EXPECT_EQ(badgeDrawn, c.selected) << c.name;
        if (c.selected) {
            // The badge's top rows lie on white: they show the sprite as drawn on white.
            QImage expected(14, 6, QImage::Format_ARGB32);
            expected.fill(Qt::white);
            QPainter painter(&expected);
            // The expected badge is the selected sprite, its hover variant when hovered, drawn 14
            // pixels square on white.
            DrawSkin(painter, QRect(0, 0, 14, 14), SpriteRect(c.hovered ? 186 : 158, 72, 14));
            painter.end();
            // Only the badge's top six rows are compared, the part that lies on the white strip
            // and not over the frame.
            EXPECT_LE(test::LargestPixelDifference(image.copy(QRect(w - 14, 0, 14, 6)), expected), test::kRasterTolerance)
                << c.name;
        }

        // The caption, with "+ " before it when not chosen, in dark text; then the description in
        // light text right after it.
        const QFont font = UiFont(FontNormal);
        const QString first = c.selected ? U("厨房") : U("+ 厨房");
        const int width1 = MeasureLabel(first, font).width();
        const int width2 = MeasureLabel(U("（整体）"), font).width();
        // The caption and the bracketed description are centred together in the framed width w -
        // 6; for example, widths of 60 and 50 give a left of (219 - 110) / 2 = 54.
        const int left = (w - 6 - width1 - width2) / 2;
        EXPECT_EQ(test::Darkest(image, QRect(left, 8, width1, h - 10)), skin::kTextDark) << c.name;
        EXPECT_EQ(test::Darkest(image, QRect(left + width1 + 1, 8, width2 - 1, h - 10)), skin::kTextLight) << c.name;
        // Left of the text only the fill colour appears.
        EXPECT_EQ(test::Darkest(image, QRect(2, 8, left - 3, h - 10)), c.fill) << c.name;
    }
}

TEST(SelTypeclassButton, LongTextsStartFiveUnitsFromTheLeft)
{
    for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{1920, 1080}}) {
        test::UseScreen(width, height);
        CSelTypeclassButton card(2000, U("非常长的图库名称非常长的图库名称"), U("非常长的说明文字"), nullptr);
        card.resize(Scaled(225), Scaled(38));
        const QImage image = test::Render(card);
        // A limit of 160 keeps the grey frame, whose grey is 210, out of the ink; the crop skips
        // the top strip and the frame's bottom row.
        const QRect ink = test::InkBounds(image.copy(0, Scaled(7), Scaled(40), card.height() - Scaled(8)), 160);
        ASSERT_FALSE(ink.isEmpty()) << width;
        EXPECT_GE(ink.left(), Scaled(5)) << width;
        // Allows 3 pixels for the glyph's own side bearing.
        EXPECT_LE(ink.left(), Scaled(5) + 3) << width;
    }
}

// English names are narrower than if every letter were a "D": a description that fits beside the
// name is drawn whole, right after it; one that does not is cut at the card's edge, and a name too
// long for the card keeps its end.
TEST(SelTypeclassButton, DescriptionFollowsTheNameAndIsCutOnlyAtTheEdge)
{
    const struct {
        const char* name;
        const char* describe;
        bool fits;
    } cases[] = {
        {"Office Furniture", "Desks", true},
        {"Office Furniture", "Desks, chairs, sofas, cabinets and shelves", false},
        {"Office and meeting room furniture collection 2024", "Desks", false},
    };
    for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{1920, 1080}}) {
        test::UseScreen(width, height);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            CSelTypeclassButton card(2000, U(c.name), U(c.describe), nullptr);
            card.resize(Scaled(225), Scaled(38));
            const QString first = U("+ ") + U(c.name);
            const QString second = U("（") + U(c.describe) + U("）");
            // The room is the framed width less the 5-unit left margin.
            const int room = card.width() - Scaled(6) - Scaled(5);
            // Checks that each case fits or not as it claims, so a changed font cannot quietly
            // move a case into another branch.
            ASSERT_EQ(MeasureLabel(first + second).width() <= room, c.fits) << "the case fits as it says";
            test::TextRecordingDevice device(card.size());
            device.render(card);
            ASSERT_GE(device.texts.size(), 1u);
            const test::DrawnText& name = device.texts[0];
            if (c.fits) {
                ASSERT_EQ(device.texts.size(), 2u);
                EXPECT_EQ(name.text, first);
                EXPECT_EQ(device.texts[1].text, second);
                // The description starts where the name's advance ends, within a pixel.
                EXPECT_NEAR(device.texts[1].extent.left(), name.extent.right(), 1.0) << "no gap";
            } else if (MeasureLabel(first).width() <= room) {
                EXPECT_EQ(name.text, first);
                ASSERT_EQ(device.texts.size(), 2u);
                // A cut description ends in an ellipsis character and stays inside the framed
                // width, give or take half a pixel.
                EXPECT_TRUE(device.texts[1].text.endsWith(QChar(0x2026))) << device.texts[1].text.toStdString();
                EXPECT_LE(device.texts[1].extent.right(), card.width() - Scaled(6) + 0.5);
            } else {
                // A name too long for the card keeps its end: it is cut in the middle with three
                // dots, so "2024" survives.
                EXPECT_TRUE(name.text.contains(U("...")) && name.text.endsWith(U("2024"))) << name.text.toStdString();
                EXPECT_LE(name.extent.right(), card.width() - Scaled(6) + 0.5);
            }
        }
    }
}

TEST_F(ChooserTest, ProgramChooserIsTrueOnlyForDone)
{
    UseCatalogue({1});
    struct Case {
        int press;
        bool result;
        bool written;
    } cases[] = {{CSelClassDlg::CloseId, false, false}, {CSelClassDlg::DoneId, true, true}};
    for (const Case& c : cases) {
        // Each case starts with no show file, so nothing written is left over from the previous
        // case.
        QFile::remove(ShowFilePath(root));
        SkinLibraryChooser chooser(nullptr, service, root);
        chooser.useCatalogue(catalogue);
        // Runs inside the chooser's modal loop: it picks the first card, then presses Close or
        // Done; a failed assertion here returns only from the lambda.
        QTimer::singleShot(0, [&c] {
            auto* dialog = qobject_cast<CSelClassDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->pane()->cards()[0], Qt::LeftButton);
            QTest::mouseClick(Button(*dialog, c.press), Qt::LeftButton);
        });
        // open returns true only when the dialog ended through Done.
        EXPECT_EQ(chooser.open(), c.result) << c.press;
        EXPECT_EQ(ShownNames(root), c.written ? std::vector<QString>{U("T1-1|dT1-1")} : std::vector<QString>{}) << c.press;
    }
}

// Without a window manager to move it, the chooser follows the pointer itself while the left
// button is held on its surface, as the panel does.
TEST_F(ChooserTest, DragsWithoutAWindowManager)
{
    UseCatalogue({2});
    auto dialog = Open();
    const QPoint start = dialog->pos();
    const QPoint grip(Scaled(500), Scaled(15));
    auto send = [&](QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
        // Every event reports the left button as its cause; buttons says whether it is still held.
        QMouseEvent event(type, local, dialog->mapToGlobal(local), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(dialog.get(), &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // A press on the surface grabs the mouse, so moves keep reaching the dialog.
    ASSERT_EQ(QWidget::mouseGrabber(), dialog.get());
    send(QEvent::MouseMove, grip + QPoint(40, 30), Qt::LeftButton);
    // The dialog moves by exactly the pointer's offset from the press.
    EXPECT_EQ(dialog->pos(), start + QPoint(40, 30));
    send(QEvent::MouseButtonRelease, grip, Qt::NoButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    const QPoint dropped = dialog->pos();
    send(QEvent::MouseMove, grip + QPoint(10, 10), Qt::NoButton);
    // After release the dialog stays where it was dropped.
    EXPECT_EQ(dialog->pos(), dropped) << "released: the pointer no longer moves it";
}

// The chooser's fixed texts, in both states, at scale 1, 1.28, 1.5 and 2: none is cut, and
// none is smaller than 11 pixels.
TEST_F(ChooserTest, FixedTextsFitAtEveryScale)
{
    for (const QSize& screen : {QSize(1600, 1200), QSize(1920, 1080), QSize(2250, 1200), QSize(3000, 1600)}) {
        test::UseScreen(screen.width(), screen.height());
        for (bool failed : {false, true}) {
            // Empties the catalogue; only the working state parses one, so the failed state has
            // nothing to load.
            catalogue = {};
            if (!failed)
                UseCatalogue({2});
            auto dialog = Open();
            ASSERT_EQ(dialog->failed(), failed);
            test::TextRecordingDevice device(dialog->size());
            device.render(*dialog);
            // Requires at least as many runs as each state's fixed texts, so a text that is never
            // drawn does not pass unnoticed.
            EXPECT_GE(device.texts.size(), failed ? 2u : 6u);
            test::ExpectUncut(device.texts, failed ? QStringLiteral("failed chooser") : QStringLiteral("chooser"),
                CurrentDisplayScale().scaleFactor);
        }
    }
}

} // namespace
} // namespace blockdock
