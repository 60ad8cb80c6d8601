#include "LibraryCatalogue.h"

#include "AtomicFile.h"
#include "XmlText.h"

#include <array>
#include <cstring>
#include <mutex>

namespace blockdock {
namespace {

// The panel thread and the refresh worker both read and write the stored catalogue: one at a
// time, so two writers follow one another and a reader never meets a file being replaced.
std::mutex& CatalogueFileLock()
{
    static std::mutex lock;
    return lock;
}

// Each field is looked for after the one found before it; of a run of equal names the last wins.
LibraryRecord ReadRecord(const pugi::xml_node item)
{
    LibraryRecord record;
    const std::array<std::pair<const char*, QString*>, 5> fields{{{"name", &record.name},
                                                                  {"url", &record.url},
                                                                  {"ver", &record.ver},
                                                                  {"size", &record.size},
                                                                  {"describe", &record.describe}}};
    pugi::xml_node cursor;  // the last child found; none yet
    for (const auto& [name, value] : fields) {
        pugi::xml_node found = cursor ? cursor.next_sibling(name) : item.child(name);
        if (!found)
            continue;
        for (pugi::xml_node next = found.next_sibling(); next && std::strcmp(next.name(), name) == 0;
             next = next.next_sibling())
            found = next;
        *value = XmlString(found.child_value());
        cursor = found;
    }
    record.sha256 = XmlString(item.attribute("sha256").value());
    return record;
}

void WalkCatalogue(const pugi::xml_document& doc, LibraryCatalogue& catalogue)
{
    for (const pugi::xml_node root : doc.children("root")) {
        catalogue.clear();
        int ordinal = 1;
        for (const pugi::xml_node type : root.children("type")) {
            std::vector<LibraryRecord> records;
            for (const pugi::xml_node item : type.children("item"))
                records.push_back(ReadRecord(item));
            const QString key = QStringLiteral("%1_").arg(ordinal, 3, 10, QLatin1Char('0')) + XmlString(type.attribute("id").value());
            catalogue[key] = std::move(records);
            ++ordinal;
        }
    }
}

// A reply is a catalogue only with a top-level root element; an error page that happens to be
// XML is not one and must not replace the stored catalogue.
bool ParsesAsCatalogue(const QString& text, pugi::xml_document& doc)
{
    return !text.isEmpty() && ParseXmlText(text, doc) && doc.child("root");
}

} // namespace

QString CatalogueFilePath(const QString& libraryRoot)
{
    return libraryRoot + QStringLiteral("/NewAllGalleryType.xml");
}

void ParseCatalogue(LibraryCatalogue& catalogue, const QString& text, const QString& libraryRoot)
{
    pugi::xml_document doc;
    {
        std::lock_guard lock(CatalogueFileLock());
        if (ParsesAsCatalogue(text, doc))
            (void)WriteFileAtomically(CatalogueFilePath(libraryRoot), EncodeXmlText(text));
        else
            LoadXmlFile(CatalogueFilePath(libraryRoot), doc);
    }
    WalkCatalogue(doc, catalogue);
}

bool StoreCatalogueReply(const QString& text, const QString& libraryRoot)
{
    pugi::xml_document doc;
    if (!ParsesAsCatalogue(text, doc))
        return false;
    std::lock_guard lock(CatalogueFileLock());
    return WriteFileAtomically(CatalogueFilePath(libraryRoot), EncodeXmlText(text));
}

LibraryRecord FindLibraryRecord(const LibraryCatalogue& catalogue, const QString& name)
{
    for (const auto& [key, records] : catalogue) {
        for (const LibraryRecord& record : records) {
            if (record.name == name)
                return record;
        }
    }
    return {};
}

} // namespace blockdock
