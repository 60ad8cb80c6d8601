/*
 * Tests IniFile: parsing skips a leading byte-order mark, comment lines and lines without '='.
 * Section and key lookups ignore case, and spaces around keys and values are trimmed, and quotes
 * around a value are dropped. Among duplicate keys differing only in case the first one wins, and
 * a read limit truncates as a fixed buffer would. It also checks that garbage or missing files
 * read as empty, and that WriteIniValue updates entries in place.
 */
#include "IniFile.h"

#include "../support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(IniFile, ReadsLikeTheProfileFunctions)
{
    const IniFile ini = IniFile::parse(
        "\xEF\xBB\xBF"  // a byte-order mark before the first section
        "; comment\n"
        "[Version]\r\n"
        "  厨房 = 12  \r\n"
        "quoted=\"7\"\n"
        "KEY=first\n"
        "key=second\n"
        "not a pair\n"
        "[other]\n"
        "x=1\n");
    EXPECT_EQ(ini.value(QStringLiteral("version"), QStringLiteral("厨房")), QStringLiteral("12"));
    EXPECT_EQ(ini.value(QStringLiteral("VERSION"), QStringLiteral("Key")), QStringLiteral("first"));
    EXPECT_EQ(ini.integer(QStringLiteral("version"), QStringLiteral("quoted"), -1), 7);
    EXPECT_EQ(ini.integer(QStringLiteral("version"), QStringLiteral("absent"), -5), -5);
    EXPECT_EQ(ini.value(QStringLiteral("nosuch"), QStringLiteral("x"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    // keys keeps file order and the first spelling, so "key=second" adds no entry and "not a pair"
    // is skipped.
    EXPECT_EQ(ini.keys(QStringLiteral("version")), (QStringList{QStringLiteral("厨房"), QStringLiteral("quoted"), QStringLiteral("KEY")}));
}

TEST(IniFile, ReadLimitCutsLikeAFixedBuffer)
{
    const IniFile ini = IniFile::parse("[OldCollect]\nTIP=123456789\n");
    // A limit of 8 yields at most 7 characters, as a buffer of 8 with room for a terminator would,
    // and the default is cut the same way.
    EXPECT_EQ(ini.value(QStringLiteral("OldCollect"), QStringLiteral("TIP"), {}, 8), QStringLiteral("1234567"));
    EXPECT_EQ(ini.value(QStringLiteral("OldCollect"), QStringLiteral("none"), QStringLiteral("0123456789"), 8), QStringLiteral("0123456"));
}

TEST(IniFile, GarbageAndMissingFilesReadAsEmpty)
{
    test::TempDir temp;
    const QString garbage = temp.file(QStringLiteral("garbage.ini"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    static const char bytes[] = "\x00\xff\xfe[=]\n=\n[\x80\x81";
    file.write(bytes, sizeof bytes - 1);
    file.close();
    // Unparseable bytes give no options section, so the default 3 comes back.
    EXPECT_EQ(IniFile::load(garbage).integer(QStringLiteral("options"), QStringLiteral("Rate"), 3), 3);
    EXPECT_EQ(ReadIniValue(temp.file(QStringLiteral("missing.ini")), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniFile, WritingKeepsOtherEntriesAndStoresTextVerbatim)
{
    test::TempDir temp;
    const QString path = temp.file(QStringLiteral("version.ini"));
    ASSERT_TRUE(WriteIniValue(path, QStringLiteral("version"), QStringLiteral("厨房"), QStringLiteral("3")));
    ASSERT_TRUE(WriteIniValue(path, QStringLiteral("version"), QStringLiteral("卫浴"), QStringLiteral("9")));
    // The upper-case section name updates the existing [version] entry rather than starting a new
    // section, as the exact file bytes below show.
    ASSERT_TRUE(WriteIniValue(path, QStringLiteral("VERSION"), QStringLiteral("厨房"), QStringLiteral("4")));
    EXPECT_EQ(ReadAll(path), QByteArray("[version]\n厨房=4\n卫浴=9\n"));

    // A line break in a value cannot smuggle in a line of its own.
    ASSERT_TRUE(WriteIniValue(path, QStringLiteral("version"), QStringLiteral("x"), QStringLiteral("1\n[evil]\ny=2")));
    // The value is stored so that reading the file back finds no [evil] section.
    EXPECT_TRUE(IniFile::load(path).keys(QStringLiteral("evil")).isEmpty());
}

} // namespace
} // namespace blockdock
