/*
 * Tests ParseCatalogue. It reads a catalogue reply into a LibraryCatalogue keyed by a three-digit
 * document-order number plus the type id. A reply that parses is stored in the catalogue file
 * under the library root, and when the reply is empty or unusable the catalogue is read from that
 * file instead. Also covered are FindLibraryRecord, StoreCatalogueReply, the encodings the file is
 * written and read in, and an interrupted save. Flatten reduces a catalogue to its keys and
 * "name|url|ver|size|describe" rows, so whole catalogues compare in one EXPECT_EQ.
 */
#include "LibraryCatalogue.h"

#include "StoreFiles.h"
#include "../support/TempDir.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

using test::ReadBytes;
using test::WriteBytes;

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Key, then per record "name|url|ver|size|describe".
using Flat = std::vector<std::pair<QString, std::vector<QString>>>;

// Walks the catalogue in its own key order, which the zero-padded prefixes make equal to document
// order.
Flat Flatten(const LibraryCatalogue& catalogue)
{
    Flat flat;
    for (const auto& [key, records] : catalogue) {
        std::vector<QString> rows;
        for (const LibraryRecord& r : records)
            rows.push_back(r.name + u'|' + r.url + u'|' + r.ver + u'|' + r.size + u'|' + r.describe);
        flat.emplace_back(key, rows);
    }
    return flat;
}

class CatalogueTest : public testing::Test {
protected:
    test::TempDir temp;
    QString root = temp.file(QStringLiteral("Tessellary"));
    QString file = CatalogueFilePath(root);
    // The root must exist for a reply to be stored; MissingLibraryRootIsNotCreated shows that
    // ParseCatalogue never creates it.
    void SetUp() override { QDir().mkpath(root); }
};

TEST_F(CatalogueTest, ReadsTypesAndItemsByTheReadingRules)
{
    // Together the cases show the reading rules. Fields are read in the order name, url, ver,
    // size, describe, and one out of that order is skipped. A run of equal names keeps its last
    // value. Only the last top-level root counts. A missing id gives a key of just the number and
    // underscore. Element names match case-sensitively.
    struct Case {
        const char* what;
        const char* xml;
        Flat expected;
    } cases[] = {
        {"plain record",
         "<root><type id='Kitchen'><item><name>厨房</name><url>http://s/k.zip</url><ver>3</ver><size>100</size>"
         "<describe>d</describe></item></type></root>",
         {{U("001_Kitchen"), {U("厨房|http://s/k.zip|3|100|d")}}}},
        {"same id twice stays two groups",
         "<root><type id='X'><item><name>a</name></item></type><type id='X'><item><name>b</name></item></type></root>",
         {{U("001_X"), {U("a||||")}}, {U("002_X"), {U("b||||")}}}},
        {"a field out of order is missed",
         "<root><type id='T'><item><url>u</url><name>n</name><ver>1</ver></item></type></root>",
         {{U("001_T"), {U("n||1||")}}}},
        {"the last of a run of equal names wins",
         "<root><type id='T'><item><name>a</name><name>b</name><url>u</url><url>v</url></item></type></root>",
         {{U("001_T"), {U("b|v|||")}}}},
        {"a later repeat after another field is not read",
         "<root><type id='T'><item><name>a</name><url>u</url><name>b</name><ver>2</ver></item></type></root>",
         {{U("001_T"), {U("a|u|2||")}}}},
        {"only the last top-level root counts",
         "<root><type id='A'/></root><root><type id='B'><item><name>b</name></item></type></root>",
         {{U("001_B"), {U("b||||")}}}},
        {"a type without items and a missing id",
         "<root><type/><type id='T'><item/></type></root>",
         {{U("001_"), {}}, {U("002_T"), {U("||||")}}}},
        {"other elements and names in other case are ignored",
         "<root><Type id='A'/><type id='T'><Item><name>x</name></Item><note/><item><Name>y</Name></item></type></root>",
         {{U("001_T"), {U("||||")}}}},
    };
    for (const Case& c : cases) {
        LibraryCatalogue catalogue;
        // Each case parses into a fresh catalogue. The stored file is overwritten each time, but
        // only the parsed result is compared.
        ParseCatalogue(catalogue, U(c.xml), root);
        EXPECT_EQ(Flatten(catalogue), c.expected) << c.what;
    }
}

