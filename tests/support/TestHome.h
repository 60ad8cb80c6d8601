#pragma once
// One home of its own for the whole test process: HOME and XDG_CONFIG_HOME in a temporary folder
// that holds a Documents folder. The data root is decided once per process, so every test of a
// binary shares it.

#include "TempDir.h"

#include <QDir>

namespace blockdock::test {

// True at the first call, which sets the home up; later calls do nothing.
inline bool UseTestHome()
{
    static TempDir home;
    static bool ready = false;
    if (ready)
        return false;
    ready = true;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.file(QStringLiteral("config")).toUtf8());
    QDir().mkpath(home.file(QStringLiteral("Documents")));
    return true;
}

} // namespace blockdock::test
