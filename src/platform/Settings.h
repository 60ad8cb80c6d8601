#pragma once
// The per-user settings: section [options] of $XDG_CONFIG_HOME/Tinydraft/blockdock.ini.
// Every read goes to the file, so values written by another thread or process are seen; every
// write rewrites the file whole. An unreadable or garbled file reads as all defaults.

#include <QString>

namespace blockdock {

class Settings {
public:
    explicit Settings(QString path);

    // $XDG_CONFIG_HOME (else ~/.config) + "/Tinydraft/blockdock.ini".
    static QString defaultPath();

    const QString& path() const { return path_; }

    QString text(const QString& name, const QString& fallback) const;
    int integer(const QString& name, int fallback) const;
    bool setText(const QString& name, const QString& value);
    bool setInteger(const QString& name, int value);

    // The values and their defaults.
    QString docDir() const { return text(QStringLiteral("docDir"), {}); }
    QString rate() const { return text(QStringLiteral("Rate"), QStringLiteral("-1")); }
    int netUseInet() const { return integer(QStringLiteral("FNetUseInet"), -2); }
    int requestNetwork() const { return integer(QStringLiteral("RequestNetwork"), -1); }

private:
    QString path_;
};

// The process's settings, at Settings::defaultPath().
Settings& AppSettings();

} // namespace blockdock
