/*
 * Turns folder-list and block-list XML replies into entries: Root parses the text and finds the
 * top-level root, and each reader walks that root's children in document order.
 */
#include "FavouritesReplies.h"

#include "XmlText.h"

namespace blockdock {
namespace {

pugi::xml_node Root(const QString& text, pugi::xml_document& doc)
{
    // A parse failure and a missing root both give a null node, which the readers turn into
    // nothing.
    return ParseXmlText(text, doc) ? doc.child("root") : pugi::xml_node();
}

QString Attribute(const pugi::xml_node node, const char* name)
{
    return XmlString(node.attribute(name).value());
}

} // namespace

std::optional<std::vector<FolderEntry>> ReadFolderList(const QString& text)
{
    pugi::xml_document doc;
    const pugi::xml_node root = Root(text, doc);
    if (!root)
        return std::nullopt;
    std::vector<FolderEntry> folders;
    for (const pugi::xml_node folder : root.children("favorites"))
        folders.push_back({Attribute(folder, "favorites_id"), Attribute(folder, "favorites_name")});
    // A root with no favorites children gives an empty list, not nothing.
    return folders;
}

std::optional<std::vector<BlockEntry>> ReadBlockList(const QString& text)
{
    pugi::xml_document doc;
    const pugi::xml_node root = Root(text, doc);
    if (!root)
        return std::nullopt;
    std::vector<BlockEntry> blocks;
    for (const pugi::xml_node block : root.children("dwg")) {
        blocks.push_back({Attribute(block, "dwg_id"), Attribute(block, "filename"), Attribute(block, "dwg_url"),
                          Attribute(block, "dwg_info")});
    }
    return blocks;
}

} // namespace blockdock
