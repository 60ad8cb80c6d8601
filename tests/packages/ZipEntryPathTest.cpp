// Entry names are hostile input. Each refused row names the attack it stands for; each accepted
// row a form that real archives use.

#include "ZipEntryName.h"
#include "ZipEntryPath.h"
#include "ZipFixture.h"

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

using namespace Qt::StringLiterals;
using Kind = ZipEntryTarget::Kind;

const QString kDest = QStringLiteral("/data/Tessellary");

struct NameCase {
    const char* why;
    QString name;
    Kind kind;
    QString path;  // under kDest
};

TEST(ZipEntryPathTest, ResolvesInsideTheDestinationOrRefuses)
{
    const NameCase cases[] = {
        // Refused.
        {"zip slip: climbs out of the destination", u"../evil.dwg"_s, Kind::Refused, {}},
        {"climbs with Windows separators", u"..\\evil.dwg"_s, Kind::Refused, {}},
        {"descends, then climbs out further", u"Kitchen/../../evil.dwg"_s, Kind::Refused, {}},
        {"mixed separators hide the climb", u"Kitchen/..\\..\\evil.dwg"_s, Kind::Refused, {}},
        {"climbs back into the destination: still a \"..\"", u"Kitchen/../Kitchen/x.dwg"_s, Kind::Refused, {}},
        {"a trailing \"..\" names the parent folder", u"Kitchen/.."_s, Kind::Refused, {}},
        {"absolute Unix path", u"/etc/cron.d/evil"_s, Kind::Refused, {}},
        {"absolute with a backslash", u"\\etc\\evil"_s, Kind::Refused, {}},
        {"UNC path", u"\\\\server\\share\\evil.dwg"_s, Kind::Refused, {}},
        {"drive letter", u"C:\\Windows\\evil.dwg"_s, Kind::Refused, {}},
        {"drive-relative path", u"c:evil.dwg"_s, Kind::Refused, {}},
        {"empty name", QString(), Kind::Refused, {}},
        {"only dots and separators: the destination itself", u"./"_s, Kind::Refused, {}},
        {"only separators", u"//"_s, Kind::Refused, {}},
        {"NUL cuts the name short in C", QStringLiteral("Kitchen/a") + QChar(0) + u"/../../evil"_s, Kind::Refused, {}},
        // Accepted.
        {"folder entry", u"Kitchen/"_s, Kind::Folder, u"Kitchen"_s},
        {"block in a category", u"Kitchen/01..Sinks/Sink.dwg"_s, Kind::File, u"Kitchen/01..Sinks/Sink.dwg"_s},
        {"backslash separators of Windows tools", u"Kitchen\\Sink.dwg"_s, Kind::File, u"Kitchen/Sink.dwg"_s},
        {"the double slashes our packer writes", u"Fav//Doors//D1.dwg"_s, Kind::File, u"Fav/Doors/D1.dwg"_s},
        {"folder entry with double slashes", u"Fav//Doors/"_s, Kind::Folder, u"Fav/Doors"_s},
        {"current-folder components drop out", u"./Kitchen/./Sink.dwg"_s, Kind::File, u"Kitchen/Sink.dwg"_s},
        {"dots inside a name are not a climb", u"..Kitchen/Sink..dwg"_s, Kind::File, u"..Kitchen/Sink..dwg"_s},
        {"three dots are an ordinary name on Linux", u"..."_s, Kind::File, u"..."_s},
        {"a colon after the first character", u"Kitchen/a:b.dwg"_s, Kind::File, u"Kitchen/a:b.dwg"_s},
        {"Chinese names", u"客厅家具/01..沙发/沙发1800.dwg"_s, Kind::File, u"客厅家具/01..沙发/沙发1800.dwg"_s},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        const ZipEntryTarget target = ResolveZipEntry(kDest, c.name);
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.path, c.kind == Kind::Refused ? QString() : kDest + u'/' + c.path);
    }
}

struct DecodeCase {
    const char* why;
    QByteArray raw;
    bool utf8Flag;
    QByteArray extraField;
    QString name;
    bool madeOnUnix = false;
};

