#include "Fonts.h"
#include "Labels.h"
#include "UiTestSupport.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Screens giving scale 1 and 1.28.
const QSize kScreens[] = {QSize(1600, 1200), QSize(1920, 1080)};

TEST(LabelsTest, MeasuresWithTheFontsOwnWidths)
{
    test::UseScreen(1600, 1200);
    const QFontMetrics metrics(UiFont(FontNormal));
    // Narrow letters are narrower than wide ones: no letter counts as wide as "D".
    EXPECT_LT(MeasureLabel(QStringLiteral("il")).width(), MeasureLabel(QStringLiteral("DD")).width());
    EXPECT_EQ(MeasureLabel(U("Coffee table 钢琴 1")).width(), metrics.horizontalAdvance(U("Coffee table 钢琴 1")));
    EXPECT_EQ(MeasureLabel(QString()).width(), 0);
    EXPECT_EQ(MeasureLabel(QStringLiteral("x")).height(), metrics.height());
    const QFont bold = UiFont(FontBold);
    EXPECT_EQ(MeasureLabel(QStringLiteral("Coffee"), bold).width(), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Coffee")));
}

// Names that fit the 132-unit cell stay whole, though an estimate with every letter as wide as
// "D" made them too wide; a name too wide keeps its start and the end that tells it from its
// neighbours, and fits the cell.
TEST(LabelsTest, GridLabelsAreCutOnlyWhenTheyDoNotFitAndKeepTheirEnd)
{
    const char* const fitting[] = {"Coffee table 1200", "Coffee table 1400", "Sofa 3-seat 2100", "双人床1800", "门 M1021"};
    const char* const siblings[] = {"Coffee table with tempered glass top 1200", "Coffee table with tempered glass top 1400",
                                    "Coffee table with tempered glass top 1600", "客厅里那张最长的大理石餐桌与八把椅子的立面图A",
                                    "客厅里那张最长的大理石餐桌与八把椅子的立面图B"};
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        const int cell = Scaled(132);
        SCOPED_TRACE(cell);
        for (const char* name : fitting) {
            ASSERT_LE(MeasureLabel(U(name)).width(), cell) << name;
            EXPECT_EQ(FitLabel(U(name)), U(name));
        }
        QStringList labels;
        for (const char* name : siblings) {
            const QString label = FitLabel(U(name));
            EXPECT_LE(MeasureLabel(label).width(), cell) << label.toStdString();
            EXPECT_TRUE(label.contains(QStringLiteral("..."))) << label.toStdString();
            EXPECT_TRUE(U(name).startsWith(label.section(QStringLiteral("..."), 0, 0))) << label.toStdString();
            EXPECT_TRUE(U(name).endsWith(label.section(QStringLiteral("..."), 1))) << label.toStdString();
            // About half the room each way, so the start still says what it is.
            EXPECT_GE(label.indexOf(QStringLiteral("...")), 4) << label.toStdString();
            EXPECT_FALSE(labels.contains(label)) << label.toStdString() << " shown for two names";
            labels << label;
        }
    }
}

TEST(LabelsTest, CutAtTheWidthGiven)
{
    test::UseScreen(1600, 1200);
    const QFont font = UiFont(FontNormal);
    const QString name = U("Coffee table 1200");
    const int whole = MeasureLabel(name, font).width();
    EXPECT_EQ(FitLabel(name, font, whole), name) << "exactly as wide as the box";
    const QString cut = FitLabel(name, font, whole - 1);
    EXPECT_NE(cut, name);
    EXPECT_LE(MeasureLabel(cut, font).width(), whole - 1);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("00"))) << cut.toStdString();
    // No space is left beside the dots, and the cut says where it fell.
    EXPECT_FALSE(cut.contains(QStringLiteral(" ..."))) << cut.toStdString();
    EXPECT_FALSE(cut.contains(QStringLiteral("... "))) << cut.toStdString();
    const LabelCut where = FitLabelCut(name, font, whole - 1);
    EXPECT_EQ(cut, name.left(where.headEnd) + QStringLiteral("...") + name.mid(where.tailStart));
    EXPECT_EQ(FitLabelCut(name, font, whole).headEnd, name.size());
    // A box too small for anything but the dots.
    EXPECT_EQ(FitLabel(name, font, 1), QStringLiteral("..."));
}

TEST(LabelsTest, CutNeverSplitsACharacter)
{
    test::UseScreen(1600, 1200);
    // Characters outside the basic plane, and a letter with its combining mark.
    for (const QString& unit : {QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U00020000"), QString::fromUcs4(U"e\u0301")}) {
        const QString label = FitLabel(unit.repeated(40));
        ASSERT_TRUE(label.contains(QStringLiteral("..."))) << label.toStdString();
        EXPECT_EQ(label.section(QStringLiteral("..."), 0, 0).size() % unit.size(), 0) << label.toStdString();
        EXPECT_EQ(label.section(QStringLiteral("..."), 1).size() % unit.size(), 0) << label.toStdString();
    }
}

} // namespace
} // namespace blockdock
