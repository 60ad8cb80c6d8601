/*
 * Routes every load and store of the stored catalogue through one function-local mutex, so a parse
 * never overlaps an atomic replacement of the file.
 */
#include "CatalogueFile.h"

#include "AtomicFile.h"
#include "XmlText.h"

#include <mutex>

namespace blockdock {
namespace {

std::mutex& CatalogueFileLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void LoadCatalogue(LibraryCatalogue& catalogue, const QString& text, const QString& libraryRoot)
{
    std::lock_guard lock(CatalogueFileLock());
    ParseCatalogue(catalogue, text, libraryRoot);
}

bool StoreCatalogueReply(const QString& text, const QString& libraryRoot)
{
    pugi::xml_document doc;
    // Validation runs before the lock is taken: empty or malformed text returns false without
    // touching the stored file.
    if (text.isEmpty() || !ParseXmlText(text, doc))
        return false;
    std::lock_guard lock(CatalogueFileLock());
    return WriteFileAtomically(CatalogueFilePath(libraryRoot), EncodeXmlText(text));
}

} // namespace blockdock
