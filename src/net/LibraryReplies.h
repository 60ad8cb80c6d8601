#pragma once
// Readers of the search and ad replies. A reply is usable when it is not empty, parses as XML
// and has a top-level root element; otherwise the readers give nothing. A missing attribute
// reads as empty text, or 0 where a number is meant.

#include <QString>

#include <optional>
#include <vector>

namespace blockdock {

struct SearchClassVersion {
    QString className;  // the element's text, a classify value
    int t = 0;
};

struct SearchItem {
    QString filename;
    QString classify;
    QString subclass;
    QString downloadUrl;
    int size = 0;
};

struct SearchReply {
    // False only for nom "0": results then download on demand only.
    bool autoDownload = true;
    std::vector<SearchClassVersion> versions;
    std::vector<SearchItem> items;
};

// Every ver child of root first, then the item children after the last ver; an item before the
// last ver is not read.
std::optional<SearchReply> ReadSearchReply(const QString& text);

struct AdItem {
    QString library;  // the element's text: the library the ad belongs to
    bool shown = false;  // on is exactly "1"
    QString name;
    QString url;
    QString target;
    int ver = 0;
};

std::optional<std::vector<AdItem>> ReadAdsReply(const QString& text);

} // namespace blockdock
