/*
 * Checks the text helpers. DecimalToInt and DecimalToDouble must read a leading decimal number the
 * way the C library's conversions do. PinyinCollator must give the same order whether names are
 * compared directly or through their sort keys.
 */
#include "Collation.h"
#include "Decimal.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace blockdock {
namespace {

TEST(Decimal, IntegerConversionLikeTheCLibrary)
{
    // Each case pairs an input with the value the C library would give. Values out of range clamp
    // to INT_MAX or INT_MIN. Text with no leading digit, a space after the sign, or a hex prefix
    // reads as 0, or only the leading 0 of "0x1A".
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42}, {"  -17", -17}, {"+8", 8}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"- 1", 0},
        {"-1", -1}, {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN}, {"0x1A", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalToInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Decimal, FloatingConversionTakesTheLongestNumberPrefix)
{
    // ".5" reading as 0.5 and "1e1" as 10 show that the prefix takes a bare fraction and an
    // exponent, while a doubled sign stops the number before it starts.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 1.5}, {" 2.25x", 2.25}, {"+3", 3}, {"-1", -1}, {"abc", 0}, {"", 0}, {".5", 0.5}, {"1e1", 10}, {"+-2", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DecimalToDouble(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(PinyinCollator, SortsChineseByPinyinAndKeysAgreeWithCompare)
{
    const PinyinCollator collator;
    // cān zhuō, gāng qín, yǐ zi
    QStringList names{QStringLiteral("钢琴"), QStringLiteral("餐桌"), QStringLiteral("椅子"), QStringLiteral("Bath"), QStringLiteral("01沙发")};
    QStringList byCompare = names;
    // Sorting once by compare and once by sortKey must give the same list, which holds only if the
    // keys order exactly as compare does.
    std::sort(byCompare.begin(), byCompare.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QStringList byKey = names;
    std::sort(byKey.begin(), byKey.end(), [&](const QString& a, const QString& b) { return collator.sortKey(a) < collator.sortKey(b); });
    EXPECT_EQ(byCompare, byKey);
    // Digits, then Latin letters, then Chinese in pinyin order.
    EXPECT_EQ(byKey, (QStringList{QStringLiteral("01沙发"), QStringLiteral("Bath"), QStringLiteral("餐桌"), QStringLiteral("钢琴"), QStringLiteral("椅子")}));
    EXPECT_EQ(collator.compare(QStringLiteral("椅子"), QStringLiteral("椅子")), 0);
}

} // namespace
} // namespace blockdock
