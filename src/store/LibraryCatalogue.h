#pragma once
// The server's catalogue of downloadable libraries, grouped by type, kept on disk as
// "NewAllGalleryType.xml" in the library root and in memory as a LibraryCatalogue.

#include <QString>

#include <map>
#include <vector>

namespace blockdock {

struct LibraryRecord {
    QString name;
    QString url;
    QString ver;
    QString size;
    QString describe;
    // The item's optional sha256 attribute: the package's SHA-256 in hex; empty when absent.
    // Defaulted, so records written out field by field need not name it.
    QString sha256 = {};

    bool operator==(const LibraryRecord&) const = default;
};

// Key: the type's ordinal as "%03d_" followed by its id, so plain key order is document order.
using LibraryCatalogue = std::map<QString, std::vector<LibraryRecord>>;

QString CatalogueFilePath(const QString& libraryRoot);

// Replaces catalogue from text when text parses as XML with a top-level root element, storing
// text in "NewAllGalleryType.xml" (in the encoding its declaration names; the library root is
// not created for it). Otherwise the stored file is read. Every read and write of the file, from
// any thread, takes one lock. A stored document without a top-level root element leaves
// catalogue as it was.
void ParseCatalogue(LibraryCatalogue& catalogue, const QString& text, const QString& libraryRoot);

// Stores text in "NewAllGalleryType.xml" when it parses as XML with a top-level root element. False when it does not or the
// write fails (library root missing, disk full); the stored file then stays as it was.
bool StoreCatalogueReply(const QString& text, const QString& libraryRoot);

// The first record of that name in key order, or a record with every field empty.
LibraryRecord FindLibraryRecord(const LibraryCatalogue& catalogue, const QString& name);

} // namespace blockdock
