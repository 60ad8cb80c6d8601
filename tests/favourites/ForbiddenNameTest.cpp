// The names the favourites dialogs refuse, and what a name edit hands over.

#include "ForbiddenName.h"

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

// A single ellipsis or em dash is allowed, and so are the two side by side; only the same one
// doubled is refused.
TEST(ForbiddenName, EveryForbiddenCharacterAndTheDoubledDashesAndEllipses)
{
    struct Case {
        const char* why;
        QString text;
        bool forbidden;
    };
    const Case cases[] = {
        {"empty", QString(), false},
        {"plain Chinese", QStringLiteral("收藏夹1"), false},
        {"inner space", QStringLiteral("书 房"), false},
        {"single ellipsis", QStringLiteral("客厅\u2026"), false},
        {"single em dash", QStringLiteral("客\u2014厅"), false},
        {"ellipsis and em dash side by side", QStringLiteral("\u2026\u2014"), false},
        {"two ellipses apart", QStringLiteral("\u2026a\u2026"), false},
        {"doubled ellipsis", QStringLiteral("客厅\u2026\u2026"), true},
        {"doubled em dash", QStringLiteral("\u2014\u2014客厅"), true},
        {"dot of a file name", QStringLiteral("沙发.dwg"), true},
        {"parent folder", QStringLiteral(".."), true},
        {"fullwidth comma is allowed", QStringLiteral("甲，乙"), false},
        {"ASCII hyphen is allowed", QStringLiteral("a-b"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsForbiddenName(c.text), c.forbidden) << c.why;

    // Each character in this list is refused both on its own and inside a name.
    const QString forbidden = QStringLiteral("?\u3001\\/*\"<>|%:\uFF1B;&.\u3002");
    for (const QChar c : forbidden) {
        // The failure message gives the character's code point in hex.
        EXPECT_TRUE(IsForbiddenName(QString(c))) << "U+" << QString::number(c.unicode(), 16).toStdString();
        EXPECT_TRUE(IsForbiddenName(QStringLiteral("收藏") + c + QStringLiteral("夹"))) << "inside a name";
    }
}

// Only spaces are trimmed, and tabs are kept. The cut counts code units.
TEST(ForbiddenName, TypedNamesLoseOuterSpacesAndStopAtFiftyCharacters)
{
    const QString fifty = QString(50, u'长');
    // A character outside the basic plane is two code units; the cut never splits it.
    const QString clef = QStringLiteral("\U0001D11E");
    struct Case {
        const char* why;
        QString typed;
        QString name;
    };
    const Case cases[] = {
        {"spaces around, inner space kept", QStringLiteral("  书 房  "), QStringLiteral("书 房")},
        {"only spaces", QStringLiteral("   "), QString()},
        {"a tab is not a space", QStringLiteral("\t客厅"), QStringLiteral("\t客厅")},
        {"fifty characters", fifty, fifty},
        {"longer text is cut", fifty + QStringLiteral("多余"), fifty},
        {"cut before trimming", QStringLiteral(" ") + QString(48, u'a') + QStringLiteral(" b"), QString(48, u'a')},
        {"no half of a pair", QString(49, u'a') + clef, QString(49, u'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedName(c.typed), c.name) << c.why;
}

} // namespace
} // namespace blockdock::test