TEST_F(CatalogueTest, TheOptionalChecksumIsTheItemsSha256Attribute)
{
    LibraryCatalogue catalogue;
    ParseCatalogue(catalogue, U("<root><type id='T'><item sha256='ab12'><name>a</name></item><item><name>b</name></item>"
                                "</type></root>"), root);
    // The checksum comes from the item's sha256 attribute; an item without one gets an empty
    // string.
    EXPECT_EQ(FindLibraryRecord(catalogue, U("a")).sha256, U("ab12"));
    EXPECT_EQ(FindLibraryRecord(catalogue, U("b")).sha256, QString());
}

TEST_F(CatalogueTest, KeysFollowDocumentOrderPastNineTypes)
{
    QString xml = QStringLiteral("<root>");
    // The ids run from t11 down to t0. Sorting by id alone would put t0 first, but the keys run
    // from "001_t11" to "012_t0". The padding also keeps "010" after "009".
    for (int i = 0; i < 12; ++i)
        xml += QStringLiteral("<type id='t%1'/>").arg(11 - i);
    LibraryCatalogue catalogue;
    ParseCatalogue(catalogue, xml + QStringLiteral("</root>"), root);
    ASSERT_EQ(catalogue.size(), 12u);
    EXPECT_EQ(catalogue.begin()->first, U("001_t11"));
    EXPECT_EQ(catalogue.rbegin()->first, U("012_t0"));
}

TEST_F(CatalogueTest, ReplyIsStoredOnlyWhenItParses)
{
    const QString good = U("<root><type id='A'><item><name>甲</name></item></type></root>");
    LibraryCatalogue catalogue;
    ParseCatalogue(catalogue, good, root);
    EXPECT_EQ(ReadBytes(file), good.toUtf8());

    // Broken, truncated, empty or plain-text replies leave the stored file alone and read it.
    for (const char* bad : {"", "<root><type id='B'>", "error", "<root></wrong>", "\xEF\xBB\xBF"}) {
        LibraryCatalogue fromFile;
        ParseCatalogue(fromFile, U(bad), root);
        EXPECT_EQ(ReadBytes(file), good.toUtf8()) << bad;
        EXPECT_EQ(Flatten(fromFile), Flatten(catalogue)) << bad;
    }
}

TEST_F(CatalogueTest, DocumentWithoutRootKeepsThePreviousCatalogue)
{
    LibraryCatalogue catalogue;
    ParseCatalogue(catalogue, U("<root><type id='A'/></root>"), root);
    const Flat before = Flatten(catalogue);

    // An error page that happens to be XML is no catalogue: the stored one stays for the next start.
    const QByteArray stored = ReadBytes(file);
    // The catalogue already in memory is neither cleared nor changed, and StoreCatalogueReply
    // reports false for these replies.
    for (const char* reply : {"<catalogue><type id='B'/></catalogue>", "<html><body>502 Bad Gateway</body></html>"}) {
        ParseCatalogue(catalogue, U(reply), root);
        EXPECT_EQ(Flatten(catalogue), before) << reply;
        EXPECT_FALSE(StoreCatalogueReply(U(reply), root)) << reply;
        EXPECT_EQ(ReadBytes(file), stored) << reply;
    }
    LibraryCatalogue atNextStart;
    // An empty reply reads the stored file, which still holds the catalogue with type A.
    ParseCatalogue(atNextStart, QString(), root);
    EXPECT_EQ(Flatten(atNextStart), before);

    QFile::remove(file);
    // When there is neither a reply nor a file, the catalogue passed in is left as it was.
    ParseCatalogue(catalogue, QString(), root);  // no reply, no file
    EXPECT_EQ(Flatten(catalogue), before);
}

