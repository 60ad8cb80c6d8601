/*
 * Percent-encodes URL text in three ways through one byte encoder that keeps whatever a predicate
 * accepts, and splits http and https URLs into scheme, host, port and path with query for request
 * lines. A bad scheme, port, host or length makes SplitUrl return parts without a host, which
 * valid() reports as invalid.
 */
#include "Url.h"

#include <QByteArray>

#include <cstring>

namespace blockdock {
namespace {

constexpr qsizetype kMaxPartLength = 1023;

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Percent-encodes the bytes for which keep is false.
template <class Keep>
QByteArray PercentEncode(const QByteArray& bytes, bool upperCase, Keep keep)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    QByteArray out;
    // Three bytes per input byte is the most any single byte can need.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

bool IsRequestLineSafe(unsigned char c)
{
    // The range excludes controls, space, DEL and non-ASCII bytes; '%' passes, so escapes already
    // in the text stay as they are.
    return c > 0x20 && c < 0x7F && !std::strchr("\"#<>\\^`{|}", c);
}

QString EscapeUnsafe(const QString& text)
{
    return QString::fromLatin1(PercentEncode(text.toUtf8(), true, IsRequestLineSafe));
}

} // namespace

QString UrlParts::hostAndPort() const
{
    const int defaultPort = secure() ? 443 : 80;
    // An https URL on port 443 gives just the host; one on port 8443 gives "host:8443".
    return port == defaultPort ? host : host + u':' + QString::number(port);
}

QString EscapeUrl(const QString& url)
{
    const QByteArray escaped = PercentEncode(url.toUtf8(), false, [](unsigned char c) {
        // The zero check is needed because strchr also matches the string's terminating zero.
        return IsAsciiAlnum(c) || (c != 0 && std::strchr("!'()*-./:_~", c));
    });
    if (escaped.size() > kMaxPartLength)
        return url;
    return QString::fromLatin1(escaped);
}

UrlParts SplitUrl(const QString& url)
{
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return {};
    UrlParts parts;
    parts.scheme = url.left(schemeEnd).toLower();
    if (parts.scheme != QLatin1String("http") && parts.scheme != QLatin1String("https"))
        return {};

    const qsizetype authorityStart = schemeEnd + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < url.size() && url[authorityEnd] != u'/' && url[authorityEnd] != u'?')
        ++authorityEnd;
    const QString authority = url.mid(authorityStart, authorityEnd - authorityStart);

    // An IPv6 literal keeps its brackets; the port follows the closing one.
    const qsizetype bracketEnd = authority.startsWith(u'[') ? authority.indexOf(u']') : -1;
    const qsizetype colon = authority.lastIndexOf(u':');
    QString host = authority;
    parts.port = parts.secure() ? 443 : 80;
    // For "[::1]:8080" the bracket ends at index 4 and the colon is at 5, so the port is 8080; in
    // "[::1]" the last colon lies inside the brackets and the default port stays.
    if (colon >= 0 && colon > bracketEnd) {
        host = authority.left(colon);
        bool ok = false;
        const QString portText = authority.mid(colon + 1);
        const int port = portText.toInt(&ok);
        // The digit test rejects a port that starts with anything other than a digit, such as a
        // sign; an empty port already fails toInt.
        if (!ok || port < 1 || port > 65535 || !portText.front().isDigit())
            return {};
        parts.port = port;
    }
    if (host.isEmpty() || host.size() > kMaxPartLength)
        return {};
    for (const QChar c : host) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == u'@' || c == u'\\')
            return {};
    }

    const QString rest = url.mid(authorityEnd);
    const qsizetype question = rest.indexOf(u'?');
    QString path = EscapeUnsafe(question < 0 ? rest : rest.left(question));
    const QString query = question < 0 ? QString() : EscapeUnsafe(rest.mid(question));
    if (path.size() > kMaxPartLength || query.size() > kMaxPartLength)
        return {};
    if (path.isEmpty())
        path = QStringLiteral("/");
    parts.host = host;
    parts.pathWithQuery = path + query;
    return parts;
}

QString EncodeQueryValue(const QString& value)
{
    return QString::fromLatin1(PercentEncode(value.toUtf8(), true, [](unsigned char c) {
        // A space becomes %20 and a plus sign becomes %2B.
        return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    }));
}

} // namespace blockdock
