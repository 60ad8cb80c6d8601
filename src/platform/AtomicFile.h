#pragma once
// Whole-file writes that never leave a truncated file behind.

#include <QByteArray>
#include <QString>

namespace blockdock {

// Writes bytes to a temporary file in the same folder, flushes it to disk and renames it over
// path, so a crash leaves either the old file or the new one. The folder must exist.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace blockdock