// Unflagged names are GBK unless they are no GBK at all: 墙/模/平 in GBK is valid UTF-8 too, and
// read as UTF-8 it would be ǽ/ģ/ƽ. Archives made on Unix without the flag hold UTF-8 when their
// bytes are valid UTF-8: 客厅 in UTF-8 is valid GBK too, and read as GBK it would be 瀹㈠巺.
TEST(ZipEntryNameTest, DecodesGbkUnlessFlaggedOrGivenInUnicodeOrNoGbkAtAll)
{
    const QByteArray gbkSofa("\xc9\xb3\xb7\xa2", 4);  // 沙发 in GBK, not valid UTF-8
    const QByteArray gbkWall("\xc7\xbd/\xc4\xa3/\xc6\xbd.dwg");  // 墙/模/平.dwg in GBK
    const QByteArray utf8Room = u"客厅/01..沙发.dwg"_s.toUtf8();
    const DecodeCase cases[] = {
        {"ASCII", "Kitchen/Sink.dwg", false, {}, u"Kitchen/Sink.dwg"_s},
        {"GBK, the maker's packages", gbkSofa + "/a.dwg", false, {}, u"沙发/a.dwg"_s},
        {"GBK that is valid UTF-8 too", gbkWall, false, {}, u"墙/模/平.dwg"_s},
        {"UTF-8 with the flag", u"沙发/a.dwg"_s.toUtf8(), true, {}, u"沙发/a.dwg"_s},
        {"the euro sign, flagged", u"价格/€.dwg"_s.toUtf8(), true, {}, u"价格/€.dwg"_s},
        {"UTF-8 without the flag that is no GBK", u"€ 价格.dwg"_s.toUtf8(), false, {}, u"€ 价格.dwg"_s},
        {"a Unicode Path field for this name", "chair.dwg", false, UnicodePathField(u"椅子.dwg"_s, "chair.dwg"), u"椅子.dwg"_s},
        {"a Unicode Path field for an earlier name", gbkWall, false, UnicodePathField(u"x.dwg"_s, "earlier"), u"墙/模/平.dwg"_s},
        {"a Unicode Path field after another field", "chair.dwg", false,
         QByteArray("\x55\x54\x05\x00\x01\x00\x00\x00\x00", 9) + UnicodePathField(u"椅子.dwg"_s, "chair.dwg"), u"椅子.dwg"_s},
        {"a cut extra field", "chair.dwg", false, UnicodePathField(u"椅子.dwg"_s, "chair.dwg").left(8), u"chair.dwg"_s},
        {"UTF-8 without the flag, made on Windows: GBK", utf8Room, false, {}, u"瀹㈠巺/01..娌欏彂.dwg"_s},
        {"UTF-8 without the flag, made on Unix", utf8Room, false, {}, u"客厅/01..沙发.dwg"_s, true},
        {"GBK made on Unix that is no UTF-8", gbkSofa + "/a.dwg", false, {}, u"沙发/a.dwg"_s, true},
        {"GBK made on Unix that is valid UTF-8 too: read as UTF-8", gbkWall, false, {}, u"ǽ/ģ/ƽ.dwg"_s, true},
        {"a Unicode Path field on Unix", "chair.dwg", false, UnicodePathField(u"椅子.dwg"_s, "chair.dwg"), u"椅子.dwg"_s, true},
        {"flagged on Unix", utf8Room, true, {}, u"客厅/01..沙发.dwg"_s, true},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DecodeZipEntryName(c.raw, c.utf8Flag, c.extraField, c.madeOnUnix), c.name);
    }
}

TEST(ZipEntryNameTest, EncodesGbkAndFallsBackToFlaggedUtf8)
{
    const EncodedZipName gbk = EncodeZipEntryName(u"沙发//a.dwg"_s);
    EXPECT_EQ(gbk.bytes, QByteArray("\xc9\xb3\xb7\xa2//a.dwg"));
    EXPECT_FALSE(gbk.utf8);

    // U+1F6CB (couch and lamp) has no GBK code: substitution would name another file.
    const QString couch = QStringLiteral("Fav//") + QString::fromUcs4(U"\U0001F6CB") + u".dwg"_s;
    const EncodedZipName utf8 = EncodeZipEntryName(couch);
    EXPECT_EQ(utf8.bytes, couch.toUtf8());
    EXPECT_TRUE(utf8.utf8);
    EXPECT_EQ(DecodeZipEntryName(utf8.bytes, utf8.utf8), couch);

    // 墙 and 平, for instance, are GBK bytes that are valid UTF-8 too: they still go as GBK.
    const EncodedZipName wall = EncodeZipEntryName(u"墙/平.dwg"_s);
    EXPECT_EQ(wall.bytes, QByteArray("\xc7\xbd/\xc6\xbd.dwg"));
    EXPECT_FALSE(wall.utf8);
}

} // namespace
} // namespace blockdock::test
