/*
 * Builds the XML replies the panel reads and the download addresses placed in them. Each reply
 * function starts a pugixml document with StartDocument, appends one element per input record
 * under "root", and turns the document into text with Save. The URL helpers only join the given
 * base with record names, and the reply functions call them per record. No state is shared, so the
 * functions may be called in any order.
 */
#include "ReplyXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <set>
#include <sstream>

namespace blockdock::server {
namespace {

// The declaration is appended first so that it is written before "root". The returned node is a
// handle into `doc`, so `doc` must outlive every use of it.
pugi::xml_node StartDocument(pugi::xml_document& doc)
{
    auto declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    return doc.append_child("root");
}

// Writes with a two-space indent and UTF-8 output; the result is the whole document as one string.
std::string Save(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

void AddTextChild(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).text() = text.c_str();
}

}  // namespace

// With base "B" and library "Kitchen" this gives "B/packages/Kitchen.zip".
std::string PackageUrl(const std::string& base, const Library& library)
{
    return base + "/packages/" + library.name + ".zip";
}

// For example "B/files/Kitchen/Sinks/Sink 800.dwg": the library, category and file names become
// three path steps.
std::string BlockUrl(const std::string& base, const Library& library, const Category& category, const BlockFile& block)
{
    return base + "/files/" + library.name + '/' + category.name + '/' + block.fileName;
}

std::string AdPictureUrl(const std::string& base, const Ad& ad)
{
    return base + "/ads/" + ad.picture;
}

// The key is taken without an extension, and ".dwg" is always added here.
std::string FavouriteUrl(const std::string& base, const std::string& fileKey)
{
    return base + "/fav/" + fileKey + ".dwg";
}

// Two passes over the libraries. The first collects each distinct type once, in order of first
// appearance. The second scans all libraries again for each type. Types A, B, A give group A
// holding libraries 1 and 3, then group B holding library 2.
std::string CatalogueXml(const LibraryIndex& index, const PackageCache& packages, const std::string& base)
{
    pugi::xml_document doc;
    auto root = StartDocument(doc);
    // Libraries of one type form one group, groups in the order their first library comes.
    std::vector<std::string> types;
    for (const auto& library : index.libraries()) {
        if (std::find(types.begin(), types.end(), library.type) == types.end())
            types.push_back(library.type);
    }
    for (const auto& type : types) {
        auto group = root.append_child("type");
        group.append_attribute("id") = type.c_str();
        for (const auto& library : index.libraries()) {
            // A library without a built package is left out. A type whose libraries all lack
            // packages still gets an empty "type" element.
            const auto package = packages.find(library.name);
            if (library.type != type || !package)
                continue;
            auto item = group.append_child("item");
            item.append_attribute("sha256") = package->sha256.c_str();
            AddTextChild(item, "name", library.name);
            AddTextChild(item, "url", PackageUrl(base, library));
            AddTextChild(item, "ver", library.version);
            AddTextChild(item, "size", std::to_string(package->size));
            AddTextChild(item, "describe", library.description);
        }
    }
    return Save(doc);
}

std::string SearchXml(const std::vector<SearchHit>& hits, const std::string& nom, const std::string& base)
{
    pugi::xml_document doc;
    auto root = StartDocument(doc);
    root.append_attribute("nom") = nom.c_str();
    // Every "ver" comes before the first "item": the panel reads items only after the last ver.
    std::set<const Library*> seen;
    for (const auto& hit : hits) {
        // Duplicates are found by pointer, so a library hit several times gets one "ver", placed
        // where its first hit comes.
        if (!seen.insert(hit.library).second)
            continue;
        auto ver = root.append_child("ver");
        ver.append_attribute("t") = hit.library->version.c_str();
        ver.text() = hit.library->name.c_str();
    }
    // One item per hit, repeats included, in the order of `hits`.
    for (const auto& hit : hits) {
        auto item = root.append_child("item");
        item.append_attribute("filename") = hit.block->fileName.c_str();
        item.append_attribute("classify") = hit.library->name.c_str();
        item.append_attribute("subclass") = hit.category->name.c_str();
        item.append_attribute("download_url") = BlockUrl(base, *hit.library, *hit.category, *hit.block).c_str();
        item.append_attribute("size") = std::to_string(hit.block->size).c_str();
    }
    return Save(doc);
}

std::string AdsXml(const std::vector<Ad>& ads, const std::string& base)
{
    pugi::xml_document doc;
    auto root = StartDocument(doc);
    for (const auto& ad : ads) {
        auto item = root.append_child("item");
        item.append_attribute("on") = ad.on.c_str();
        item.append_attribute("name") = ad.name.c_str();
        item.append_attribute("url") = AdPictureUrl(base, ad).c_str();
        item.append_attribute("target") = ad.target.c_str();
        item.append_attribute("ver") = ad.ver.c_str();
        // The library name goes in as the element's text, not as an attribute.
        item.text() = ad.library.c_str();
    }
    return Save(doc);
}

std::string FolderListXml(const std::vector<FolderRow>& folders)
{
    pugi::xml_document doc;
    auto root = StartDocument(doc);
    for (const auto& folder : folders) {
        auto node = root.append_child("favorites");
        node.append_attribute("favorites_id") = std::to_string(folder.id).c_str();
        node.append_attribute("favorites_name") = folder.name.c_str();
    }
    return Save(doc);
}

std::string BlockListXml(const std::vector<BlockRow>& blocks, const std::string& base)
{
    pugi::xml_document doc;
    auto root = StartDocument(doc);
    for (const auto& block : blocks) {
        auto node = root.append_child("dwg");
        // The numeric id is written as decimal text.
        node.append_attribute("dwg_id") = std::to_string(block.id).c_str();
        node.append_attribute("filename") = block.fileName.c_str();
        // The address is built from the stored file key, not from the shown file name, so the two
        // may differ.
        node.append_attribute("dwg_url") = FavouriteUrl(base, block.fileKey).c_str();
        node.append_attribute("dwg_info") = block.info.c_str();
    }
    return Save(doc);
}

}  // namespace blockdock::server
