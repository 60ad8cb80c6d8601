#pragma once
// One line of tinydraft-host's stdin, parsed into the message it sends.

#include "Message.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace tinydraft {

// Host command (UM_HOST_COMMAND) with the given code; lParam is the host's window unless given.
struct HostCommandMessage {
    std::uint32_t code = 0;
    std::optional<std::int64_t> lParam;
};
struct CopyDataMessage {
    std::uint32_t code = 0;
    QString text;
};
struct RawPost {
    blockdock::Message message;
};
struct AliveQuery {};
struct HelpQuery {};
struct Quit {};
struct Nothing {}; // blank or comment line
struct CommandError {
    QString message;
};

using HostCommand =
    std::variant<HostCommandMessage, CopyDataMessage, RawPost, AliveQuery, HelpQuery, Quit, Nothing, CommandError>;

// The first word names the command; for commands that carry a text, the text is the rest of the
// line after one blank, kept as it is.
HostCommand ParseHostCommand(const QString& line);

// The commands, for --help and the help command.
QString CommandHelp();

} // namespace tinydraft
