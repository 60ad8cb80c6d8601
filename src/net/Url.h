#pragma once
// URL helpers of the transport: the whole-URL escape, the split into the parts a request needs,
// and the encoding of one query value.

#include <QString>

namespace blockdock {

struct UrlParts {
    QString scheme;         // "http" or "https", lower case
    QString host;           // empty when the URL could not be split
    int port = 0;           // the scheme's default when the URL names none
    QString pathWithQuery;  // never empty: "/" stands for a missing path

    bool valid() const { return !host.isEmpty(); }
    bool secure() const { return scheme == QLatin1String("https"); }
    // "host" or "host:port" when the port is not the scheme's default, as the Host header wants it.
    QString hostAndPort() const;
};

// Percent-encodes every UTF-8 byte of url except ASCII letters, digits and !'()*-./:_~, in
// lower-case hex; "?", "=", "&" and "%" are escaped too. A result longer than 1023 characters
// gives url unchanged.
QString EscapeUrl(const QString& url);

// Splits an http or https URL. Bytes that cannot stand in a request line (controls, space,
// non-ASCII, "#<>\^`{|} and the double quote) are percent-encoded on the way; escapes already
// present stay. Host, path and query are limited to 1023 characters each; a URL that breaks a
// limit or is malformed gives parts without a host.
UrlParts SplitUrl(const QString& url);

// One query value: UTF-8 with every byte other than ASCII letters, digits and -._~ percent-encoded.
QString EncodeQueryValue(const QString& value);

} // namespace blockdock
