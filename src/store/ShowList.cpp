/*
 * Reads and writes the shown-library list with pugixml. Reading collects each item's text and
 * describe attribute. WriteShowList builds a new document, while AppendShownLibrary edits the
 * loaded one. Both writes go through SaveDocument, which forces a UTF-8 declaration and replaces
 * the file atomically.
 */
#include "ShowList.h"

#include "AtomicFile.h"
#include "FileOps.h"
#include "XmlText.h"

#include <string>

namespace blockdock {
namespace {

struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    // Collects pugixml's output in memory, so the file is written in a single atomic step.
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size)); }
};

bool SaveDocument(const QString& libraryRoot, pugi::xml_document& doc)
{
    pugi::xml_node declaration = doc.first_child();
    // A document that does not begin with a declaration gets one, with version 1.0, prepended.
    if (declaration.type() != pugi::node_declaration) {
        declaration = doc.prepend_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
    }
    // The file is written in UTF-8 whatever the one read said.
    if (!declaration.attribute("encoding"))
        declaration.append_attribute("encoding");
    // An existing label such as "GBK" is overwritten to match the UTF-8 bytes that save produces.
    declaration.attribute("encoding") = "UTF-8";

    ByteWriter writer;
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return WriteFileAtomically(ShowFilePath(libraryRoot), writer.bytes);
}

void AppendItem(pugi::xml_node root, const QString& name)
{
    const std::string text = name.toStdString();
    pugi::xml_node item = root.append_child("item");
    // An empty name leaves the item without text, which ReadShowList reads back as an empty name.
    if (!text.empty())
        item.text().set(text.c_str());
}

} // namespace

QString ShowFilePath(const QString& libraryRoot)
{
    return libraryRoot + QStringLiteral("/Show.xml");
}

std::vector<ShownLibrary> ReadShowList(const QString& libraryRoot)
{
    std::vector<ShownLibrary> libraries;
    pugi::xml_document doc;
    if (!LoadXmlFile(ShowFilePath(libraryRoot), doc))
        return libraries;
    for (const pugi::xml_node item : doc.child("root").children("item"))
        libraries.push_back({XmlString(item.child_value()), XmlString(item.attribute("describe").value())});
    return libraries;
}

bool WriteShowList(const QString& libraryRoot, const std::vector<ShownLibrary>& libraries)
{
    MakeDirs(libraryRoot);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("root");
    for (const ShownLibrary& library : libraries) {
        AppendItem(root, library.name);
        // Sets describe on the item that AppendItem has just added, which is root's last child.
        root.last_child().append_attribute("describe") = library.describe.toStdString().c_str();
    }
    return SaveDocument(libraryRoot, doc);
}

bool AppendShownLibrary(const QString& libraryRoot, const QString& name)
{
    pugi::xml_document doc;
    // The load result is not checked. On failure LoadXmlFile leaves doc empty, so a fresh root is
    // made below and the old contents are replaced.
    LoadXmlFile(ShowFilePath(libraryRoot), doc);
    pugi::xml_node root = doc.child("root");
    if (!root)
        root = doc.append_child("root");
    AppendItem(root, name);
    return SaveDocument(libraryRoot, doc);
}

} // namespace blockdock
