// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#include "HostSettings.h"

#include <QDir>
#include <QFile>

namespace blockdock::librecad {

QString PanelSettingsPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Tinydraft/blockdock.ini");
}

std::optional<HostUser> ReadHostUser(const QString& settingsPath)
{
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inHost = false;
    QString user;
    QString token;
    // Splitting on '\n' alone leaves a '\r' at the end of CRLF lines; trimmed() removes it along
    // with any surrounding blanks.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            // Every section header sets inHost afresh, so keys count only between a [host] header
            // and the next header of any name; a second [host] section turns reading on again.
            inHost = line.compare(QStringLiteral("[host]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const int equals = line.indexOf(u'=');
        if (!inHost || equals < 0 || line.startsWith(u';'))
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        // A repeated key keeps its last value, since each match overwrites the one before.
        if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("token"))
            token = value;
    }
    bool ok = false;
    // The user must be a whole number of at least 1: "user=10001" gives 10001, while "user=0",
    // "user=-5", "user=abc" or no user line at all give nullopt. The token is not checked and may
    // be empty.
    const int number = user.toInt(&ok);
    if (!ok || number < 1)
        return std::nullopt;
    return HostUser{number, token};
}

} // namespace blockdock::librecad
