// Feeds arbitrary command-line tails to the launch record decoder.
#include "LaunchRecord.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString tail = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const blockdock::LaunchRecord record = blockdock::DecodeLaunchRecord(tail, QStringLiteral("Tq7VbK2mPz9RwX4"));
    // A decoded record never fills both the search and the class.
    if (!record.startSearch.isEmpty() && !record.startClass.isEmpty())
        __builtin_trap();
    return 0;
}
