#pragma once
// Folders the system names for this user and this program.

#include <QString>

namespace blockdock {

// The user's Documents folder as the desktop names it (XDG), whether or not it exists.
QString DocumentsFolder();

// The folder holding the running program file.
QString ProgramFolder();

} // namespace blockdock
