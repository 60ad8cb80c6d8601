/*
 * Reads search and ad replies from XML into plain structs, with Attribute giving an attribute's
 * text and Number that text run through DecimalToInt.
 */
#include "LibraryReplies.h"

#include "Decimal.h"
#include "XmlText.h"

namespace blockdock {
namespace {

QString Attribute(const pugi::xml_node node, const char* name)
{
    return XmlString(node.attribute(name).value());
}

int Number(const pugi::xml_node node, const char* name)
{
    return DecimalToInt(Attribute(node, name));
}

} // namespace

std::optional<SearchReply> ReadSearchReply(const QString& text)
{
    pugi::xml_document doc;
    if (text.isEmpty() || !ParseXmlText(text, doc))
        return std::nullopt;
    const pugi::xml_node root = doc.child("root");
    if (!root)
        return std::nullopt;
    SearchReply reply;
    // Any nom other than "0", a missing one included, leaves automatic download on.
    reply.autoDownload = Attribute(root, "nom") != QLatin1String("0");
    pugi::xml_node lastVersion;
    for (const pugi::xml_node ver : root.children("ver")) {
        // child_value takes the element's first text child.
        reply.versions.push_back({XmlString(ver.child_value()), Number(ver, "t")});
        lastVersion = ver;
    }
    // Items are read from the first item sibling after the last ver, or from root's first item
    // when there is no ver; for children item, ver, item only the second item is read.
    for (pugi::xml_node item = lastVersion ? lastVersion.next_sibling("item") : root.child("item"); item;
         item = item.next_sibling("item")) {
        reply.items.push_back({Attribute(item, "filename"), Attribute(item, "classify"), Attribute(item, "subclass"),
                               Attribute(item, "download_url"), Number(item, "size")});
    }
    return reply;
}

std::optional<std::vector<AdItem>> ReadAdsReply(const QString& text)
{
    pugi::xml_document doc;
    if (text.isEmpty() || !ParseXmlText(text, doc))
        return std::nullopt;
    const pugi::xml_node root = doc.child("root");
    if (!root)
        return std::nullopt;
    std::vector<AdItem> items;
    for (const pugi::xml_node item : root.children("item")) {
        // shown is true only when on is exactly "1", so "true" or a missing on hides the ad.
        items.push_back({XmlString(item.child_value()), Attribute(item, "on") == QLatin1String("1"),
                         Attribute(item, "name"), Attribute(item, "url"), Attribute(item, "target"),
                         Number(item, "ver")});
    }
    return items;
}

} // namespace blockdock