TEST_F(CatalogueTest, StoredInTheDeclaredEncodingAndReadBack)
{
    const char* body = "<root><type id='厨房'><item><name>橱柜</name><describe>整体橱柜 €</describe></item></type></root>";
    struct Case {
        const char* declaration;
        QByteArray prefix;  // the first bytes of the stored file
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"GB2312\"?>", QByteArray("<?xml")},
        {"<?xml version=\"1.0\" encoding=\"gbk\"?>", QByteArray("<?xml")},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", QByteArray("\xFF\xFE<\0?\0", 6)},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", QByteArray("<?xml")},
        {"<?xml version=\"1.0\"?>", QByteArray("<?xml")},
        {"<?xml version=\"1.0\" encoding=\"no-such-code\"?>", QByteArray("<?xml")},
    };
    // Each declaration is stored under its own encoding: GBK labels as single-byte "<?xml" text,
    // UTF-16 with a little-endian byte order mark, and an unknown label as plain text. Every case
    // must read back to the same catalogue, the euro sign in describe included.
    for (const Case& c : cases) {
        const QString text = U(c.declaration) + U(body);
        LibraryCatalogue fromReply;
        ParseCatalogue(fromReply, text, root);
        const QByteArray stored = ReadBytes(file);
        EXPECT_TRUE(stored.startsWith(c.prefix)) << c.declaration;

        LibraryCatalogue fromFile;
        ParseCatalogue(fromFile, QString(), root);
        EXPECT_EQ(Flatten(fromFile), Flatten(fromReply)) << c.declaration;
        ASSERT_EQ(fromFile.size(), 1u) << c.declaration;
        EXPECT_EQ(fromFile.begin()->second.at(0).describe, U("整体橱柜 €")) << c.declaration;
    }
    // The GBK bytes themselves: 橱 is B3F7.
    LibraryCatalogue unused;
    ParseCatalogue(unused, U("<?xml version='1.0' encoding='GBK'?><root>橱</root>"), root);
    EXPECT_EQ(ReadBytes(file), QByteArray("<?xml version='1.0' encoding='GBK'?><root>\xB3\xF7</root>"));
}

TEST_F(CatalogueTest, TextTheDeclaredCodePageCannotHoldIsKeptWhole)
{
    // GBK cannot hold the emoji; reading the file back must still give the name whole.
    const QString text = U("<?xml version='1.0' encoding='GBK'?><root><type id='A'><item><name>🙂 x</name></item></type></root>");
    LibraryCatalogue fromReply;
    ParseCatalogue(fromReply, text, root);
    LibraryCatalogue fromFile;
    ParseCatalogue(fromFile, QString(), root);
    ASSERT_EQ(fromFile.size(), 1u);
    EXPECT_EQ(fromFile.begin()->second.at(0).name, U("🙂 x"));
}

TEST_F(CatalogueTest, CodePagesTheReaderCannotReadBackAreStoredAsUtf8)
{
    // EBCDIC pages and BOCU-1 hide the declaration from the reader; HZ is read back changed.
    for (const char* label : {"IBM037", "IBM1047", "cp1026", "BOCU-1", "HZ-GB-2312"}) {
        const QString text = U("<?xml version='1.0' encoding='") + U(label)
            + U("'?><root><type id='Kitchen 厨房'><item><name>Kitchen 厨房</name><ver>2</ver></item></type></root>");
        LibraryCatalogue fromReply;
        ParseCatalogue(fromReply, text, root);
        // These labels are stored as UTF-8 behind a UTF-8 byte order mark, whatever the
        // declaration says.
        EXPECT_TRUE(ReadBytes(file).startsWith("\xEF\xBB\xBF<?xml")) << label;

        LibraryCatalogue fromFile;
        ParseCatalogue(fromFile, QString(), root);
        EXPECT_EQ(Flatten(fromFile), Flatten(fromReply)) << label;
        EXPECT_EQ(Flatten(fromFile), (Flat{{U("001_Kitchen 厨房"), {U("Kitchen 厨房||2||")}}})) << label;
    }
}

