#pragma once
// "Show.xml" in the library root: the names of the shown libraries in tab order, each with the
// description the chooser gave it.

#include <QString>

#include <vector>

namespace blockdock {

// No more libraries than this are shown or added.
inline constexpr int kMaxShownLibraries = 101;

struct ShownLibrary {
    QString name;
    QString describe;
};

QString ShowFilePath(const QString& libraryRoot);

// Every item under the first root element, in order, duplicates and empty names included.
// A missing or broken file gives an empty list.
std::vector<ShownLibrary> ReadShowList(const QString& libraryRoot);

// The chooser's save: the whole list, every item with its describe attribute, in UTF-8.
// Creates the library root, with every missing level, when it is missing.
bool WriteShowList(const QString& libraryRoot, const std::vector<ShownLibrary>& libraries);

// Appends an item without attributes, keeping the rest of the file as it is. A broken file is
// replaced by a list of that one name, as the chooser's save would do.
bool AppendShownLibrary(const QString& libraryRoot, const QString& name);

} // namespace blockdock
