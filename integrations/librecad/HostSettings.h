// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#pragma once
// The user the plugin signs in when the panel asks: LibreCAD has no user account, so it is taken
// from the [host] section of the panel's own settings file:
//
//   [host]
//   user=10001
//   token=sample-token-10001

#include <QString>

#include <optional>

namespace blockdock::librecad {

struct HostUser {
    int user = 0;
    QString token;
};

// $XDG_CONFIG_HOME/Tinydraft/blockdock.ini, else ~/.config/Tinydraft/blockdock.ini.
QString PanelSettingsPath();

// The user of the file's [host] section: a number of 1 or more, and a token. Section and key
// names match in any letter case, as in the panel's own INI files; nullopt without a usable user.
std::optional<HostUser> ReadHostUser(const QString& settingsPath);

} // namespace blockdock::librecad