// Writes each UTF-16 code unit in the chosen byte order, without a byte order mark. The callers
// add the mark themselves when a case needs one.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char low = static_cast<char>(c.unicode() & 0xFF);
        const char high = static_cast<char>(c.unicode() >> 8);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

TEST_F(CatalogueTest, StoredFilesInOtherShapesAreRead)
{
    const QString body = U("<root><type id='A'><item><name>名</name></item></type></root>");
    // The file shapes read back: plain UTF-8, UTF-8 with a mark, UTF-16 with a mark in either byte
    // order, UTF-16 without a mark in either order, and a gb2312 declaration. Each must yield the
    // same single name.
    const QByteArray cases[] = {
        body.toUtf8(),
        QByteArray("\xEF\xBB\xBF") + body.toUtf8(),
        QByteArray("\xFF\xFE") + Utf16(body, false),
        QByteArray("\xFE\xFF") + Utf16(body, true),
        Utf16(U("<?xml version='1.0' encoding='UTF-16'?>") + body, false),  // no mark: found from "<?"
        Utf16(U("<?xml version='1.0' encoding='UTF-16'?>") + body, true),
        QByteArray("<?xml version='1.0' encoding='gb2312'?><root><type id='A'><item><name>\xC3\xFB</name></item></type></root>"),
    };
    for (const QByteArray& bytes : cases) {
        WriteBytes(file, bytes);
        LibraryCatalogue catalogue;
        ParseCatalogue(catalogue, QString(), root);
        // The hex of the first eight bytes identifies which file shape failed.
        ASSERT_EQ(catalogue.size(), 1u) << bytes.toHex().left(16).constData();
        EXPECT_EQ(catalogue.begin()->second.at(0).name, U("名"));
    }
}

TEST_F(CatalogueTest, MissingLibraryRootIsNotCreated)
{
    const QString missing = temp.file(QStringLiteral("nowhere/Tessellary"));
    LibraryCatalogue catalogue;
    // The reply is still parsed into memory; it just cannot be stored, and no folder is created
    // for it.
    ParseCatalogue(catalogue, U("<root><type id='A'/></root>"), missing);
    EXPECT_EQ(catalogue.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(CatalogueTest, FindLibraryRecordTakesTheLowestKey)
{
    LibraryCatalogue catalogue;
    ParseCatalogue(catalogue,
                   U("<root><type id='B'><item><name>x</name><url>first</url></item></type>"
                     "<type id='A'><item><name>x</name><url>second</url></item><item><name>y</name></item></type></root>"),
                   root);
    // Type B comes first in the document and gets key "001_B", so x is found there with url
    // "first", even though A sorts before B by id.
    EXPECT_EQ(FindLibraryRecord(catalogue, U("x")).url, U("first"));
    EXPECT_EQ(FindLibraryRecord(catalogue, U("y")).name, U("y"));
    const LibraryRecord none = FindLibraryRecord(catalogue, U("X"));  // case-sensitive
    // An unknown name, here differing only in case, gives a default record with every field empty.
    EXPECT_TRUE(none.name.isEmpty() && none.url.isEmpty() && none.ver.isEmpty() && none.size.isEmpty() && none.describe.isEmpty());
}

TEST_F(CatalogueTest, CrashedSaveLeavesTheStoredCatalogueWhole)
{
    QString big[2];
    for (int v = 0; v < 2; ++v) {
        big[v] = QStringLiteral("<root>");
        for (int i = 0; i < 500; ++i)
            big[v] += QStringLiteral("<type id='%1'><item><name>库%2</name></item></type>").arg(v).arg(i);
        big[v] += QStringLiteral("</root>");
    }
    // The callback alternates between two catalogues of 500 types each, so every save changes the
    // file's content.
    test::ExpectCrashedSaveKeepsOldFile(file, [&](int i) {
        LibraryCatalogue catalogue;
        ParseCatalogue(catalogue, big[i % 2], root);
    });
}

} // namespace
} // namespace blockdock
