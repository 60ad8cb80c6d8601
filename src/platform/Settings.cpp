/*
 * Reads and writes named values in one ini section, loading the file afresh for every read and
 * rewriting it for every write. One process-wide mutex serializes these calls across every
 * Settings object, so one setter's load-modify-save is never interleaved with another's.
 * AppSettings hands out one shared instance at the default path, made on first use.
 */
#include "Settings.h"

#include "FileOps.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <mutex>

namespace blockdock {
namespace {

const QString kSection = QStringLiteral("options");

// Workers write some values while the panel reads others; the lock keeps one read-modify-write
// of the file from dropping another's value.
std::mutex& FileMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

Settings::Settings(QString path) : path_(std::move(path)) {}

QString Settings::defaultPath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset, the same as a missing one.
    const QString base = (xdg && *xdg) ? QString::fromLocal8Bit(xdg) : QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Tinydraft/blockdock.ini");
}

QString Settings::text(const QString& name, const QString& fallback) const
{
    std::lock_guard lock(FileMutex());
    return IniFile::load(path_).value(kSection, name, fallback);
}

int Settings::integer(const QString& name, int fallback) const
{
    std::lock_guard lock(FileMutex());
    return IniFile::load(path_).integer(kSection, name, fallback);
}

bool Settings::setText(const QString& name, const QString& value)
{
    std::lock_guard lock(FileMutex());
    // The folder is made first so that the first save into a fresh config folder can succeed.
    MakeDirs(QFileInfo(path_).absolutePath());
    IniFile ini = IniFile::load(path_);
    ini.setValue(kSection, name, value);
    return ini.save(path_);
}

bool Settings::setInteger(const QString& name, int value)
{
    return setText(name, QString::number(value));
}

Settings& AppSettings()
{
    static Settings settings(Settings::defaultPath());
    return settings;
}

} // namespace blockdock
