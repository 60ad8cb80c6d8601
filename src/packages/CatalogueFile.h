#pragma once
// The stored catalogue, "NewAllGalleryType.xml" in the library root. Every read and write of it,
// by the panel thread or by a worker, goes through these functions and so through one lock:
// two writers follow one another, and a reader never meets a file being replaced.

#include "LibraryCatalogue.h"

#include <QString>

namespace blockdock {

// ParseCatalogue under the lock: catalogue from text when it parses (storing it), else from the
// stored file.
void LoadCatalogue(LibraryCatalogue& catalogue, const QString& text, const QString& libraryRoot);

// Stores text, under the lock, when it parses as XML. False when it does not or the write fails
// (library root missing, disk full); the stored file then stays as it was.
bool StoreCatalogueReply(const QString& text, const QString& libraryRoot);

} // namespace blockdock
