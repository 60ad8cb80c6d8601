#pragma once
// One panel per user: an exclusive lock on a file in the user's runtime folder, held for the life
// of the process and freed by the kernel when the process ends, however it ends.

#include <QString>

namespace blockdock {

// True when this process now holds the lock; false when another process holds it or the lock
// file cannot be opened. The lock is never released explicitly.
bool AcquireInstanceLock(const QString& runtimeDir);

} // namespace blockdock
