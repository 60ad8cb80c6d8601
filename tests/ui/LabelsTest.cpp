#include "Fonts.h"
#include "Labels.h"
#include "UiTestSupport.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

// A text whose estimate is exactly width pixels, from "D"s and "画"s; empty when none adds up.
QString TextOfWidth(int width)
{
    const QFontMetrics metrics(UiFont(FontNormal));
    const int narrow = metrics.horizontalAdvance(QStringLiteral("D"));
    const int wide = metrics.horizontalAdvance(QStringLiteral("画"));
    for (int wides = 0; wides * wide <= width; ++wides)
        if ((width - wides * wide) % narrow == 0)
            return QString(wides, QChar(0x753B)) + QString((width - wides * wide) / narrow, QLatin1Char('D'));
    return {};
}

TEST(LabelsTest, EstimateCountsAsciiAsDAndEverythingElseAsHan)
{
    test::UseScreen(1600, 1200);
    const QFontMetrics metrics(UiFont(FontNormal));
    const int narrow = metrics.horizontalAdvance(QStringLiteral("D"));
    const int wide = metrics.horizontalAdvance(QStringLiteral("画"));
    EXPECT_EQ(MeasureLabel(QStringLiteral("il")).width(), 2 * narrow);
    EXPECT_EQ(MeasureLabel(QStringLiteral("钢琴 1")).width(), 2 * wide + 2 * narrow);
    EXPECT_EQ(MeasureLabel(QStringLiteral("é")).width(), wide);
    EXPECT_EQ(MeasureLabel(QString()).width(), 0);
    EXPECT_EQ(MeasureLabel(QStringLiteral("x")).height(), metrics.height());
}

TEST(LabelsTest, CutsOnlyPastTheCellWidth)
{
    // The widest estimate not past 132 design units stays whole; the next one up is cut. With
    // the shipped face at scale 1 these are exactly 132 and the next reachable width.
    for (const QSize screen : {QSize(1600, 1200), QSize(1920, 1080)}) {
        test::UseScreen(screen.width(), screen.height());
        const double limit = 132 * CurrentDisplayScale().scaleFactor;
        int whole = static_cast<int>(limit);
        while (TextOfWidth(whole).isEmpty())
            --whole;
        int cut = static_cast<int>(limit) + 1;
        while (TextOfWidth(cut).isEmpty())
            ++cut;
        EXPECT_EQ(FitLabel(TextOfWidth(whole)), TextOfWidth(whole)) << whole;
        const QString label = FitLabel(TextOfWidth(cut));
        ASSERT_TRUE(label.endsWith(QStringLiteral("..."))) << cut;
        EXPECT_LE(MeasureLabel(label.chopped(3)).width(), limit - 5 * CurrentDisplayScale().scaleFactor);
    }
}

TEST(LabelsTest, CutKeepsThePrefixBeforeTheLimitLessTwoCharacters)
{
    test::UseScreen(1600, 1200);
    const QFontMetrics metrics(UiFont(FontNormal));
    const int narrow = metrics.horizontalAdvance(QStringLiteral("D"));
    const QString text(200, QLatin1Char('D'));
    // The first prefix past 127 pixels has floor(127 / narrow) + 1 characters; two go.
    const int kept = 127 / narrow + 1 - 2;
    EXPECT_EQ(FitLabel(text), QString(kept, QLatin1Char('D')) + QStringLiteral("..."));
    // Characters outside the basic plane are not split.
    const QString emoji = QString::fromUcs4(U"\U0001F600").repeated(40);
    const QString label = FitLabel(emoji);
    EXPECT_TRUE(label.endsWith(QStringLiteral("...")));
    EXPECT_EQ(label.chopped(3).size() % 2, 0);
}

} // namespace
} // namespace blockdock
