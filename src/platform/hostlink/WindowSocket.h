#pragma once
// Where windows live in the runtime folder, and reaching one of them.
// A window with handle N listens on "<folder>/window-N"; an alias is a symbolic link
// "<folder>/alias-NAME" whose target is "window-N".

#include "Message.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/un.h>

namespace blockdock::hostlink {

// Handles are positive and below 2^31: hosts pass them through 32-bit signed conversions.
inline constexpr WindowHandle MaxWindowHandle = 0x7fffffff;

QByteArray WindowFileName(WindowHandle handle);
std::optional<WindowHandle> HandleFromFileName(const QByteArray& name);
QByteArray WindowSocketPath(const QString& folder, WindowHandle handle);
// Lower-case letters, digits, '-' and '_', at most 32 of them.
bool IsValidAlias(const QString& alias);
QByteArray AliasPath(const QString& folder, const QString& alias);

// False when the path does not fit a socket address.
bool FillAddress(sockaddr_un& address, const QByteArray& path);
bool PeerIsSameUser(int fd);
// A receiver that takes no data for 10 s is treated as hung, so a sender never blocks for ever.
void LimitSendTime(int fd);

// A connection to a live window of this user, or an empty descriptor. A socket file nobody
// listens on any more is removed on the way.
UniqueFd ConnectToWindow(const QString& folder, WindowHandle handle);

// The handle an alias names, whether or not that window is still alive.
std::optional<WindowHandle> ReadAlias(const QString& folder, const QString& alias);

} // namespace blockdock::hostlink
