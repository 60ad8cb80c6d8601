/*
 * Finds the proxy the environment names for a URL: trimmed variables are read, the host is checked
 * against no_proxy, and the proxy value is split into host, port and percent-decoded credentials,
 * with nothing returned when no proxy applies.
 */
#include "EnvironmentProxy.h"

#include <QStringList>

#include <cstdlib>

namespace blockdock {
namespace {

QString Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value).trimmed() : QString();
}

QString FirstVariable(std::initializer_list<const char*> names)
{
    // Names are tried in order and the first non-empty value wins; a variable holding only spaces
    // counts as unset.
    for (const char* name : names) {
        const QString value = Variable(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// An entry of no_proxy matches the host itself and every name below it; "*" matches all.
bool IsExcepted(const QString& host)
{
    const QString list = FirstVariable({"no_proxy", "NO_PROXY"});
    for (QString entry : list.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed();
        if (entry == QLatin1String("*"))
            return true;
        // A leading dot is dropped, so ".corp" and "corp" both match corp and a.corp; an entry of
        // just "." ends up empty and is skipped.
        if (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (entry.isEmpty())
            continue;
        if (host.compare(entry, Qt::CaseInsensitive) == 0
            || host.endsWith(u'.' + entry, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString Decoded(const QString& text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

} // namespace

std::optional<ProxyAddress> EnvironmentProxy(const UrlParts& url)
{
    const QString value = url.secure() ? FirstVariable({"https_proxy", "HTTPS_PROXY"}) : Variable("http_proxy");
    if (value.isEmpty() || IsExcepted(url.host))
        return std::nullopt;
    // A proxy without a scheme is an HTTP proxy, on port 1080 when it names none.
    QString withScheme = value.contains(QLatin1String("://")) ? value : QLatin1String("http://") + value;
    const qsizetype authorityStart = withScheme.indexOf(QLatin1String("://")) + 3;
    QString authority = withScheme.mid(authorityStart).section(u'/', 0, 0);
    QString user;
    QString password;
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        const QString credentials = authority.left(at);
        user = Decoded(credentials.section(u':', 0, 0));
        password = Decoded(credentials.section(u':', 1));
        withScheme.remove(authorityStart, at + 1);
        authority.remove(0, at + 1);
    }
    const UrlParts proxy = SplitUrl(withScheme);
    if (!proxy.valid() || proxy.secure())
        return std::nullopt;
    // A colon after the last "]" marks a port: "[::1]:8080" names one, while "[::1]" does not and
    // gets 1080.
    const bool namesPort = authority.lastIndexOf(u':') > authority.lastIndexOf(u']');
    return ProxyAddress{proxy.host, namesPort ? proxy.port : 1080, user, password};
}

} // namespace blockdock
