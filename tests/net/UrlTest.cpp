/*
 * Tables of inputs and expected outputs for the URL helpers. They cover EscapeUrl's escaping and
 * its length cutoff, SplitUrl's split into scheme, host, port and path with query and what it
 * rejects, and EncodeQueryValue's escaping of one query value.
 */
#include "Url.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

TEST(EscapeUrlTest, Cases)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("/a b/中.zip"), QStringLiteral("/a%20b/%e4%b8%ad.zip")},
        {QStringLiteral("x?a=1"), QStringLiteral("x%3fa%3d1")},
        {QStringLiteral("http://127.0.0.1:47615/p/x.zip"), QStringLiteral("http://127.0.0.1:47615/p/x.zip")},
        {QStringLiteral("AZaz09!'()*-./:_~"), QStringLiteral("AZaz09!'()*-./:_~")},
        {QStringLiteral("\"#$%&+,;<=>@[\\]^`{|}"),
         QStringLiteral("%22%23%24%25%26%2b%2c%3b%3c%3d%3e%40%5b%5c%5d%5e%60%7b%7c%7d")},
        // Too long once escaped: used as it is.
        {QString(400, u' '), QString(400, u' ')},
        {QString(341, u' '), QStringLiteral("%20").repeated(341)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeUrl(c.in), c.out) << c.in.toStdString();
}

TEST(SplitUrlTest, Cases)
{
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;  // empty: not splittable
        int port;
        const char* pathWithQuery;
    };
    const Case cases[] = {
        {"http://example.test/oss/selpageinfo", "http", "example.test", 80, "/oss/selpageinfo"},
        {"HTTPS://example.test", "https", "example.test", 443, "/"},
        {"http://127.0.0.1:47615/gallery/gad?type=%E5%AE%B6&img_type=0", "http", "127.0.0.1", 47615,
         "/gallery/gad?type=%E5%AE%B6&img_type=0"},
        {"http://h?x=1", "http", "h", 80, "/?x=1"},
        {"http://[::1]:8080/a", "http", "[::1]", 8080, "/a"},
        {"http://h/a b/\xE4\xB8\xAD.zip?q=a b", "http", "h", 80, "/a%20b/%E4%B8%AD.zip?q=a%20b"},
        {"ftp://h/a", "", "", 0, ""},
        {"h/a", "", "", 0, ""},
        {"http:///a", "", "", 0, ""},
        {"http://h:0/a", "", "", 0, ""},
        {"http://h:65536/a", "", "", 0, ""},
        {"http://h:+80/a", "", "", 0, ""},
        {"http://user@h/a", "", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const UrlParts parts = SplitUrl(QString::fromUtf8(c.url));
        EXPECT_EQ(parts.host, QString::fromLatin1(c.host));
        // A URL that cannot be split has an empty host; the remaining fields are checked only for
        // splittable ones.
        if (!parts.valid())
            continue;
        EXPECT_EQ(parts.scheme, QString::fromLatin1(c.scheme));
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.pathWithQuery, QString::fromLatin1(c.pathWithQuery));
    }
}

TEST(SplitUrlTest, PathAndQueryLimits)
{
    // '/' plus 1022 characters makes 1023, the longest path accepted.
    const QString path = u'/' + QString(1022, u'p');
    EXPECT_TRUE(SplitUrl(QStringLiteral("http://h") + path).valid());
    EXPECT_FALSE(SplitUrl(QStringLiteral("http://h") + path + u'p').valid());
    // The limit holds after escaping.
    EXPECT_FALSE(SplitUrl(QStringLiteral("http://h/") + QString(400, u' ')).valid());
    // The query is limited on its own: 1022 characters after '?' pass even with the longest path,
    // and 1023 fail.
    EXPECT_TRUE(SplitUrl(QStringLiteral("http://h") + path + u'?' + QString(1022, u'q')).valid());
    EXPECT_FALSE(SplitUrl(QStringLiteral("http://h") + path + u'?' + QString(1023, u'q')).valid());
}

TEST(EncodeQueryValueTest, Cases)
{
    EXPECT_EQ(EncodeQueryValue(QStringLiteral("a b&c=d")), QStringLiteral("a%20b%26c%3Dd"));
    EXPECT_EQ(EncodeQueryValue(QStringLiteral("家装")), QStringLiteral("%E5%AE%B6%E8%A3%85"));
    // Unlike EscapeUrl, '*', '+', '/' and '%' are escaped here, with uppercase hex.
    EXPECT_EQ(EncodeQueryValue(QStringLiteral("Az09-._~*+/%")), QStringLiteral("Az09-._~%2A%2B%2F%25"));
}

} // namespace
} // namespace blockdock
